// The knob, slider, meter and animation widgets: how they draw their values,
// the drag-direction test inside a scrolling view, long press and right click,
// and that degenerate settings still draw something sensible.

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

#include "MessageLoop.h"
#include "WidgetTestSupport.h"
#include "Widgets/KnobsAndSliders.h"
#include "Widgets/MetersAndAnimation.h"

using WidgetTest::near;
using WidgetTest::render;

namespace
{
// Neighbouring frames differ in colour, so one sampled pixel tells which frame was drawn. Tests
// index this array by the expected frame, which must therefore stay below six.
const juce::Colour frameColours[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue,
                                      juce::Colours::yellow, juce::Colours::magenta, juce::Colours::cyan };

/** A strip of frames, each w × h and filled with its own colour from frameColours. */
juce::Image strip (int frames, int w = 10, int h = 10)
{
    // The image is cleared to transparent and stacks its frames downwards, frame 0 at the top.
    juce::Image image (juce::Image::ARGB, w, h * frames, true);
    juce::Graphics g (image);

    for (int i = 0; i < frames; ++i)
    {
        // Colours repeat after six frames: frame 7 looks like frame 1, so longer strips cannot be
        // told apart by colour alone.
        g.setColour (frameColours[i % 6]);
        g.fillRect (0, i * h, w, h);
    }

    return image;
}

juce::Image filled (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    // The temporary Graphics ends with this statement, so drawing is finished before the image is
    // returned.
    juce::Graphics (image).fillAll (colour);
    return image;
}

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
}

//==============================================================================
// Drag direction

TEST (OzmLongPressSlider, DragDecisionTable)
{
    using S = juce::Slider;
    struct Case { int style; juce::Point<int> offset; OzmLongPressSlider::DragDecision expected; };

    // All rows use a threshold of 2, and a distance must exceed it. A rotary offset of (2, 0) is
    // exactly 2 long and stays undecided, while (2, 2) is about 2.83 and is accepted. For the
    // vertical slider (-3, 9) passes the threshold on both axes, and the sideways test wins.
    const Case cases[] = {
        // Rotary: a straight-line distance beyond the threshold accepts.
        { S::RotaryHorizontalVerticalDrag, { 0, 0 },  OzmLongPressSlider::undecided },
        { S::RotaryHorizontalVerticalDrag, { 2, 0 },  OzmLongPressSlider::undecided },
        { S::RotaryHorizontalVerticalDrag, { 1, -1 }, OzmLongPressSlider::undecided },
        { S::RotaryHorizontalVerticalDrag, { 2, 2 },  OzmLongPressSlider::accepted },
        { S::RotaryHorizontalVerticalDrag, { 0, -3 }, OzmLongPressSlider::accepted },
        // Vertical: sideways rejects first, then along the axis accepts.
        { S::LinearVertical, { 3, 0 },   OzmLongPressSlider::rejected },
        { S::LinearVertical, { -3, 9 },  OzmLongPressSlider::rejected },
        { S::LinearVertical, { 0, 3 },   OzmLongPressSlider::accepted },
        { S::LinearVertical, { 2, -3 },  OzmLongPressSlider::accepted },
        { S::LinearVertical, { 2, 2 },   OzmLongPressSlider::undecided },
        // Horizontal: the mirror image.
        { S::LinearHorizontal, { 0, 3 },  OzmLongPressSlider::rejected },
        { S::LinearHorizontal, { -3, 0 }, OzmLongPressSlider::accepted },
        { S::LinearHorizontal, { 2, 1 },  OzmLongPressSlider::undecided },
        // Other styles never move by dragging.
        { S::LinearBar, { 10, 10 },     OzmLongPressSlider::rejected },
        { S::IncDecButtons, { 0, 10 },  OzmLongPressSlider::rejected },
    };

    for (auto& c : cases)
        EXPECT_EQ (OzmLongPressSlider::decideDrag (c.style, c.offset, 2), c.expected)
            << "style " << c.style << " offset " << c.offset.x << ", " << c.offset.y;

    // Huge offsets do not overflow the distance.
    EXPECT_EQ (OzmLongPressSlider::decideDrag (S::RotaryHorizontalVerticalDrag, { 1 << 30, 1 << 30 }, 2),
               OzmLongPressSlider::accepted);
}

namespace
{
/** A tall page in a viewport that scrolls by dragging, with one slider on it. */
struct ScrollingPage
{
    // The page takes ownership of the slider, so each test can choose its own constructor
    // settings. The slider is moved into the member before the body uses it.
    explicit ScrollingPage (std::unique_ptr<OzmLongPressSlider> s) : slider (std::move (s))
    {
        // A 1200 pixel page in a 300 pixel viewport leaves 900 pixels to scroll vertically. The
        // width matches the viewport, so sideways drags have nothing to scroll.
        content.setSize (400, 1200);
        content.addAndMakeVisible (*slider);
        slider->setBounds (50, 100, 200, 40);
        slider->setRange (0.0, 100.0);
        // Starting at mid range leaves room for a change in either direction.
        slider->setValue (50.0, juce::dontSendNotification);

        // With this mode mouse drags scroll the view too, so slider and viewport really compete
        // for the same gesture.
        viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
        // Passing false leaves ownership with this struct. The content is a member, and the
        // viewport must not delete it.
        viewport.setViewedComponent (&content, false);
        viewport.setSize (400, 300);
        window.setSize (400, 300);
        window.addAndMakeVisible (viewport);
    }

