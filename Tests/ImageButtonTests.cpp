/*
 * Exercises four kinds of button by drawing them into images and reading single pixels, and by
 * feeding them mouse events while callbacks count what happened. Fixtures build each button inside
 * a shared parent and connect it to shared counters, so loops that make several buttons set the
 * counters back to zero each round. Most events are passed straight to the button's handlers, in
 * the order down, drag, up. Long presses and fades run on timers, so tests that wait for them have
 * to keep the message loop going.
 */
#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "WidgetTestSupport.h"
#include "Widgets/ColourContrast.h"
#include "Widgets/ImgToggleButton.h"
#include "Widgets/OzmSquareButton2.h"
#include "Widgets/OzmSVGButton.h"
#include "Widgets/SingleFrameImgButton.h"

using namespace WidgetTest;

namespace
{
const juce::Colour frameColours[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue };

/** A film strip of numFrames frames of 20 × 10 pixels: red, then lime, then blue (last). */
juce::Image makeStrip (int numFrames)
{
    // The frames lie one below the other, so the strip's height is the frame count times 10.
    juce::Image strip (juce::Image::ARGB, 20, 10 * numFrames, true);
    juce::Graphics g (strip);

    for (int i = 0; i < numFrames; ++i)
    {
        // The last frame is blue whatever the count, and the ones between it and the first are
        // lime. Two frames give red and blue, three give red, lime and blue, and a single frame is
        // just blue.
        g.setColour (i == numFrames - 1 ? frameColours[2] : frameColours[juce::jmin (i, 1)]);
        g.fillRect (0, i * 10, 20, 10);
    }

    return strip;
}

// Samples the middle pixel, which is enough for buttons filled with one colour there. With a
// caption or an icon in the middle it would hit that instead.
juce::Colour shownColour (juce::Component& c)
{
    return render (c).getPixelAt (c.getWidth() / 2, c.getHeight() / 2);
}

struct Counters
{
    int clicks = 0, mouseUps = 0, rightClicks = 0, longPresses = 0, presses = 0;
};

struct ImgToggleFixture : public ::testing::Test
{
    // The caller owns the button. As a local of the test it is destroyed before the fixture's
    // parent and counters, which its callbacks use through the captured pointer.
    std::unique_ptr<ImgToggleButton> make (int frames, bool latching, bool reversed = false)
    {
        auto b = std::make_unique<ImgToggleButton> ("strip", makeStrip (frames), frames, latching, reversed);
        parent.addAndMakeVisible (*b);
        // Only the position is set, because the size has to come from the strip; setting bounds
        // here would hide a mistake in it.
        b->setTopLeftPosition (10, 10);
        b->onClick = [this] { ++count.clicks; };
        b->onMouseUp = [this] (const juce::MouseEvent&) { ++count.mouseUps; };
        b->onRightClick = [this] { ++count.rightClicks; };
        return b;
    }

    juce::Component parent;
    Counters count;
};
}

//==============================================================================
TEST_F (ImgToggleFixture, TakesTheSizeOfOneFrame)
{
    auto b = make (3, false);
    EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (10, 10, 20, 10));
    EXPECT_TRUE (near (shownColour (*b), juce::Colours::red));
}

TEST_F (ImgToggleFixture, LatchingClickTogglesAndShowsTheLastFrame)
{
    auto b = make (2, true);
    int stateChanges = 0;
    b->onStateChange = [&] { ++stateChanges; };

    click (*b, { 5.0f, 5.0f });
    EXPECT_TRUE (b->getToggleState());
    EXPECT_EQ (count.clicks, 1) << "a latching click notifies the button's listeners";
    // At least one, not exactly one: JUCE also reports changes such as going down or up through
    // this callback, not just the toggle.
    EXPECT_GE (stateChanges, 1);
    EXPECT_EQ (count.mouseUps, 1);
    EXPECT_TRUE (near (shownColour (*b), juce::Colours::blue));

    click (*b, { 5.0f, 5.0f });
    EXPECT_FALSE (b->getToggleState());
    EXPECT_TRUE (near (shownColour (*b), juce::Colours::red));
}

