#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Decodes JPEG data with the system's libjpeg, for pictures that came from
    outside the program.

    The framework's own JPEG reader is not used for such data: its fatal
    error handler returns to libjpeg, which then carries on with the state it
    had just found broken. Here a fatal error leaves the decoding through a
    jump set up in the function that called libjpeg, warnings are ignored,
    and a progressive picture with an absurd number of scans is given up.
*/
namespace JpegDecoder
{
/** The picture as RGB, or a null image for data that is not a usable JPEG
    (CMYK pictures included) or is larger than maximumSide on a side. */
juce::Image decode (const void* data, size_t size, int maximumSide);
}
