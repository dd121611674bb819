#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    A slider with a long-press function, a right-click function and, for touch
    screens, a drag-direction test.

    With noDragConflict a drag first has to move further than dragThreshold
    pixels; a drag across a linear slider's axis is then rejected for the rest
    of the gesture (it can scroll an enclosing viewport), a drag along it is
    accepted and moves the value while the viewport stays still. Such a slider
    does not jump to the press position. Without noDragConflict every drag is
    the slider's and an enclosing viewport stays still. A pop-up-menu click (right button or
    Control key) never moves the value: its release calls onRightClick.
*/
class OzmLongPressSlider : public juce::Slider,
                           public juce::Timer
{
public:
    /** What the direction test decided for the present gesture. */
    enum DragDecision
    {
        undecided = 0,
        accepted = 1,
        rejected = 2
    };

    OzmLongPressSlider (SliderStyle style, bool shouldAvoidDragConflict);
    ~OzmLongPressSlider() override;

    /** The decision for a drag that has moved by offset from the press, given
        the slider style the test uses and the threshold in pixels. */
    static DragDecision decideDrag (int styleCopy, juce::Point<int> offset, int threshold) noexcept;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override;

    //==============================================================================
    int dragThreshold = 2;
    /** Called when a press has been held for a second without moving. */
    std::function<void()> onLongPress;
    /** Called when a pop-up-menu click is released. */
    std::function<void()> onRightClick;
    /** The style the direction test uses: 0 linear horizontal, 1 linear vertical, 7 rotary. */
    int sliderStyleCopy = 0;
    bool noDragConflict = false;
    int dragDecision = undecided;

private:
    bool popupPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmLongPressSlider)
};

//==============================================================================
/**
    A round knob drawn by itself: a filled circle with an optional caption, a
    thin outline and a pointer. The knob is its own look-and-feel, so colours
    set on the look-and-feel (background, outline, thumb) colour it.
*/
class OzmCustomKnob : public OzmLongPressSlider,
                      public juce::LookAndFeel_V4
{
public:
    OzmCustomKnob (const juce::String& name, float margin, bool shouldAvoidDragConflict);
    ~OzmCustomKnob() override;

    /** The knob's circle: centred, radius min (width, height) / 2 less the margin. */
    juce::Path getKnobShape() const;

    /** The radius of the knob drawn in an area of this size; never negative. */
    static float getRadiusFor (int width, int height, float margin) noexcept;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    //==============================================================================
    juce::String caption;
    float knobMargin = 4.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmCustomKnob)
};

//==============================================================================
/** A horizontal slider drawn as a rounded track with a square thumb. */
class OzmCustomSlider : public OzmLongPressSlider
{
public:
    OzmCustomSlider (int width, int height, bool shouldAvoidDragConflict);

    /** Where paint() puts the thumb: its left edge and its side. */
    juce::Rectangle<float> getThumbArea() const;

    void paint (juce::Graphics&) override;

    //==============================================================================
    juce::Colour knobColour { 0xFFA0A0A0 };
    float cornerSize = 6.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmCustomSlider)
};

//==============================================================================
/**
    A rotary knob drawn from a vertical strip of picture frames: the first frame
    at the minimum, the last at the maximum (the other way round when reversed).
    It never shows a number: its value text is only the text-value suffix.
*/
class ImgRotaryKnob : public OzmLongPressSlider
{
public:
    ImgRotaryKnob (const juce::Image& filmStrip, int numFrames, bool shouldReverse, bool shouldAvoidDragConflict);

    /** The frame shown for the present value and range. */
    int getFrameForValue() const noexcept;

    void paint (juce::Graphics&) override;
    juce::String getTextFromValue (double value) override;
    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

    //==============================================================================
    juce::Image image;
    int frameCount = 1;
    int currentFrame = 0;
    int frameWidth = 0, frameHeight = 0;
    bool reversed = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgRotaryKnob)
};

//==============================================================================
/**
    A vertical slider drawn as a thumb picture moving over a background picture.
    The thumb travels over the slider's height less its own, at the top at the
    maximum. It never shows a number, like ImgRotaryKnob.
*/
class ImgVerticalSlider : public OzmLongPressSlider
{
public:
    ImgVerticalSlider (const juce::Image& thumb, bool shouldAvoidDragConflict);

    /** Stores a new background picture and repaints. */
    void setBackgroundImage (const juce::Image& newBackground);

    /** Draws a shadow under the thumb (colour, radius, offset from the thumb). */
    void setThumbShadow (juce::Colour colour, int radius, juce::Point<int> offset);

    /** The thumb's top edge for the present value. */
    int getThumbY() const noexcept;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    juce::String getTextFromValue (double value) override;

    //==============================================================================
    juce::Image thumbImage, backgroundImage;
    double travel = 0.0;
    juce::DropShadow thumbShadow;
    int thumbShadowBaseOffset = 0;
    bool thumbShadowEnabled = false;
    bool bringToFrontOnHover = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgVerticalSlider)
};
