// The roller box, the picture slide selector and the XY pad: what a user's
// clicks, drags and swipes do, what they report and what they draw, also with
// sizes and ranges that leave nothing to divide by.

#include <cmath>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageLoop.h"
#include "WidgetTestSupport.h"
#include "Widgets/OzmImageSlideSelector.h"
#include "Widgets/OzmPadXY.h"
#include "Widgets/OzmRollerBox.h"

namespace
{
// Time limit in milliseconds for waits on the selector's timer and animation.
constexpr int waitMs = 3000;

juce::Image filled (int width, int height, juce::Colour colour)
{
    // A size without pixels gives an invalid picture, which tests use for a pad of no size and for
    // a control without artwork.
    if (width <= 0 || height <= 0)
        return {};

    juce::Image image (juce::Image::ARGB, width, height, true);
    // The temporary Graphics ends with this statement, so drawing is finished before the picture
    // is returned.
    juce::Graphics (image).fillAll (colour);
    return image;
}

/** A picture of pages side by side, page i filled with colours[i]. */
juce::Image stripOf (const std::vector<juce::Colour>& colours, int pageWidth, int height)
{
    // The width follows from the number of colours, so the list must not be empty.
    juce::Image image (juce::Image::ARGB, pageWidth * (int) colours.size(), height, true);
    juce::Graphics g (image);

    for (size_t i = 0; i < colours.size(); ++i)
    {
        g.setColour (colours[i]);
        g.fillRect ((int) i * pageWidth, 0, pageWidth, height);
    }

    return image;
}

/** A mouse event at pos on target with a click count (1 or 2). */
juce::MouseEvent clickEvent (juce::Component& target, juce::Point<float> pos, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    // The press position equals the current one and the last argument says that the mouse was not
    // dragged, so this describes a still click. The count is set directly because two quick single
    // events would not carry a click count of 2 by themselves.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, pos, now, clicks, false);
}

// Stops at the first pixel close enough to the colour. The tolerance is there because smoothed
// edges and blending shift colours slightly; callers narrow it where two shades must be told
// apart.
bool hasColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 10)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (WidgetTest::near (image.getPixelAt (x, y), colour, tolerance))
                return true;

    return false;
}
} // namespace

//==============================================================================
// Roller box

class RollerBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box.setSize (200, 40);
        // Records the IDs passed to the callback, so tests can check how many reports there were
        // as well as their content.
        box.onSelect = [this] (int id) { reported.push_back (id); };
    }

    // Sends a whole gesture by calling the handlers directly. Drag and release both carry the
    // starting point, from which the box can work out how far the mouse has moved.
    void pressMoveRelease (juce::Point<float> movement)
    {
        const juce::Point<float> start (100.0f, 20.0f);
        box.mouseDown (WidgetTest::makeEvent (box, start));
        box.mouseDrag (WidgetTest::makeEvent (box, start + movement, WidgetTest::leftButton, start, true));
        box.mouseUp (WidgetTest::makeEvent (box, start + movement, {}, start, true));
    }

    OzmRollerBox box;
    std::vector<int> reported;
};

TEST_F (RollerBoxTest, EachClickStepsToTheNextEntryAndWrapsRound)
{
    // The second argument is the ID and the third the value. Only the IDs turn up in the expected
    // reports, so the two are given different numbers.
    box.addItem ("Low", 10, 1);
    box.addItem ("Mid", 20, 2);
    box.addItem ("High", 30, 3);

    // The box starts on entry 0, so the first click leads to 1. The third click goes from the last
    // entry back to 0.
    const int expectedIndex[] = { 1, 2, 0, 1 };
    const int expectedId[] = { 20, 30, 10, 20 };

    for (int click = 0; click < 4; ++click)
    {
        WidgetTest::click (box, { 100.0f, 20.0f });
        EXPECT_EQ (box.selectedIndex, expectedIndex[click]);
        EXPECT_EQ (reported.back(), expectedId[click]);
    }

    EXPECT_EQ (reported.size(), 4u);
}

