#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A round indicator lamp drawn with a glow, a highlight and a darker rim.

    Set ledColour and brightness (0…1; 1 lights the lamp, the default 0.4
    shows it dim) and repaint.
*/
class OzmRealisticLED : public juce::Component
{
public:
    OzmRealisticLED();

    /** The largest glow radius: the blur costs time in proportion to its area
        times its radius, so a lamp thousands of pixels wide glows no wider
        than this. */
    static constexpr int maxGlowRadius = 32;

    /** Radius of the glow around the lamp for the present width and
        brightness (a quarter of the width at full brightness), at most maxGlowRadius. */
    int getGlowRadius() const noexcept;

    /** The colour the lamp body is filled with: ledColour at the present brightness. */
    juce::Colour getLampColour() const noexcept;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    float brightness = 0.4f;
    juce::Colour ledColour { juce::Colours::red };
    juce::Path ledPath, highlightPath;

private:
    float getClampedBrightness() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmRealisticLED)
};
