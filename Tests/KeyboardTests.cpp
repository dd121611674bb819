// The on-screen keyboard: pop-up-menu clicks report the note without playing
// it, ordinary clicks play as the framework's keyboard does, and the keys and
// overlays are drawn in the colours asked for.

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "Widgets/MidiKeyboardWithOverlays.h"

namespace
{
// A fresh fixture is built for each test: one keyboard on its own note state, placed on the
// desktop, with each call of onRightClick recorded in order. Tests send mouse events straight to
// the keyboard, then look at the state for what was played and at the record for what was
// reported.
class KeyboardTest : public ::testing::Test
{
protected:
    KeyboardTest()
    {
        // Notes 60 to 84 hold 15 white keys, which at 30 pixels each need 450 pixels. The
        // component is 300 wide, so the keys overflow on the right and a scroll button appears
        // there.
        keyboard.setAvailableRange (60, 84);
        keyboard.setKeyWidth (30.0f);
        keyboard.setScrollButtonWidth (15);
        keyboard.setSize (300, 100);
        keyboard.setLowestVisibleKey (60);
        // The framework finds a note under the mouse only in a component that is on screen.
        keyboard.setVisible (true);
        keyboard.addToDesktop (0);
        // Appending, rather than storing the last note, lets a test catch a click that is reported
        // twice.
        keyboard.onRightClick = [this] (int note) { reported.push_back (note); };
    }

    // This body runs before the members are destroyed, so the keyboard leaves the desktop while it
    // is still a complete object.
    ~KeyboardTest() override { keyboard.removeFromDesktop(); }

    // The position comes from the keyboard's own layout, so it stays right if the key width or the
    // scroll position changes.
    juce::Point<float> centreOf (int note) { return keyboard.getRectangleForKey (note).getCentre(); }

    // The mask 0xffff covers all sixteen channels, so a note started on an unexpected channel is
    // found as well.
    bool anyNoteOn()
    {
        for (int n = 0; n < 128; ++n)
            if (state.isNoteOnForChannels (0xffff, n))
                return true;

        return false;
    }

    // The state must be declared before the keyboard, which refers to it for its whole life.
    // Members are destroyed in reverse order, so the keyboard goes first.
    juce::MidiKeyboardState state;
    MidiKeyboardWithOverlays keyboard { state, juce::KeyboardComponentBase::horizontalKeyboard };
    std::vector<int> reported;
};
}

//==============================================================================
TEST_F (KeyboardTest, PopupMenuClicksReportTheNoteAndPlayNothing)
{
    struct Row { const char* what; juce::ModifierKeys mods; int note; };
    const Row rows[] = {
        { "right click on a white key",   WidgetTest::rightButton,       60 },
        { "right click on a black key",   WidgetTest::rightButton,       61 },
        { "control-click on a white key", WidgetTest::controlLeftButton, 62 },
        { "control-click on a black key", WidgetTest::controlLeftButton, 63 },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The record belongs to the fixture and outlives a row, so without this the second row
        // would also see the first row's note.
        reported.clear();
        const auto pos = centreOf (row.note);

        keyboard.mouseDown (WidgetTest::makeEvent (keyboard, pos, row.mods));
        // Dragging two semitones away would start another note if the press had been passed on to
        // the framework's playing code.
        keyboard.mouseDrag (WidgetTest::makeEvent (keyboard, centreOf (row.note + 2), row.mods, pos, true));
        EXPECT_FALSE (anyNoteOn());

        keyboard.mouseUp (WidgetTest::makeEvent (keyboard, pos, row.mods));
        // The comparison covers the whole gesture of press, drag and release, so it demands
        // exactly one report, naming the key that was pressed and not the one dragged to.
        EXPECT_EQ (reported, std::vector<int> { row.note });
        EXPECT_FALSE (anyNoteOn());
    }
}

