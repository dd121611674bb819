/*
 * Weighs the colour channels into one brightness and picks black or white against it: full green
 * gives √0.691, about 0.83, and so black.
 */
#include "Widgets/ColourContrast.h"

#include <cmath>

namespace ColourContrast
{
float getBrightness (juce::Colour colour) noexcept
{
    const auto r = colour.getFloatRed();
    const auto g = colour.getFloatGreen();
    const auto b = colour.getFloatBlue();

    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

juce::Colour getContrastingColour (juce::Colour background) noexcept
{
    return getBrightness (background) >= 0.5f ? juce::Colours::black : juce::Colours::white;
}
}
