/*
 * Checks how picture data is measured, decoded and encoded. Small helpers build the input: real
 * files from JUCE's encoders, hand-made headers that declare sizes their data does not have, a PNG
 * put together chunk by chunk and CMYK files written by libjpeg. The first tests cover the header
 * and the size limit, the later ones colours, transparency, damaged data and the round trip
 * through the program's own PNG encoder. Damaged input is made by changing or shortening such a
 * file, so that the damage is its one difference from a good one.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <jpeglib.h>

#include "Network/PictureData.h"
#include "Network/PngEncoder.h"

// Picture data from the network: the dimensions come from the header before
// anything is decoded, and pictures beyond 4096 pixels on a side, or with a
// header that cannot be read unambiguously, are never decoded.

namespace
{
// Gives a complete file of one plain colour. The software image type keeps the pixels in ordinary
// memory, independent of the platform's own image type.
juce::MemoryBlock encoded (juce::ImageFileFormat& format, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colours::orange);

    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// Takes the first byte in memory of each int, which is its low byte on little-endian machines.
// Values have to be from 0 to 255, so callers split larger numbers themselves.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (auto v : values)
        block.append (&v, 1);

    return block;
}

/** A PNG whose header declares the size; its picture data is a token. */
juce::MemoryBlock pngDeclaring (juce::uint32 width, juce::uint32 height)
{
    // Starting from a real 1 × 1 file gives a correct signature and chunk layout, in which just
    // the size is overwritten.
    auto block = encoded (*std::make_unique<juce::PNGImageFormat>(), 1, 1);
    auto* p = static_cast<juce::uint8*> (block.getData());

    // The width is at bytes 16 to 19, after the 8-byte signature and the chunk's 4-byte length and
    // 4-byte type, and the height follows it. Both have the high byte first: 4097 becomes 0, 0,
    // 16, 1. The chunk's checksum is left as it was, so these files suit reading the header, not a
    // successful decode.
    for (int i = 0; i < 4; ++i)
    {
        p[16 + i] = (juce::uint8) (width >> (24 - 8 * i));
        p[20 + i] = (juce::uint8) (height >> (24 - 8 * i));
    }

    return block;
}

/** A JPEG of a start marker, an APP0 segment and a frame header of the given size. */
juce::MemoryBlock jpegDeclaring (int width, int height, std::initializer_list<int> between = {})
{
    // The segment's length of 6 counts its own two bytes and the four letters after it.
    auto block = bytes ({ 0xff, 0xd8, 0xff, 0xe0, 0, 6, 'J', 'F', 'I', 'F' });
    // The extra bytes land exactly where a reader looks for the next marker, between the end of
    // one segment and the start of the frame.
    block.append (bytes (between).getData(), between.size());
    // Height comes before width here, high byte first: 65,000 is written as 0xfd, 0xe8. The
    // frame's length of 11 leaves out its two marker bytes, so with the two of the end marker
    // there are 15 bytes.
    block.append (bytes ({ 0xff, 0xc0, 0, 11, 8, height >> 8, height & 0xff, width >> 8, width & 0xff, 1, 1, 0x11, 0,
                           0xff, 0xd9 }).getData(), 15);
    return block;
}

juce::MemoryBlock gifDeclaring (int width, int height)
{
    // GIF stores width before height with the low byte first, so 30 becomes 30, 0.
    return bytes ({ 'G', 'I', 'F', '8', '9', 'a', width & 0xff, width >> 8, height & 0xff, height >> 8, 0, 0, 0, 0x3b });
}
}

