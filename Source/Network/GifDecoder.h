#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Decodes the first frame of a GIF file (87a or 89a) as a viewer shows it,
    into an ARGB image of the file's screen size: transparent where no image
    covers the screen, with each image's transparent colour, local or global
    colours and interlacing.

    A frame lasts until an image with a delay: images without one (a tiled
    picture of many colours is made of such images) are drawn over each other
    in turn, each image's disposal (keep, clear to transparent, restore what
    was there) applied before the next. A file whose images carry no delay at
    all but which asks to be looped is an animation that viewers play at a
    pace of their own: its first frame is its first image. At most
    maximumImagesPerFrame images, and images adding up to at most
    maximumPixelsPerFrame pixels, make the frame; past those bounds it ends.

    The picture download uses it in place of the framework's GIF reader, which
    reads before the start of its own buffer on every file. Every index and
    length in the data is checked. Damaged data (an invalid code, a colour
    outside the colour table) and data that ends before the first frame does
    give a null image, never a partly drawn picture. A screen with no image
    at all gives a transparent picture.
*/
namespace GifDecoder
{
/** The most images drawn into the first frame. */
constexpr int maximumImagesPerFrame = 65536;

/** The most pixels, summed over its images, drawn into the first frame:
    twice the largest picture taken. */
constexpr juce::int64 maximumPixelsPerFrame = 2 * (juce::int64) 4096 * 4096;

/** True when the data starts with a GIF signature. */
bool isGif (const void* data, size_t size) noexcept;

/** The first frame, or a null image for data that is no usable GIF. */
juce::Image decode (const void* data, size_t size);
}