TEST_F (RollerBoxTest, APressThatMovesBeyondTheToleranceIsNoClick)
{
    box.addItem ("A", 1, {});
    box.addItem ("B", 2, {});

    struct Case { float dx, dy; bool steps; };
    // Two pixels are tolerated on both axes at once, about 2.8 in a straight line, but three along
    // either axis are not. Negative movements show that the direction makes no difference.
    const Case cases[] = { { 0, 0, true }, { 2, 0, true }, { 2, -2, true }, { 3, 0, false },
                           { 0, 3, false }, { -3, 0, false }, { 0, -40, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dx) + ", " + juce::String (c.dy));
        // Each case starts on the first entry with an empty record, so a step left over from an
        // earlier case cannot be mistaken for a new one.
        box.selectedIndex = 0;
        reported.clear();

        pressMoveRelease ({ c.dx, c.dy });

        EXPECT_EQ (box.selectedIndex, c.steps ? 1 : 0);
        EXPECT_EQ (reported.size(), c.steps ? 1u : 0u);
    }
}

TEST_F (RollerBoxTest, SetSelectedIdShowsTheLastMatchWithoutCallingBack)
{
    // The IDs 5 and 7 each occur twice, at 0 and 2 and at 1 and 3, so the expected 2 and 3 prove
    // that the later entry wins.
    box.addItem ("A", 5, {});
    box.addItem ("B", 7, {});
    box.addItem ("C", 5, {});
    box.addItem ("D", 7, {});

    struct Case { int id; int index; bool found; };
    // The rows depend on each other: ID 99 is unknown, so the call returns false and the index
    // stays at the 2 that the row before it set.
    const Case cases[] = { { 7, 3, true }, { 5, 2, true }, { 99, 2, false }, { 7, 3, true } };

    for (auto& c : cases)
    {
        EXPECT_EQ (box.setSelectedId (c.id), c.found);
        EXPECT_EQ (box.selectedIndex, c.index);
    }

    EXPECT_TRUE (reported.empty());
}

TEST_F (RollerBoxTest, WithoutEntriesAClickReportsZeroAndNothingIsShown)
{
    // Stepping on would wrap round a count of zero here, so the empty box must handle that itself.
    // It still reports once per click, with 0 as the ID.
    WidgetTest::click (box, { 100.0f, 20.0f });
    WidgetTest::click (box, { 100.0f, 20.0f });

    EXPECT_EQ (box.selectedIndex, 0);
    EXPECT_EQ (reported, (std::vector<int> { 0, 0 }));
    // The area to the right of the first 40 pixels is where the text goes, and nothing in the text
    // colour may appear there.
    EXPECT_FALSE (hasColour (WidgetTest::render (box), { 40, 0, 160, 40 }, box.textColour));
}

TEST (RollerBoxIcon, TwoArrowsChaseEachOtherRoundARing)
{
    const auto icon = OzmRollerBox::createCycleIcon();
    const auto bounds = icon.getBounds();

    // The expected edges lie evenly round the point 512, 512: 128 and 896 are both 384 away from
    // it, and top and bottom both about 341.
    EXPECT_NEAR (bounds.getX(), 128.0f, 0.5f);
    EXPECT_NEAR (bounds.getRight(), 896.0f, 0.5f);
    EXPECT_NEAR (bounds.getY(), 170.7f, 0.5f);
    EXPECT_NEAR (bounds.getBottom(), 853.2f, 0.5f);
    // With non-zero winding, overlapping parts of an outline drawn in the same direction stay
    // filled; the even-odd rule would leave holes there.
    EXPECT_TRUE (icon.isUsingNonZeroWinding());

    // The band over the top and under the bottom, both heads, and a hollow centre.
    struct Probe { float x, y; bool inside; };
    // Most probes come in pairs mirrored through 512, 512, such as 890, 460 and 134, 564, because
    // one arrow is the other turned by half a circle. The point 512, 140 lies above the icon's top
    // edge.
    const Probe probes[] = {
        { 512, 200, true }, { 512, 824, true },                    // the ring
        { 300, 300, true }, { 724, 724, true },                    // the bands half way round
        { 890, 460, true }, { 134, 564, true },                    // just inside each head's right angle
        { 880, 240, true }, { 144, 784, true },                    // the heads' far tips
        { 512, 512, false }, { 512, 140, false }, { 600, 600, false },
        { 200, 520, false }, { 824, 504, false },                   // gaps between a head and the next band
    };

    for (auto& p : probes)
        EXPECT_EQ (icon.contains (p.x, p.y), p.inside) << p.x << ", " << p.y;

    // Each arrow is one closed polygon of 102 points.
    std::vector<int> pointsPerOutline;

    // The iterator moves on in the loop condition, which is why the header has no step of its own.
    for (juce::Path::Iterator it (icon); it.next();)
    {
        // The starting point counts as the first, and each line adds its end point, so 102 means a
        // start and 101 lines. The closing element is not counted.
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            pointsPerOutline.push_back (1);
        else if (it.elementType == juce::Path::Iterator::lineTo)
            ++pointsPerOutline.back();
    }

    EXPECT_EQ (pointsPerOutline, (std::vector<int> { 102, 102 }));
}

