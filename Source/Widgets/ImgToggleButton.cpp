/*
 * Draws a button from a strip of frames stacked vertically and turns mouse input into clicks,
 * right clicks and long presses. mouseDown() sets pressed and may start the timer; releasing,
 * dragging too far or the timer running out clears it, so a press that became a long press does
 * nothing more on release.
 */
#include "Widgets/ImgToggleButton.h"
#include "Widgets/WidgetMouse.h"

#include <cstdlib>

namespace
{
constexpr int longPressMs = 1000;
}

ImgToggleButton::ImgToggleButton (const juce::String& name, const juce::Image& filmStrip, int numFrames,
                                  bool shouldLatch, bool shouldReverse)
    : juce::ToggleButton (name),
      image (filmStrip),
      frameCount (juce::jmax (1, numFrames)),
      isLatching (shouldLatch),
      reversed (shouldReverse)
{
    frameWidth = image.getWidth();
    // frameCount is at least 1, so the division is valid; a strip 100 pixels high with 4 frames
    // gives 25.
    frameHeight = image.getHeight() / frameCount;

    // Keyboard clicks go through the button's own handling: only a latching
    // button may toggle there.
    setClickingTogglesState (isLatching);
    setSize (frameWidth, frameHeight);
}

ImgToggleButton::~ImgToggleButton()
{
    stopTimer();
}

int ImgToggleButton::getFrameToShow() const noexcept
{
    const int lastFrame = juce::jmax (0, frameCount - 1);

    if (pressed)
        return juce::jlimit (0, lastFrame, currentFrame);

    // Comparing with reversed swaps the two end frames when it is set.
    const bool on = getToggleState() != reversed;
    return on ? lastFrame : 0;
}

//==============================================================================
void ImgToggleButton::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    // Set for a right click too, because mouseUp() ignores a release without it.
    pressed = true;

    if (WidgetMouse::isPopupMenuClick (e.mods))
        return;

    if (frameCount > 2)
    {
        currentFrame = 1;
        repaint();
    }

    if (onLongPress != nullptr)
        startTimer (longPressMs);
}

void ImgToggleButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressed)
        return;

    if (std::abs (e.getDistanceFromDragStartX()) > getWidth()
        || std::abs (e.getDistanceFromDragStartY()) > getHeight())
    {
        pressed = false;
        stopTimer();
        repaint();
    }
}

void ImgToggleButton::timerCallback()
{
    // JUCE timers repeat, so stopping here gives one call per press.
    stopTimer();
    pressed = false;
    repaint();

    if (onLongPress != nullptr)
        onLongPress();
}

void ImgToggleButton::mouseUp (const juce::MouseEvent& e)
{
    if (! pressed)
        return;

    pressed = false;
    stopTimer();

    // A callback may delete this button; the pointer then becomes null, and members must not be
    // touched.
    juce::Component::SafePointer<ImgToggleButton> safeThis (this);

    if (WidgetMouse::isPopupMenuClick (e.mods))
    {
        repaint();

        if (onRightClick != nullptr)
            onRightClick();

        return;
    }

    if (isLatching)
    {
        setToggleState (! getToggleState(), juce::sendNotification);

        if (safeThis == nullptr)
            return;

        currentFrame = getToggleState() ? frameCount - 1 : 0;
    }
    else
    {
        currentFrame = 0;

        if (onClick != nullptr)
            onClick();
    }

    if (safeThis == nullptr)
        return;

    if (onMouseUp != nullptr)
        onMouseUp (e);

    if (safeThis != nullptr)
        repaint();
}

void ImgToggleButton::paint (juce::Graphics& g)
{
    // Between presses currentFrame follows the toggle state, so changes made from elsewhere show
    // as well.
    if (! pressed)
        currentFrame = getFrameToShow();

    if (! image.isValid() || frameHeight <= 0)
        return;

    const int frame = getFrameToShow();
    g.drawImage (image, 0, 0, getWidth(), getHeight(),
                 0, frame * frameHeight, frameWidth, frameHeight);
}
