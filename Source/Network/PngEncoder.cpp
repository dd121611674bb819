/*
 * Unpacks a picture into plain byte rows and has libpng compress them into memory. encode creates
 * the rows, the libpng structures and the output stream, and so owns what has a destructor;
 * writeRows only borrows them while libpng runs. A libpng error jumps back into writeRows, which
 * returns false, and encode then gives an empty block instead of the part already written.
 */
#include "Network/PngEncoder.h"
#include "Network/PngRows.h"

#include <csetjmp>
#include <png.h>

namespace
{
void appendToBlock (png_structp png, png_bytep data, png_size_t length)
{
    static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (png))->write (data, length);
}

// Memory output has nothing to flush, but a null pointer would make libpng fall back to its own
// flush for stdio files.
void noFlush (png_structp) {}

[[noreturn]] void leaveOnError (png_structp png, png_const_charp)
{
    // libpng requires that its error handler does not return; the 1 becomes the result of setjmp
    // in writeRows.
    png_longjmp (png, 1);
}

void ignoreWarning (png_structp, png_const_charp) {}

/** Owns libpng's structures. */
struct Writer
{
    Writer()
    {
        png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, leaveOnError, ignoreWarning);

        if (png != nullptr)
            info = png_create_info_struct (png);
    }

    ~Writer()
    {
        if (png != nullptr)
            png_destroy_write_struct (&png, info != nullptr ? &info : nullptr);
    }

    png_structp png = nullptr;
    png_infop info = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Writer)
};

// Calls libpng after a setjmp of its own, holds no object with a destructor
// and writes only through its arguments, so an error's jump leaves nothing
// half-done behind.
bool writeRows (Writer& writer, juce::MemoryOutputStream* out, png_uint_32 width, png_uint_32 height,
                bool withAlpha, int level, png_bytepp rows) noexcept
{
    // Zero on the direct call, non-zero when leaveOnError jumps here. It has to come before the
    // libpng calls below, which need a live frame to jump to.
    if (setjmp (png_jmpbuf (writer.png)) != 0)
        return false;

    png_set_write_fn (writer.png, out, appendToBlock, noFlush);
    png_set_IHDR (writer.png, writer.info, width, height, 8,
                  withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);

    // One cheap filter that suits pictures; trying every filter on every row
    // costs more than the compression itself.
    png_set_filter (writer.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level (writer.png, level);

    png_write_info (writer.png, writer.info);
    png_write_image (writer.png, rows);
    png_write_end (writer.png, writer.info);
    return true;
}
}

namespace PngEncoder
{
juce::MemoryBlock encode (const juce::Image& picture, int compressionLevel)
{
    if (! picture.isValid())
        return {};

    const auto width = picture.getWidth(), height = picture.getHeight();
    const auto withAlpha = picture.hasAlphaChannel();
    const auto channels = withAlpha ? 4 : 3;
    // A row 100 pixels wide takes 400 bytes with alpha and 300 without, with no padding. The
    // layout must match the colour type writeRows declares.
    const auto lineStride = (size_t) width * (size_t) channels;

    PngRows rows (lineStride, height);

    if (! rows.isValid())
        return {};

    const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < height; ++y)
    {
        auto* dest = rows[y];

        for (int x = 0; x < width; ++x, dest += channels)
        {
            // The picture's pixels are premultiplied; PNG's are not.
            const auto colour = source.getPixelColour (x, y);
            dest[0] = colour.getRed();
            dest[1] = colour.getGreen();
            dest[2] = colour.getBlue();

            if (withAlpha)
                dest[3] = colour.getAlpha();
        }
    }

    Writer writer;

    if (writer.png == nullptr || writer.info == nullptr)
        return {};

    juce::MemoryOutputStream out;

    // Levels outside zlib's 1 to 9 are clamped: 0 becomes 1 and 12 becomes 9.
    if (! writeRows (writer, &out, (png_uint_32) width, (png_uint_32) height, withAlpha,
                     juce::jlimit (1, 9, compressionLevel), rows.get()))
        return {};

    return out.getMemoryBlock();
}
}