TEST_F (ImgToggleFixture, FrameShownForStatePressAndReversal)
{
    // Reversal swaps the frames for on and off. The pressed look needs a middle frame, so a strip
    // of two keeps showing its off frame while held.
    struct Case { int frames; bool reversed; bool on; bool pressed; juce::Colour expected; };

    for (auto c : { Case { 2, false, false, false, juce::Colours::red },
                    Case { 2, false, true, false, juce::Colours::blue },
                    Case { 2, true, false, false, juce::Colours::blue },
                    Case { 2, true, true, false, juce::Colours::red },
                    Case { 2, false, false, true, juce::Colours::red },   // no pressed frame
                    Case { 3, false, false, true, juce::Colours::lime },  // frame 1 while pressed
                    Case { 3, false, true, false, juce::Colours::blue } })
    {
        auto b = make (c.frames, true, c.reversed);
        // Sets the state without telling listeners, so the frame drawn depends on the state alone.
        b->setToggleState (c.on, juce::dontSendNotification);

        if (c.pressed)
            b->mouseDown (makeEvent (*b, { 5.0f, 5.0f }));

        EXPECT_TRUE (near (shownColour (*b), c.expected))
            << c.frames << " frames, reversed " << c.reversed << ", on " << c.on << ", pressed " << c.pressed
            << ": " << shownColour (*b).toDisplayString (true);
    }
}

TEST_F (ImgToggleFixture, MomentaryClickCallsOnClickAndOnMouseUpWithoutToggling)
{
    auto b = make (3, false);
    click (*b, { 5.0f, 5.0f });

    EXPECT_FALSE (b->getToggleState());
    EXPECT_EQ (count.clicks, 1);
    EXPECT_EQ (count.mouseUps, 1);
    EXPECT_TRUE (near (shownColour (*b), juce::Colours::red));
}

TEST_F (ImgToggleFixture, DragBeyondTheButtonCancelsThePress)
{
    // The limit is measured from where the press began, not from the button's edges. Starting at x
    // = 5 with a width of 20, moving to 25 is a distance of 20 and still counts although it lies
    // outside, while 26 is 21 and cancels. Vertically the limit is the height of 10, so 15 counts
    // and 16 doesn't. To the left, -16 is again 21 away.
    struct Case { juce::Point<float> to; bool counts; };

    // The button is 20 × 10: a press may wander up to its own size.
    for (auto c : { Case { { 25.0f, 5.0f }, true }, Case { { 26.0f, 5.0f }, false },
                    Case { { 5.0f, 15.0f }, true }, Case { { 5.0f, 16.0f }, false },
                    Case { { -16.0f, 5.0f }, false } })
    {
        auto b = make (3, true);
        count = {};
        const juce::Point<float> start { 5.0f, 5.0f };

        b->mouseDown (makeEvent (*b, start));
        // The event carries both the place of the press and the current one, since the distance
        // between them decides.
        b->mouseDrag (makeEvent (*b, c.to, leftButton, start, true));
        b->mouseUp (makeEvent (*b, c.to, leftButton, start, true));

        EXPECT_EQ (b->getToggleState(), c.counts) << c.to.toString();
        EXPECT_EQ (count.mouseUps, c.counts ? 1 : 0) << c.to.toString();
    }
}

TEST_F (ImgToggleFixture, PopupMenuClickCallsOnRightClickOnly)
{
    // A right click and a left click with the control key both ask for a pop-up menu and have to
    // behave alike.
    for (auto mods : { rightButton, controlLeftButton })
    {
        auto b = make (3, true);
        count = {};

        b->mouseDown (makeEvent (*b, { 5.0f, 5.0f }, mods));
        EXPECT_TRUE (near (shownColour (*b), juce::Colours::red)) << "no pressed frame for a pop-up click";
        b->mouseUp (makeEvent (*b, { 5.0f, 5.0f }, mods));

        EXPECT_EQ (count.rightClicks, 1);
        EXPECT_FALSE (b->getToggleState());
        EXPECT_EQ (count.clicks, 0);
        EXPECT_EQ (count.mouseUps, 0);
    }
}

TEST_F (ImgToggleFixture, LongPressFiresOnceAndTheReleaseDoesNothing)
{
    auto b = make (3, false);
    b->onLongPress = [this] { ++count.longPresses; };

    b->mouseDown (makeEvent (*b, { 5.0f, 5.0f }));
    // The long press comes from a timer, so the message loop has to run. The 5000 ms are an upper
    // limit for slow machines; the wait ends at the first call.
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return count.longPresses > 0; }, 5000));
    // Keeps the loop going a little longer, so a timer that was not stopped would get a chance to
    // fire again and be counted.
    TestSupport::pumpFor (50);

    EXPECT_EQ (count.longPresses, 1);
    // The press has already ended although the mouse is still down, which is why the release below
    // finds nothing to finish.
    EXPECT_FALSE (b->pressed);

    b->mouseUp (makeEvent (*b, { 5.0f, 5.0f }));
    EXPECT_EQ (count.clicks, 0);
    EXPECT_EQ (count.mouseUps, 0);
}

