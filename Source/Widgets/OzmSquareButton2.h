#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A flat button: a coloured rounded rectangle (or an ellipse) with a caption
    or an icon. Its colour is juce::TextButton::buttonColourId.

    buttonMode 0 latches (a click toggles it; it is highlighted while on),
    1 is momentary, 2 is momentary and highlighted while pressed. With
    noDragConflict a press that moves further than dragThreshold pixels stops
    counting, so a drag across the button (scrolling on a touch screen) does
    not click it. A disabled button is drawn grey.
*/
class OzmSquareButton2 : public juce::ToggleButton
{
public:
    enum ButtonMode
    {
        latch = 0,
        momentary = 1,
        momentaryReactive = 2
    };

    /** Creates a button whose text, and both captions, are buttonText. */
    explicit OzmSquareButton2 (const juce::String& buttonText = {}, int mode = latch);

    /** Sets the mode; modes 1 and 2 show the pointing-hand cursor and do not toggle. */
    void setButtonMode (int mode);

    /** True when the button is drawn in its lighter, highlighted colour. */
    bool isHighlighted() const noexcept;

    /** The colour the button is filled with in the present state. */
    juce::Colour getFillColour() const;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    //==============================================================================
    int dragThreshold = 5;
    int buttonMode = latch;
    juce::Image icon;
    int iconWidth = 0, iconHeight = 0;
    float iconOpacity = 1.0f;
    juce::String textOn, textOff;
    bool isRound = false;
    bool lit = false;
    bool pressed = false;
    bool noDragConflict = false;

private:
    void releaseButtonState();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmSquareButton2)
};
