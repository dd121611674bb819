#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Decodes the first picture of a GIF file (87a or 89a) into an ARGB image of
    the file's screen size, with the transparent colour of its graphic-control
    block, local or global colours and interlacing.

    The picture download uses it in place of the framework's GIF reader, which
    reads before the start of its own buffer on every file. Every index and
    length in the data is checked: damaged data gives a null image or, when the
    picture data ends early, a picture whose remaining pixels are transparent.
*/
namespace GifDecoder
{
/** True when the data starts with a GIF signature. */
bool isGif (const void* data, size_t size) noexcept;

/** The decoded first picture, or a null image for data that is no usable GIF. */
juce::Image decode (const void* data, size_t size);
}