TEST_F (ImgToggleFixture, ShortPressOrCancelledPressNeverBecomesALongPress)
{
    auto b = make (3, false);
    b->onLongPress = [this] { ++count.longPresses; };

    click (*b, { 5.0f, 5.0f });
    EXPECT_FALSE (b->isTimerRunning());

    b->mouseDown (makeEvent (*b, { 5.0f, 5.0f }));
    // Moves 35 pixels sideways on a button 20 wide, so the press is cancelled and its timer has to
    // stop with it.
    b->mouseDrag (makeEvent (*b, { 40.0f, 5.0f }, leftButton, { 5.0f, 5.0f }, true));
    EXPECT_FALSE (b->isTimerRunning()) << "a press dragged away can no longer be held";

    EXPECT_EQ (count.longPresses, 0);
    EXPECT_EQ (count.clicks, 1);
}

TEST (ImgToggleButton, EmptyOrZeroFrameStripsPaintNothingAndDoNotCrash)
{
    for (auto frames : { 0, 1, 2, 5 })
    {
        ImgToggleButton b ("empty", juce::Image(), frames, true);
        // An empty strip has no frame to take a size from, so the button gets one by hand;
        // otherwise there would be no pixel to read.
        b.setSize (10, 10);
        EXPECT_EQ (render (b).getPixelAt (5, 5).getAlpha(), 0);
        click (b, { 5.0f, 5.0f });
        // A missing picture affects drawing only: the latching click still works, even with a
        // frame count of zero.
        EXPECT_TRUE (b.getToggleState());
    }
}