TEST (PictureHeader, ReadsFormatAndSizeBeforeDecoding)
{
    using F = PictureData::Format;
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;

    // The sizes are 64 bits wide because a PNG can declare 2^32 - 1 rows, which would not fit a
    // signed 32-bit number.
    struct Case { const char* what; juce::MemoryBlock data; F format; juce::int64 width, height; bool decodable; };

    // Two kinds of refusal are kept apart. If a size was read but is 0 or too large, the format
    // and size are still reported and just decodable is false. If no size could be read, the
    // format is unknown and both sides are 0. The limit of 4096 itself is allowed. Being decodable
    // is a statement about the header alone: several of these files have no usable picture data.
    const std::vector<Case> cases {
        { "PNG", encoded (png, 30, 20), F::png, 30, 20, true },
        { "JPEG", encoded (jpeg, 30, 20), F::jpeg, 30, 20, true },
        { "GIF", gifDeclaring (30, 20), F::gif, 30, 20, true },
        { "PNG at the limit", pngDeclaring (4096, 4096), F::png, 4096, 4096, true },
        { "PNG of 1,000,000 x 1,000,000", pngDeclaring (1000000, 1000000), F::png, 1000000, 1000000, false },
        { "PNG one pixel too wide", pngDeclaring (4097, 1), F::png, 4097, 1, false },
        { "PNG of 2^32 - 1 rows", pngDeclaring (1, 0xffffffffu), F::png, 1, 0xffffffffLL, false },
        { "PNG of no rows", pngDeclaring (1, 0), F::png, 1, 0, false },
        { "JPEG of 65,000 x 65,000", jpegDeclaring (65000, 65000), F::jpeg, 65000, 65000, false },
        { "JPEG at the limit", jpegDeclaring (4096, 4096), F::jpeg, 4096, 4096, true },
        { "JPEG with its height left for later", jpegDeclaring (100, 0), F::jpeg, 100, 0, false },
        { "JPEG with fill bytes", jpegDeclaring (10, 10, { 0xff, 0xff }), F::jpeg, 10, 10, true },
        { "JPEG with stray bytes before its frame", jpegDeclaring (10, 10, { 0, 0 }), F::jpeg, 10, 10, true },
        { "JPEG with a stuffed zero before its frame", jpegDeclaring (10, 10, { 0xff, 0, 7 }), F::jpeg, 10, 10, true },
        { "JPEG whose data starts before a frame", bytes ({ 0xff, 0xd8, 0xff, 0xda, 0, 2 }), F::unknown, 0, 0, false },
        { "JPEG segment longer than the data", bytes ({ 0xff, 0xd8, 0xff, 0xe0, 0x7f, 0xff, 0 }), F::unknown, 0, 0, false },
        { "GIF of 65,535 x 65,535", gifDeclaring (65535, 65535), F::gif, 65535, 65535, false },
        { "PNG cut short", bytes ({ 0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H' }), F::unknown, 0, 0, false },
        { "text", bytes ({ 'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c' }), F::unknown, 0, 0, false },
        { "nothing", {}, F::unknown, 0, 0, false },
    };

    for (const auto& c : cases)
    {
        const auto header = PictureData::readHeader (c.data.getData(), c.data.getSize());
        EXPECT_EQ (header.format, c.format) << c.what;
        EXPECT_EQ (header.width, c.width) << c.what;
        EXPECT_EQ (header.height, c.height) << c.what;
        EXPECT_EQ (header.isDecodable(), c.decodable) << c.what;
    }
}

TEST (PictureHeader, DecodesOnlyWhatTheHeaderAllows)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;

    // The casts give the list one element type, since the two pointers have different ones.
    for (auto* format : { (juce::ImageFileFormat*) &png, (juce::ImageFileFormat*) &jpeg })
    {
        // Both files here are complete and correct, 4096 and 4097 pixels wide, so the second is
        // refused for its width and nothing else.
        const auto data = encoded (*format, 4096, 2);
        const auto image = PictureData::decode (data.getData(), data.getSize());
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 4096, 2)) << format->getFormatName();

        const auto tooWide = encoded (*format, 4097, 2);
        EXPECT_FALSE (PictureData::decode (tooWide.getData(), tooWide.getSize()).isValid()) << format->getFormatName();
    }

    // Huge headers in every format: nothing is allocated for them.
    for (const auto& data : { pngDeclaring (1000000, 1000000), jpegDeclaring (65000, 65000), gifDeclaring (65535, 65535) })
        EXPECT_FALSE (PictureData::decode (data.getData(), data.getSize()).isValid());

    // A header damaged after encoding gives no picture.
    auto lying = encoded (png, 8, 8);
    // Byte 19 is the low byte of the width, so the header now says 4 where the picture is 8 wide.
    // The size is within the limits and passes the header check. The refusal has to come from the
    // decoder, as the chunk's checksum no longer fits.
    static_cast<juce::uint8*> (lying.getData())[19] = 4;
    EXPECT_FALSE (PictureData::decode (lying.getData(), lying.getSize()).isValid());
}

