/*
 * Turns mouse gestures into value changes, long presses and right clicks, and draws several kinds
 * of slider on top of that. A press resets the drag decision and may start the hold timer; a drag
 * event stops the timer and, where the direction test is on, has to pass decideDrag before the
 * base slider moves the value; the release clears the gesture state. Most of the drawn sliders
 * read the value back through proportionOf when they paint, while the round knob acts as its own
 * look-and-feel and is handed its position by the base slider.
 */
#include "Widgets/KnobsAndSliders.h"

#include "Widgets/OzmDropShadower.h"

#include <cmath>

#include "Widgets/WidgetMouse.h"

namespace
{
constexpr int longPressMs = 1000;

/** The value's place in the slider's range, 0…1; 0 for an empty range or an undefined value. */
double proportionInRange (double value, double minimum, double maximum) noexcept
{
    const auto span = maximum - minimum;

    // The negated comparison also catches a NaN span, which a plain "span <= 0" would let through
    // to the division.
    if (! (span > 0.0) || ! std::isfinite (span) || ! std::isfinite (value))
        return 0.0;

    // For example, 7 in the range 2…12 gives 5 / 10 = 0.5; a value outside the range is pinned to
    // the nearer end.
    return juce::jlimit (0.0, 1.0, (value - minimum) / span);
}

// The result is linear in the value: a skew factor set on the slider plays no part in it.
double proportionOf (const juce::Slider& slider) noexcept
{
    return proportionInRange (slider.getValue(), slider.getMinimum(), slider.getMaximum());
}

/** Frames in a strip: at least one. */
int frameCountOf (int numFrames) noexcept { return juce::jmax (1, numFrames); }
}

//==============================================================================
OzmLongPressSlider::OzmLongPressSlider (SliderStyle style, bool shouldAvoidDragConflict)
    : juce::Slider (style, NoTextBox),
      sliderStyleCopy ((int) style),
      noDragConflict (shouldAvoidDragConflict)
{
    // A touch-friendly slider moves only once a drag has been accepted, so a
    // press alone must not make the value jump to the finger.
    if (noDragConflict)
        setSliderSnapsToMousePosition (false);
}

OzmLongPressSlider::~OzmLongPressSlider()
{
    // Ends a pending long press before the callbacks it would use are destroyed.
    stopTimer();
}

// Works from the total offset since the press, not from the last step. Styles without a case are
// rejected, so with noDragConflict set they cannot be dragged at all.
OzmLongPressSlider::DragDecision OzmLongPressSlider::decideDrag (int styleCopy, juce::Point<int> offset, int threshold) noexcept
{
    // Widened before abs and squaring, so that large offsets do not overflow an int.
    const auto dx = std::abs ((juce::int64) offset.x);
    const auto dy = std::abs ((juce::int64) offset.y);

    switch (styleCopy)
    {
        case RotaryHorizontalVerticalDrag:
            // A rotary knob has no cross axis, so only the distance counts, compared as squares to
            // avoid a root: with threshold 2, an offset of (2, 1) gives 5 > 4 and is accepted, (2,
            // 0) gives 4 and stays undecided.
            return dx * dx + dy * dy > (juce::int64) threshold * threshold ? accepted : undecided;

        case LinearVertical:
            // The cross axis is tested first, so a slanted drag that passes the threshold both
            // ways is rejected: (3, 10) with threshold 2 goes to the viewport although it is
            // mostly vertical.
            if (dx > threshold) return rejected;
            return dy > threshold ? accepted : undecided;

        case LinearHorizontal:
            if (dy > threshold) return rejected;
            return dx > threshold ? accepted : undecided;

        default:
            return rejected;
    }
}

void OzmLongPressSlider::mouseDown (const juce::MouseEvent& e)
{
    dragDecision = undecided;
    popupPress = WidgetMouse::isPopupMenuClick (e.mods);

    // A pop-up-menu click is kept for onRightClick: it does not move the value.
    if (! popupPress)
    {
        // Without the direction test every drag is the slider's, so an
        // enclosing viewport must not scroll under it.
        if (! noDragConflict)
            setViewportIgnoreDragFlag (true);

        juce::Slider::mouseDown (e);
    }

    // The timer runs only when there is something to call, and it starts after the base class has
    // seen the press, so a long press does not replace the normal gesture.
    if (onLongPress != nullptr && ! popupPress)
        startTimer (longPressMs);
}

