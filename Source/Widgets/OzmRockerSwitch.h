#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A two-state slide switch: a rounded body with the "on" caption in its left
    half and the "off" caption in its right half, and a knob that covers one
    half and slides to the other over about a sixth of a second when clicked.

    Two drawing styles exist (paint_Version1 and paint_Version2); paintFunction
    chooses one. All settings are public members that the owner writes after
    construction; call repaint() after changing them.

    A click toggles the switch with click and state notifications (listen as a
    juce::Button::Listener or set onClick / onStateChange). A pop-up-menu click
    (right button or Control key) does nothing. A toggle state set from code
    moves the knob at once, without animation.
*/
class OzmRockerSwitch : public juce::ToggleButton,
                        public juce::Timer
{
public:
    using PaintFunction = void (OzmRockerSwitch::*) (juce::Graphics&);

    /** Creates a switch whose button name is the given text. */
    explicit OzmRockerSwitch (juce::String buttonName);
    ~OzmRockerSwitch() override;

    /** Style 1: knob and outline in switchColour, the knob tinted towards onColour when on. */
    void paint_Version1 (juce::Graphics& g);

    /** Style 2: the body tinted from backgroundColour towards onColour, an inset knob. */
    void paint_Version2 (juce::Graphics& g);

    /** Selects the drawing style: 1 gives paint_Version1, anything else paint_Version2. */
    void setPaintVersion (int version);

    /** The switch's outline for a drop shadow: a rounded rectangle as wide as the
        switch body (80 pixels, or the component's width when fullSize) and as
        high as the component.
    */
    juce::Path getShape() const;

    /** Width of the drawn body: the component's width when fullSize, else 80. */
    int getBodyWidth() const noexcept;

    /** Width of one half of the body, covered by the knob. */
    int getHalfWidth() const noexcept;

    /** Where the knob is: 0 over the left half (the switch shows "off"), 1 over the
        right half (the switch shows "on"); in between while it slides.
    */
    float getKnobOffset() const noexcept;

    //==============================================================================
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void buttonStateChanged() override;
    void timerCallback() override;

    //==============================================================================
    juce::String offLabel { "OFF" };
    juce::String onLabel { "ON" };
    juce::Colour backgroundColour { 0x00000000 };
    juce::Colour outlineColour { 0x00000000 };
    juce::Colour switchColour { 0xFFA0A0A0 };
    juce::Colour textColour { 0xFF000000 };
    juce::Colour onColour { 0xFFA0A0A0 };
    float cornerSize = 0.0f;
    bool fullSize = false;
    PaintFunction paintFunction = &OzmRockerSwitch::paint_Version1;
    float knobTravel = 0.0f;
    float knobStep = 2.0f / 9.0f;
    float knobTarget = 0.0f;

private:
    void drawOutlineAndCaptions (juce::Graphics& g, juce::Colour outline, juce::Colour captions);
    void releaseButtonState();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmRockerSwitch)
};
