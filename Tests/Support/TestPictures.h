#pragma once

#include <juce_graphics/juce_graphics.h>

namespace TestSupport
{
/** A PNG file's bytes: a picture of the given size, filled with `colour`
    (transparent unless told otherwise). */
inline juce::MemoryBlock pngOfSize (int width, int height, juce::Colour colour = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, width, height, true);

    if (! colour.isTransparent())
        juce::Graphics (image).fillAll (colour);

    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}
}