    /** Presses on the slider's centre, drags by the given steps and releases. */
    void drag (std::initializer_list<juce::Point<float>> steps)
    {
        WidgetTest::DesktopMouse mouse (window);
        // The slider's centre is converted to window coordinates once, before anything moves. It
        // is (150, 120) here, and the later path does not shift when the page scrolls beneath the
        // pointer.
        auto pos = window.getLocalPoint (slider.get(), slider->getLocalBounds().getCentre().toFloat());
        mouse.move (pos);
        mouse.press (pos);

        for (auto step : steps)
        {
            // Steps are relative to the previous position and add up: (0, -3), (0, -20), (40, -20)
            // end 40 to the right of and 43 above the press.
            pos += step;
            mouse.drag (pos);
        }

        mouse.release (pos);
    }

    // Members are destroyed from last to first. The slider goes before the content that shows it,
    // and the viewport before the window it sits in.
    juce::Component window, content;
    juce::Viewport viewport;
    std::unique_ptr<OzmLongPressSlider> slider;
};
}

TEST (OzmLongPressSlider, InAViewportACrossDragScrollsAndAnAlongDragMovesTheValue)
{
    {
        ScrollingPage page (std::make_unique<OzmCustomSlider> (200, 40, true));
        // The first step already moves across the slider. The 40 pixels along it come only in the
        // last step, so the unchanged value also shows that a rejected drag is not reconsidered.
        page.drag ({ { 0, -3 }, { 0, -20 }, { 40, -20 } });

        EXPECT_EQ (page.slider->getValue(), 50.0) << "a drag across the slider leaves the value";
        // The pointer travels 43 pixels upwards in total. Asking for more than 20 allows for
        // movement used up before the viewport starts to scroll.
        EXPECT_GT (page.viewport.getViewPositionY(), 20) << "and scrolls the page";
        EXPECT_FALSE (page.slider->getViewportIgnoreDragFlag());
    }
    {
        ScrollingPage page (std::make_unique<OzmCustomSlider> (200, 40, true));
        // Here the order is turned round: the drag starts along the slider, and the later 30
        // pixels upwards must not hand it to the viewport.
        page.drag ({ { 3, 0 }, { 20, 0 }, { 20, -30 } });

        EXPECT_GT (page.slider->getValue(), 50.0) << "a drag along the slider moves it";
        EXPECT_EQ (page.viewport.getViewPositionY(), 0) << "and the page stays";
        EXPECT_FALSE (page.slider->getViewportIgnoreDragFlag()) << "the flag is cleared at the release";
    }
    {
        // A press alone does not make the value jump to the pointer.
        ScrollingPage page (std::make_unique<OzmCustomSlider> (200, 40, true));
        // The press lands on the slider's centre, where a value near 50 would sit. Starting from
        // 10 makes a jump to the pointer visible.
        page.slider->setValue (10.0, juce::dontSendNotification);
        page.drag ({ { 1, 1 } });
        EXPECT_EQ (page.slider->getValue(), 10.0);
    }
    {
        // Without the test every drag belongs to the slider.
        ScrollingPage page (std::make_unique<OzmCustomSlider> (200, 40, false));
        // The same kind of upward start that scrolled the page in the first case now goes to the
        // slider, and the 30 pixels sideways change its value.
        page.drag ({ { 0, -3 }, { 30, -20 } });
        EXPECT_NE (page.slider->getValue(), 50.0);
        EXPECT_EQ (page.viewport.getViewPositionY(), 0);
    }
}

