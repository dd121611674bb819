#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Decodes JPEG data with the system's libjpeg, for pictures that came from
    outside the program.

    The framework's own JPEG reader is not used for such data: its fatal
    error handler returns to libjpeg, which then carries on with the state it
    had just found broken. Here a fatal error leaves the decoding through a
    jump set up in the function that called libjpeg, and a progressive
    picture with an absurd number of scans is given up.

    libjpeg's warnings about damaged data are ignored, as viewers ignore them
    (stray bytes between segments, a damaged block), except one: data that
    ends before the picture does. libjpeg then fills the rest with grey; here
    such a picture is refused. A picture whose data is complete but lacks only
    the end marker is kept.

    CMYK and YCCK pictures are converted to RGB without a colour profile, as
    viewers show them: Adobe's inverted CMYK (marked by its APP14 segment,
    which every YCCK picture has) and plain CMYK alike.
*/
namespace JpegDecoder
{
/** The picture as RGB, or a null image for data that is not a usable JPEG,
    ends before its picture does, or is larger than maximumSide on a side. */
juce::Image decode (const void* data, size_t size, int maximumSide);
}
