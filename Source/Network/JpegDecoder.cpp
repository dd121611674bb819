#include "Network/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace
{
/** More scans than any real progressive picture has; each one costs a pass
    over the whole picture. */
constexpr int maximumScans = 256;

struct ErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;

    /** The data ran out: libjpeg went on with an end marker of its own. */
    bool dataEnded = false;

    /** After that, the decoder found data missing (it filled in zeros). */
    bool missingAfterEnd = false;
};

[[noreturn]] void leaveOnError (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<ErrorManager*> (info->err)->jump, 1);
}

/** Warnings (level -1) are noted, not shown; trace messages are ignored. */
void noteMessage (j_common_ptr info, int level)
{
    if (level >= 0)
        return;

    auto& errors = *reinterpret_cast<ErrorManager*> (info->err);

    if (errors.manager.msg_code == JWRN_JPEG_EOF)
        errors.dataEnded = true;
    else if (errors.dataEnded)
        errors.missingAfterEnd = true;
}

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
        errors.manager.emit_message = noteMessage;
        errors.manager.output_message = ignoreOutput;
        progress.progress_monitor = countScans;
    }

    ~Reader()
    {
        if (created)
            jpeg_destroy_decompress (&info);
    }

    /** True when the data ended before the picture did. With its data
        complete up to a missing end marker, a single-scan picture decodes
        without libjpeg finding anything missing, and a progressive one has
        every coefficient refined to the last bit; a picture of several
        sequential scans, or an arithmetic-coded one (whose decoder fills in
        missing data silently), cannot show that and counts as cut short. */
    bool endedEarly() const noexcept
    {
        if (! errors.dataEnded)
            return false;

        if (errors.missingAfterEnd || info.arith_code)
            return true;

        if (info.progressive_mode)
            return ! hasEveryCoefficient();

        return hasMultipleScans;
    }

    bool hasEveryCoefficient() const noexcept
    {
        if (info.coef_bits == nullptr)
            return false;

        for (int c = 0; c < info.num_components; ++c)
            for (int k = 0; k < DCTSIZE2; ++k)
                if (info.coef_bits[c][k] != 0)
                    return false;

        return true;
    }

    jpeg_decompress_struct info {};
    ErrorManager errors {};
    jpeg_progress_mgr progress {};
    bool created = false, hasMultipleScans = false, cmyk = false, invertedCmyk = false;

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

    if (jpeg_read_header (&reader.info, TRUE) != JPEG_HEADER_OK || reader.errors.dataEnded)
        return false;

    if (reader.info.image_width == 0 || reader.info.image_height == 0
         || reader.info.image_width > (JDIMENSION) maximumSide || reader.info.image_height > (JDIMENSION) maximumSide)
        return false;

    reader.hasMultipleScans = jpeg_has_multiple_scans (&reader.info);

    // libjpeg turns YCCK into CMYK; CMYK becomes RGB below, as no output
    // colour space of libjpeg's does it.
    reader.cmyk = reader.info.jpeg_color_space == JCS_CMYK || reader.info.jpeg_color_space == JCS_YCCK;
    reader.invertedCmyk = reader.cmyk && reader.info.saw_Adobe_marker;

   #ifdef JCS_EXTENSIONS
    // Straight into the rows of the picture, in its own byte order.
    constexpr auto rgbSpace = juce::PixelRGB::indexR == 0 ? JCS_EXT_RGB : JCS_EXT_BGR;
   #else
    constexpr auto rgbSpace = JCS_RGB;
   #endif

    reader.info.out_color_space = reader.cmyk ? JCS_CMYK : rgbSpace;
    reader.info.quantize_colors = FALSE;
    jpeg_start_decompress (&reader.info);

    return reader.info.output_components == (reader.cmyk ? 4 : 3)
        && reader.info.output_width == reader.info.image_width
        && reader.info.output_height == reader.info.image_height;
}

bool readRows (Reader& reader, const juce::Image::BitmapData& pixels, JSAMPLE* cmykRow) noexcept
{
    if (setjmp (reader.errors.jump) != 0)
        return false;

    while (reader.info.output_scanline < reader.info.output_height)
    {
        const auto y = (int) reader.info.output_scanline;
        JSAMPROW row = reader.cmyk ? cmykRow : pixels.getLinePointer (y);

        if (jpeg_read_scanlines (&reader.info, &row, 1) != 1)
            return false;

        auto* dest = pixels.getLinePointer (y);

        if (reader.cmyk)
        {
            // With the inks as fractions of full: red = (1 - cyan) (1 - black),
            // and so on; Adobe's files store 1 - ink.
            const int flip = reader.invertedCmyk ? 0 : 255;
            const auto* src = cmykRow;

            for (JDIMENSION x = 0; x < reader.info.output_width; ++x, src += 4, dest += pixels.pixelStride)
            {
                const int k = src[3] ^ flip;
                const auto channel = [k] (int ink) { return (juce::uint8) ((ink * k + 127) / 255); };
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, channel (src[0] ^ flip), channel (src[1] ^ flip),
                                                                   channel (src[2] ^ flip));
            }
        }
       #ifndef JCS_EXTENSIONS
        else
        {
            // From libjpeg's RGB order into the picture's, in place.
            for (JDIMENSION x = 0; x < reader.info.output_width; ++x, dest += pixels.pixelStride)
            {
                const auto r = dest[0], g = dest[1], b = dest[2];
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, r, g, b);
            }
        }
       #endif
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
    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());

    if (! image.isValid())
        return {};

    juce::HeapBlock<JSAMPLE> cmykRow;

    if (reader.cmyk)
    {
        cmykRow.allocate ((size_t) width * 4, false);

        if (cmykRow == nullptr)
            return {};
    }

    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        if (pixels.pixelStride != 3 || ! readRows (reader, pixels, cmykRow.get()))
            return {};
    }

    // Grey where the data ran out: refused rather than shown.
    if (reader.endedEarly())
        return {};

    return image;
}
}