void OzmLongPressSlider::mouseDrag (const juce::MouseEvent& e)
{
    // The first drag event cancels the long press, even one too short to pass the direction test.
    stopTimer();

    if (popupPress)
        return;

    if (! noDragConflict)
    {
        juce::Slider::mouseDrag (e);
        return;
    }

    if (dragDecision == undecided)
    {
        // The float positions are rounded first, so with threshold 2 a move of 2.4 pixels counts
        // as 2 and does not yet pass.
        const auto offset = (e.position - e.mouseDownPosition).roundToInt();
        dragDecision = decideDrag (sliderStyleCopy, offset, dragThreshold);

        // An accepted drag is the slider's: an enclosing viewport must not scroll.
        if (dragDecision == accepted)
            setViewportIgnoreDragFlag (true);
    }

    // The event that settles the decision is passed on as well, so the movement made so far is not
    // lost. A disabled slider still runs the test, but its value stays put.
    if (dragDecision == accepted && isEnabled())
        juce::Slider::mouseDrag (e);
}

void OzmLongPressSlider::mouseUp (const juce::MouseEvent& e)
{
    dragDecision = undecided;
    setViewportIgnoreDragFlag (false);

    // The flag is copied because it is cleared before its last two uses below.
    const bool wasPopupPress = popupPress;
    popupPress = false;

    // The base class gets a release only for a press it was given; mouseDown() kept a pop-up-menu
    // press from it.
    if (! wasPopupPress)
        juce::Slider::mouseUp (e);

    stopTimer();

    // The callback comes last, when the gesture state is already reset and the timer stopped, so
    // whatever it opens or changes meets an idle slider.
    if (wasPopupPress && onRightClick != nullptr)
        onRightClick();
}

void OzmLongPressSlider::timerCallback()
{
    // A juce::Timer repeats until it is stopped; stopping it first makes the long press fire once
    // per hold, even if the callback takes longer than the interval.
    stopTimer();

    if (onLongPress != nullptr)
        onLongPress();
}

//==============================================================================
OzmCustomKnob::OzmCustomKnob (const juce::String& name, float margin, bool shouldAvoidDragConflict)
    : OzmLongPressSlider (RotaryHorizontalVerticalDrag, shouldAvoidDragConflict),
      knobMargin (std::isfinite (margin) ? margin : 0.0f)
{
    setName (name);
    setTextBoxStyle (NoTextBox, false, 0, 0);

    // The qualifier is needed because both base classes have a setColour. Colours stored on the
    // look-and-feel act as defaults: findColour() prefers one set on the slider itself.
    LookAndFeel_V4::setColour (juce::Slider::backgroundColourId, juce::Colour (0xFF404040));
    LookAndFeel_V4::setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xFF606060));
    LookAndFeel_V4::setColour (juce::Slider::thumbColourId, juce::Colour (0xFFABAB2A));
    // From here on the base slider's painting calls this object's drawRotarySlider(). Both base
    // classes are complete by now, as the constructor body runs after them.
    setLookAndFeel (this);
}

OzmCustomKnob::~OzmCustomKnob()
{
    // The look-and-feel part of this object goes before the slider part.
    setLookAndFeel (nullptr);
}

float OzmCustomKnob::getRadiusFor (int width, int height, float margin) noexcept
{
    // The halving is done in integers: 41 by 50 with margin 4 gives 20 - 4 = 16. A margin larger
    // than half the area gives 0, which drawRotarySlider() takes as nothing to draw.
    return juce::jmax (0.0f, (float) (juce::jmin (width, height) / 2) - margin);
}

juce::Path OzmCustomKnob::getKnobShape() const
{
    // Halves in floating point, so an odd size keeps its half pixel: a side of 41 with margin 4
    // gives 16.5. With no radius left the returned path is empty.
    const auto radius = juce::jmax (0.0f, juce::jmin ((float) getWidth() / 2.0f, (float) getHeight() / 2.0f) - knobMargin);
    const auto centre = getLocalBounds().toFloat().getCentre();

    juce::Path shape;

    if (radius > 0.0f)
        shape.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);

    return shape;
}

