#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A group frame with three looks: the standard group outline (style 0), a
    filled panel with a title bar (style 1), or a double rounded frame with a
    title bar (style 2). Colours are juce::GroupComponent::outlineColourId and
    textColourId; the title is the group's text, placed by its justification.
*/
class OzmCustomGroupComponent : public juce::GroupComponent
{
public:
    enum Style
    {
        classic = 0,
        filled = 1,
        framed = 2
    };

    OzmCustomGroupComponent (const juce::String& name, const juce::String& labelText);

    /** The box the title is drawn in for styles 1 and 2: 20 pixels high at the top,
        inset 10 pixels from the left unless the text is centred horizontally.
    */
    juce::Rectangle<int> getTitleArea() const;

    //==============================================================================
    void paint (juce::Graphics& g) override;

    //==============================================================================
    int groupStyle = classic;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmCustomGroupComponent)
};