namespace
{
// Computes the checksum that PNG puts after each chunk, one bit at a time, from the given position
// to the end of the block.
juce::uint32 crc32Of (const juce::MemoryBlock& data, size_t start)
{
    juce::uint32 crc = 0xffffffffu;

    for (size_t i = start; i < data.getSize(); ++i)
    {
        crc ^= static_cast<const juce::uint8*> (data.getData())[i];

        // When the lowest bit is set, 0 - 1 wraps to all ones and lets the whole constant through.
        // When it is clear, the mask is 0 and the step is a plain shift.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }

    return crc ^ 0xffffffffu;
}

// Writes the high byte first whatever the machine's own order: 13 becomes 0, 0, 0, 13.
void appendBigEndian32 (juce::MemoryBlock& block, juce::uint32 value)
{
    const juce::uint8 b[] = { (juce::uint8) (value >> 24), (juce::uint8) (value >> 16), (juce::uint8) (value >> 8), (juce::uint8) value };
    block.append (b, 4);
}

// The length counts the body alone, while the checksum covers type and body but not the length.
// Type and body are therefore joined in a block of their own first. The type must have four
// characters, and an empty body, as for IEND, is allowed.
void appendChunk (juce::MemoryBlock& png, const char* type, const juce::MemoryBlock& body)
{
    juce::MemoryBlock chunk (type, 4);
    chunk.append (body.getData(), body.getSize());
    appendBigEndian32 (png, (juce::uint32) body.getSize());
    png.append (chunk.getData(), chunk.getSize());
    appendBigEndian32 (png, crc32Of (chunk, 0));
}

/** A 2 × 1 PNG of 16 bits per channel (red, then blue), with gAMA and cHRM chunks. */
juce::MemoryBlock sixteenBitPng()
{
    juce::MemoryBlock png = bytes ({ 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a });
    // The header declares 2 × 1 pixels at 16 bits for each of three channels, which fixes the
    // length of the row written below.
    appendChunk (png, "IHDR", bytes ({ 0, 0, 0, 2, 0, 0, 0, 1, 16, 2, 0, 0, 0 }));
    appendChunk (png, "gAMA", bytes ({ 0, 0, 0xb1, 0x8f }));
    appendChunk (png, "cHRM", bytes ({ 0, 0, 0x7a, 0x26, 0, 0, 0x80, 0x84, 0, 0, 0xfa, 0, 0, 0, 0x80, 0xe8,
                                       0, 0, 0x75, 0x30, 0, 0, 0xea, 0x60, 0, 0, 0x3a, 0x98, 0, 0, 0x17, 0x70 }));

    juce::MemoryOutputStream pixels;
    {
        // The compressor has to be destroyed before the data is read, because it writes the end of
        // its stream at that point. The inner scope sees to that.
        juce::GZIPCompressorOutputStream zlib (pixels, 9);
        // A row begins with a filter byte, 0 for none, followed by two pixels of three channels
        // with two bytes each: 13 bytes in all.
        const auto row = bytes ({ 0, 0xff, 0xff, 0, 0, 0, 0,   0, 0, 0, 0, 0xff, 0xff });
        zlib.write (row.getData(), row.getSize());
    }
    appendChunk (png, "IDAT", pixels.getMemoryBlock());
    appendChunk (png, "IEND", {});
    return png;
}

juce::MemoryBlock encodedImage (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}
}

TEST (PictureDecoding, DecodesPngAndJpegColoursAndTransparency)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    // Full quality keeps the JPEG's loss within the tolerance of 8 used below.
    jpeg.setQuality (1.0f);

    juce::Image opaque (juce::Image::RGB, 24, 16, true, juce::SoftwareImageType());
    opaque.clear (opaque.getBounds(), juce::Colours::orange);

    juce::Image translucent (juce::Image::ARGB, 3, 2, true, juce::SoftwareImageType());
    // One pixel of half-transparent red is set and the rest stay cleared, so the same picture also
    // provides a fully transparent pixel to check.
    translucent.setPixelAt (1, 1, juce::Colour (0x80ff0000));