void OzmCustomKnob::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto radius = getRadiusFor (width, height, knobMargin);

    if (radius <= 0.0f)
        return;

    const auto centreX = (float) x + (float) width / 2.0f;
    const auto centreY = (float) y + (float) height / 2.0f;
    const juce::Rectangle<float> circle (centreX - radius, centreY - radius, radius * 2.0f, radius * 2.0f);

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillEllipse (circle);

    if (caption.isNotEmpty())
    {
        g.setColour (slider.findColour (juce::Slider::textBoxTextColourId));
        g.setFont (12.0f);
        g.drawFittedText (caption, circle.toNearestInt(), juce::Justification::centred, 1, 1.0f);
    }

    g.setColour (slider.findColour (juce::Slider::textBoxOutlineColourId));
    g.drawEllipse (circle, 1.0f);

    const auto position = std::isfinite (sliderPos) ? juce::jlimit (0.0f, 1.0f, sliderPos) : 0.0f;
    // Linear between the two end angles: from 1.2 pi to 2.8 pi, position 0.5 gives 2 pi, which
    // points straight up.
    const auto angle = rotaryStartAngle + position * (rotaryEndAngle - rotaryStartAngle);

    juce::Path pointer;
    // The pointer is built upright around the origin, its tip on the rim and its length 30 % of
    // the radius. It has to be rotated before it is moved to the centre; the other order would
    // swing it around the component's corner.
    pointer.addRectangle (-1.5f, -radius, 3.0f, radius * 0.3f);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillPath (pointer);
}

//==============================================================================
OzmCustomSlider::OzmCustomSlider (int width, int height, bool shouldAvoidDragConflict)
    : OzmLongPressSlider (LinearHorizontal, shouldAvoidDragConflict)
{
    setTextBoxStyle (NoTextBox, false, 0, 0);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setSize (juce::jmax (0, width), juce::jmax (0, height));
}

juce::Rectangle<float> OzmCustomSlider::getThumbArea() const
{
    // The same size as the track in paint(), which is one pixel less than the component so that
    // the outline fits. At 104 by 24 the side is 23 - 4 = 19 and the span 103 - 19 - 4 = 80, so a
    // value halfway puts the left edge at 42.5, and both ends keep a gap of 2 to the track.
    const auto areaWidth = (float) juce::jmax (getWidth() - 1, 0);
    const auto areaHeight = (float) juce::jmax (getHeight() - 1, 0);
    const auto side = juce::jmax (0.0f, areaHeight - 4.0f);
    const auto span = juce::jmax (0.0f, areaWidth - side - 4.0f);

    return { (float) proportionOf (*this) * span + 2.5f, 2.5f, side, side };
}

void OzmCustomSlider::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> area (0.5f, 0.5f, (float) juce::jmax (getWidth() - 1, 0), (float) juce::jmax (getHeight() - 1, 0));

    // The track: the slider colour's red, green and blue halved twice.
    auto halve = [] (juce::uint8 channel) { return (juce::uint8) ((channel / 2) / 2); };
    // The default grey has 160 in each channel, which gives 40; the alpha is kept.
    const juce::Colour track (halve (knobColour.getRed()), halve (knobColour.getGreen()), halve (knobColour.getBlue()),
                              knobColour.getAlpha());

    g.setColour (track);
    g.fillRoundedRectangle (area, cornerSize);

    g.setColour (knobColour);
    // The thumb's corners are one pixel tighter than the track's; the limit keeps a cornerSize
    // below 1 from turning negative.
    g.fillRoundedRectangle (getThumbArea(), juce::jmax (0.0f, cornerSize - 1.0f));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

//==============================================================================
ImgRotaryKnob::ImgRotaryKnob (const juce::Image& filmStrip, int numFrames, bool shouldReverse, bool shouldAvoidDragConflict)
    : OzmLongPressSlider (RotaryHorizontalVerticalDrag, shouldAvoidDragConflict),
      image (filmStrip),
      frameCount (frameCountOf (numFrames)),
      reversed (shouldReverse)
{
    setTextBoxStyle (NoTextBox, false, 0, 0);
    frameWidth = image.getWidth();
    // frameCount is at least 1, so the division is valid. A remainder is dropped: 100 rows in 3
    // frames give 33 each and leave the last row unused. A strip with fewer rows than frames gives
    // 0, and paint() then draws no picture.
    frameHeight = image.getHeight() / frameCount;
}

