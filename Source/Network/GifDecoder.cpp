#include "Network/GifDecoder.h"

#include <array>
#include <vector>

namespace
{
/** Reads bytes from a block, reporting whether enough were left. */
class ByteReader
{
public:
    ByteReader (const juce::uint8* d, size_t n) noexcept : data (d), size (n) {}

    bool has (size_t count) const noexcept     { return size - position >= count; }
    bool skip (size_t count) noexcept          { if (! has (count)) return false; position += count; return true; }
    int byte() noexcept                        { return has (1) ? data[position++] : -1; }

    int shortLE() noexcept
    {
        if (! has (2))
            return -1;

        const int value = data[position] | (data[position + 1] << 8);
        position += 2;
        return value;
    }

    const juce::uint8* current() const noexcept { return data + position; }

    /** Skips a chain of data sub-blocks up to its zero terminator. */
    bool skipSubBlocks() noexcept
    {
        for (;;)
        {
            const int length = byte();

            if (length < 0)
                return false;

            if (length == 0)
                return true;

            if (! skip ((size_t) length))
                return false;
        }
    }

    /** Appends a chain of data sub-blocks to the output; false when it was cut short. */
    bool readSubBlocks (std::vector<juce::uint8>& out)
    {
        for (;;)
        {
            const int length = byte();

            if (length <= 0)
                return length == 0;

            const auto available = juce::jmin ((size_t) length, size - position);
            out.insert (out.end(), current(), current() + available);
            position += available;

            if (available < (size_t) length)
                return false;
        }
    }

private:
    const juce::uint8* data;
    size_t size, position = 0;
};

using Palette = std::vector<juce::PixelARGB>;

bool readPalette (ByteReader& in, int packedFlags, Palette& palette)
{
    const auto count = (size_t) 1 << ((packedFlags & 7) + 1);

    if (! in.has (count * 3))
        return false;

    palette.resize (count);

    for (auto& colour : palette)
    {
        const auto r = (juce::uint8) in.byte();
        const auto g = (juce::uint8) in.byte();
        const auto b = (juce::uint8) in.byte();
        colour = juce::PixelARGB (255, r, g, b);
    }

    return true;
}

/** Decodes LZW data into colour indices; stops at the end code, bad codes or a full output. */
void decodeLzw (const std::vector<juce::uint8>& data, int minimumCodeSize, std::vector<int>& indices, size_t pixelCount)
{
    constexpr int maxCodes = 4096;
    std::array<juce::int16, maxCodes> prefix {};
    std::array<juce::uint8, maxCodes> suffix {};
    std::array<juce::uint8, maxCodes + 1> stack {};

    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;

    for (int i = 0; i < clearCode; ++i)
    {
        prefix[(size_t) i] = -1;
        suffix[(size_t) i] = (juce::uint8) i;
    }

    int codeSize = minimumCodeSize + 1;
    int nextCode = clearCode + 2;
    int previous = -1;
    int previousFirst = 0;

    size_t bitPosition = 0;
    const size_t totalBits = data.size() * 8;

    while (indices.size() < pixelCount && bitPosition + (size_t) codeSize <= totalBits)
    {
        int code = 0;

        for (int bit = 0; bit < codeSize; ++bit, ++bitPosition)
            if ((data[bitPosition >> 3] >> (bitPosition & 7)) & 1)
                code |= 1 << bit;

        if (code == clearCode)
        {
            codeSize = minimumCodeSize + 1;
            nextCode = clearCode + 2;
            previous = -1;
            continue;
        }

        if (code == endCode)
            return;

        if (previous < 0)
        {
            if (code >= clearCode)
                return;

            indices.push_back (code);
            previous = code;
            previousFirst = code;
            continue;
        }

        if (code > nextCode || (code == nextCode && nextCode >= maxCodes))
            return;

        size_t depth = 0;
        int walk = code;

        if (code == nextCode)
        {
            stack[depth++] = (juce::uint8) previousFirst;
            walk = previous;
        }

        while (walk >= clearCode && depth < maxCodes)
        {
            stack[depth++] = suffix[(size_t) walk];
            walk = prefix[(size_t) walk];
        }

        if (walk < 0 || walk >= clearCode)
            return;

        const int first = walk;
        stack[depth++] = (juce::uint8) first;

        while (depth > 0 && indices.size() < pixelCount)
            indices.push_back (stack[--depth]);

        if (nextCode < maxCodes)
        {
            prefix[(size_t) nextCode] = (juce::int16) previous;
            suffix[(size_t) nextCode] = (juce::uint8) first;
            ++nextCode;

            if (nextCode == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }

        previous = code;
        previousFirst = first;
    }
}

/** Row of the frame that the n-th decoded row goes to. */
int interlacedRow (int n, int height) noexcept
{
    const int pass1 = (height + 7) / 8;
    const int pass2 = (height + 3) / 8;
    const int pass3 = (height + 1) / 4;

    if (n < pass1)                   return n * 8;
    n -= pass1;
    if (n < pass2)                   return 4 + n * 8;
    n -= pass2;
    if (n < pass3)                   return 2 + n * 4;
    n -= pass3;
    return 1 + n * 2;
}
}

namespace GifDecoder
{
bool isGif (const void* data, size_t size) noexcept
{
    return size >= 6 && (memcmp (data, "GIF87a", 6) == 0 || memcmp (data, "GIF89a", 6) == 0);
}

juce::Image decode (const void* data, size_t size)
{
    // Larger screens and pictures are refused rather than allocated: no
    // picture tile needs them.
    constexpr int maxSide = 4096;

    if (data == nullptr || ! isGif (data, size))
        return {};

    ByteReader in (static_cast<const juce::uint8*> (data), size);
    in.skip (6);

    const int screenWidth = in.shortLE();
    const int screenHeight = in.shortLE();
    const int screenFlags = in.byte();

    if (screenWidth <= 0 || screenHeight <= 0 || screenFlags < 0 || ! in.skip (2)
         || screenWidth > maxSide || screenHeight > maxSide)
        return {};

    Palette globalPalette;

    if ((screenFlags & 0x80) != 0 && ! readPalette (in, screenFlags, globalPalette))
        return {};

    int transparentIndex = -1;

    for (;;)
    {
        const int blockType = in.byte();

        if (blockType < 0 || blockType == 0x3b)
            return {};

        if (blockType == 0x21)
        {
            const int label = in.byte();

            if (label == 0xf9 && in.has (6) && in.current()[0] == 4)
            {
                const auto* block = in.current();
                transparentIndex = (block[1] & 1) != 0 ? block[4] : -1;
            }

            if (label < 0 || ! in.skipSubBlocks())
                return {};

            continue;
        }

        if (blockType != 0x2c)
            return {};

        const int left = in.shortLE();
        const int top = in.shortLE();
        const int width = in.shortLE();
        const int height = in.shortLE();
        const int imageFlags = in.byte();

        if (imageFlags < 0 || width <= 0 || height <= 0 || width > maxSide || height > maxSide)
            return {};

        Palette localPalette;

        if ((imageFlags & 0x80) != 0 && ! readPalette (in, imageFlags, localPalette))
            return {};

        const auto& palette = localPalette.empty() ? globalPalette : localPalette;
        const int minimumCodeSize = in.byte();

        if (minimumCodeSize < 2 || minimumCodeSize > 11)
            return {};

        std::vector<juce::uint8> lzwData;
        in.readSubBlocks (lzwData);   // a cut-short picture still shows what arrived

        std::vector<int> indices;
        const auto pixelCount = (size_t) width * (size_t) height;

        indices.reserve (juce::jmin (pixelCount, lzwData.size() * 8));
        decodeLzw (lzwData, minimumCodeSize, indices, pixelCount);

        juce::Image image (juce::Image::ARGB, screenWidth, screenHeight, true);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const bool interlaced = (imageFlags & 0x40) != 0;

        for (size_t i = 0; i < indices.size(); ++i)
        {
            const int index = indices[i];

            if (index == transparentIndex || index >= (int) palette.size())
                continue;

            const int row = (int) (i / (size_t) width);
            const int x = left + (int) (i % (size_t) width);
            const int y = top + (interlaced ? interlacedRow (row, height) : row);

            if (x < screenWidth && y < screenHeight)
            {
                auto colour = palette[(size_t) index];
                colour.premultiply();
                *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y)) = colour;
            }
        }

        return image;
    }
}
}