    // One pixel to look at, with its expected colour and the difference allowed in each channel.
    // Lossless cases with full or no alpha allow none.
    struct Case { const char* name; juce::MemoryBlock data; int x, y; juce::Colour expected; int tolerance; };
    const Case cases[] = {
        { "PNG",               encodedImage (png, opaque),      5, 5, juce::Colours::orange,   0 },
        { "PNG with alpha",    encodedImage (png, translucent), 1, 1, juce::Colour (0x80ff0000), 4 },  // premultiplied twice
        { "PNG with alpha",    encodedImage (png, translucent), 0, 0, juce::Colour (0x00000000), 0 },
        { "16-bit PNG",        sixteenBitPng(),                 0, 0, juce::Colour (0xffff0000), 0 },
        { "16-bit PNG",        sixteenBitPng(),                 1, 0, juce::Colour (0xff0000ff), 0 },
        { "JPEG",              encodedImage (jpeg, opaque),     5, 5, juce::Colours::orange,   8 },
    };

    for (const auto& c : cases)
    {
        // The loop's checks share the same lines, so the trace adds the case's name to a failure.
        SCOPED_TRACE (c.name);
        const auto image = PictureData::decode (c.data.getData(), c.data.getSize());
        ASSERT_TRUE (image.isValid());

        const auto pixel = image.getPixelAt (c.x, c.y);
        EXPECT_NEAR (pixel.getAlpha(), c.expected.getAlpha(), c.tolerance);

        // A fully transparent pixel keeps no colour once it is premultiplied, so there is nothing
        // to compare but its alpha.
        if (c.expected.getAlpha() > 0)
        {
            EXPECT_NEAR (pixel.getRed(),   c.expected.getRed(),   c.tolerance);
            EXPECT_NEAR (pixel.getGreen(), c.expected.getGreen(), c.tolerance);
            EXPECT_NEAR (pixel.getBlue(),  c.expected.getBlue(),  c.tolerance);
        }
    }
}

TEST (PictureDecoding, DamagedDataGivesNoPictureOrAnIntactOne)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;

    juce::Image picture (juce::Image::RGB, 64, 48, true, juce::SoftwareImageType());
    picture.clear (picture.getBounds(), juce::Colours::teal);

    // A chunk whose length is beyond what a PNG allows, after an ancillary
    // chunk with a bad checksum, in a 16-bit picture: the decoder's error
    // used to crash the program.
    juce::MemoryBlock oversizedChunk (sixteenBitPng());
    // Keeps the 8-byte signature and the first three chunks. Each chunk is 12 bytes plus its body:
    // 25 for IHDR, 16 for gAMA and 44 for cHRM, 93 bytes in all. The cut falls just before the
    // picture data.
    oversizedChunk.setSize (8 + 25 + 16 + 44, false);
    // The first four bytes are read as the chunk's length, 0xe0000000, where PNG allows at most
    // 2^31 - 1.
    oversizedChunk.append (bytes ({ 0xe0, 0, 0, 0, 'F', 'I', 'F', 0, 1, 2, 3 }).getData(), 11);
    EXPECT_FALSE (PictureData::decode (oversizedChunk.getData(), oversizedChunk.getSize()).isValid());

    for (auto* format : { (juce::ImageFileFormat*) &png, (juce::ImageFileFormat*) &jpeg })
    {
        const auto whole = encodedImage (*format, picture);

        // The cuts fall shortly after the start, within the data and just before the end. The cast
        // gives the list one element type.
        for (const auto cut : { (size_t) 40, whole.getSize() / 3, whole.getSize() - 10 })
        {
            SCOPED_TRACE (format->getFormatName() + " cut at " + juce::String ((int) cut));
            // The whole block is passed with a shorter length, so the decoder has to keep to the
            // length it is told.
            const auto image = PictureData::decode (whole.getData(), cut);

            // Decoders may differ in how much damage they accept, so both outcomes pass. What must
            // not happen is an image of another size than the one encoded.
            if (image.isValid())
                EXPECT_EQ (image.getBounds(), picture.getBounds());
        }

        // Bytes overwritten in the middle of the picture data.
        auto scrambled = whole;

        // Combining with a value other than 0 changes each of the 16 bytes for certain, whatever
        // it held before.
        for (size_t i = whole.getSize() / 2; i < whole.getSize() / 2 + 16; ++i)
            static_cast<juce::uint8*> (scrambled.getData())[i] ^= 0x5a;

        const auto image = PictureData::decode (scrambled.getData(), scrambled.getSize());

        // The header in the first half is untouched, so if an image comes out it must still have
        // the declared size.
        if (image.isValid())
            EXPECT_EQ (image.getBounds(), picture.getBounds());
    }
}