// The press is held for over a second while the message loop runs, so the
// events go straight to the slider: through the desktop peer, the X server's
// own pointer events (its buttons are up) would end a synthetic press early.
TEST (OzmLongPressSlider, LongPressFiresOnceAndADragCancelsIt)
{
    OzmCustomSlider slider (200, 40, true);
    slider.setRange (0.0, 1.0);

    int longPresses = 0;
    slider.onLongPress = [&] { ++longPresses; };

    const juce::Point<float> at { 100.0f, 20.0f };

    slider.mouseDown (WidgetTest::makeEvent (slider, at));
    // The wait ends as soon as the callback has fired, with 3000 as its limit. The further 1200
    // keep the press held long enough for a second firing to show up.
    TestSupport::pumpUntil ([&] { return longPresses > 0; }, 3000);
    TestSupport::pumpFor (1200);
    slider.mouseUp (WidgetTest::makeEvent (slider, at));
    EXPECT_EQ (longPresses, 1) << "a held press fires once, however long it is held";

    slider.mouseDown (WidgetTest::makeEvent (slider, at));
    // The pointer moves four pixels along the slider immediately after the press, before the long
    // press is due. Waiting 1300 afterwards would reveal a firing that had not been cancelled.
    slider.mouseDrag (WidgetTest::makeEvent (slider, at + juce::Point<float> (4.0f, 0.0f), WidgetTest::leftButton, at, true));
    TestSupport::pumpFor (1300);
    slider.mouseUp (WidgetTest::makeEvent (slider, at + juce::Point<float> (4.0f, 0.0f), WidgetTest::leftButton, at, true));
    // The counter is not reset between the parts of this test, so 1 still stands for the first
    // press alone.
    EXPECT_EQ (longPresses, 1) << "moving before the second is up cancels the long press";

    slider.mouseDown (WidgetTest::makeEvent (slider, at, WidgetTest::rightButton));
    TestSupport::pumpFor (1300);
    slider.mouseUp (WidgetTest::makeEvent (slider, at, WidgetTest::rightButton));
    EXPECT_EQ (longPresses, 1) << "a held right button is a menu click, not a long press";
}

TEST (OzmLongPressSlider, RightClickCallsOnRightClickAndLeavesTheValue)
{
    OzmCustomSlider slider (200, 40, false);
    slider.setRange (0.0, 100.0);
    slider.setValue (20.0, juce::dontSendNotification);

    int rightClicks = 0;
    slider.onRightClick = [&] { ++rightClicks; };

    // Both ways of asking for a pop-up menu are tried, and each must add one call. The click at x
    // = 180 is far from where value 20 sits, so a jump towards the pointer would be noticed.
    for (auto mods : { WidgetTest::rightButton, WidgetTest::controlLeftButton })
        WidgetTest::click (slider, { 180.0f, 20.0f }, mods);

    EXPECT_EQ (rightClicks, 2);
    EXPECT_EQ (slider.getValue(), 20.0);

    // The same click with the plain left button has to leave the counter at 2.
    WidgetTest::click (slider, { 180.0f, 20.0f });
    EXPECT_EQ (rightClicks, 2);
}

//==============================================================================
// Drawn variants

TEST (OzmCustomKnob, RadiusShapeAndDrawing)
{
    // The shorter side counts, less the margin at both ends: (40 - 2 × 4) / 2 = 16.
    EXPECT_EQ (OzmCustomKnob::getRadiusFor (60, 40, 4.0f), 16.0f);
    // Margins of 8 on each side exceed the 10 pixels available. The result would be -3 and is held
    // at zero.
    EXPECT_EQ (OzmCustomKnob::getRadiusFor (10, 10, 8.0f), 0.0f);

    OzmCustomKnob knob ("knob", 4.0f, false);
    knob.setSize (60, 40);
    // A circle of radius 16 is 32 pixels across. Centred in 60 by 40 it starts at x = (60 - 32) /
    // 2 = 14 and y = (40 - 32) / 2 = 4.
    EXPECT_EQ (knob.getKnobShape().getBounds(), juce::Rectangle<float> (14.0f, 4.0f, 32.0f, 32.0f));

    knob.setRange (0.0, 1.0);
    knob.setValue (0.5, juce::dontSendNotification);
    // The knob is both a slider and a look-and-feel, and both bases have a setColour. The
    // qualified name sets the colour in the look-and-feel.
    knob.juce::LookAndFeel_V4::setColour (juce::Slider::backgroundColourId, juce::Colours::navy);
    knob.juce::LookAndFeel_V4::setColour (juce::Slider::thumbColourId, juce::Colours::orange);

    const auto image = render (knob);
    // The circle's centre is (30, 20). This point lies about 11 pixels from it, inside the radius
    // of 16 and to the lower left, away from the upright pointer.
    EXPECT_TRUE (near (image.getPixelAt (22, 28), juce::Colours::navy)) << "the body";
    EXPECT_TRUE (near (image.getPixelAt (30, 6), juce::Colours::orange)) << "the pointer, straight up at mid range";
    EXPECT_EQ (image.getPixelAt (2, 20).getAlpha(), 0) << "nothing outside the circle";

    // A margin larger than the knob leaves nothing to draw and no shape.
    knob.knobMargin = 50.0f;
    // The margin is read afresh on each call, so changing the field takes effect without a resize.
    EXPECT_TRUE (knob.getKnobShape().isEmpty());
    EXPECT_EQ (render (knob).getPixelAt (30, 20).getAlpha(), 0);
}

