#include "Network/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace
{
/** More scans than any real progressive picture has; each one costs a pass
    over the whole picture. */
constexpr int maximumScans = 256;

struct ErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void leaveOnError (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<ErrorManager*> (info->err)->jump, 1);
}

void ignoreMessage (j_common_ptr, int) {}
void ignoreOutput (j_common_ptr) {}

void countScans (j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr> (info);

    if (decompress->input_scan_number > maximumScans)
        leaveOnError (info);
}

/** Owns libjpeg's structures. */
struct Reader
{
    Reader()
    {
        info.err = jpeg_std_error (&errors.manager);
        errors.manager.error_exit = leaveOnError;
        errors.manager.emit_message = ignoreMessage;
        errors.manager.output_message = ignoreOutput;
        progress.progress_monitor = countScans;
    }

    ~Reader()
    {
        if (created)
            jpeg_destroy_decompress (&info);
    }

    jpeg_decompress_struct info {};
    ErrorManager errors {};
    jpeg_progress_mgr progress {};
    bool created = false;

    JUCE_DECLARE_NON_COPYABLE (Reader)
};

// The two functions below call libjpeg after a setjmp of their own, hold no
// object with a destructor, and write only through their arguments, so an
// error's jump leaves nothing half-done behind.

bool readHeader (Reader& reader, const void* data, size_t size, int maximumSide) noexcept
{
    if (setjmp (reader.errors.jump) != 0)
        return false;

    jpeg_create_decompress (&reader.info);
    reader.created = true;
    reader.info.progress = &reader.progress;

    jpeg_mem_src (&reader.info, static_cast<const unsigned char*> (data), (unsigned long) size);

    if (jpeg_read_header (&reader.info, TRUE) != JPEG_HEADER_OK)
        return false;

    if (reader.info.image_width == 0 || reader.info.image_height == 0
         || reader.info.image_width > (JDIMENSION) maximumSide || reader.info.image_height > (JDIMENSION) maximumSide)
        return false;

    reader.info.out_color_space = JCS_RGB;
    reader.info.quantize_colors = FALSE;
    jpeg_start_decompress (&reader.info);

    return reader.info.output_components == 3
        && reader.info.output_width == reader.info.image_width
        && reader.info.output_height == reader.info.image_height;
}

bool readRows (Reader& reader, JSAMPLE* pixels, size_t lineStride) noexcept
{
    if (setjmp (reader.errors.jump) != 0)
        return false;

    while (reader.info.output_scanline < reader.info.output_height)
    {
        JSAMPROW row = pixels + lineStride * reader.info.output_scanline;

        if (jpeg_read_scanlines (&reader.info, &row, 1) != 1)
            return false;
    }

    return true;
}
}

namespace JpegDecoder
{
juce::Image decode (const void* data, size_t size, int maximumSide)
{
    if (data == nullptr || size < 4)
        return {};

    Reader reader;

    if (! readHeader (reader, data, size, maximumSide))
        return {};

    const auto width = (int) reader.info.output_width, height = (int) reader.info.output_height;
    const auto lineStride = (size_t) width * 3;

    juce::HeapBlock<JSAMPLE> pixels;
    pixels.allocate (lineStride * (size_t) height, false);

    if (pixels == nullptr || ! readRows (reader, pixels.get(), lineStride))
        return {};

    juce::Image image (juce::Image::RGB, width, height, false);

    if (! image.isValid())
        return {};

    const juce::Image::BitmapData destData (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* src = pixels + lineStride * (size_t) y;
        auto* dest = destData.getLinePointer (y);

        for (int x = 0; x < width; ++x, src += 3, dest += destData.pixelStride)
            reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, src[0], src[1], src[2]);
    }

    return image;
}
}