TEST_F (KeyboardTest, APopupMenuClickBesideTheKeysReportsMinusOne)
{
    // The keys run past the right edge, so the scroll-up button covers it.
    ASSERT_TRUE (keyboard.getChildComponent (1)->isVisible());
    // The button is 15 pixels wide and ends at 300, so it spans x from 285 to 300 and 295 falls
    // inside it.
    const juce::Point<float> onScrollButton { 295.0f, 50.0f };

    juce::MidiKeyboardState otherState;
    MidiKeyboardWithOverlays shortKeyboard { otherState, juce::KeyboardComponentBase::horizontalKeyboard };
    // Notes 60 to 64 have three white keys, 90 pixels in all, which leaves the rest of the 300
    // pixels empty. The click at x = 250 lands there.
    shortKeyboard.setAvailableRange (60, 64);
    shortKeyboard.setKeyWidth (30.0f);
    shortKeyboard.setSize (300, 100);
    std::vector<int> shortReported;
    shortKeyboard.onRightClick = [&] (int note) { shortReported.push_back (note); };

    WidgetTest::click (keyboard, onScrollButton, WidgetTest::rightButton);
    WidgetTest::click (keyboard, { 150.0f, 150.0f }, WidgetTest::rightButton);     // below the keyboard
    WidgetTest::click (shortKeyboard, { 250.0f, 50.0f }, WidgetTest::rightButton); // beyond the last key

    // Each of the two clicks on the fixture's keyboard must be reported, so a click that hits no
    // key is passed on as -1 and not dropped.
    EXPECT_EQ (reported, (std::vector<int> { -1, -1 }));
    EXPECT_EQ (shortReported, std::vector<int> { -1 });
}

TEST_F (KeyboardTest, WithoutACallbackAPopupMenuClickDoesNothing)
{
    // Calling an empty std::function throws, so the test passes only if the keyboard checks the
    // callback first.
    keyboard.onRightClick = nullptr;
    WidgetTest::click (keyboard, centreOf (64), WidgetTest::rightButton);
    EXPECT_FALSE (anyNoteOn());
}

TEST_F (KeyboardTest, ALeftClickPlaysTheNoteOnTheKeyboardsChannelUntilReleased)
{
    // A channel other than the framework's default of 1 shows that the setting is really used.
    keyboard.setMidiChannel (5);
    const auto pos = centreOf (66);

    keyboard.mouseDown (WidgetTest::makeEvent (keyboard, pos));
    EXPECT_TRUE (state.isNoteOn (5, 66));

    // Dragging onto another key moves the note, as on the framework's keyboard.
    keyboard.mouseDrag (WidgetTest::makeEvent (keyboard, centreOf (67), WidgetTest::leftButton, pos, true));
    // The old note has to end before or with the start of the new one, or a drag across the keys
    // would leave notes hanging.
    EXPECT_FALSE (state.isNoteOn (5, 66));
    EXPECT_TRUE (state.isNoteOn (5, 67));

    keyboard.mouseUp (WidgetTest::makeEvent (keyboard, centreOf (67), WidgetTest::leftButton, pos, true));
    EXPECT_FALSE (anyNoteOn());
    EXPECT_TRUE (reported.empty());
}

//==============================================================================
TEST_F (KeyboardTest, OverlaysAreDrawnInTheirColourOrTheDefaultOfTheirKind)
{
    // Hidden scroll buttons cannot cover the keys being sampled.
    keyboard.setScrollButtonsVisible (false);
    // This picture is taken before an overlay exists. It supplies the colours underneath, from
    // which the expected blends are worked out later.
    const auto plain = WidgetTest::render (keyboard);

    // The 8 by 8 square starts 20 pixels above the key's lower end, so that it lies on the part of
    // a white key below the black ones.
    const auto areaOf = [this] (int note)
    {
        return keyboard.getRectangleForKey (note).withSizeKeepingCentre (8.0f, 8.0f)
                       .withY (keyboard.getRectangleForKey (note).getBottom() - 20.0f);
    };

    keyboard.addOverlay (60, areaOf (60));                                  // white key, default
    keyboard.addOverlay (62, areaOf (62), juce::Colour (0xFF0000FF));       // white key, own colour
    keyboard.addOverlay (64, areaOf (64), juce::Colour (0xFF00FF00));       // only the first of two is drawn
    keyboard.addOverlay (64, areaOf (64), juce::Colour (0xFFFF00FF));

    auto blackArea = keyboard.getRectangleForKey (61).withSizeKeepingCentre (4.0f, 4.0f);
    keyboard.addOverlay (61, blackArea);                                    // black key, default

    const auto painted = WidgetTest::render (keyboard);

    struct Row { int note; juce::Point<int> at; juce::Colour overlay; };
    const Row rows[] = {
        { 60, areaOf (60).getCentre().roundToInt(), juce::Colour (0x80FF0000) },
        { 62, areaOf (62).getCentre().roundToInt(), juce::Colour (0xFF0000FF) },
        { 64, areaOf (64).getCentre().roundToInt(), juce::Colour (0xFF00FF00) },
        { 61, blackArea.getCentre().roundToInt(),   juce::Colour (0x80FFFF00) },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.note);
        // The default overlays have alpha 0x80 and let about half of the key show through, so the
        // expected colour depends on the pixel below. For the opaque colours the blend is simply
        // the overlay itself.
        const auto under = plain.getPixelAt (row.at.x, row.at.y);
        EXPECT_PRED3 (WidgetTest::near, painted.getPixelAt (row.at.x, row.at.y), under.overlaidWith (row.overlay), 6);
    }

    keyboard.clearOverlays();
    EXPECT_EQ (WidgetTest::render (keyboard).getPixelAt (rows[0].at.x, rows[0].at.y), plain.getPixelAt (rows[0].at.x, rows[0].at.y));
}