TEST (OzmCustomSlider, ThumbFollowsTheValueAcrossTheTrack)
{
    OzmCustomSlider slider (100, 20, false);
    slider.setRange (0.0, 10.0);
    slider.knobColour = juce::Colour (0xFFC08040);

    slider.setValue (0.0, juce::dontSendNotification);
    // The thumb is 15 pixels square in a slider 20 high, which leaves 2.5 pixels on each side.
    EXPECT_EQ (slider.getThumbArea(), juce::Rectangle<float> (2.5f, 2.5f, 15.0f, 15.0f));
    slider.setValue (10.0, juce::dontSendNotification);
    // At the maximum the same 2.5 pixels remain on the right: 100 - 2.5 - 15 = 82.5. The thumb's
    // middle is then at x = 90, where the picture is sampled below.
    EXPECT_EQ (slider.getThumbArea().getX(), 82.5f);

    const auto image = render (slider);
    EXPECT_TRUE (near (image.getPixelAt (90, 10), slider.knobColour)) << "the thumb";
    // Each channel is divided by four: 0xC0, 0x80 and 0x40 become 0x30, 0x20 and 0x10. Alpha stays
    // full.
    EXPECT_TRUE (near (image.getPixelAt (40, 10), juce::Colour (0xFF302010))) << "the track, its colour quartered";

    // A slider too small for its thumb, or without a range, keeps its thumb at the start.
    for (auto size : { juce::Point<int> (3, 3), juce::Point<int> (0, 0) })
    {
        OzmCustomSlider tiny (size.x, size.y, false);
        // The width must not turn negative when the slider is smaller than its own margins, and
        // with no travel left the start position remains 2.5.
        EXPECT_GE (tiny.getThumbArea().getWidth(), 0.0f);
        EXPECT_EQ (tiny.getThumbArea().getX(), 2.5f);
        EXPECT_TRUE (render (tiny).isValid());
    }
}

TEST (ImgRotaryKnob, FrameFollowsTheValueAndAReversedKnobMirrorsWithinItsRange)
{
    struct Case { double min, max, value; bool reversed; int frame; };

    // The expected frame is the whole part of the value's proportion times the last frame's index.
    // For 12 in 10..20 that is 0.2 × 4 = 0.8, so frame 0. Reversed it is 0.8 × 4 = 3.2, so frame
    // 3.
    const Case cases[] = {
        { 0.0, 1.0, 0.0, false, 0 }, { 0.0, 1.0, 1.0, false, 4 }, { 0.0, 1.0, 0.5, false, 2 },
        { 0.0, 1.0, 0.0, true, 4 },  { 0.0, 1.0, 1.0, true, 0 },
        // Mirrored within 10..20: 12 shows as 18.
        { 10.0, 20.0, 12.0, false, 0 }, { 10.0, 20.0, 12.0, true, 3 }, { 10.0, 20.0, 20.0, true, 0 },
    };

    for (auto& c : cases)
    {
        ImgRotaryKnob knob (strip (5), 5, c.reversed, false);
        knob.setRange (c.min, c.max);
        knob.setValue (c.value, juce::dontSendNotification);
        knob.setSize (10, 10);

        EXPECT_EQ (knob.getFrameForValue(), c.frame) << c.min << ".." << c.max << " at " << c.value << (c.reversed ? " reversed" : "");
        EXPECT_TRUE (near (render (knob).getPixelAt (5, 5), frameColours[c.frame]));
        // The stored frame is read after painting and has to agree with both the calculated frame
        // and the colour on screen.
        EXPECT_EQ (knob.currentFrame, c.frame);
    }

    // Dragging a reversed knob moves its picture with the value shown.
    ImgRotaryKnob reversed (strip (5), 5, true, false);
    reversed.setRange (0.0, 10.0);
    // In a range of 0..10, value 2 has the proportion 0.2, mirrored to 0.8. The next check goes
    // the other way: the two conversions must undo each other, or a drag would set a different
    // value from the one shown.
    EXPECT_DOUBLE_EQ (reversed.valueToProportionOfLength (2.0), 0.8);
    EXPECT_DOUBLE_EQ (reversed.proportionOfLengthToValue (0.8), 2.0);

    // It never shows a number.
    reversed.setTextValueSuffix (" dB");
    // The text consists of the suffix alone, with nothing in place of the 3.
    EXPECT_EQ (reversed.getTextFromValue (3.0), " dB");
}

