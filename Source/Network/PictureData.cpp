#include "Network/PictureData.h"
#include "Network/GifDecoder.h"
#include "Network/JpegDecoder.h"
#include "Network/PngDecoder.h"

namespace PictureData
{
namespace
{
    juce::int64 bigEndian16 (const juce::uint8* p) noexcept  { return (juce::int64) ((p[0] << 8) | p[1]); }
    juce::int64 littleEndian16 (const juce::uint8* p) noexcept { return (juce::int64) (p[0] | (p[1] << 8)); }

    juce::int64 bigEndian32 (const juce::uint8* p) noexcept
    {
        return ((juce::int64) p[0] << 24) | ((juce::int64) p[1] << 16) | ((juce::int64) p[2] << 8) | (juce::int64) p[3];
    }

    Header readPng (const juce::uint8* p, size_t size) noexcept
    {
        static const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

        // The signature, then the IHDR chunk, which must come first: 13 bytes
        // of data beginning with the width and height.
        if (size < 24 || std::memcmp (p, signature, sizeof (signature)) != 0
             || bigEndian32 (p + 8) != 13 || std::memcmp (p + 12, "IHDR", 4) != 0)
            return {};

        return { Format::png, bigEndian32 (p + 16), bigEndian32 (p + 20) };
    }

    bool isStartOfFrame (int marker) noexcept
    {
        return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    }

    /** Finds the first frame header as libjpeg does, so that the header
        check refuses nothing the decoder would decode: bytes that are no
        marker where one should begin are skipped up to the next 0xff (stray
        bytes between segments, which libjpeg skips with a warning), as are
        fill bytes and stuffed zeros; every segment but a frame header is
        skipped by its length. Anything libjpeg stops at (a second start of
        picture, picture data or the end before a frame header, a segment
        longer than the data) gives no header. */
    Header readJpeg (const juce::uint8* p, size_t size) noexcept
    {
        if (size < 4 || p[0] != 0xff || p[1] != 0xd8)
            return {};

        size_t pos = 2;

        for (;;)
        {
            // The next marker: anything up to an 0xff, fill bytes, then a
            // marker code other than a stuffed zero.
            int marker = 0;

            while (marker == 0)
            {
                while (pos < size && p[pos] != 0xff)
                    ++pos;

                while (pos < size && p[pos] == 0xff)
                    ++pos;

                if (pos >= size)
                    return {};

                marker = p[pos++];
            }

            if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
                continue;   // markers without a segment

            if (marker == 0xd8 || marker == 0xd9 || marker == 0xda)
                return {};  // no frame header before the picture data

            if (size - pos < 2)
                return {};

            const auto length = (size_t) bigEndian16 (p + pos);

            if (length > size - pos)
                return {};

            if (isStartOfFrame (marker))
            {
                // length, precision, height, width
                if (length < 8)
                    return {};

                return { Format::jpeg, bigEndian16 (p + pos + 5), bigEndian16 (p + pos + 3) };
            }

            // libjpeg skips what a length below 2 leaves, nothing.
            pos += juce::jmax ((size_t) 2, length);
        }
    }

    Header readGif (const juce::uint8* p, size_t size) noexcept
    {
        if (size < 10 || ! GifDecoder::isGif (p, size))
            return {};

        return { Format::gif, littleEndian16 (p + 6), littleEndian16 (p + 8) };
    }
}

bool Header::isDecodable() const noexcept
{
    return format != Format::unknown
        && width >= 1 && width <= maximumSide
        && height >= 1 && height <= maximumSide;
}

Header readHeader (const void* data, size_t numBytes) noexcept
{
    if (data == nullptr || numBytes == 0)
        return {};

    const auto* p = static_cast<const juce::uint8*> (data);

    switch (p[0])
    {
        case 0x89: return readPng (p, numBytes);
        case 0xff: return readJpeg (p, numBytes);
        case 'G':  return readGif (p, numBytes);
        default:   return {};
    }
}

juce::Image decode (const void* data, size_t numBytes)
{
    const auto header = readHeader (data, numBytes);

    if (! header.isDecodable())
        return {};

    if (header.format == Format::gif)
        return GifDecoder::decode (data, numBytes);

    // Our own decoders over the system libraries: the framework's readers
    // return from the libraries' fatal-error handlers (see PngDecoder.h).
    const auto image = header.format == Format::png ? PngDecoder::decode (data, numBytes, maximumSide)
                                                    : JpegDecoder::decode (data, numBytes, maximumSide);

    // Belt and braces: a decoder that read other dimensions than the header's
    // is not trusted with the result either.
    if (image.isValid() && (image.getWidth() != header.width || image.getHeight() != header.height))
        return {};

    return image;
}
}
