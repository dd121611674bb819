#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    The vendor's logo in the top-left corner of the main page: a round mark
    beside the lettering. Every repaint turns the mark by `tiltAngle`, so that
    with regular repaints it spins; a click opens the vendor's web site through
    `onClick`.
*/
class COzmLogo : public juce::Component
{
public:
    COzmLogo();

    /** Called on every mouse-up, also after a drag. */
    std::function<void (const juce::MouseEvent&)> onClick;

    juce::Path logoPath;
    juce::Colour logoColour { juce::Colours::white };
    float tiltAngle = 0.0f;

    /** The square the mark is fitted into, derived from the component's width. */
    juce::Rectangle<float> getShapeArea() const;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (COzmLogo)
};