TEST (ImgRotaryKnob, DisabledKnobIsFaintAndDegenerateStripsDraw)
{
    ImgRotaryKnob knob (strip (3), 3, false, false);
    knob.setRange (0.0, 1.0);
    knob.setSize (10, 10);
    knob.setEnabled (false);
    // An alpha of 51 out of 255 is one fifth, the opacity of a disabled knob. The tolerance of 2
    // allows for rounding while blending.
    EXPECT_NEAR (render (knob).getPixelAt (5, 5).getAlpha(), 51, 2);

    // Zero or one frame, more frames than pixel rows, an empty picture: frame 0, no trouble.
    for (auto frames : { 0, 1, 1000 })
    {
        // The picture has only 10 rows whatever frame count is claimed, so with 1000 frames a
        // whole-number frame height comes out as zero.
        ImgRotaryKnob odd (strip (1), frames, true, false);
        odd.setRange (0.0, 1.0);
        odd.setValue (0.7, juce::dontSendNotification);
        odd.setSize (10, 10);
        EXPECT_GE (odd.getFrameForValue(), 0);
        // Together with the check above, this requires a frame count of at least one even when
        // zero was passed in. Otherwise no index could satisfy both.
        EXPECT_LT (odd.getFrameForValue(), odd.frameCount);
        EXPECT_TRUE (render (odd).isValid());
    }

    // A default-constructed image has no pixels. The knob then leaves its area fully transparent
    // instead of drawing a substitute.
    ImgRotaryKnob empty ({}, 5, false, false);
    empty.setSize (10, 10);
    EXPECT_EQ (render (empty).getPixelAt (5, 5).getAlpha(), 0);
}

TEST (ImgVerticalSlider, ThumbTravelsTheHeightLessItsOwnByTheValuesProportion)
{
    ImgVerticalSlider slider (filled (20, 20, juce::Colours::orange), false);
    slider.setBackgroundImage (filled (20, 100, juce::Colours::darkblue));
    slider.setRange (10.0, 30.0);
    slider.setSize (20, 100);
    // The thumb's top edge can move over the slider's height less the thumb's own: 100 - 20 = 80.
    EXPECT_EQ (slider.travel, 80.0);

    struct Case { double value; int y; };

    // The position counts down from the top, so the largest value is at 0. For 15 in 10..30 the
    // proportion is 0.25, and the thumb sits at 80 × (1 - 0.25) = 60.
    for (auto c : { Case { 10.0, 80 }, Case { 30.0, 0 }, Case { 20.0, 40 }, Case { 15.0, 60 } })
    {
        slider.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (slider.getThumbY(), c.y) << c.value;

        const auto image = render (slider);
        EXPECT_TRUE (near (image.getPixelAt (10, c.y + 10), juce::Colours::orange)) << c.value;
        // Background is normally sampled five pixels above the thumb. At y = 0 there is no room
        // above it, so a row well below the thumb is used instead.
        EXPECT_TRUE (near (image.getPixelAt (10, c.y == 0 ? 50 : c.y - 5), juce::Colours::darkblue)) << c.value;
    }

    // A thumb taller than the slider stays at the top; no travel is left.
    slider.setSize (20, 10);
    // The travel would be 10 - 20 = -10 and is held at zero, which also keeps the thumb's position
    // from becoming negative.
    EXPECT_EQ (slider.travel, 0.0);
    EXPECT_EQ (slider.getThumbY(), 0);

    // Double-click returns to the double-click value.
    slider.setSize (20, 100);
    slider.setDoubleClickReturnValue (true, 25.0);
    // The last value set in the loop was 15, so arriving at 25 is a real change caused by the
    // double-click.
    slider.mouseDoubleClick (WidgetTest::makeEvent (slider, { 10, 10 }));
    EXPECT_EQ (slider.getValue(), 25.0);
}

TEST (ImgVerticalSlider, ThumbShadowFallsBelowTheThumb)
{
    ImgVerticalSlider slider (filled (20, 10, juce::Colours::white), false);
    slider.setRange (0.0, 1.0);
    slider.setSize (40, 100);
    slider.setValue (1.0, juce::dontSendNotification);

    // At the maximum the thumb covers rows 0 to 9. With no background picture the rows below it
    // are transparent until a shadow is set.
    EXPECT_EQ (render (slider).getPixelAt (10, 16).getAlpha(), 0);
    slider.setThumbShadow (juce::Colours::black, 2, { 0, 4 });
    // Moved down by 4, the thumb's outline covers rows 4 to 13. Row 12 is therefore in the shadow
    // but clear of the thumb itself.
    EXPECT_GT (render (slider).getPixelAt (10, 12).getAlpha(), 100) << "the shadow shows under the thumb's lower edge";
}

//==============================================================================
// Lamp meter

namespace
{
/** Sampled at the middle of lamp i (0 = bottom) of a 20 × 100 meter with ten lamps. */
juce::Colour lampPixel (const juce::Image& image, int i) { return image.getPixelAt (10, 100 - i * 10 - 5); }
}

