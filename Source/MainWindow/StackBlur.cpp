#include "MainWindow/StackBlur.h"

#include <vector>

namespace StackBlur
{
namespace
{
constexpr int radius = 4;
constexpr juce::uint32 multiplier = 328;
constexpr int shift = 13;
}

void blurLine (juce::uint8* values, int count, int stride, juce::uint8* scratch) noexcept
{
    if (values == nullptr || count <= 0 || scratch == nullptr)
        return;

    for (int i = 0; i < count; ++i)
        scratch[i] = values[(size_t) i * (size_t) stride];

    const auto at = [scratch, count] (int i) -> juce::uint32
    {
        return scratch[juce::jlimit (0, count - 1, i)];
    };

    // The sum at position x is the triangle of weights over x-4 ... x+4. Moving
    // one step right adds the five values to the right (x+1 ... x+5) and
    // drops the five on the left (x-4 ... x), each kept as a running sum.
    juce::uint32 sum = 0, incoming = 0, outgoing = 0;

    for (int d = -radius; d <= radius; ++d)
        sum += (juce::uint32) (radius + 1 - std::abs (d)) * at (d);

    for (int k = 1; k <= radius + 1; ++k)
        incoming += at (k);

    for (int k = 0; k <= radius; ++k)
        outgoing += at (-k);

    for (int x = 0; x < count; ++x)
    {
        values[(size_t) x * (size_t) stride] = (juce::uint8) ((sum * multiplier) >> shift);

        sum = sum + incoming - outgoing;
        outgoing = outgoing + at (x + 1) - at (x - radius);
        incoming = incoming - at (x + 1) + at (x + radius + 2);
    }
}

void blurRadius4 (juce::Image& image)
{
    if (! image.isValid())
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const int width = data.width, height = data.height, channels = data.pixelStride;

    std::vector<juce::uint8> scratch ((size_t) juce::jmax (width, height));

    for (int y = 0; y < height; ++y)
        for (int c = 0; c < channels; ++c)
            blurLine (data.getLinePointer (y) + c, width, channels, scratch.data());

    for (int x = 0; x < width; ++x)
        for (int c = 0; c < channels; ++c)
            blurLine (data.getPixelPointer (x, 0) + c, height, data.lineStride, scratch.data());
}
}