TEST (PictureEncoding, FastPngKeepsEveryPixelAndItsTransparency)
{
    // Every alpha value over colours that premultiplication rounds differently.
    juce::Image translucent (juce::Image::ARGB, 256, 8, true, juce::SoftwareImageType());
    juce::Image opaque (juce::Image::RGB, 256, 8, true, juce::SoftwareImageType());

    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 8; ++y)
        {
            // The column number is also the alpha, so each row runs through all 256 values. Red
            // wraps around on purpose to vary from column to column: at x = 100, 700 becomes 188.
            const auto colour = juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (255 - x), (juce::uint8) (y * 30), (juce::uint8) x);
            translucent.setPixelAt (x, y, colour);
            opaque.setPixelAt (x, y, colour.withAlpha ((juce::uint8) 255));
        }

    for (const auto& original : { translucent, opaque })
    {
        // The level trades speed for size and must not affect the pixels, so the same checks run
        // at both.
        for (int level : { 1, 9 })
        {
            const auto data = PngEncoder::encode (original, level);
            const auto decoded = PictureData::decode (data.getData(), data.getSize());
            ASSERT_TRUE (decoded.isValid()) << level;
            // An opaque picture must not gain an alpha channel on the way, nor a translucent one
            // lose it.
            EXPECT_EQ (decoded.hasAlphaChannel(), original.hasAlphaChannel());
            ASSERT_EQ (decoded.getBounds(), original.getBounds());

            // Premultiplied pixels go through PNG's straight alpha and back
            // with at most the rounding of the conversions, which grows as the
            // alpha shrinks; alpha itself is exact.
            for (int x = 0; x < 256; ++x)
                for (int y = 0; y < 8; ++y)
                {
                    // The comparison is with what the original image gives back, not with the
                    // colour put in. Rounding from when the pixel was first set is thus already in
                    // the expected value.
                    const auto got = decoded.getPixelAt (x, y), expected = original.getPixelAt (x, y);
                    ASSERT_EQ (got.getAlpha(), expected.getAlpha()) << x << ", " << y;

                    // Without alpha there is no colour left to compare, and the division below
                    // would be by zero.
                    if (expected.getAlpha() == 0)
                        continue;

                    // At alpha 255 this allows 3, at alpha 16 it allows 18, and at alpha 1 it
                    // allows 258, which accepts any colour.
                    const auto tolerance = 2 + 256 / expected.getAlpha();
                    ASSERT_NEAR (got.getRed(),   expected.getRed(),   tolerance) << x << ", " << y;
                    ASSERT_NEAR (got.getGreen(), expected.getGreen(), tolerance) << x << ", " << y;
                    ASSERT_NEAR (got.getBlue(),  expected.getBlue(),  tolerance) << x << ", " << y;
                }
        }
    }

    // An image without pixels gives an empty block instead of a file.
    EXPECT_EQ (PngEncoder::encode (juce::Image(), 1).getSize(), (size_t) 0);
}

namespace
{
/** A JPEG of 16 × 16 blocks of the given CMYK inks (0 none, 255 full), as
    CMYK or YCCK, with or without Adobe's marker (whose files store 255 - ink). */
juce::MemoryBlock cmykJpeg (const std::vector<std::array<int, 4>>& inks, J_COLOR_SPACE space, bool adobe)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    // Libjpeg's standard error handler ends the process. That is acceptable here because the input
    // is made by the test itself.
    info.err = jpeg_std_error (&errors);
    jpeg_create_compress (&info);

    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer, libjpeg allocates the memory and enlarges it as needed. The pointer and
    // size are final only after jpeg_finish_compress.
    jpeg_mem_dest (&info, &buffer, &size);

    // YCCK stores two channels at half resolution, in units of 16 × 16 pixels. A block of that
    // size for each ink keeps neighbouring colours from mixing.
    const int width = 16 * (int) inks.size(), height = 16;
    info.image_width = (JDIMENSION) width;
    info.image_height = (JDIMENSION) height;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // The order matters: the defaults depend on the input colour space set above, and they choose
    // a file colour space that the next call then replaces.
    jpeg_set_defaults (&info);
    jpeg_set_colorspace (&info, space);
    jpeg_set_quality (&info, 100, TRUE);
    // Has to come after jpeg_set_colorspace, which turns the marker on by itself for CMYK and
    // YCCK.
    info.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_start_compress (&info, TRUE);