TEST (OzmVuMeter2, LampsLightUpToTheLevelWithAPartialTopLamp)
{
    OzmVuMeter2 meter;
    // Seven green, two yellow and one red lamp make ten, so each is 10 pixels high in this meter
    // and stands for a tenth of the level.
    meter.setSpecs (7, 2, 1);
    meter.setSize (20, 100);

    const auto green = juce::Colours::green.withBrightness (0.7f);
    const auto background = juce::Colours::black;

    // A level of 0.55 is 5.5 lamps: five fully lit and the sixth blended halfway between
    // background and its own colour.
    meter.setLevel (0.55f);
    auto image = render (meter);

    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (near (lampPixel (image, i), green)) << "lamp " << i;

    EXPECT_TRUE (near (lampPixel (image, 5), background.interpolatedWith (green, 0.5f), 8)) << "half lit";

    for (int i = 6; i < 10; ++i)
        EXPECT_TRUE (near (lampPixel (image, i), background)) << "lamp " << i;

    meter.setLevel (1.0f);
    image = render (meter);
    // Counting from the bottom, lamps 0 to 6 are green, 7 and 8 yellow, and 9 red.
    EXPECT_TRUE (near (lampPixel (image, 8), juce::Colours::yellow.withBrightness (0.8f)));
    EXPECT_TRUE (near (lampPixel (image, 9), juce::Colours::red));

    meter.setLevel (0.0f);
    image = render (meter);

    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE (near (lampPixel (image, i), background)) << "lamp " << i;

    // From the top down.
    meter.topDown = true;
    // Two lamps are lit, now counted from the upper edge. The green group moves with the
    // direction, so the topmost lamp is green and the bottom one dark.
    meter.setLevel (0.2f);
    image = render (meter);
    EXPECT_TRUE (near (image.getPixelAt (10, 5), green));
    EXPECT_TRUE (near (image.getPixelAt (10, 95), background));
}

TEST (OzmVuMeter2, PeakMarkerHoldsForItsPaintsThenGoes)
{
    OzmVuMeter2 meter;
    meter.setSpecs (7, 2, 1);
    meter.setSize (20, 100);
    meter.peakHold = true;
    // The hold is counted in paints, not in time, so each render call in this test uses up one
    // tick.
    meter.peakHoldTicks = 30;

    meter.setLevel (0.8f);
    render (meter);
    // The peak is kept as a number of lamps, 0.8 × 10 = 8, and not as an index. Zero therefore
    // means that there is no marker.
    EXPECT_EQ (meter.getPeakLamp(), 8);

    meter.setLevel (0.1f);
    auto image = render (meter);

    // The marker lies at H − 8·s, i.e. over lamp 7, in lamp 7's colour (yellow).
    EXPECT_TRUE (near (lampPixel (image, 7), juce::Colours::yellow.withBrightness (0.8f)));
    // Lamp 6 lies between the present level of one lamp and the marker. It must be dark, which
    // shows the marker as a separate lamp and not as the top of a lit column.
    EXPECT_TRUE (near (lampPixel (image, 6), juce::Colours::black));

    // Two paints have happened already, and these 28 bring the total to 30, the full length of the
    // hold.
    for (int i = 2; i < 30; ++i)
        render (meter);

    EXPECT_EQ (meter.getPeakLamp(), 0);
    EXPECT_TRUE (near (lampPixel (render (meter), 7), juce::Colours::black));

    // A higher level during the hold moves the marker up at once.
    meter.setLevel (0.5f);
    render (meter);
    meter.setLevel (0.95f);
    render (meter);
    // A level of 0.95 is 9.5 lamps, and only whole lamps count for the peak, so it is 9 and not
    // 10.
    EXPECT_EQ (meter.getPeakLamp(), 9);
}

