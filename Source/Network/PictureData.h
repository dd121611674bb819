#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Checks and decodes picture data that came from the network (PNG, JPEG, GIF).

    The width and height are read from the header before anything is decoded,
    and a picture larger than maximumSide on either side is never handed to a
    decoder: the system's PNG and JPEG libraries accept pictures a million
    pixels wide, and the framework's software images then fail to allocate or
    take gigabytes. The decoder used is the one for the format the header was
    read for, so the dimensions checked are the ones the decoder will use.

    Plain functions, usable from any thread.
*/
namespace PictureData
{
/** The largest width and height decoded. */
constexpr int maximumSide = 4096;

/** Raised whenever the decoders come to refuse pictures they took before
    (such as pictures whose data ends early), so that what was made from a
    kept picture under the older rules is not trusted without checking the
    picture again. */
constexpr int rulesVersion = 2;

/** The formats understood. */
enum class Format { unknown, png, jpeg, gif };

/** What the header says. */
struct Header
{
    Format format = Format::unknown;
    juce::int64 width = 0, height = 0;

    /** True for a known format with a width and height from 1 to maximumSide. */
    bool isDecodable() const noexcept;
};

/** Reads the format, width and height from the start of the data, as the
    decoder of the format finds them: it refuses nothing that decoder would
    decode. A header that is cut short or damaged gives Format::unknown. */
Header readHeader (const void* data, size_t numBytes) noexcept;

/** Decodes the data when its header is decodable; otherwise, or when the
    decoder refuses it, a null image. Refused: damaged data and data that
    ends before its picture does, never shown partly grey or transparent.
    A GIF gives its first frame as viewers compose it, a CMYK or YCCK JPEG
    its colours in RGB. */
juce::Image decode (const void* data, size_t numBytes);
}