    std::vector<JSAMPLE> row ((size_t) width * 4);

    // One row is enough, since it is written 16 times. With the marker the inks are stored
    // inverted: 255 becomes 0 and 128 becomes 127.
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c)
            row[(size_t) (x * 4 + c)] = (JSAMPLE) (adobe ? 255 - inks[(size_t) (x / 16)][(size_t) c] : inks[(size_t) (x / 16)][(size_t) c]);

    while (info.next_scanline < info.image_height)
    {
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines (&info, &rowPointer, 1);
    }

    jpeg_finish_compress (&info);
    jpeg_destroy_compress (&info);

    // The data is copied before the buffer is released. Libjpeg allocated it with malloc, so it
    // takes free and not delete.
    juce::MemoryBlock block (buffer, size);
    std::free (buffer);
    return block;
}

// The fixed seed gives the same picture on each run. Noise hardly compresses, so its data is long
// and a small cut at the end already loses pixels.
juce::Image noise (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Random random (3);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()).withAlpha ((juce::uint8) 255));

    return image;
}
}

TEST (PictureDecoding, CmykAndYcckJpegsShowTheirColours)
{
    // Cyan, magenta and yellow ink, red (magenta and yellow), half black, no ink.
    const std::vector<std::array<int, 4>> inks { { 255, 0, 0, 0 }, { 0, 255, 0, 0 }, { 0, 0, 255, 0 },
                                                 { 0, 255, 255, 0 }, { 0, 0, 0, 128 }, { 0, 0, 0, 0 } };
    // Each channel is what ink and black leave over, (255 - ink) × (255 - black) / 255. Half
    // black, 128, leaves 127 or 0x7f in all three.
    const juce::uint32 expected[] { 0xff00ffff, 0xffff00ff, 0xffffff00, 0xffff0000, 0xff7f7f7f, 0xffffffff };

    struct Case { const char* name; J_COLOR_SPACE space; bool adobe; };
    // The two Adobe files hold inverted inks and the plain one does not, yet all three must give
    // the same colours. The decoder therefore has to go by the marker.
    const Case cases[] { { "Adobe CMYK", JCS_CMYK, true }, { "Adobe YCCK", JCS_YCCK, true }, { "plain CMYK", JCS_CMYK, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto data = cmykJpeg (inks, c.space, c.adobe);
        const auto image = PictureData::decode (data.getData(), data.getSize());
        ASSERT_TRUE (image.isValid());
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 96, 16));

        for (size_t i = 0; i < inks.size(); ++i)
        {
            // Looks at the middle of each block, away from its edges: the third ink is read at x =
            // 40.
            const auto pixel = image.getPixelAt ((int) i * 16 + 8, 8);
            const juce::Colour want (expected[i]);
            EXPECT_NEAR (pixel.getRed(), want.getRed(), 3) << i;
            EXPECT_NEAR (pixel.getGreen(), want.getGreen(), 3) << i;
            EXPECT_NEAR (pixel.getBlue(), want.getBlue(), 3) << i;
        }
    }
}

TEST (PictureDecoding, AJpegCutShortIsRefusedOneLackingOnlyItsEndMarkerIsNot)
{
    juce::JPEGImageFormat jpeg;
    const auto whole = encodedImage (jpeg, noise (64, 48));
    // JPEG changes the pixels slightly, so the decoded whole file, not the noise itself, is what
    // the shortened one is compared with later.
    const auto full = PictureData::decode (whole.getData(), whole.getSize());
    ASSERT_TRUE (full.isValid());

    // Libjpeg would fill the rest with grey.
    for (const auto cut : { whole.getSize() / 2, whole.getSize() - 40, whole.getSize() - 4 })
        EXPECT_FALSE (PictureData::decode (whole.getData(), cut).isValid()) << "cut at " << cut << " of " << whole.getSize();

    // Every pixel is there; only the end marker is missing.
    const auto withoutEnd = PictureData::decode (whole.getData(), whole.getSize() - 2);
    // The end marker is the last two bytes. The cut of 4 above also took two bytes of picture
    // data, which is why that one is refused and this one is not.
    ASSERT_TRUE (withoutEnd.isValid());

    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ (withoutEnd.getPixelAt (x, y), full.getPixelAt (x, y)) << x << ", " << y;
}
