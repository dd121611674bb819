/*
 * Compares the blur byte for byte with a slower calculation, and with pictures whose result can be
 * worked out by hand. The pixels are copied into nested vectors and blurred there by
 * referenceBlur, then the image itself is blurred in place and read back. Since the comparison is
 * exact, the rounding of each pass counts as part of the result.
 */
#include <gtest/gtest.h>
#include <vector>

#include "MainWindow/StackBlur.h"

// The cover mask's blur against a plain reference: every output value is the
// weighted sum of its 9 neighbours (weights 1 2 3 4 5 4 3 2 1, the edge pixel
// repeated beyond the edge) times 328, shifted right by 13; rows first, then
// the columns of that result.

namespace
{
using Pixels = std::vector<std::vector<std::vector<int>>>;   // [y][x][channel]

// Copies raw bytes in memory order. Which byte is which colour does not matter, as every channel
// is blurred alike.
Pixels readPixels (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    Pixels p ((size_t) data.height, std::vector<std::vector<int>> ((size_t) data.width, std::vector<int> ((size_t) data.pixelStride)));

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            for (int c = 0; c < data.pixelStride; ++c)
                p[(size_t) y][(size_t) x][(size_t) c] = data.getPixelPointer (x, y)[c];

    return p;
}

int weightedSum (const std::vector<int>& line, int at)
{
    const int n = (int) line.size();
    int sum = 0;

    // At the first pixel of a line, d from -4 to 0 all read that pixel, giving it 15 of the 25
    // weights.
    for (int d = -4; d <= 4; ++d)
        sum += (5 - std::abs (d)) * line[(size_t) std::clamp (at + d, 0, n - 1)];

    // 25 * 328 is 8200, just over 8192, so an even line keeps its value: 255 gives 255.2, cut to
    // 255. A factor of 327 would give 254.
    return (sum * 328) >> 13;
}

// Needs at least one pixel, since the sizes come from the first row and pixel. Each line is copied
// out before it is overwritten, so sums never read values already blurred in that pass.
Pixels referenceBlur (Pixels p)
{
    const auto height = p.size(), width = p[0].size(), channels = p[0][0].size();

    for (size_t y = 0; y < height; ++y)
        for (size_t c = 0; c < channels; ++c)
        {
            std::vector<int> line;
            for (size_t x = 0; x < width; ++x)
                line.push_back (p[y][x][c]);
            for (size_t x = 0; x < width; ++x)
                p[y][x][c] = weightedSum (line, (int) x);
        }

    for (size_t x = 0; x < width; ++x)
        for (size_t c = 0; c < channels; ++c)
        {
            std::vector<int> line;
            for (size_t y = 0; y < height; ++y)
                line.push_back (p[y][x][c]);
            for (size_t y = 0; y < height; ++y)
                p[y][x][c] = weightedSum (line, (int) y);
        }

    return p;
}

juce::Image randomImage (juce::Image::PixelFormat format, int width, int height, juce::Random& random)
{
    // Left uncleared because the loops below write every byte.
    juce::Image image (format, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < data.pixelStride; ++c)
                data.getPixelPointer (x, y)[c] = (juce::uint8) random.nextInt (256);

    return image;
}
}

TEST (StackBlur, MatchesTheReferenceOnRandomPicturesOfEveryShape)
{
    // The fixed seed gives the same pictures on each run, so a failure can be repeated.
    juce::Random random (20261215);

    struct Case { juce::Image::PixelFormat format; int width, height; };
    // The sizes lie below, at and above the 9-pixel window, so some lines repeat both edges within
    // one sum.
    const Case cases[] = {
        { juce::Image::ARGB, 1, 1 },   { juce::Image::ARGB, 1, 37 },  { juce::Image::ARGB, 37, 1 },
        { juce::Image::ARGB, 2, 3 },   { juce::Image::ARGB, 9, 9 },   { juce::Image::ARGB, 10, 11 },
        { juce::Image::ARGB, 64, 33 }, { juce::Image::RGB, 17, 5 },   { juce::Image::SingleChannel, 23, 19 },
    };

    for (const auto& c : cases)
    {
        for (int round = 0; round < 3; ++round)
        {
            auto image = randomImage (c.format, c.width, c.height, random);
            // Worked out before the blur, which overwrites the image.
            const auto expected = referenceBlur (readPixels (image));

            StackBlur::blurRadius4 (image);

            EXPECT_EQ (readPixels (image), expected) << c.width << " x " << c.height << ", format " << (int) c.format;
        }
    }
}

TEST (StackBlur, KeepsAnEvenPictureAndAnEdgeSpreadsOverFourPixels)
{
    // An even picture stays as it is: 25 times the value, times 328, over 8192.
    for (int value : { 0, 1, 100, 200, 255 })
    {
        juce::Image image (juce::Image::ARGB, 12, 6, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), juce::Colour ((juce::uint8) value, (juce::uint8) value, (juce::uint8) value));
        StackBlur::blurRadius4 (image);
        EXPECT_EQ (image.getPixelAt (5, 3).getRed(), value);
        // Corners are checked too, because their sums rely on the repeated edge pixels.
        EXPECT_EQ (image.getPixelAt (0, 0).getBlue(), value);
        EXPECT_EQ (image.getPixelAt (11, 5).getAlpha(), 255);
    }

    // A white line in a black picture: the sum's weights show on either side, 4 pixels wide.
    juce::Image line (juce::Image::SingleChannel, 21, 1, true, juce::SoftwareImageType());
    line.setPixelAt (10, 0, juce::Colours::white);
    StackBlur::blurRadius4 (line);

    // The peak is 5 * 255 * 328 >> 13 = 51, and the next pixel 4 * 255 * 328 >> 13 = 40. The
    // picture is one pixel high, so the column pass changes nothing.
    const int expected[] = { 0, 0, 0, 0, 0, 0, 10, 20, 30, 40, 51, 40, 30, 20, 10, 0, 0, 0, 0, 0, 0 };
    for (int x = 0; x < 21; ++x)
        EXPECT_EQ (line.getPixelAt (x, 0).getAlpha(), expected[x]) << "at " << x;
}

TEST (StackBlur, LeavesANullPictureAlone)
{
    // A default juce::Image has no pixel data to read.
    juce::Image none;
    StackBlur::blurRadius4 (none);
    EXPECT_FALSE (none.isValid());
}
