#pragma once

#include <functional>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    A button drawn as the filled outline of an SVG picture, fitted into its
    bounds with proportions kept, with an optional caption.

    A latching button toggles on click and shows activeColour when on and
    normalColour when off. A momentary button calls onPress at the press and
    flashes: its colour jumps to activeColour and fades back to normalColour
    over the fade-out time. A disabled button is drawn grey.
*/
class OzmSVGButton : public juce::ToggleButton,
                     public juce::Timer
{
public:
    /** Creates a button; a momentary one shows the pointing-hand cursor. */
    explicit OzmSVGButton (const juce::String& name = {}, bool shouldLatch = true, int fadeOutMs = 250);
    ~OzmSVGButton() override;

    /** Parses an SVG document and takes its outline as the button's shape.
        Returns false, leaving the shape empty, when the text is no usable SVG
        (see DescriptionFiles::readSvg for what is refused); whyNotLoaded then
        says why. Pictures in the document play no part in the shape and are
        never read.
    */
    bool setSVG (const juce::String& svgDocument);

    /** Why the last setSVG refused its document; empty when it was read. */
    juce::String whyNotLoaded;

    /** Sets how long a momentary button's flash takes to fade out. */
    void setFadeOutTime (int milliseconds);

    /** The fade step per 40 ms tick for a fade-out time: 1000 / ms / 25. */
    static float getFadeStepFor (int fadeOutMs) noexcept;

    /** The colour the outline is filled with in the present state. */
    juce::Colour getFillColour() const;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    //==============================================================================
    /** Called at the press of a momentary button. */
    std::function<void (const juce::MouseEvent&)> onPress;

    std::unique_ptr<juce::Drawable> drawable;
    juce::Path outlinePath;
    bool isLatching = true;
    juce::Colour activeColour { 0xFFF0F0F0 };
    juce::Colour normalColour { 0xFF404040 };
    juce::String textOn, textOff;
    float opacity = 1.0f;
    float fadeLevel = 0.0f;
    float fadeStep = 0.16f;

private:
    void fitOutlineToBounds();

    juce::Path unscaledOutline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmSVGButton)
};