TEST_F (RollerBoxTest, PaintsTheIconInItsSquareAndTheTextBesideIt)
{
    // Two strong, different colours, so that background, icon and text can be told apart in the
    // rendered picture.
    box.backgroundColour = juce::Colour (0xFF000080);
    box.textColour = juce::Colour (0xFFFFFF00);
    box.addItem ("WWWW", 1, {});

    const auto image = WidgetTest::render (box);
    // For a height of 40 the icon takes a square of 30 at 4, 5, rounded outwards to whole pixels.
    const auto square = OzmRollerBox::getIconArea (40).getSmallestIntegerContainer();
    EXPECT_EQ (square, juce::Rectangle<int> (4, 5, 30, 30));

    // The icon uses a darkened text colour, which allows separate searches for icon and text. The
    // small tolerance of 3 keeps the two shades apart.
    EXPECT_TRUE (hasColour (image, square, box.textColour.darker (0.4f), 3)) << "icon";
    EXPECT_FALSE (hasColour (image, { 0, 0, 200, 4 }, box.textColour.darker (0.4f), 3));
    EXPECT_TRUE (hasColour (image, { 40, 0, 160, 40 }, box.textColour, 3)) << "text";
    // The text must not run into the first 40 pixels, which belong to the icon.
    EXPECT_FALSE (hasColour (image, { 0, 0, 40, 40 }, box.textColour, 3));
    EXPECT_EQ (image.getPixelAt (1, 1), box.backgroundColour);
}

TEST_F (RollerBoxTest, TinyAndEmptySizesPaint)
{
    box.addItem ("Text", 1, {});

    // Covers no area at all, a single pixel, a box narrower than its icon square and one almost
    // without height. The test only asks that painting gets through.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (10, 40), juce::Point<int> (500, 2) })
    {
        box.setSize (size.x, size.y);
        WidgetTest::render (box);
    }
}

//==============================================================================
// Picture slide selector

class SlideSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Three pages of 100 by 50, so page n is in view when the strip lies at -100 * n.
        selector = std::make_unique<OzmImageSlideSelector> (stripOf (pageColours, 100, 50), 3);
        selector->onSelect = [this] (int page) { selected.push_back (page); };
        parent.setSize (300, 100);
        parent.addAndMakeVisible (*selector);
    }

    // The callbacks write into vectors that are declared after the selector and so would be
    // destroyed before it. Dropping the selector here keeps it from ever outliving them.
    void TearDown() override { selector.reset(); }

    bool settlesOn (int page)
    {
        // All three conditions are needed: the strip may already be at the right spot while a
        // timer or an animation is still due to move it.
        return TestSupport::pumpUntil ([&] { return selector->strip.getX() == -100 * page
                                                    && ! selector->isTimerRunning()
                                                    && ! selector->animator.isAnimating(); }, waitMs);
    }

    // Brings the selector to rest on a page and then empties both records, so that a test sees
    // only its own reports. A failing ASSERT in here leaves this helper, not the calling test,
    // which then carries on.
    void goTo (int page)
    {
        selector->jumpToPage (page);
        ASSERT_TRUE (settlesOn (page));
        selected.clear();
        clicked.clear();
    }

    std::vector<juce::Colour> pageColours { juce::Colours::red, juce::Colours::green, juce::Colours::blue };
    juce::Component parent;
    std::unique_ptr<OzmImageSlideSelector> selector;
    std::vector<int> selected, clicked;
};

