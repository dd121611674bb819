/*
 * Drives a sliding on/off switch and a round glowing lamp, then checks their state and sampled
 * pixels of their rendered images. The interaction tests share a fixture that holds one switch in
 * a parent and counts its callbacks. They either call the switch's timer by hand, for exact knob
 * positions, or pump the message loop until the timer stops by itself. The paint tests set the
 * state from code, which moves the knob at once, so an image can be taken without waiting for a
 * slide. Sample points are worked out from the knob, body and lamp geometry, so a change to those
 * proportions means recalculating them.
 */
#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "WidgetTestSupport.h"
#include "Widgets/OzmRealisticLED.h"
#include "Widgets/OzmRockerSwitch.h"

using namespace WidgetTest;

namespace
{
// The three colours are far enough apart to tell the parts of the switch from each other: the
// green channel is 0x20 for the off body, 0x80 for the knob and 0xF0 for the on colour.
const juce::Colour offBody { 0xFF202020 };
const juce::Colour onGreen { 0xFF80F080 };
const juce::Colour knobGrey { 0xFF808080 };

/** A switch inside a parent, set up as the downloader's panel sets its switches up. */
struct RockerFixture : public ::testing::Test
{
    // Puts the switch at (10, 10) with a size of 120 by 30, so its centre is (60, 15) in its own
    // coordinates and (70, 25) in the parent's. The pixel positions in the tests below depend on
    // this size. The outline shares the knob's grey, so outline checks compare with that colour
    // too.
    RockerFixture()
    {
        parent.setSize (400, 100);
        parent.addAndMakeVisible (rocker);
        rocker.setBounds (10, 10, 120, 30);
        rocker.onLabel = "YES";
        rocker.offLabel = "NO";
        rocker.backgroundColour = offBody;
        rocker.switchColour = knobGrey;
        rocker.outlineColour = knobGrey;
        rocker.textColour = juce::Colour (0xFF101010);
        rocker.onColour = onGreen;
        rocker.cornerSize = 7.0f;
        rocker.fullSize = true;
        rocker.setPaintVersion (2);

        // A test that assigns its own onClick replaces this counter, and clicks then stays at 0.
        rocker.onClick = [this] { ++clicks; };
        rocker.onStateChange = [this] { ++stateChanges; };
    }

    // In the switch's own coordinates, as the click helper gets them; the desktop mouse tests use
    // rocker.getBounds() instead, which is relative to the parent.
    juce::Point<float> centre() const { return rocker.getLocalBounds().getCentre().toFloat(); }

    // Declared before the switch, so it is destroyed after it and the child never outlives its
    // parent.
    juce::Component parent;
    OzmRockerSwitch rocker { "RUN INSTALLER" };
    int clicks = 0, stateChanges = 0;
};
}

//==============================================================================
TEST_F (RockerFixture, ClickTogglesNotifiesAndSlidesTheKnobInFiveTicks)
{
    click (rocker, centre());

    EXPECT_TRUE (rocker.getToggleState());
    EXPECT_EQ (clicks, 1);
    // A lower bound, because a press or hover may report a state change as well as the toggle
    // itself.
    EXPECT_GE (stateChanges, 1);
    EXPECT_TRUE (rocker.isTimerRunning());
    EXPECT_FALSE (rocker.isDown()) << "the switch must not stay pressed after the click";
    EXPECT_FLOAT_EQ (rocker.getKnobOffset(), 0.0f) << "the knob starts from the off side";

    // Each tick adds 2/9 of the way. Five full steps would come to 10/9, so the last one is cut
    // off at 1.
    const float expected[] = { 2.0f / 9.0f, 4.0f / 9.0f, 6.0f / 9.0f, 8.0f / 9.0f, 1.0f };

    for (auto step : expected)
    {
        // The timer must still run before each of the five ticks and be stopped after the last;
        // ending one tick early fails here. The message loop is not pumped, so no real tick gets
        // in between the manual ones.
        ASSERT_TRUE (rocker.isTimerRunning());
        rocker.timerCallback();
        EXPECT_NEAR (rocker.getKnobOffset(), step, 1.0e-5f);
    }

    EXPECT_FALSE (rocker.isTimerRunning());
}

TEST_F (RockerFixture, RealMouseClicksToggleAndPopupClicksDoNot)
{
    DesktopMouse mouse (parent);
    const auto p = rocker.getBounds().getCentre().toFloat();

    mouse.move (p);
    mouse.press (p);
    mouse.release (p);

    EXPECT_TRUE (rocker.getToggleState());
    EXPECT_EQ (clicks, 1);

    // The switch is already on from the left click, so a right click that toggled would show as
    // off and as a second click.
    mouse.press (p, rightButton);
    mouse.release (p);

    EXPECT_TRUE (rocker.getToggleState());
    EXPECT_EQ (clicks, 1);
}

