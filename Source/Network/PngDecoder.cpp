#include "Network/PngDecoder.h"
#include "Network/PngRows.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <png.h>

namespace
{
/** The bytes libpng reads from. */
struct Source
{
    const png_byte* data = nullptr;
    size_t size = 0, position = 0;
};

void readFromSource (png_structp png, png_bytep out, png_size_t length)
{
    auto& source = *static_cast<Source*> (png_get_io_ptr (png));

    if (length > source.size - source.position)
        png_error (png, "data ends early");

    std::memcpy (out, source.data + source.position, length);
    source.position += length;
}

[[noreturn]] void leaveOnError (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

void ignoreWarning (png_structp, png_const_charp) {}

/** The largest block libpng may allocate. A chunk's length is read from the
    file and libpng allocates it before reading it, so a text chunk claiming
    two gigabytes in a picture of a few hundred bytes would otherwise be
    allocated in full; rows of the widest picture taken and any chunk the
    program needs stay far below this. A refused block is an error libpng
    reports (or, for an optional chunk, skips). */
constexpr png_alloc_size_t largestAllocation = 16 * 1024 * 1024;

png_voidp boundedAllocate (png_structp, png_alloc_size_t size)
{
    return size <= largestAllocation ? std::malloc (size) : nullptr;
}

void release (png_structp, png_voidp block)
{
    std::free (block);
}

/** Owns libpng's structures. */
struct Reader
{
    Reader()
    {
        png = png_create_read_struct_2 (PNG_LIBPNG_VER_STRING, nullptr, leaveOnError, ignoreWarning,
                                        nullptr, boundedAllocate, release);

        if (png != nullptr)
            info = png_create_info_struct (png);
    }

    ~Reader()
    {
        if (png != nullptr)
            png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    }

    png_structp png = nullptr;
    png_infop info = nullptr;
    Source source;

    JUCE_DECLARE_NON_COPYABLE (Reader)
};

struct Layout
{
    png_uint_32 width = 0, height = 0;
    bool hasAlpha = false;
};

// The two functions below call libpng after a setjmp of their own, hold no
// object with a destructor, and write only through their arguments, so an
// error's jump leaves nothing half-done behind.

bool readInfo (Reader& reader, int maximumSide, Layout& layout) noexcept
{
    if (setjmp (png_jmpbuf (reader.png)) != 0)
        return false;

    png_set_read_fn (reader.png, &reader.source, readFromSource);
    png_set_user_limits (reader.png, (png_uint_32) maximumSide, (png_uint_32) maximumSide);
    png_set_chunk_malloc_max (reader.png, 8 * 1024 * 1024);
    png_read_info (reader.png, reader.info);

    const auto colourType = png_get_color_type (reader.png, reader.info);
    const bool hasTransparency = png_get_valid (reader.png, reader.info, PNG_INFO_tRNS) != 0;

    layout.width = png_get_image_width (reader.png, reader.info);
    layout.height = png_get_image_height (reader.png, reader.info);
    layout.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;

    // Whatever the file holds becomes 8-bit RGBA rows.
    png_set_expand (reader.png);
    png_set_strip_16 (reader.png);
    png_set_gray_to_rgb (reader.png);
    png_set_add_alpha (reader.png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling (reader.png);
    png_read_update_info (reader.png, reader.info);

    return png_get_rowbytes (reader.png, reader.info) == (size_t) layout.width * 4;
}

bool readRows (Reader& reader, png_bytepp rows) noexcept
{
    if (setjmp (png_jmpbuf (reader.png)) != 0)
        return false;

    png_read_image (reader.png, rows);
    return true;
}
}

namespace PngDecoder
{
juce::Image decode (const void* data, size_t size, int maximumSide)
{
    if (data == nullptr || size < 8 || png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) != 0)
        return {};

    Reader reader;

    if (reader.png == nullptr || reader.info == nullptr)
        return {};

    reader.source = { static_cast<const png_byte*> (data), size, 0 };
    Layout layout;

    if (! readInfo (reader, maximumSide, layout)
         || layout.width == 0 || layout.height == 0
         || layout.width > (png_uint_32) maximumSide || layout.height > (png_uint_32) maximumSide)
        return {};

    const auto width = (int) layout.width, height = (int) layout.height;
    const auto lineStride = (size_t) width * 4;

    PngRows rows (lineStride, height);

    if (! rows.isValid() || ! readRows (reader, rows.get()))
        return {};

    juce::Image image (layout.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);

    if (! image.isValid())
        return {};

    const juce::Image::BitmapData destData (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* src = rows[y];
        auto* dest = destData.getLinePointer (y);

        for (int x = 0; x < width; ++x, src += 4, dest += destData.pixelStride)
        {
            if (layout.hasAlpha)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest);
                pixel->setARGB (src[3], src[0], src[1], src[2]);
                pixel->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, src[0], src[1], src[2]);
            }
        }
    }

    return image;
}
}
