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

/** Reads the format, width and height from the start of the data. A header
    that is cut short, damaged or ambiguous gives Format::unknown. */
Header readHeader (const void* data, size_t numBytes) noexcept;

/** Decodes the data when its header is decodable; otherwise, or when the
    decoder fails, a null image. */
juce::Image decode (const void* data, size_t numBytes);
}