TEST_F (SlideSelectorTest, TakesTheSizeOfOnePage)
{
    EXPECT_EQ (selector->pageWidth, 100);
    EXPECT_EQ (selector->pageHeight, 50);
    EXPECT_EQ (selector->getWidth(), 100);
    EXPECT_EQ (selector->getHeight(), 50);
    EXPECT_EQ (selector->getViewedComponent(), &selector->strip);
    // The strip holds all three pages, 300 pixels, while the viewport shows 100 of them.
    EXPECT_EQ (selector->strip.getBounds(), juce::Rectangle<int> (0, 0, 300, 50));
    EXPECT_FALSE (selector->isHorizontalScrollBarShown());
    EXPECT_EQ (selector->selectedIndex, 0);

    selector->setComponentID ("sel_Pages");
    // Setting unchanged bounds does not make a JUCE component call resized(). The real change of
    // height in the next line does, and after it the strip carries the selector's ID.
    selector->setBounds (selector->getBounds());
    selector->setSize (100, 51);
    EXPECT_EQ (selector->strip.getComponentID(), "sel_Pages");
}

TEST_F (SlideSelectorTest, EdgeClicksStepDoubleClicksJumpMiddleClicksReport)
{
    struct Case
    {
        const char* name;
        int startPage;
        float x;
        int clicks;
        bool withOnClick;
        int endPage;
        std::vector<int> selected, clicked;
    };

    // The outer fifths of the 100 pixel page act as buttons: 19 is still in the left one, while 20
    // and 80 belong to the middle. An edge click that cannot turn any further counts as a click on
    // the page and goes to onClick. A double-click jumps to the end without any report.
    const std::vector<Case> cases = {
        { "left edge steps back",              1,  5, 1, true,  0, { 0 }, {} },
        { "left edge on the first page",       0,  5, 1, true,  0, {}, { 0 } },
        { "right edge steps on",               0, 95, 1, true,  1, { 1 }, {} },
        { "right edge on the last page",       2, 95, 1, true,  2, {}, { 2 } },
        { "double-click right jumps to last",  0, 95, 2, true,  2, {}, {} },
        { "double-click left jumps to first",  2,  5, 2, true,  0, {}, {} },
        { "middle reports the page",           1, 50, 1, true,  1, {}, { 1 } },
        { "middle without onClick",            1, 50, 1, false, 1, {}, {} },
        { "just inside the left zone",         1, 19, 1, true,  0, { 0 }, {} },
        { "just outside the left zone",        1, 20, 1, true,  1, {}, { 1 } },
        { "just outside the right zone",       1, 80, 1, true,  1, {}, { 1 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        goTo (c.startPage);
        // Takes away the callback that the previous case installed, so the case without onClick
        // really runs without one.
        selector->onClick = nullptr;

        if (c.withOnClick)
            selector->onClick = [this] (int page) { clicked.push_back (page); };

        selector->mouseDown (clickEvent (*selector, { c.x, 25.0f }, c.clicks));
        selector->mouseUp (clickEvent (*selector, { c.x, 25.0f }, c.clicks));

        // The new page is selected right at the release, before the strip has moved there, so this
        // check comes before the wait.
        EXPECT_EQ (selector->selectedIndex, c.endPage);
        EXPECT_EQ (selected, c.selected);
        EXPECT_EQ (clicked, c.clicked);
        EXPECT_TRUE (settlesOn (c.endPage));
        EXPECT_EQ (selected, c.selected) << "snapping reports nothing more";
    }
}

TEST_F (SlideSelectorTest, ScrollingSnapsToTheNearestPageHalvesToEven)
{
    struct Case { int viewX, page; };
    // The page is the offset divided by 100, rounded with halves going to the even number: 150
    // gives 1.5 and page 2, 50 gives 0.5 and page 0. An offset of 250 is beyond the furthest one
    // possible, 300 - 100 = 200, and so ends on page 2 as well.
    const Case cases[] = { { 150, 2 }, { 50, 0 }, { 250, 2 }, { 149, 1 }, { 151, 2 }, { 60, 1 }, { 0, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.viewX);
        // The start has to differ from the expected page, or there would be no change to report.
        goTo (c.page == 0 ? 1 : 0);
        // Stands in for a real drag. A page change made by scrolling is reported only while this
        // flag is set.
        selector->dragged = true;

        selector->setViewPosition (c.viewX, 0);
        EXPECT_EQ (selector->selectedIndex, c.page);
        EXPECT_EQ (selected, std::vector<int> { c.page });

        EXPECT_TRUE (settlesOn (c.page));
        EXPECT_EQ (selector->targetOffset, 100 * c.page);
        // Checked again after the snap, because the snap scrolls too and must not add a second
        // report.
        EXPECT_EQ (selected, std::vector<int> { c.page });
    }
}

TEST_F (SlideSelectorTest, OnlyTheFirstPageChangeAfterADragIsReported)
{
    goTo (0);
    // One drag event is enough to set the flag that allows a report.
    selector->mouseDrag (clickEvent (*selector, { 50.0f, 25.0f }, 1));
    EXPECT_TRUE (selector->dragged);

    // Scrolling to 100 selects page 1 and uses up the report. Going on to 200 still moves the
    // selection to page 2, but silently.
    selector->setViewPosition (100, 0);
    selector->setViewPosition (200, 0);

    EXPECT_EQ (selected, std::vector<int> { 1 });
    EXPECT_EQ (selector->selectedIndex, 2);
    EXPECT_TRUE (settlesOn (2));
}

TEST_F (SlideSelectorTest, APressDuringTheSnapStopsItAndTheReleaseSnapsAgain)
{
    goTo (0);
    selector->jumpToPage (2);
    // The press must meet a running animation, otherwise there would be nothing to stop.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return selector->animator.isAnimating(); }, waitMs));

    selector->mouseDown (clickEvent (*selector, { 50.0f, 25.0f }, 1));
    EXPECT_FALSE (selector->animator.isAnimating());
    const auto stoppedAt = selector->strip.getX();
    // The strip stopped short of page 2, which would be at -200, so the press really did interrupt
    // the movement.
    EXPECT_GT (stoppedAt, -200);

    // The release differs from its starting point by 10 pixels and is marked as moved, so it ends
    // a drag and not a click. The page it settles on depends on where the strip was stopped, hence
    // the selector's own index in the next check.
    selector->mouseUp (WidgetTest::makeEvent (*selector, { 50.0f, 25.0f }, {}, { 60.0f, 25.0f }, true));
    EXPECT_TRUE (settlesOn (selector->selectedIndex));
}

TEST_F (SlideSelectorTest, SwipingWithTheRealMouseTurnsThePage)
{
    // Makes the window exactly one page large, so that window and selector coordinates agree.
    parent.setSize (100, 50);
    selector->setTopLeftPosition (0, 0);
    WidgetTest::DesktopMouse mouse (parent);

    mouse.move ({ 90.0f, 25.0f });
    mouse.press ({ 90.0f, 25.0f });

    // Moves left in steps of 5 pixels, as a hand would, 70 in all. That is more than half a page,
    // enough to round to page 1.
    for (float x = 85.0f; x >= 20.0f; x -= 5.0f)
        mouse.drag ({ x, 25.0f });

    mouse.release ({ 20.0f, 25.0f });

    // The swipe may carry on a little after the release; the strip comes to
    // rest exactly on a page past the first, and the first change was reported.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return selector->selectedIndex >= 1; }, waitMs));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! selector->isTimerRunning() && ! selector->animator.isAnimating()
                                                    && selector->strip.getX() == -100 * selector->selectedIndex; }, waitMs));
    // An ASSERT, since front() on an empty vector is undefined.
    ASSERT_FALSE (selected.empty());
    EXPECT_EQ (selected.front(), 1);
}