int ImgRotaryKnob::getFrameForValue() const noexcept
{
    // The picture follows the slider position, which a reversed knob mirrors.
    auto proportion = proportionOf (*this);

    if (reversed)
        proportion = 1.0 - proportion;

    // The cast rounds down, so the last frame appears only at the very end: with 5 frames, 0.5
    // gives frame 2 and 0.99 gives 3.96, hence frame 3.
    return juce::jlimit (0, frameCount - 1, (int) ((frameCount - 1) * proportion));
}

void ImgRotaryKnob::paint (juce::Graphics& g)
{
    if (! isEnabled())
        g.setOpacity (0.2f);

    currentFrame = getFrameForValue();

    if (image.isValid() && frameHeight > 0)
        g.drawImage (image, 0, 0, frameWidth, frameHeight, 0, currentFrame * frameHeight, frameWidth, frameHeight);
}

juce::String ImgRotaryKnob::getTextFromValue (double)
{
    return getTextValueSuffix();
}

double ImgRotaryKnob::proportionOfLengthToValue (double proportion)
{
    // Mirrors before the base conversion, while valueToProportionOfLength() mirrors after it, so
    // the two stay inverses; the base slider relies on that while dragging. Reversed over 0…10
    // without skew, 0.2 becomes 0.8 and gives 8, and 8 leads back to 0.2.
    return juce::Slider::proportionOfLengthToValue (reversed ? 1.0 - proportion : proportion);
}

double ImgRotaryKnob::valueToProportionOfLength (double value)
{
    const auto proportion = juce::Slider::valueToProportionOfLength (value);
    return reversed ? 1.0 - proportion : proportion;
}

//==============================================================================
ImgVerticalSlider::ImgVerticalSlider (const juce::Image& thumb, bool shouldAvoidDragConflict)
    : OzmLongPressSlider (LinearVertical, shouldAvoidDragConflict),
      thumbImage (thumb)
{
    setTextBoxStyle (NoTextBox, false, 0, 0);
}

void ImgVerticalSlider::setBackgroundImage (const juce::Image& newBackground)
{
    // juce::Image compares by shared pixel data, not by content: a picture edited in place counts
    // as the same one and causes no repaint here.
    if (newBackground == backgroundImage)
        return;

    backgroundImage = newBackground;
    repaint();
}

void ImgVerticalSlider::setThumbShadow (juce::Colour colour, int radius, juce::Point<int> offset)
{
    // The same bounds as a shadow component's: the blur's cost grows with its radius.
    thumbShadow = juce::DropShadow (colour, juce::jlimit (1, OzmDropShadower::maxRadius, radius),
                                    OzmDropShadower::limitOffset (offset));
    thumbShadowBaseOffset = offset.y;
    thumbShadowEnabled = true;
    repaint();
}

// The travel is worked out only here, so a thumbImage replaced later needs another call before the
// thumb moves over the right distance.
void ImgVerticalSlider::resized()
{
    juce::Slider::resized();

    // The thumb stays wholly inside the slider: at the top at the maximum,
    // at the bottom at the minimum.
    travel = juce::jmax (0, getHeight() - thumbImage.getHeight());
}

int ImgVerticalSlider::getThumbY() const noexcept
{
    // The y axis points down, hence the subtraction: with a travel of 100, a value a quarter up
    // the range gives 100 - 25 = 75.
    return (int) (travel - proportionOf (*this) * travel);
}

void ImgVerticalSlider::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);

    if (! thumbImage.isValid())
        return;

    const auto y = getThumbY();

    if (thumbShadowEnabled)
    {
        // drawForImage() takes the picture to lie at the origin, so the thumb's position goes into
        // the offset: y = 50 with a base offset of 3 gives 53. A copy is changed, so the stored
        // shadow keeps its own offset.
        auto shadow = thumbShadow;
        shadow.offset.y = y + thumbShadowBaseOffset;
        shadow.drawForImage (g, thumbImage);
    }

    g.drawImageAt (thumbImage, 0, y);
}

void ImgVerticalSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);

    // The argument false raises the slider without taking the keyboard focus.
    if (bringToFrontOnHover)
        toFront (false);
}

void ImgVerticalSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // The base class's handler is not called. The notification is synchronous: listeners have run
    // by the time this returns.
    if (isEnabled() && isDoubleClickReturnEnabled())
        setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);
}

juce::String ImgVerticalSlider::getTextFromValue (double)
{
    return getTextValueSuffix();
}