TEST_F (RockerFixture, PressDraggedAwayAndReleasedElsewhereDoesNotToggle)
{
    DesktopMouse mouse (parent);
    const auto p = rocker.getBounds().getCentre().toFloat();

    mouse.move (p);
    mouse.press (p);
    // Moves from (70, 25) to (270, 65), beyond the switch's right edge at 130 and bottom edge at
    // 40 but still inside the parent.
    mouse.drag (p + juce::Point<float> (200.0f, 40.0f));
    mouse.release (p + juce::Point<float> (200.0f, 40.0f));

    EXPECT_FALSE (rocker.getToggleState());
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (rocker.isDown());

    // Dragged within the switch and released over it, the press still counts.
    mouse.move (p);
    // This second press begins from the off state the abandoned one left behind, so one toggle
    // must turn the switch on. The drag ends at (90, 25), still over the switch.
    mouse.press (p);
    mouse.drag (p + juce::Point<float> (20.0f, 0.0f));
    mouse.release (p + juce::Point<float> (20.0f, 0.0f));
    EXPECT_TRUE (rocker.getToggleState());
    EXPECT_EQ (clicks, 1);
}

TEST_F (RockerFixture, AnimationRunsOnItsOwnTimerToTheEnd)
{
    click (rocker, centre());
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return ! rocker.isTimerRunning(); }, 3000));

    // knobTravel is the progress of the current slide and runs from 0 to 1 in either direction,
    // while getKnobOffset() is the position, 0 on the off side and 1 on the on side.
    EXPECT_FLOAT_EQ (rocker.knobTravel, 1.0f);
    EXPECT_FLOAT_EQ (rocker.getKnobOffset(), 1.0f);

    // The way back covers the reverse direction: the slide again runs to its end, but the offset
    // must finish at 0.
    click (rocker, centre());
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return ! rocker.isTimerRunning(); }, 3000));

    EXPECT_FALSE (rocker.getToggleState());
    EXPECT_FLOAT_EQ (rocker.getKnobOffset(), 0.0f);
    EXPECT_EQ (clicks, 2);
}

TEST_F (RockerFixture, SecondClickDuringTheSlideRestartsFromTheSideBeingLeft)
{
    click (rocker, centre());
    // Two ticks bring the knob to 4/9. The next click does not continue from there: travel goes
    // back to 0 and the offset jumps to 1, the side the new slide leaves.
    rocker.timerCallback();
    rocker.timerCallback();

    click (rocker, centre());

    EXPECT_FALSE (rocker.getToggleState());
    EXPECT_EQ (clicks, 2);
    EXPECT_FLOAT_EQ (rocker.knobTravel, 0.0f);
    EXPECT_FLOAT_EQ (rocker.getKnobOffset(), 1.0f) << "the knob leaves from the on side";
    EXPECT_TRUE (rocker.isTimerRunning());
}

TEST_F (RockerFixture, StateSetFromCodeMovesTheKnobAtOnceWithoutAnimation)
{
    rocker.setToggleState (true, juce::dontSendNotification);

    EXPECT_FLOAT_EQ (rocker.getKnobOffset(), 1.0f);
    EXPECT_FALSE (rocker.isTimerRunning());
    EXPECT_EQ (clicks, 0);

    // The same must hold when listeners are notified: the knob arrives without a tick, and no
    // timer is started.
    rocker.setToggleState (false, juce::sendNotification);

    EXPECT_FLOAT_EQ (rocker.getKnobOffset(), 0.0f);
    EXPECT_FALSE (rocker.isTimerRunning());
}

TEST_F (RockerFixture, StateSetFromCodeAfterAClickStillMovesTheKnob)
{
    // The owner may turn a switch back from its click handler or later on,
    // while the mouse still rests on it.
    click (rocker, centre());
    // Waits for the slide to finish, so that the knob is known to rest at 1 and the later 0 can
    // come from nothing but the call from code.
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return ! rocker.isTimerRunning(); }, 3000));
    ASSERT_FLOAT_EQ (rocker.getKnobOffset(), 1.0f);

    rocker.setToggleState (false, juce::dontSendNotification);

    EXPECT_FLOAT_EQ (rocker.getKnobOffset(), 0.0f);
}