//==============================================================================
TEST (SingleFrameImgButton, ClickWithoutDragCallsOnClick)
{
    juce::Component parent;
    juce::Image picture (juce::Image::ARGB, 2, 2, true);
    picture.clear (picture.getBounds(), juce::Colours::red);

    SingleFrameImgButton b (picture);
    parent.addAndMakeVisible (b);
    b.setBounds (0, 0, 40, 40);

    int clicks = 0;
    juce::Point<float> clickedAt;
    b.onClick = [&] (const juce::MouseEvent& e) { ++clicks; clickedAt = e.position; };

    click (b, { 12.0f, 30.0f });
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (clickedAt, juce::Point<float> (12.0f, 30.0f));

    b.mouseDown (makeEvent (b, { 12.0f, 30.0f }));
    // Released 18 pixels from the press and marked as dragged. It still ends inside the button, so
    // it is the drag and not the place that prevents the click.
    b.mouseUp (makeEvent (b, { 30.0f, 30.0f }, leftButton, { 12.0f, 30.0f }, true));
    EXPECT_EQ (clicks, 1) << "a release after a drag is no click";

    // The picture is stretched over the whole button.
    auto image = render (b);
    EXPECT_TRUE (near (image.getPixelAt (1, 1), juce::Colours::red));
    // Together with the pixel near the opposite corner this shows that the 2 × 2 picture covers
    // the whole 40 × 40 area instead of sitting in the middle.
    EXPECT_TRUE (near (image.getPixelAt (38, 38), juce::Colours::red));
    EXPECT_EQ (b.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

//==============================================================================
namespace
{
// A wide bar: 100 × 50 units.
const char* const barSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 100 50">
  <path d="M0 0 L100 0 L100 50 L0 50 Z" fill="#000000"/>
</svg>)";

// The shape is drawn in these colours, for on and off. The black fill given in the SVG text plays
// no part in the result.
const juce::Colour on { 0xFFE0E0E0 };
const juce::Colour off { 0xFF303030 };

struct SvgFixture : public ::testing::Test
{
    std::unique_ptr<OzmSVGButton> make (bool latching, int fadeMs = 250)
    {
        auto b = std::make_unique<OzmSVGButton> ("svg", latching, fadeMs);
        b->activeColour = on;
        b->normalColour = off;
        parent.addAndMakeVisible (*b);
        b->setBounds (0, 0, 40, 40);
        EXPECT_TRUE (b->setSVG (barSvg));
        b->onPress = [this] (const juce::MouseEvent&) { ++count.presses; };
        b->onClick = [this] { ++count.clicks; };
        return b;
    }

    juce::Component parent;
    Counters count;
};
}

TEST_F (SvgFixture, OutlineFitsTheButtonCentredKeepingProportions)
{
    auto b = make (true);
    // The scale is the smaller of 40 / 100 and 40 / 50, so 0.4. That makes the outline 40 × 20,
    // and the 20 pixels left over in height are split into 10 above and 10 below.
    EXPECT_EQ (b->outlinePath.getBounds(), juce::Rectangle<float> (0.0f, 10.0f, 40.0f, 20.0f));

    // Resizing has to fit the outline again without another call to setSVG. Here the height limits
    // it: 20 / 50 = 0.4, so 40 pixels of the width are left, 20 on each side.
    b->setSize (80, 20);
    EXPECT_EQ (b->outlinePath.getBounds(), juce::Rectangle<float> (20.0f, 0.0f, 40.0f, 20.0f));

    auto image = render (*b);
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
    EXPECT_TRUE (near (image.getPixelAt (40, 10), off));
}

TEST_F (SvgFixture, LatchingClickTogglesTheColour)
{
    auto b = make (true);
    EXPECT_TRUE (near (shownColour (*b), off));

    click (*b, { 20.0f, 20.0f });
    EXPECT_TRUE (b->getToggleState());
    // A latching button doesn't report the press; that callback belongs to the momentary kind, as
    // the next test shows.
    EXPECT_EQ (count.presses, 0);
    EXPECT_TRUE (near (shownColour (*b), on));
}

TEST_F (SvgFixture, MomentaryPressFlashesAndFadesBack)
{
    auto b = make (false);
    EXPECT_EQ (b->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    b->mouseDown (makeEvent (*b, { 20.0f, 20.0f }));
    // The callback comes on the way down, before any release.
    EXPECT_EQ (count.presses, 1);
    EXPECT_TRUE (near (shownColour (*b), on));
    EXPECT_TRUE (b->isTimerRunning());

    // Called through the base class, where the handler is public; being virtual, it still reaches
    // the button's own version.
    static_cast<juce::Component&> (*b).mouseUp (makeEvent (*b, { 20.0f, 20.0f }));
    EXPECT_FALSE (b->getToggleState()) << "a momentary button keeps no state";

    // Waits for the fade to stop its own timer, so the colour is read after the last step and not
    // halfway.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! b->isTimerRunning(); }, 5000));
    EXPECT_TRUE (near (shownColour (*b), off));
}

TEST (OzmSVGButton, FlashLastsTheFadeOutTime)
{
    // The step is the part of the flash that one tick takes away: 40 / 250 = 0.16, 40 / 500 = 0.08
    // and 40 / 1000 = 0.04.
    struct Case { int fadeMs; float step; };

    for (auto c : { Case { 250, 0.16f }, Case { 500, 0.08f }, Case { 1000, 0.04f } })
    {
        OzmSVGButton b ("svg", false, c.fadeMs);
        EXPECT_NEAR (b.fadeStep, c.step, 1.0e-6f);

        b.setSize (20, 20);
        b.mouseDown (makeEvent (b, { 5.0f, 5.0f }));
        static_cast<juce::Component&> (b).mouseUp (makeEvent (b, { 5.0f, 5.0f }));

        int ticks = 0;

        // The ticks are made by hand, without the message loop, so the count doesn't depend on
        // real time. The cap of 1000 ends the loop if the fade never does.
        while (b.isTimerRunning() && ticks < 1000)
        {
            b.timerCallback();
            ++ticks;
        }

        // One tick every 40 ms.
        EXPECT_NEAR (ticks * 40, c.fadeMs, 40) << c.fadeMs << " ms";
    }

    OzmSVGButton instant ("svg", false, 0);
    // A fade time of zero still needs a step above zero, or a flash would never fade away.
    EXPECT_GT (instant.fadeStep, 0.0f);
}

TEST_F (SvgFixture, DisabledButtonIsGreyAndCaptionContrastsWithTheFill)
{
    auto b = make (true);
    b->setEnabled (false);
    EXPECT_TRUE (near (shownColour (*b), juce::Colours::grey));

    b->setEnabled (true);
    b->setBounds (0, 0, 200, 100);
    b->textOn = "ON";
    // A long row of strokes gives the caption enough solid pixels to count, since the edges of the
    // letters are blended with the fill.
    b->textOff = "IIIIIIIIIIIIIIIIIIII";

    // Off: dark fill, so the caption is white; on: light fill, black caption.
    auto countPixels = [] (const juce::Image& image, juce::Colour colour)
    {
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (near (image.getPixelAt (x, y), colour, 2))
                    ++n;

        return n;
    };

    // The colours have to match within 2, so the blended edges aren't counted. More than 20 such
    // pixels can't come from the dark fill and therefore prove a white caption.
    EXPECT_GT (countPixels (render (*b), juce::Colours::white), 20);
    b->setToggleState (true, juce::dontSendNotification);
    EXPECT_GT (countPixels (render (*b), juce::Colours::black), 20);
}

TEST (OzmSVGButton, UnusableDocumentGivesAnEmptyShape)
{
    // Covers an empty text, text that isn't XML, an SVG without shapes and XML that isn't SVG.
    // Each has to report failure and leave an empty outline, so nothing is painted.
    for (auto text : { "", "not xml at all", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", "<html/>" })
    {
        OzmSVGButton b;
        b.setSize (30, 30);
        EXPECT_FALSE (b.setSVG (text)) << text;
        EXPECT_TRUE (b.outlinePath.isEmpty());
        EXPECT_EQ (render (b).getPixelAt (15, 15).getAlpha(), 0);
    }
}

//==============================================================================
namespace
{
const juce::Colour blue { 0xFF2040C0 };

struct SquareFixture : public ::testing::Test
{
    std::unique_ptr<OzmSquareButton2> make (int mode, bool noDragConflict = false)
    {
        auto b = std::make_unique<OzmSquareButton2> ("GO", mode);
        b->setColour (juce::TextButton::buttonColourId, blue);
        b->noDragConflict = noDragConflict;
        parent.addAndMakeVisible (*b);
        b->setBounds (0, 0, 60, 30);
        b->onClick = [this] { ++count.clicks; };
        return b;
    }

    // This pixel lies inside the fill but away from the caption and a centred icon, so it shows
    // the background colour alone.
    juce::Colour corner (OzmSquareButton2& b) { return render (b).getPixelAt (4, 4); }

    juce::Component parent;
    Counters count;
};
}

TEST_F (SquareFixture, LatchingButtonTogglesAndLightensWhenOn)
{
    auto b = make (OzmSquareButton2::latch);
    b->textOn = "ON";
    b->textOff = "OFF";

    click (*b, { 30.0f, 15.0f });

    EXPECT_TRUE (b->getToggleState());
    EXPECT_EQ (count.clicks, 1);
    // The lit colour is derived from the button's own colour and not fixed, so the expected value
    // is computed the same way, with a tolerance of 2 for rounding.
    EXPECT_TRUE (near (corner (*b), blue.withLightness (0.75f).withSaturation (0.85f), 2));

    click (*b, { 30.0f, 15.0f });
    EXPECT_FALSE (b->getToggleState());
    EXPECT_TRUE (near (corner (*b), blue, 2));
}

TEST_F (SquareFixture, MomentaryButtonsClickWithoutKeepingAState)
{
    for (auto mode : { OzmSquareButton2::momentary, OzmSquareButton2::momentaryReactive })
    {
        auto b = make (mode);
        count = {};

        b->mouseDown (makeEvent (*b, { 30.0f, 15.0f }));
        // The colour has to be read between down and up, because the highlight is gone after the
        // release.
        const auto whilePressed = corner (*b);
        b->mouseUp (makeEvent (*b, { 30.0f, 15.0f }));

        EXPECT_EQ (count.clicks, 1);
        EXPECT_FALSE (b->getToggleState());
        EXPECT_TRUE (near (corner (*b), blue, 2));
        // Compares two truth values: the pressed colour should equal the normal one in the plain
        // momentary mode and differ from it in the reactive mode.
        EXPECT_EQ (near (whilePressed, blue, 2), mode == OzmSquareButton2::momentary)
            << "only the reactive mode lights while pressed";
        EXPECT_EQ (b->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }
}

TEST_F (SquareFixture, DragBeyondTheThresholdCancelsTheClickOnlyWithNoDragConflict)
{
    // A drag of 5 pixels is still a click and 6 in either direction is not, but only with
    // noDragConflict set. Since the press starts at x = 30 on a button 60 wide, each release lands
    // inside it, so the distance alone makes the difference.
    struct Case { bool noDragConflict; float dragBy; bool clicks; };

    // The events reach the button through its parent here, so the parent needs an area that
    // contains the button.
    parent.setBounds (0, 0, 200, 100);
    DesktopMouse mouse (parent);

    for (auto c : { Case { true, 5.0f, true }, Case { true, 6.0f, false }, Case { true, -6.0f, false },
                    Case { false, 6.0f, true } })
    {
        auto b = make (OzmSquareButton2::momentaryReactive, c.noDragConflict);
        count = {};
        const juce::Point<float> start { 30.0f, 15.0f };

        mouse.move (start);
        mouse.press (start);
        EXPECT_TRUE (b->lit);
        mouse.drag (start + juce::Point<float> (c.dragBy, 0.0f));
        mouse.release (start + juce::Point<float> (c.dragBy, 0.0f));

        EXPECT_EQ (count.clicks, c.clicks ? 1 : 0) << c.noDragConflict << " " << c.dragBy;
        EXPECT_FALSE (b->lit);
        EXPECT_FALSE (b->isDown()) << "a cancelled press must not leave the button held";
        EXPECT_TRUE (near (corner (*b), blue, 2)) << "no highlight after release";
    }
}

TEST_F (SquareFixture, DisabledButtonIsGreyAndDoesNotClick)
{
    auto b = make (OzmSquareButton2::latch);
    b->isRound = true;
    // Without captions the pixel sampled near the top of the circle is certain to be fill.
    b->textOn = b->textOff = {};
    // Disabling the parent is enough, because a JUCE component counts as enabled only if its
    // parents are too.
    parent.setEnabled (false);

    click (*b, { 30.0f, 15.0f });
    EXPECT_EQ (count.clicks, 0);

    auto image = render (*b);
    EXPECT_TRUE (near (image.getPixelAt (30, 8), juce::Colours::grey, 2));
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << "a round button leaves its corners empty";
}

TEST_F (SquareFixture, IconReplacesTheCaption)
{
    juce::Image icon (juce::Image::ARGB, 4, 4, true);
    icon.clear (icon.getBounds(), juce::Colours::yellow);

    auto b = make (OzmSquareButton2::latch);
    b->icon = icon;

    // Fitted with proportions kept: a 30 × 30 square in the middle of 60 × 30.
    auto fitted = render (*b);
    EXPECT_TRUE (near (fitted.getPixelAt (30, 15), juce::Colours::yellow));
    // The fitted icon reaches from x = 15 to 45, so x = 10 still shows the button's colour.
    EXPECT_TRUE (near (fitted.getPixelAt (10, 15), blue));

    // At a given size, centred.
    b->iconWidth = 10;
    b->iconHeight = 10;
    auto sized = render (*b);
    EXPECT_TRUE (near (sized.getPixelAt (30, 15), juce::Colours::yellow));
    // At 10 × 10 the centred icon covers y from 10 to 20, so the pixel at y = 8, which the fitted
    // icon covered, shows the button again.
    EXPECT_TRUE (near (sized.getPixelAt (30, 8), blue));
}

TEST (ColourContrast, BlackOnLightAndWhiteOnDarkBackgrounds)
{
    // Red and mid grey lie close to the limit on opposite sides: grey at 128 of 255 is just over
    // half and gets black, while pure red stays just under and gets white.
    struct Case { juce::Colour background; juce::Colour expected; };

    for (auto c : { Case { juce::Colours::white, juce::Colours::black },
                    Case { juce::Colours::black, juce::Colours::white },
                    Case { juce::Colour (0xFF00FF00), juce::Colours::black },   // green weighs most
                    Case { juce::Colour (0xFF0000FF), juce::Colours::white },   // blue least
                    Case { juce::Colour (0xFFFF0000), juce::Colours::white },
                    Case { juce::Colour (0x00FFFFFF), juce::Colours::black },   // alpha plays no part
                    Case { juce::Colour (0xFF808080), juce::Colours::black } })
    {
        EXPECT_EQ (ColourContrast::getContrastingColour (c.background), c.expected) << c.background.toDisplayString (true);
    }

    // White has to reach exactly full brightness, apart from rounding, so the weights of the three
    // channels must add up to one.
    EXPECT_NEAR (ColourContrast::getBrightness (juce::Colours::white), 1.0f, 1.0e-6f);
}
