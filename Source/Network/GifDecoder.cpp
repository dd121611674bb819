#include "Network/GifDecoder.h"

#include <array>
#include <cstring>
#include <vector>

namespace
{
/** Larger screens and images are refused rather than allocated: no picture
    tile needs them. */
constexpr int maxSide = 4096;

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

    /** Skips a chain of data sub-blocks up to its zero terminator; false when
        the data ends first. */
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

    /** Appends a chain of data sub-blocks to the output; false when the data
        ends before the terminator (what arrived is appended). */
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

/** Turns LZW data into colour indices. */
class LzwDecoder
{
public:
    enum class Outcome { complete, invalidCode, endedEarly };

    /** Decodes exactly `pixelCount` indices (codes past them are ignored).
        A code the table cannot have yet is invalid; an end code, or the end
        of the data, before the last pixel ends early. */
    Outcome decode (const std::vector<juce::uint8>& data, int minimumCodeSize, std::vector<juce::uint8>& indices, size_t pixelCount)
    {
        indices.clear();
        indices.reserve (pixelCount);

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

        while (indices.size() < pixelCount)
        {
            if (bitPosition + (size_t) codeSize > totalBits)
                return Outcome::endedEarly;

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
                return Outcome::endedEarly;

            if (previous < 0)
            {
                if (code >= clearCode)
                    return Outcome::invalidCode;

                indices.push_back ((juce::uint8) code);
                previous = code;
                previousFirst = code;
                continue;
            }

            if (code > nextCode || (code == nextCode && nextCode >= maxCodes))
                return Outcome::invalidCode;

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
                return Outcome::invalidCode;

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

        return Outcome::complete;
    }

private:
    static constexpr int maxCodes = 4096;
    std::array<juce::int16, maxCodes> prefix {};
    std::array<juce::uint8, maxCodes> suffix {};
    std::array<juce::uint8, maxCodes + 1> stack {};
};

/** Row of the image that the n-th decoded row goes to. */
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

/** What a graphic-control extension says of the image after it. */
struct GraphicControl
{
    int disposal = 0;
    int transparentIndex = -1;
    int delay = 0;
};

GraphicControl readGraphicControl (const juce::uint8* block) noexcept
{
    GraphicControl control;
    control.disposal = (block[1] >> 2) & 7;
    control.delay = block[2] | (block[3] << 8);
    control.transparentIndex = (block[1] & 1) != 0 ? block[4] : -1;
    return control;
}

/** Walks the blocks after the screen's colour table without decoding
    anything: whether any image carries a delay, and whether the file asks
    to be looped. */
struct FileTraits
{
    bool anyDelay = false;
    bool loops = false;
};

FileTraits readTraits (ByteReader in)
{
    FileTraits traits;

    for (;;)
    {
        const int blockType = in.byte();

        if (blockType == 0x21)
        {
            const int label = in.byte();

            if (label == 0xf9 && in.has (6) && in.current()[0] == 4)
                traits.anyDelay = traits.anyDelay || readGraphicControl (in.current()).delay > 0;

            if (label == 0xff && in.has (12) && in.current()[0] == 11
                 && (std::memcmp (in.current() + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp (in.current() + 1, "ANIMEXTS1.0", 11) == 0))
                traits.loops = true;

            if (label < 0 || ! in.skipSubBlocks())
                return traits;
        }
        else if (blockType == 0x2c)
        {
            const int flags = in.has (9) ? in.current()[8] : -1;

            if (flags < 0 || ! in.skip (9) || ((flags & 0x80) != 0 && ! in.skip ((size_t) 3 << ((flags & 7) + 1)))
                 || ! in.skip (1) || ! in.skipSubBlocks())
                return traits;
        }
        else
        {
            return traits;
        }
    }
}

/** The first frame, drawn image by image. */
class FrameComposer
{
public:
    FrameComposer (int width, int height)
        : canvas (juce::Image::ARGB, width, height, true, juce::SoftwareImageType())
    {
    }

    bool isValid() const { return canvas.isValid(); }

    /** Applies the disposal of the image drawn last, before the next one is drawn over it. */
    void disposePrevious()
    {
        if (pendingDisposal == 2)
        {
            canvas.clear (pendingArea);
        }
        else if (pendingDisposal == 3 && saved.isValid())
        {
            const juce::Image::BitmapData from (saved, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData to (canvas, pendingArea.getX(), pendingArea.getY(),
                                              pendingArea.getWidth(), pendingArea.getHeight(), juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < pendingArea.getHeight(); ++y)
                std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) pendingArea.getWidth() * 4);
        }

        pendingDisposal = 0;
        saved = {};
    }

    /** Draws the indices of an image at (left, top), clipped to the screen;
        false when an index has no colour in the palette. */
    bool draw (const std::vector<juce::uint8>& indices, int left, int top, int width, int height, bool interlaced,
               const Palette& palette, const GraphicControl& control)
    {
        const auto area = canvas.getBounds().getIntersection ({ left, top, width, height });

        pendingDisposal = area.isEmpty() ? 0 : control.disposal;
        pendingArea = area;

        if (pendingDisposal == 3)
            saved = canvas.getClippedImage (area).createCopy();

        const juce::Image::BitmapData pixels (canvas, juce::Image::BitmapData::readWrite);

        for (int row = 0; row < height; ++row)
        {
            const int y = top + (interlaced ? interlacedRow (row, height) : row);
            const auto* line = indices.data() + (size_t) row * (size_t) width;
            const bool rowShown = y < canvas.getHeight();

            for (int x = 0; x < width; ++x)
            {
                const int index = line[x];

                if (index == control.transparentIndex)
                    continue;

                if (index >= (int) palette.size())
                    return false;

                if (rowShown && left + x < canvas.getWidth())
                    *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (left + x, y)) = palette[(size_t) index];
            }
        }

        return true;
    }