TEST_F (RockerFixture, ClickHandlerThatRevertsTheStateLeavesTheKnobOnTheFinalSide)
{
    // Reverts the state from inside the click itself, before the click call returns. The wait
    // below accepts both a slide that runs out and one that never starts; what counts is that
    // state and knob agree at the end.
    rocker.onClick = [this] { rocker.setToggleState (false, juce::dontSendNotification); };

    click (rocker, centre());
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return ! rocker.isTimerRunning(); }, 3000));

    EXPECT_FALSE (rocker.getToggleState());
    EXPECT_FLOAT_EQ (rocker.getKnobOffset(), 0.0f);
}

TEST_F (RockerFixture, PopupMenuClicksDoNotToggle)
{
    // Both clicks use the same switch, which works because a rejected click leaves it off,
    // released and without a running timer.
    for (auto mods : { rightButton, controlLeftButton })
    {
        click (rocker, centre(), mods);

        EXPECT_FALSE (rocker.getToggleState());
        EXPECT_EQ (clicks, 0);
        EXPECT_FALSE (rocker.isTimerRunning());
        EXPECT_FALSE (rocker.isDown());
    }
}

TEST_F (RockerFixture, DisabledSwitchIgnoresClicks)
{
    rocker.setEnabled (false);
    click (rocker, centre());

    EXPECT_FALSE (rocker.getToggleState());
    EXPECT_EQ (clicks, 0);
}

//==============================================================================
TEST_F (RockerFixture, ShapeIsTheBodyOutline)
{
    EXPECT_EQ (rocker.getShape().getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 120.0f, 30.0f));

    // Without fullSize the body keeps a fixed width of 80 and takes just its height from the
    // component, so 200 by 24 gives a body of 80 by 24.
    rocker.fullSize = false;
    rocker.setSize (200, 24);
    EXPECT_EQ (rocker.getShape().getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 80.0f, 24.0f));
}

TEST_F (RockerFixture, StyleTwoShowsTheOnColourAndAnInsetKnob)
{
    rocker.setToggleState (true, juce::dontSendNotification);
    auto on = render (rocker);

    // Body left of the "YES" caption, in the on colour; the knob inset by 4
    // pixels over the right half: (64, 4, 52, 22).
    EXPECT_TRUE (near (on.getPixelAt (8, 15), onGreen)) << on.getPixelAt (8, 15).toDisplayString (true);
    // The knob covers x from 64 to 116 and y from 4 to 26. The samples at 66 and 113, and at 5 and
    // 25, lie just inside its four edges, while 62 falls in the gap between the middle at 60 and
    // the knob.
    EXPECT_TRUE (near (on.getPixelAt (66, 15), knobGrey));
    EXPECT_TRUE (near (on.getPixelAt (113, 15), knobGrey));
    EXPECT_TRUE (near (on.getPixelAt (90, 5), knobGrey));
    EXPECT_TRUE (near (on.getPixelAt (90, 25), knobGrey));
    EXPECT_TRUE (near (on.getPixelAt (62, 15), onGreen)) << "the inset leaves the body visible left of the knob";
    EXPECT_TRUE (near (on.getPixelAt (90, 1), knobGrey)) << "outline";

    rocker.setToggleState (false, juce::dontSendNotification);
    auto off = render (rocker);

    // Switched off, the sides swap: the knob is on the left, where x = 8 showed the body before,
    // and the right end shows the off colour.
    EXPECT_TRUE (near (off.getPixelAt (112, 15), offBody));
    EXPECT_TRUE (near (off.getPixelAt (8, 15), knobGrey));
}

TEST_F (RockerFixture, DisabledSwitchIsDrawnAtHalfOpacity)
{
    rocker.setToggleState (true, juce::dontSendNotification);
    rocker.setEnabled (false);
    auto image = render (rocker);

    // Half of 255 is 127.5, and the tolerance of 3 leaves room for rounding. The next check
    // restores full alpha, so it compares the colour alone.
    EXPECT_NEAR (image.getPixelAt (8, 15).getAlpha(), 128, 3);
    EXPECT_TRUE (near (image.getPixelAt (8, 15).withAlpha ((juce::uint8) 255), onGreen));
}

namespace
{
struct PaintCase
{
    // Goes to setPaintVersion(), which picks the drawing style.
    int version;
    int width, height;
    bool fullSize;
    float cornerSize;
};

// Holds no state; each case builds its own switch from its parameters.
class RockerPaint : public ::testing::TestWithParam<PaintCase> {};
}

