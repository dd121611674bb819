#pragma once

#include <png.h>
#include <juce_core/juce_core.h>

/** The pixel rows libpng reads into or writes from: one block of `height`
    rows of `lineStride` bytes, and a pointer to each row. */
class PngRows
{
public:
    PngRows (size_t lineStride, int height)
    {
        pixels.allocate (lineStride * (size_t) height, false);
        rows.allocate ((size_t) height, false);

        if (isValid())
            for (int y = 0; y < height; ++y)
                rows[y] = pixels + lineStride * (size_t) y;
    }

    /** False when the memory could not be had. */
    bool isValid() const noexcept               { return pixels != nullptr && rows != nullptr; }

    /** The row pointers, as libpng takes them. */
    png_bytepp get() const noexcept             { return rows.get(); }

    /** The first byte of row `y`. */
    png_bytep operator[] (int y) const noexcept { return rows[y]; }

private:
    juce::HeapBlock<png_byte> pixels;
    juce::HeapBlock<png_bytep> rows;

    JUCE_DECLARE_NON_COPYABLE (PngRows)
};