    juce::Image canvas;

private:
    int pendingDisposal = 0;
    juce::Rectangle<int> pendingArea;
    juce::Image saved;
};
}

namespace GifDecoder
{
bool isGif (const void* data, size_t size) noexcept
{
    return size >= 6 && (memcmp (data, "GIF87a", 6) == 0 || memcmp (data, "GIF89a", 6) == 0);
}

juce::Image decode (const void* data, size_t size)
{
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

    const auto traits = readTraits (in);
    const bool everyImageIsAFrame = traits.loops && ! traits.anyDelay;

    FrameComposer frame (screenWidth, screenHeight);

    if (! frame.isValid())
        return {};

    LzwDecoder lzw;
    std::vector<juce::uint8> lzwData, indices;
    GraphicControl control;
    int images = 0;
    juce::int64 pixelsDrawn = 0;

    for (;;)
    {
        const int blockType = in.byte();

        if (blockType == 0x3b)
            return frame.canvas;    // also a screen without any image: transparent

        if (blockType == 0x21)
        {
            const int label = in.byte();

            if (label == 0xf9 && in.has (6) && in.current()[0] == 4)
                control = readGraphicControl (in.current());

            if (label < 0 || ! in.skipSubBlocks())
                return {};          // ends before the frame is known to be complete

            continue;
        }

        if (blockType != 0x2c)
            return {};              // the data ends early, or is damaged

        const int left = in.shortLE();
        const int top = in.shortLE();
        const int width = in.shortLE();
        const int height = in.shortLE();
        const int imageFlags = in.byte();

        if (imageFlags < 0 || width > maxSide || height > maxSide)
            return {};

        const auto pixelCount = (size_t) width * (size_t) height;

        // Some writers give an image without pixels neither colours nor
        // data: the trailer follows its descriptor.
        if (pixelCount == 0 && in.has (1) && ! in.has (2) && *in.current() == 0x3b)
            return frame.canvas;

        Palette localPalette;

        if ((imageFlags & 0x80) != 0 && ! readPalette (in, imageFlags, localPalette))
            return {};

        const auto& palette = localPalette.empty() ? globalPalette : localPalette;
        const int minimumCodeSize = in.byte();
        bool dataEnded = false;

        if (minimumCodeSize < 0)
            return {};

        if (pixelCount == 0)
        {
            // An image without pixels draws nothing, whatever its data.
            dataEnded = ! in.skipSubBlocks();
        }
        else
        {
            if (images >= GifDecoder::maximumImagesPerFrame
                 || pixelsDrawn + (juce::int64) pixelCount > GifDecoder::maximumPixelsPerFrame)
                return frame.canvas;    // the frame ends at its bounds

            if (minimumCodeSize < 2 || minimumCodeSize > 11)
                return {};

            lzwData.clear();
            dataEnded = ! in.readSubBlocks (lzwData);

            if (lzw.decode (lzwData, minimumCodeSize, indices, pixelCount) != LzwDecoder::Outcome::complete)
                return {};          // damaged, or the picture data ends before the image does

            frame.disposePrevious();

            if (! frame.draw (indices, left, top, width, height, (imageFlags & 0x40) != 0, palette, control))
                return {};

            ++images;
            pixelsDrawn += (juce::int64) pixelCount;
        }

        if (control.delay > 0 || everyImageIsAFrame)
            return frame.canvas;

        // More images may belong to this frame: without the rest of the data
        // it is incomplete.
        if (dataEnded)
            return {};

        control = {};
    }
}
}