TEST_P (RockerPaint, BothStylesDrawTheKnobOverTheHalfOfTheState)
{
    const auto p = GetParam();

    juce::Component parent;
    parent.setSize (400, 200);
    OzmRockerSwitch rocker ("switch");
    parent.addAndMakeVisible (rocker);
    rocker.setBounds (0, 0, p.width, p.height);
    rocker.backgroundColour = offBody;
    rocker.outlineColour = juce::Colours::white;
    rocker.switchColour = knobGrey;
    rocker.onColour = onGreen;
    rocker.onLabel = "A very long caption that does not fit";
    rocker.offLabel = "OFF";
    rocker.cornerSize = p.cornerSize;
    rocker.fullSize = p.fullSize;
    rocker.setPaintVersion (p.version);

    // The body is 80 wide unless it fills the component. The samples are the middles of its
    // halves: for a width of 200 without fullSize, half is 40, so the knob is looked for at x = 60
    // when on and x = 20 when off.
    const int bodyWidth = p.fullSize ? p.width : 80;
    const int half = bodyWidth / 2;
    const int y = p.height / 2;

    // Style 1 tints the knob towards the on colour; style 2 tints the body.
    const auto knobWhenOn = p.version == 1 ? onGreen : knobGrey;

    rocker.setToggleState (true, juce::dontSendNotification);
    auto on = render (rocker);
    EXPECT_TRUE (near (on.getPixelAt (half + half / 2, y), knobWhenOn)) << on.getPixelAt (half + half / 2, y).toDisplayString (true);

    rocker.setToggleState (false, juce::dontSendNotification);
    auto off = render (rocker);
    EXPECT_TRUE (near (off.getPixelAt (half / 2, y), knobGrey)) << off.getPixelAt (half / 2, y).toDisplayString (true);

    // Applies to the two cases 200 wide without fullSize, where x = 82 is past the body. Elsewhere
    // the body reaches the component's right edge and there is no room to sample.
    if (p.width > bodyWidth + 4)
    {
        EXPECT_EQ (off.getPixelAt (bodyWidth + 2, y).getAlpha(), 0) << "nothing is drawn right of the body";
    }
}

// The corner sizes include square corners, 15 on a height of 30, which makes the ends exact half
// circles, and 7 on a height of 12, which is more than half the height.
INSTANTIATE_TEST_SUITE_P (Sizes, RockerPaint, ::testing::Values (
    PaintCase { 1, 80, 24, false, 0.0f },
    PaintCase { 1, 200, 30, false, 15.0f },
    PaintCase { 1, 120, 30, true, 7.0f },
    PaintCase { 2, 120, 30, true, 7.0f },
    PaintCase { 2, 300, 60, true, 15.0f },
    PaintCase { 2, 200, 20, false, 0.0f },
    PaintCase { 2, 40, 12, true, 7.0f }));

TEST (RockerSwitch, TinyAndEmptySizesPaintOnlyTheirBody)
{
    for (auto version : { 1, 2 })
    {
        for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (3, 2) })
        {
            SCOPED_TRACE (juce::String (version) + ": " + size.toString());
            OzmRockerSwitch rocker ("switch");
            rocker.fullSize = true;
            rocker.cornerSize = 15.0f;
            rocker.setPaintVersion (version);
            rocker.backgroundColour = offBody;
            rocker.onColour = onGreen;
            rocker.switchColour = knobGrey;
            rocker.setSize (size.x, size.y);
            rocker.setToggleState (true, juce::dontSendNotification);
            const auto image = render (rocker);

            // Nothing at all for no size; otherwise the on body or the knob,
            // whose corners cannot be rounder than the switch is small.
            if (size.x == 0)
            {
                // JUCE returns transparent for a pixel outside an image, so this holds even if the
                // image has no pixel at all.
                EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
                continue;
            }

            // Rounded corners on a pixel or two leave the edges partly covered.
            const auto centre = image.getPixelAt (size.x / 2, size.y / 2);
            EXPECT_GT (centre.getAlpha(), 127) << centre.toDisplayString (true);
            // Alpha is taken out so that partial coverage does not affect the colour check. The
            // off body is 96 levels darker in red than both accepted colours, so even the wider
            // tolerance of 40 does not let it pass.
            const auto opaque = centre.withAlpha (1.0f);
            EXPECT_TRUE (near (opaque, onGreen, 40) || near (opaque, knobGrey, 40)) << centre.toDisplayString (true);
        }
    }
}

