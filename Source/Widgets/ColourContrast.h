#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The one brightness rule that widgets use to pick a readable text or mark
    colour for a background.

    Brightness is sqrt (0.241 r² + 0.691 g² + 0.068 b²) with the channels
    scaled to 0…1; the alpha channel plays no part.
*/
namespace ColourContrast
{
    /** Returns the perceived brightness of a colour, 0…1. */
    float getBrightness (juce::Colour colour) noexcept;

    /** Returns opaque black for a background whose brightness is 0.5 or more,
        otherwise opaque white.
    */
    juce::Colour getContrastingColour (juce::Colour background) noexcept;
}
