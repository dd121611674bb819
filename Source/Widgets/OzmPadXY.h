#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    A two-dimensional pad: a knob picture that follows the mouse within the
    pad's margins and reports a pair of values.

    Per axis (S the pad's size, K the knob's size, h = K / 2, M the margin) the
    knob's top-left corner travels from M to S - 2M - h, and the value runs from
    minValue to maxValue over that travel; y grows downwards. A pad too small
    for its margins and knob has no travel: its knob stays at the margin and it
    reports minValue on that axis.

    Message thread only.
*/
class OzmPadXY : public juce::Component
{
public:
    /** Margins below 0 count as 0. */
    OzmPadXY (const juce::Image& background, const juce::Image& knob, int marginX, int marginY);

    /** Moves the knob to show this value pair, held within the travel; no callback. */
    void setValue (float x, float y);

    /** Where the knob's top-left corner goes when the mouse is at this
        position, per axis (pad coordinates). */
    juce::Point<int> knobPositionForMouse (juce::Point<int> mouse) const noexcept;

    /** The value pair of a knob position. */
    juce::Point<float> valueForKnobPosition (juce::Point<int> position) const noexcept;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    //==============================================================================
    /** Receives the value pair after every press, drag and release. */
    std::function<void (float x, float y)> onMove;

    /** Called on press and release, after onMove. */
    std::function<void (const juce::MouseEvent&)> onMouseEvent;

    juce::Image backgroundImage;
    juce::Image knobImage;
    juce::Point<int> knobPosition;
    float minValue = 0.0f, maxValue = 1.0f;
    juce::Point<int> knobSize;
    juce::Point<float> valueXY;
    int marginX = 0, marginY = 0;

private:
    void followMouse (const juce::MouseEvent&, bool reportMouseEvent);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmPadXY)
};
