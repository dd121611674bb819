#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The blur of the search's cover mask: a stack blur of radius 4.

    Every channel of every pixel (all four, as stored) becomes the weighted sum
    of its 9 neighbours along the row with the weights 1, 2, 3, 4, 5, 4, 3, 2, 1,
    multiplied by 328 and shifted right by 13 bits (nearly a division by 25);
    pixels beyond the picture's edge repeat the edge pixel. The rows are done
    first, then the columns of that result, in the same way.
*/
namespace StackBlur
{
/** Blurs an ARGB, RGB or single-channel picture in place. A null picture is left alone. */
void blurRadius4 (juce::Image& image);

/** Blurs one line of values in place: `count` values, `stride` apart. Needs
    room for `count` values in `scratch`. */
void blurLine (juce::uint8* values, int count, int stride, juce::uint8* scratch) noexcept;
}
