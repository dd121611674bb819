#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    A button shown as one picture scaled to its bounds.

    onClick is called on mouse-up when the mouse did not move while it was down.
    The button shows the pointing-hand cursor.
*/
class SingleFrameImgButton : public juce::Component
{
public:
    /** Creates a button showing the given picture. */
    explicit SingleFrameImgButton (const juce::Image& imageToShow = {});

    //==============================================================================
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    //==============================================================================
    /** Called with the mouse-up event of a click. */
    std::function<void (const juce::MouseEvent&)> onClick;

    /** The picture, drawn stretched to the component's bounds. */
    juce::Image image;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleFrameImgButton)
};