//==============================================================================
TEST (RealisticLED, GlowGrowsWithBrightnessAndWidth)
{
    struct Case { int width; float brightness; int radius; };

    // The radius is a quarter of the width times the brightness, with brightness held between 0
    // and 1: 40 px at 0.4 gives 4, and 3.0 counts as 1.0 and gives 10.
    for (auto c : { Case { 40, 1.0f, 10 }, Case { 40, 0.4f, 4 }, Case { 100, 0.4f, 10 },
                    Case { 40, 0.0f, 0 }, Case { 40, 3.0f, 10 }, Case { 40, -1.0f, 0 } })
    {
        OzmRealisticLED led;
        led.setSize (c.width, c.width);
        led.brightness = c.brightness;
        EXPECT_EQ (led.getGlowRadius(), c.radius) << c.width << " px at " << c.brightness;
    }
}

TEST (RealisticLED, LitLampIsBrighterAndGlows)
{
    OzmRealisticLED led;
    led.setSize (40, 40);
    led.ledColour = juce::Colours::red;

    // Rendered before any brightness is set, so this shows the default lamp. Its expected red of
    // 102 is 0.4 of 255.
    auto dim = render (led);
    led.brightness = 1.0f;
    auto lit = render (led);

    // (10, 20) lies inside the lamp, clear of its rim and its highlight.
    EXPECT_TRUE (near (lit.getPixelAt (10, 20), juce::Colours::red)) << lit.getPixelAt (10, 20).toDisplayString (true);
    EXPECT_TRUE (near (dim.getPixelAt (10, 20), juce::Colour (102, 0, 0))) << dim.getPixelAt (10, 20).toDisplayString (true);

    // The highlight is lighter than the lamp; the rim darker.
    EXPECT_GT (lit.getPixelAt (18, 18).getGreen(), 60);
    // The lamp is 0.6 of the width, so at 40 px it spans 8 to 32 and x = 8 lies on its rim. The
    // glow samples at x = 4 are 4 px outside it, well within the lit glow's radius of 10.
    EXPECT_LT (lit.getPixelAt (8, 20).getRed(), 200);

    // The glow reaches beyond the lamp for a lit lamp, hardly for a dim one.
    EXPECT_GT (lit.getPixelAt (4, 20).getAlpha(), dim.getPixelAt (4, 20).getAlpha());
    EXPECT_GT (lit.getPixelAt (4, 20).getAlpha(), 10);
}

TEST (RealisticLED, UnlitAndTinyLampsStayDarkAndInsideTheirLamp)
{
    for (auto width : { 0, 1, 3, 8, 40 })
    {
        SCOPED_TRACE (width);
        OzmRealisticLED led;
        led.setSize (width, width);
        led.ledColour = juce::Colours::red;

        led.brightness = 0.0f;
        const auto unlit = render (led);
        led.brightness = 1.0f;
        const auto lit = render (led);

        if (width == 0)
        {
            EXPECT_EQ (unlit.getPixelAt (0, 0).getAlpha(), 0);
            EXPECT_EQ (lit.getPixelAt (0, 0).getAlpha(), 0);
            continue;
        }

        // An unlit lamp has no glow: nothing outside its ellipse of 0.6 w,
        // and its body is black.
        int reddest = 0, unlitRed = 0, outside = 0;

        for (int y = 0; y < width; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto dx = (float) x + 0.5f - (float) width / 2.0f, dy = (float) y + 0.5f - (float) width / 2.0f;

                // Measures from the pixel's centre and allows 1.5 px beyond the lamp's radius for
                // smoothed edges. At 40 px that is 13.5; at 1 and 3 px no pixel is that far out,
                // so the check has an effect from 8 px up.
                if (std::sqrt (dx * dx + dy * dy) > 0.3f * (float) width + 1.5f)
                    outside = juce::jmax (outside, (int) unlit.getPixelAt (x, y).getAlpha());

                reddest = juce::jmax (reddest, (int) lit.getPixelAt (x, y).getRed());
                unlitRed = juce::jmax (unlitRed, (int) unlit.getPixelAt (x, y).getRed());
            }
        }

        EXPECT_EQ (outside, 0);

        // The unlit body is black below its grey glint (which spans 0.33 w
        // to 0.57 w), clear of the rim; a lamp of 8 px has no such place.
        if (width >= 40)
            EXPECT_TRUE (near (unlit.getPixelAt (width / 2, width * 27 / 40), juce::Colours::black, 12))
                << unlit.getPixelAt (width / 2, width * 27 / 40).toDisplayString (true);

        // Smaller lamps have too few pixels for a dependable red, so for them it is enough that
        // they paint. The margin of 60 over the unlit maximum is needed because the grey glint
        // contains red as well.
        if (width >= 8)
        {
            EXPECT_GT (reddest, 200) << "the lit lamp is red";
            EXPECT_GT (reddest, unlitRed + 60);
        }
    }
}