TEST_F (SlideSelectorTest, ArrowsPointToThePagesThatExist)
{
    selector->showArrows = true;
    // White appears in none of the three page colours, so any white pixel must come from an arrow.
    selector->arrowColour = juce::Colours::white;

    struct Case { int page; bool left, right; };
    const Case cases[] = { { 0, false, true }, { 1, true, true }, { 2, true, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        goTo (c.page);
        const auto image = WidgetTest::render (*selector);

        // The arrows are looked for in the outer 20 pixels on each side, half way up. The middle
        // has to show the plain page colour, which also proves that the right page is in view.
        EXPECT_EQ (hasColour (image, { 0, 15, 20, 20 }, juce::Colours::white), c.left);
        EXPECT_EQ (hasColour (image, { 80, 15, 20, 20 }, juce::Colours::white), c.right);
        EXPECT_TRUE (hasColour (image, { 40, 15, 20, 20 }, pageColours[(size_t) c.page], 2));
    }

    selector->showArrows = false;
    EXPECT_FALSE (hasColour (WidgetTest::render (*selector), { 0, 0, 100, 50 }, juce::Colours::white));
}

TEST (SlideSelectorValues, PagesMapOntoTheRangeAndBack)
{
    // Five pages have four steps between them, so a range from 10 to 20 puts them 2.5 apart.
    OzmImageSlideSelector selector (filled (500, 10, juce::Colours::grey), 5);
    selector.minValue = 10.0;
    selector.maxValue = 20.0;

    struct Case { int page; double value; };
    const Case cases[] = { { 0, 10.0 }, { 1, 12.5 }, { 2, 15.0 }, { 4, 20.0 } };

    for (auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (selector.valueForPage (c.page), c.value);
        EXPECT_EQ (selector.pageForValue (c.value), c.page);
    }

    // Values between pages are truncated; values beyond the range stay at its ends.
    EXPECT_EQ (selector.pageForValue (14.9), 1);
    EXPECT_EQ (selector.pageForValue (-100.0), 0);
    // A value this large has to be limited before it becomes an int, as converting a double
    // outside the range of int is undefined in C++.
    EXPECT_EQ (selector.pageForValue (1.0e300), 4);
}

TEST (SlideSelectorValues, DegenerateStripsAndRangesStayFinite)
{
    struct Case
    {
        const char* name;
        int width, pages;
        double min, max;
        int expectedPages;
    };

    // Page counts below 1 become 1, and 1000 pages on 300 pixels become 300, so that a page is
    // never narrower than a pixel. In the widest range, max - min is 2e308, more than a double can
    // hold, yet the values must stay finite.
    const Case cases[] = {
        { "no pages",                    300, 0, 0.0, 1.0, 1 },
        { "negative pages",              300, -3, 0.0, 1.0, 1 },
        { "one page",                    300, 1, 0.0, 1.0, 1 },
        { "more pages than pixels",      300, 1000, 0.0, 1.0, 300 },
        { "max equals min",              300, 3, 5.0, 5.0, 3 },
        { "reversed range",              300, 3, 1.0, 0.0, 3 },
        { "widest finite range",         300, 3, -1.0e308, 1.0e308, 3 },
        { "invalid picture",             0, 3, 0.0, 1.0, 1 },
    };

    // Includes not-a-number, for which each ordering comparison is false, so a plain limit check
    // may let it pass.
    const double values[] = { 0.0, 0.5, 1.0, 5.0, -1.0e308, 1.0e308, std::nan (""), INFINITY };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto picture = c.width > 0 ? filled (c.width, 20, juce::Colours::orange) : juce::Image();
        OzmImageSlideSelector selector (picture, c.pages);
        selector.minValue = c.min;
        selector.maxValue = c.max;
        selector.showArrows = true;

        EXPECT_EQ (selector.pageCount, c.expectedPages);

        if (c.width > 0)
            EXPECT_GE (selector.pageWidth, 1);
        else
            EXPECT_EQ (selector.getBounds(), juce::Rectangle<int>());

        // Runs from one before the first page to one past the last, so the mapping is also tried
        // with indices that do not exist.
        for (int page = -1; page <= c.expectedPages; ++page)
            EXPECT_TRUE (std::isfinite (selector.valueForPage (page)));

        for (auto value : values)
        {
            const auto page = selector.pageForValue (value);
            // A result outside these bounds would be used as a page index, so the rule holds for
            // each input, even for not-a-number.
            EXPECT_TRUE (page >= 0 && page < selector.pageCount) << value;
        }

        // Asks for a page and then an offset beyond the end. The short pump afterwards lets the
        // timers act on them before the index is checked.
        selector.jumpToPage (c.expectedPages + 5);
        selector.setViewPosition (1000, 0);
        WidgetTest::render (selector);
        TestSupport::pumpFor (100);
        EXPECT_TRUE (selector.selectedIndex >= 0 && selector.selectedIndex < selector.pageCount);
    }
}