TEST (OzmVuMeter2, DegenerateSettingsDrawTheBackground)
{
    for (auto level : { -1.0f, 0.0f, 0.5f, 7.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        OzmVuMeter2 meter;
        // With no lamps at all there is no lamp height to divide by, and the background has to
        // show at each of these levels.
        meter.setSpecs (0, 0, 0);
        meter.peakHold = true;
        meter.setSize (20, 100);
        meter.setLevel (level);
        // Comparisons with NaN are false, so these two checks also fail if NaN is stored as the
        // level.
        EXPECT_GE (meter.level, 0.0f);
        EXPECT_LE (meter.level, 1.0f);
        EXPECT_TRUE (near (render (meter).getPixelAt (10, 50), juce::Colours::black)) << level;

        // More lamps than pixel rows, a meter of no size.
        meter.setSpecs (5000, -3, 2);
        EXPECT_TRUE (render (meter).isValid());
        meter.setSize (0, 0);
        EXPECT_TRUE (render (meter).isValid());
    }
}

//==============================================================================
// Bar meter

TEST (OzmVuMeter3, ZonesFollowTheDecibelLimitsInAllFourOrientations)
{
    const auto red = juce::Colours::red, yellow = juce::Colours::yellow, green = juce::Colours::green;

    // 70 pixels for -64..+6 dB: red from 0 dB is 6 pixels, yellow from -12 dB 12 pixels.
    struct Probe { int x, y; juce::Colour colour; };
    struct Case { int orientation; int w, h; std::vector<Probe> probes; };

    // Orientation 0 has its loud end at the top, 1 at the right, 2 at the bottom and 3 at the
    // left. For orientation 0 red covers rows 0 to 5, yellow 6 to 17 and green the rest. The
    // probes at 3, 10, 16 and 20 lie on both sides of these limits.
    const Case cases[] = {
        { 0, 10, 70, { { 5, 3, red }, { 5, 10, yellow }, { 5, 16, yellow }, { 5, 20, green }, { 5, 65, green } } },
        { 2, 10, 70, { { 5, 66, red }, { 5, 59, yellow }, { 5, 53, yellow }, { 5, 49, green }, { 5, 4, green } } },
        { 1, 70, 10, { { 66, 5, red }, { 59, 5, yellow }, { 53, 5, yellow }, { 49, 5, green }, { 4, 5, green } } },
        { 3, 70, 10, { { 3, 5, red }, { 10, 5, yellow }, { 16, 5, yellow }, { 20, 5, green }, { 65, 5, green } } },
    };

    for (auto& c : cases)
    {
        OzmVuMeter3 meter;
        meter.orientation = c.orientation;
        // Sharp zone edges and no outline give each probe one exact colour to compare with.
        meter.smoothZones = false;
        meter.drawOutline = false;
        meter.setSize (c.w, c.h);
        meter.setLevel (1.0f);

        const auto full = render (meter);

        for (auto& p : c.probes)
            EXPECT_TRUE (near (full.getPixelAt (p.x, p.y), p.colour))
                << "orientation " << c.orientation << " at " << p.x << ", " << p.y << ": " << full.getPixelAt (p.x, p.y).toDisplayString (true);

        // At level 0.5 the half beyond the level is covered with the background.
        meter.setLevel (0.5f);
        const auto half = render (meter);
        // This relies on the order of the probes in the table: the first is at the loud end, which
        // level 0.5 covers, and the last at the quiet end, which stays visible.
        const auto covered = c.probes.front(), shown = c.probes.back();
        EXPECT_TRUE (near (half.getPixelAt (covered.x, covered.y), juce::Colours::darkgrey)) << "orientation " << c.orientation;
        EXPECT_TRUE (near (half.getPixelAt (shown.x, shown.y), shown.colour)) << "orientation " << c.orientation;
    }
}

TEST (OzmVuMeter3, PeakMarkerAndOutline)
{
    OzmVuMeter3 meter;
    meter.smoothZones = false;
    meter.peakHold = true;
    // The short hold of five paints keeps the number of renders in this test low.
    meter.peakHoldTicks = 5;
    meter.setSize (10, 70);

    meter.setLevel (0.9f);
    render (meter);
    meter.setLevel (0.1f);
    auto image = render (meter);

    // The marker at 0.9 of the height from the bottom, in the bar's colour there (yellow).
    EXPECT_TRUE (near (image.getPixelAt (5, 8), juce::Colours::yellow)) << image.getPixelAt (5, 8).toDisplayString (true);
    // Level 0.1 fills only the lowest 7 of 70 rows, so row 30 is background between the bar and
    // the marker.
    EXPECT_TRUE (near (image.getPixelAt (5, 30), juce::Colours::darkgrey));
    // Column 0 is the meter's edge. In the same row as the check above, only the outline explains
    // the lighter grey.
    EXPECT_TRUE (near (image.getPixelAt (0, 30), juce::Colours::darkgrey.brighter (0.4f))) << "the outline";

    // Six further paints go past the hold of five, whichever paint the counting starts from.
    for (int i = 0; i < 6; ++i)
        image = render (meter);

    EXPECT_TRUE (near (image.getPixelAt (5, 8), juce::Colours::darkgrey)) << "the hold is over";
}

TEST (OzmVuMeter3, DegenerateSettingsDrawSomethingSensible)
{
    struct Case { double bottom, top; int orientation; float level; };

    // The cases are an empty decibel range, limits in the wrong order, an orientation outside 0 to
    // 3, a level that is not a number and a level far above 1.
    for (auto c : { Case { 0.0, 0.0, 0, 1.0f }, Case { 6.0, -64.0, 1, 0.5f }, Case { -64.0, 6.0, 9, 0.5f },
                    Case { -64.0, 6.0, 2, std::numeric_limits<float>::quiet_NaN() }, Case { -64.0, 6.0, 3, 30.0f } })
    {
        OzmVuMeter3 meter;
        meter.bottomLimit = c.bottom;
        meter.topLimit = c.top;
        meter.orientation = c.orientation;
        meter.setSize (10, 70);
        meter.setLevel (c.level);
        EXPECT_GE (meter.level, 0.0f);
        EXPECT_LE (meter.level, 1.0f);
        // A bad range or orientation may change the zones, but it must not leave holes through
        // which the parent component would show.
        EXPECT_EQ (render (meter).getPixelAt (5, 35).getAlpha(), 255) << "an opaque meter";
    }

    // This meter is never given a size, so it paints into an area of zero width and height.
    OzmVuMeter3 empty;
    EXPECT_TRUE (render (empty).isValid());
}

TEST (MeterScale, LevelsForValues)
{
    struct Case { double value; bool linear; double dbMin, dbMax; float level; };

    // A gain of 1 is 0 dB, which lies 64 dB above the lower limit of a 70 dB range, hence 64 / 70.
    // A gain of 10 is +20 dB and is held at the top. Zero has no finite decibel value and gives
    // level 0.
    const Case cases[] = {
        { 1.0, true, 0, 0, 1.0f }, { 0.25, true, 0, 0, 0.25f }, { 3.0, true, 0, 0, 1.0f }, { -1.0, true, 0, 0, 0.0f },
        { 1.0, false, -64, 6, 64.0f / 70.0f },   // 0 dB
        { 0.0, false, -64, 6, 0.0f }, { 10.0, false, -64, 6, 1.0f },
        { 1.0, false, 0, 0, 1.0f }, { 0.5, false, 0, 0, 0.0f },   // an empty range is a step at its top
        { 1.0, false, 6, -64, 64.0f / 70.0f },   // limits in either order
        { notANumber, false, -64, 6, 0.0f }, { notANumber, true, 0, 0, 0.0f },
    };

    for (auto& c : cases)
        EXPECT_NEAR (MeterScale::levelFor (c.value, c.linear, c.dbMin, c.dbMax), c.level, 1.0e-5)
            << c.value << (c.linear ? " linear " : " dB ") << c.dbMin << ".." << c.dbMax;

    // Where no limit applies, the two arguments are multiplied: 3 × 30 = 90. Zero gives the lower
    // limit of 30, and 50 × 30 = 1500 is cut to 300. NaN is treated like zero.
    EXPECT_EQ (MeterScale::holdTicksFor (0.0, 30), 30);
    EXPECT_EQ (MeterScale::holdTicksFor (50.0, 30), 300);
    EXPECT_EQ (MeterScale::holdTicksFor (3.0, 30), 90);
    EXPECT_EQ (MeterScale::holdTicksFor (notANumber, 30), 30);
}

//==============================================================================
// Strips of frames

TEST (ImgAnimation, PositionPicksTheFrame)
{
    struct Case { int frames; float position; int frame; };

    // The frame is the whole part of position × (frames - 1), so the last of five frames appears
    // only at 1.0: 0.99 × 4 = 3.96 still gives frame 3. Positions outside 0..1 are held at the
    // ends.
    for (auto c : { Case { 5, 0.5f, 2 }, Case { 5, 1.0f, 4 }, Case { 5, 0.0f, 0 }, Case { 5, 0.99f, 3 },
                    Case { 5, 3.0f, 4 }, Case { 5, -1.0f, 0 }, Case { 5, std::numeric_limits<float>::quiet_NaN(), 0 },
                    Case { 1, 1.0f, 0 }, Case { 0, 1.0f, 0 } })
    {
        // The picture always has at least one frame, since an image cannot have zero height, while
        // the widget is still told the original count of zero.
        ImgAnimation animation (strip (juce::jmax (1, c.frames)), c.frames);
        animation.setSize (10, 10);
        animation.setValue (c.position);
        EXPECT_EQ (animation.currentFrame, c.frame) << c.frames << " frames at " << c.position;
        EXPECT_TRUE (near (render (animation).getPixelAt (5, 5), frameColours[c.frame]));
    }

    ImgAnimation blank ({}, 4);
    blank.setSize (10, 10);
    blank.setValue (1.0f);
    // Without a picture the animation paints black, unlike the image knob, which stays
    // transparent.
    EXPECT_TRUE (near (render (blank).getPixelAt (5, 5), juce::Colours::black));
}

TEST (NeedleVuMeter, NeedleFrameOverTheBackground)
{
    juce::Image needles (juce::Image::ARGB, 10, 30, true);
    // A new Graphics draws in black, so the mark is black. It covers rows 10 to 19 of the strip,
    // and frames 0 and 2 stay transparent.
    juce::Graphics (needles).fillRect (0, 10, 5, 10);   // frame 1 holds a mark on its left half

    NeedleVuMeter meter (filled (10, 10, juce::Colours::white), needles, 3);
    meter.setSize (10, 10);

    meter.setValue (0.0);
    EXPECT_TRUE (near (render (meter).getPixelAt (2, 5), juce::Colours::white));
    // Three frames give 0.5 × 2 = 1, the only frame with a mark.
    meter.setValue (0.5);
    EXPECT_TRUE (near (render (meter).getPixelAt (2, 5), juce::Colours::black));
    // The right half of frame 1 is transparent, so the white background must show through there
    // and not be wiped out by the frame.
    EXPECT_TRUE (near (render (meter).getPixelAt (8, 5), juce::Colours::white));
    meter.setValue (1.0);
    EXPECT_EQ (meter.currentFrame, 2);

    // No background, a frame count of zero and a value that is not a number come together here,
    // and the meter has to settle on frame 0.
    NeedleVuMeter bare ({}, needles, 0);
    bare.setSize (10, 10);
    bare.setValue (notANumber);
    EXPECT_EQ (bare.currentFrame, 0);
    EXPECT_TRUE (render (bare).isValid());
}
