#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    A button drawn from a vertical strip of picture frames: the first frame for
    off, the last for on, and (with more than two frames) frame 1 while pressed.

    A latching button toggles on each click and reports through
    juce::Button::Listener (or onStateChange); a momentary one calls the
    button's onClick. A press that is dragged further than the button's own
    width or height stops counting. A pop-up-menu click (right button or
    Control key) calls onRightClick instead; a press held for a second calls
    onLongPress when that is set, and the release that follows does nothing.
*/
class ImgToggleButton : public juce::ToggleButton,
                        public juce::Timer
{
public:
    /** Creates a button from a strip of frameCount frames stacked top to bottom;
        the button takes the size of one frame.
    */
    ImgToggleButton (const juce::String& name, const juce::Image& filmStrip, int numFrames = 2,
                     bool shouldLatch = false, bool shouldReverse = false);
    ~ImgToggleButton() override;

    /** The frame that paint() shows for the present state. */
    int getFrameToShow() const noexcept;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    //==============================================================================
    juce::Image image;
    int frameCount = 2;
    int currentFrame = 0;
    int frameWidth = 0, frameHeight = 0;
    bool isLatching = false;
    bool reversed = false;
    bool pressed = false;

    /** A pop-up-menu click was released on the button. */
    std::function<void()> onRightClick;
    /** The button was held down for a second. */
    std::function<void()> onLongPress;
    /** Called after every completed click, latching or momentary. */
    std::function<void (const juce::MouseEvent&)> onMouseUp;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgToggleButton)
};
