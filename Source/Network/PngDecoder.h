#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Decodes PNG data with the system's libpng, for pictures that came from
    outside the program.

    The framework's own PNG reader is not used for such data: its libpng error
    handler returns to libpng instead of leaving the decoder, so with the
    system libpng any damaged or unusual file (a libpng error, such as a bad
    chunk in a 16-bit picture) makes libpng jump back into a function that has
    already returned, and the program crashes. Here every libpng error leaves
    the decoding through a jump set up in the function that called libpng.

    Pictures wider or taller than maximumSide are refused by libpng itself,
    whatever the header says, and a chunk is never allowed more memory than
    the largest picture download.
*/
namespace PngDecoder
{
/** The picture as 8-bit ARGB (premultiplied) or RGB when it has no
    transparency, or a null image for data that is not a usable PNG or is
    larger than maximumSide on a side. A picture whose pixel data ends early
    gives a null image. */
juce::Image decode (const void* data, size_t size, int maximumSide);
}