//==============================================================================
// XY pad

class PadTest : public ::testing::Test
{
protected:
    // Builds a square pad with a square knob and the same margin on both axes. Both callbacks
    // write into the one events list, so that their order can be compared; the moves are also kept
    // with their values.
    std::unique_ptr<OzmPadXY> makePad (int size, int knob, int margin)
    {
        auto pad = std::make_unique<OzmPadXY> (filled (size, size, juce::Colours::darkblue),
                                               filled (knob, knob, juce::Colours::yellow), margin, margin);
        pad->setSize (size, size);
        pad->onMove = [this] (float x, float y) { moves.push_back ({ x, y }); events.push_back ("move"); };
        pad->onMouseEvent = [this] (const juce::MouseEvent&) { events.push_back ("mouse"); };
        return pad;
    }

    std::vector<juce::Point<float>> moves;
    std::vector<std::string> events;
};

TEST_F (PadTest, TheKnobFollowsTheMouseWithinItsMarginsAndReportsTheRange)
{
    auto pad = makePad (200, 40, 10);

    struct Case { float x, y; int knobX, knobY; float valueX, valueY; };
    // The knob's corner is the mouse position minus half the knob, 20, held between 10 and 160.
    // The value is the way from the margin divided by the travel: 100 gives corner 80 and (80 -
    // 10) / 150 = 70 / 150. The mouse reaches the ends of the travel at 30 and 180, and one pixel
    // further in gives 1 / 150 and 149 / 150.
    const Case cases[] = {
        { 5, 5, 10, 10, 0.0f, 0.0f },
        { 200, 200, 160, 160, 1.0f, 1.0f },
        { 100, 50, 80, 30, 70.0f / 150.0f, 20.0f / 150.0f },
        { 30, 180, 10, 160, 0.0f, 1.0f },
        { 31, 179, 11, 159, 1.0f / 150.0f, 149.0f / 150.0f },
        { -500, 1000, 10, 160, 0.0f, 1.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        moves.clear();
        pad->mouseDown (WidgetTest::makeEvent (*pad, { c.x, c.y }));

        EXPECT_EQ (pad->knobPosition, juce::Point<int> (c.knobX, c.knobY));
        // One press gives a single call with both axes in it, not one call per axis.
        ASSERT_EQ (moves.size(), 1u);
        EXPECT_FLOAT_EQ (moves[0].x, c.valueX);
        EXPECT_FLOAT_EQ (moves[0].y, c.valueY);
        EXPECT_EQ (pad->valueXY, moves[0]);
    }
}

TEST_F (PadTest, PressAndReleaseReportTheMoveThenTheMouseEventADragOnlyTheMove)
{
    auto pad = makePad (200, 40, 10);
    const juce::Point<float> start (50.0f, 50.0f), end (120.0f, 90.0f);

    pad->mouseDown (WidgetTest::makeEvent (*pad, start));
    pad->mouseDrag (WidgetTest::makeEvent (*pad, end, WidgetTest::leftButton, start, true));
    pad->mouseUp (WidgetTest::makeEvent (*pad, end, {}, start, true));

    // Press and release each add a move and a mouse event, the drag in between a move alone.
    EXPECT_EQ (events, (std::vector<std::string> { "move", "mouse", "move", "move", "mouse" }));
}

TEST_F (PadTest, SetValuePlacesTheKnobWithoutCallingBack)
{
    auto pad = makePad (200, 40, 10);
    pad->minValue = -1.0f;
    pad->maxValue = 1.0f;

    struct Case { float x, y; int knobX, knobY; };
    // On a range from -1 to 1, the value 0.5 lies three quarters along: 10 + 0.75 * 150 = 122.5,
    // cut off to 122, and -0.5 gives 47.5 and so 47. Values beyond the range stop at the ends of
    // the travel. Infinity does not: like not-a-number it puts the knob at the margin.
    const Case cases[] = { { 0.0f, 0.0f, 85, 85 }, { -1.0f, 1.0f, 10, 160 }, { 0.5f, -0.5f, 122, 47 },
                           { 5.0f, -5.0f, 160, 10 }, { std::nanf (""), INFINITY, 10, 10 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        pad->setValue (c.x, c.y);
        EXPECT_EQ (pad->knobPosition, juce::Point<int> (c.knobX, c.knobY));
    }

    EXPECT_TRUE (events.empty());
}

TEST_F (PadTest, PaintsTheBackgroundAndTheKnobAtItsPosition)
{
    auto pad = makePad (200, 40, 10);
    // Centres the knob on 100, 100, so it covers the pixels from 80 to 119 on both axes. The
    // checks look at its outermost pixels and their neighbours just outside.
    pad->mouseDown (WidgetTest::makeEvent (*pad, { 100.0f, 100.0f }));

    const auto image = WidgetTest::render (*pad);
    EXPECT_EQ (image.getPixelAt (80, 80), juce::Colours::yellow);
    EXPECT_EQ (image.getPixelAt (119, 119), juce::Colours::yellow);
    EXPECT_EQ (image.getPixelAt (79, 79), juce::Colours::darkblue);
    EXPECT_EQ (image.getPixelAt (120, 100), juce::Colours::darkblue);

    // A pad without a background paints the knob alone and leaves the rest transparent. As nothing
    // has been pressed or set, the knob is at the top left corner.
    OzmPadXY knobOnly ({}, filled (10, 10, juce::Colours::yellow), 0, 0);
    knobOnly.setSize (50, 50);
    const auto knobImage = WidgetTest::render (knobOnly);
    EXPECT_EQ (knobImage.getPixelAt (5, 5), juce::Colours::yellow);
    EXPECT_EQ (knobImage.getPixelAt (30, 30).getAlpha(), 0);
}

TEST_F (PadTest, PadsWithoutRoomForTheKnobStayAtTheMarginAndReportFiniteValues)
{
    struct Case { const char* name; int size, knob, margin; float min, max; };
    // A pad of 20 has no room for a knob of 40. Twice the huge margin no longer fits into an int,
    // and the widest range spans 6e38, more than a float can hold. With equal limits the range has
    // no width to divide by.
    const Case cases[] = {
        { "smaller than margins and knob", 20, 40, 10, 0.0f, 1.0f },
        { "exactly no travel",             70, 40, 10, 0.0f, 1.0f },
        { "no size",                        0, 40, 10, 0.0f, 1.0f },
        { "huge margins",                 200, 40, 2000000000, 0.0f, 1.0f },
        { "negative margins",             200, 40, -50, 0.0f, 1.0f },
        { "max equals min",               200, 40, 10, 3.0f, 3.0f },
        { "widest float range",           200, 40, 10, -3.0e38f, 3.0e38f },
        { "knob of one pixel",              1,  1, 0, 0.0f, 1.0f },
    };

    // Some of the points lie outside the pads, including negative ones.
    const juce::Point<float> presses[] = { { -10, -10 }, { 0, 0 }, { 10, 10 }, { 35, 35 }, { 100, 100 }, { 5000, 5000 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto pad = makePad (c.size, c.knob, c.margin);
        pad->minValue = c.min;
        pad->maxValue = c.max;

        for (auto p : presses)
        {
            moves.clear();
            pad->mouseDown (WidgetTest::makeEvent (*pad, p));
            ASSERT_EQ (moves.size(), 1u);
            EXPECT_TRUE (std::isfinite (moves[0].x) && std::isfinite (moves[0].y)) << p.x;
            // The margin is the lower limit even where it lies far outside the pad. A negative
            // margin counts as zero here, so the knob does not leave the pad at the top left.
            EXPECT_GE (pad->knobPosition.x, juce::jmax (0, c.margin));

            // Places the knob the other way, from a value instead of a position, so both
            // calculations meet each odd size and range before it is painted.
            pad->setValue (0.5f, 0.5f);
            WidgetTest::render (*pad);
        }
    }

    // Without any travel the knob rests at the margin and the value is the minimum.
    auto small = makePad (20, 40, 10);
    // The largest possible corner would be 20 - 40 = -20, which is below the margin of 10. The
    // margin wins, and the value is the minimum of the range.
    small->mouseDown (WidgetTest::makeEvent (*small, { 15.0f, 15.0f }));
    EXPECT_EQ (small->knobPosition, juce::Point<int> (10, 10));
    EXPECT_EQ (small->valueXY, juce::Point<float> (0.0f, 0.0f));
}