TEST_F (KeyboardTest, WhiteKeysDarkenTowardsTheTopAndAHeldBlackKeyIsDrawnDownWithoutItsHighlight)
{
    keyboard.setScrollButtonsVisible (false);
    keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xFFD0D0D0));
    keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (0xFF202020));
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, juce::Colour (0x80FF0000));
    // A transparent mouse-over colour keeps the real pointer's position from tinting a key.
    keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, juce::Colours::transparentWhite);

    const auto white = keyboard.getRectangleForKey (64);
    const auto black = keyboard.getRectangleForKey (61);
    // The point lies 80% of the way down the black key, inside its highlight when the key is up.
    const auto highlightPoint = juce::Point<int> ((int) black.getCentreX(), (int) (black.getY() + black.getHeight() * 0.8f));

    const auto up = WidgetTest::render (keyboard);
    const auto top = up.getPixelAt ((int) white.getCentreX(), 4);
    const auto bottom = up.getPixelAt ((int) white.getCentreX(), (int) white.getBottom() - 4);
    EXPECT_LT (top.getBrightness(), bottom.getBrightness());

    // The highlight makes the lower part of a black key lighter than its fill.
    EXPECT_GT (up.getPixelAt (highlightPoint.x, highlightPoint.y).getBrightness(), juce::Colour (0xFF202020).getBrightness() + 0.05f);

    state.noteOn (1, 61, 1.0f);
    // The framework's keyboard picks up state changes in its timer. Calling it directly applies
    // the new note at once, without running a message loop.
    keyboard.timerCallback();
    const auto down = WidgetTest::render (keyboard);

    // Half-transparent red over 0x202020 gives roughly (144, 16, 16). Both points sampled below
    // must match it, which leaves no room for a highlight on the held key.
    const auto expected = juce::Colour (0xFF202020).overlaidWith (juce::Colour (0x80FF0000));
    EXPECT_PRED3 (WidgetTest::near, down.getPixelAt (highlightPoint.x, highlightPoint.y), expected, 6);
    EXPECT_PRED3 (WidgetTest::near, down.getPixelAt ((int) black.getCentreX(), (int) black.getCentreY()), expected, 6);
}

TEST_F (KeyboardTest, WithoutTheCustomLookTheFrameworksDrawingIsUsed)
{
    keyboard.setScrollButtonsVisible (false);
    keyboard.customLook = false;

    // The reference keyboard has its own state and the same range, key width and size, so that the
    // same pixel falls on the same key in both pictures.
    juce::MidiKeyboardState plainState;
    juce::MidiKeyboardComponent plain (plainState, juce::KeyboardComponentBase::horizontalKeyboard);
    plain.setAvailableRange (60, 84);
    plain.setKeyWidth (30.0f);
    plain.setScrollButtonsVisible (false);
    plain.setSize (300, 100);

    const auto ours = WidgetTest::render (keyboard);
    const auto theirs = WidgetTest::render (plain);

    // Two white keys and one black key are compared exactly, with no tolerance, because both
    // pictures should come from the same drawing code.
    for (auto note : { 60, 61, 64 })
    {
        const auto p = keyboard.getRectangleForKey (note).getCentre().roundToInt();
        EXPECT_EQ (ours.getPixelAt (p.x, p.y), theirs.getPixelAt (p.x, p.y)) << note;
    }
}
