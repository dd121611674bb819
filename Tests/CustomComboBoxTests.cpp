/*
 * Tests a drop-down box, from its placement arithmetic to real clicks on it. The geometry and tick
 * tests call static functions and need no window; the others use a fixture that puts one box in a
 * desktop window. There, mouse events go into the window's peer, so hit testing, hover and
 * dragging run through JUCE's own input code. Opening and closing the list take time, so the tests
 * pump the message loop until the state they expect is reached. The fixture's box and its event
 * clock are shared by the helpers, which need makeBox to have run first.
 */
#include <optional>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageLoop.h"
#include "Widgets/OzmCustomComboBox.h"

using Box = OzmCustomComboBox;

namespace
{
// Upper limit in milliseconds for waits on something that should happen. A check that something
// does not happen uses a much shorter time, because it has to sit out the whole wait.
constexpr int waitMs = 3000;
// The colours differ from one another so that one exact pixel comparison tells which part was
// painted there.
const juce::Colour textColour (0xff121222);
const juce::Colour listColour (0xffe0e0e0);
// The closed box takes its background from the Label colour id, the open list from the ComboBox
// one. Different values show a mix-up of the two.
const juce::Colour closedBoxColour (0xffc0d0f0);

//==============================================================================
// Where a list opens: pure geometry.
struct PlacementCase
{
    const char* name;
    // Box, parent and expected bounds share one coordinate space, that of the window which holds
    // both the box and the list.
    juce::Rectangle<int> box;
    juce::Rectangle<int> parent;
    int entryWidth, entryHeight, numItems;
    bool forceBelow;
    juce::Rectangle<int> expected;
    // The y position of the box edge the list grows from: the bottom edge when it opens below (100
    // + 30 = 130), the top edge when it opens above (688).
    int startEdge;
    bool above, scrollBar;
};

// Ten entries of 30 need 300 px. A box at y 688 has 50 px below it, so the list goes above, to 688
// - 300 = 388. With 200 px above and 70 below neither side fits: the larger one wins, the height
// is cut to 200 and a scroll bar is needed. A 500 px list at x 700 would pass the right edge at
// 1024, so it ends at the box's left edge: 700 - 500 = 200. If that would be negative too, x
// becomes 0.
const PlacementCase placementCases[] = {
    { "room below",                     { 100, 100, 200, 30 }, { 0, 0, 1024, 768 }, 200, 30, 10, false, { 100, 130, 200, 300 }, 130, false, false },
    { "more room above, fits below",    { 100, 400, 200, 30 }, { 0, 0, 1024, 768 }, 200, 30, 10, false, { 100, 430, 200, 300 }, 430, false, false },
    { "near the bottom opens above",    { 400, 688, 500, 30 }, { 0, 0, 1024, 768 }, 500, 30, 10, false, { 400, 388, 500, 300 }, 688, true,  false },
    { "above, limited to room above",   { 10, 200, 100, 30 },  { 0, 0, 400, 300 },   100, 30, 10, false, { 10, 0, 100, 200 },    200, true,  true },
    { "forced below, cut at bottom",    { 10, 200, 100, 30 },  { 0, 0, 400, 300 },   100, 30, 10, true,  { 10, 230, 100, 70 },   230, false, true },
    { "too wide ends at box left edge", { 700, 100, 200, 30 }, { 0, 0, 1024, 768 }, 500, 30, 3,  false, { 200, 130, 500, 90 },  130, false, false },
    { "too wide for either side",       { 100, 100, 200, 30 }, { 0, 0, 1024, 768 }, 1000, 30, 3, false, { 0, 130, 1000, 90 },   130, false, false },
    { "empty list",                     { 100, 100, 200, 30 }, { 0, 0, 1024, 768 }, 200, 30, 0,  false, { 100, 130, 200, 0 },   130, false, false },
};

//==============================================================================
// A 1024 x 768 window on the desktop with one box in it, driven by mouse
// events sent through the window's peer as the system would send them.
class ComboOnDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.setSize (1024, 768);
        // Creates the native peer that sendMouse later sends its events through.
        parent.addToDesktop (0);
        parent.setVisible (true);
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to use
        // a null peer.
        ASSERT_NE (parent.getPeer(), nullptr);
        eventTime = juce::Time::currentTimeMillis();
    }

    void TearDown() override
    {
        // The box goes while its window still exists on the desktop, so its clean-up runs with the
        // parent still in place.
        box.reset();
        parent.removeFromDesktop();
    }

    // Replaces any earlier box, so a test can call this in a loop. Entry i gets the identifier i +
    // 1 and the text "File i + 1": index 2 is identifier 3, "File 3". The empty colour passed to
    // addItem makes an entry use the box's text colour.
    Box& makeBox (juce::Rectangle<int> bounds, int numItems, bool menuMode = false, bool noDragConflict = false,
                  bool multi = false, int entryHeight = 30)
    {
        box = std::make_unique<Box> (20, true, menuMode, noDragConflict);
        box->setColour (juce::ComboBox::textColourId, textColour);
        box->setColour (juce::ComboBox::backgroundColourId, listColour);
        box->setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff101010));
        box->setColour (juce::Label::backgroundColourId, closedBoxColour);
        box->itemHeight = entryHeight;
        box->multiSelection = multi;
        box->setBounds (bounds);
        parent.addAndMakeVisible (*box);

        for (int i = 0; i < numItems; ++i)
            box->addItem ("File " + juce::String (i + 1), i + 1, {});

        return *box;
    }

    // The open list is a child of the window, not of the box, so it can reach beyond the box's
    // bounds. Its parent therefore shows whether it is attached.
    bool listInParent() const { return box->getListViewport().getParentComponent() == &parent; }

    // Returns void because ASSERT_TRUE can only be used in such a function. A failure leaves this
    // helper, not the test that called it.
    void openList()
    {
        box->Show();
        ASSERT_TRUE (TestSupport::pumpUntil ([this] { return box->isListOpen(); }, waitMs));
    }

    bool waitUntilClosed()
    {
        // Both conditions count: the list must report itself closed and must also have been taken
        // out of the window.
        return TestSupport::pumpUntil ([this] { return ! box->isListOpen() && ! listInParent(); }, waitMs);
    }

    void sendMouse (juce::Point<int> pos, bool buttonDown)
    {
        // Timestamps come from this counter and not from the clock, so they rise by a fixed step
        // however fast the test runs.
        eventTime += 20;
        // The peer is told only the position and the button state. JUCE works out presses, drags
        // and releases from the change since the previous event.
        const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        parent.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos.toFloat(), mods,
                                            juce::MouseInputSource::defaultPressure, 0.0f, eventTime);
    }

    /** Presses at `down` and releases at `up` (parent coordinates), dragging in between when they differ. */
    void click (juce::Point<int> down, std::optional<juce::Point<int>> up = {})
    {
        const auto release = up.value_or (down);
        // Moves the pointer there with the button up first, so that the press lands on a component
        // the mouse has already entered.
        sendMouse (down, false);
        sendMouse (down, true);

        if (release != down)
            sendMouse (release, true);

        sendMouse (release, false);
        eventTime += 1000;   // no double clicks between separate clicks
    }

    juce::Point<int> centreOfEntry (int index) const
    {
        // Only entries in view have a component, so the index must be of one that is scrolled into
        // sight. The conversion goes through the scrolled holder, so the result fits the current
        // scroll position.
        auto* item = box->getEntryComponent (index);
        return parent.getLocalArea (item, item->getLocalBounds()).getCentre();
    }

    juce::Point<int> centreOfBox() const { return box->getBounds().getCentre(); }

    // Declared before the box and so destroyed after it, which keeps the parent alive longer than
    // its child.
    juce::Component parent;
    std::unique_ptr<Box> box;
    juce::int64 eventTime = 0;
};

// Renders the component off screen, so its paint code runs on each call. Where a component that is
// not opaque paints nothing, the pixel has alpha 0, which several tests rely on.
juce::Colour pixel (juce::Component& c, int x, int y)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false).getPixelAt (x, y);
}

/** True when some pixel of the area differs from the background. */
bool hasInk (juce::Component& c, juce::Rectangle<int> area, juce::Colour background)
{
    // One snapshot serves the whole scan. The area must lie inside the component: JUCE returns a
    // transparent colour for pixels outside an image, and that would count as ink.
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), false);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != background)
                return true;

    return false;
}
} // namespace

//==============================================================================
TEST (CustomComboBoxGeometry, ListOpensWhereThereIsRoom)
{
    for (const auto& c : placementCases)
    {
        SCOPED_TRACE (c.name);
        const auto p = Box::computeListPlacement (c.box, c.parent, c.entryWidth, c.entryHeight, c.numItems, c.forceBelow);
        EXPECT_EQ (p.finalBounds, c.expected);
        EXPECT_EQ (p.startEdge, c.startEdge);
        EXPECT_EQ (p.above, c.above);
        EXPECT_EQ (p.needsScrollBar, c.scrollBar);
    }
}

TEST (CustomComboBoxGeometry, DragThresholdIsExclusive)
{
    EXPECT_FALSE (Box::movedBeyondThreshold ({ 10, 10 }, { 15, 10 }, 5));
    // Moved by 5 on both axes, about 7.1 in a straight line, yet still not beyond 5: each axis is
    // judged by itself.
    EXPECT_FALSE (Box::movedBeyondThreshold ({ 10, 10 }, { 5, 15 }, 5));
    EXPECT_TRUE (Box::movedBeyondThreshold ({ 10, 10 }, { 16, 10 }, 5));
    EXPECT_TRUE (Box::movedBeyondThreshold ({ 10, 10 }, { 10, 4 }, 5));
}

TEST (CustomComboBoxCheckMark, TickIsCutOutOfTheRoundedSquare)
{
    // The tick is a hole in the filled shape, so points on its arms are reported as not contained
    // and the background shows through there.
    const auto mark = Box::ClickableLabel::createCheckMark();

    EXPECT_TRUE (mark.contains (16.0f, 3.0f));     // square, above the tick
    EXPECT_TRUE (mark.contains (3.0f, 28.0f));     // square, lower left
    EXPECT_FALSE (mark.contains (13.2f, 21.2f));   // corner of the tick
    EXPECT_FALSE (mark.contains (10.3f, 18.5f));   // short arm
    EXPECT_FALSE (mark.contains (18.8f, 15.8f));   // long arm
    EXPECT_FALSE (mark.contains (1.3f, 1.3f));     // rounded-off corner
    EXPECT_FALSE (mark.contains (32.0f, 16.0f));   // outside
}

//==============================================================================
TEST_F (ComboOnDesktop, OpensAboveNearTheBottomOfTheWindow)
{
    makeBox ({ 400, 688, 500, 30 }, 10);
    openList();

    auto& list = box->getListViewport();
    EXPECT_TRUE (listInParent());
    EXPECT_TRUE (box->wasOpenedAbove());
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (400, 388, 500, 300));
    EXPECT_FALSE (list.getVerticalScrollBar().isVisible());
    EXPECT_EQ (box->getEntryComponent (0)->getWidth(), 500);
    // Bounds inside the scrolled holder, not the window: the tenth entry starts at 9 * 30 = 270.
    EXPECT_EQ (box->getEntryComponent (9)->getBounds(), juce::Rectangle<int> (0, 270, 500, 30));
    // The point is in window coordinates. 45 px below the list's top falls in the second row,
    // which covers 30 to 59, hence index 1.
    EXPECT_EQ (box->getItemIndexAt ({ 420, 388 + 45 }), 1);
    EXPECT_EQ (box->getItemIndexAt ({ 420, 300 }), -1);

    box->Hide();
    ASSERT_TRUE (waitUntilClosed());
    // The same point that gave index 1 gives -1 once the list is gone.
    EXPECT_EQ (box->getItemIndexAt ({ 420, 388 + 45 }), -1);
}

TEST_F (ComboOnDesktop, LongListScrollsAndStartsAtTheSelectedEntry)
{
    makeBox ({ 100, 700, 300, 30 }, 40);
    // Selected before opening, because the list takes its first scroll position from the selection
    // as it opens.
    box->setSelectedId (30);
    openList();

    auto& list = box->getListViewport();
    EXPECT_TRUE (box->wasOpenedAbove());
    // 40 entries need 1200 px and the box has 700 px above it but only 38 below, so the list fills
    // all the room above.
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (100, 0, 300, 700));
    EXPECT_TRUE (list.getVerticalScrollBar().isVisible());
    EXPECT_EQ (box->getEntryComponent (39)->getWidth(), 300 - list.getScrollBarThickness());
    // Entry 30 (index 29) at the top would leave the list short: it stops at the end.
    EXPECT_EQ (list.getViewPositionY(), 40 * 30 - 700);
}

TEST_F (ComboOnDesktop, AHugeListMakesOnlyTheEntriesInView)
{
    makeBox ({ 100, 100, 300, 30 }, 300000);
    box->setSelectedId (150000);
    openList();

    auto& list = box->getListViewport();
    auto& holder = *list.getViewedComponent();
    EXPECT_EQ (holder.getHeight(), 300000 * 30);
    // With 638 px of room below the box, 638 / 30 gives 21 whole rows. The extra 2 allow for a
    // partly visible row at each end.
    EXPECT_LE (holder.getNumChildComponents(), list.getHeight() / 30 + 2);
    ASSERT_NE (box->getEntryComponent (149999), nullptr);
    EXPECT_EQ (box->getEntryComponent (149999)->getText(), "File 150000");
    EXPECT_TRUE (box->getEntryComponent (149999)->selected);
    EXPECT_EQ (box->getEntryComponent (0), nullptr);

    // Scrolling makes the entries that come into view and drops the others.
    list.setViewPosition (0, 0);
    // No pumping is needed: the entries are replaced during the scroll call itself. A component
    // pointer fetched before scrolling must not be used afterwards.
    ASSERT_NE (box->getEntryComponent (0), nullptr);
    EXPECT_EQ (box->getEntryComponent (0)->getText(), "File 1");
    EXPECT_EQ (box->getEntryComponent (149999), nullptr);
    EXPECT_LE (holder.getNumChildComponents(), list.getHeight() / 30 + 2);

    int changes = 0;
    box->onChange = [&] { ++changes; };
    click (centreOfEntry (2));
    // Checked straight after the click, so the change has to be reported while the release is
    // being handled, not later from the message loop.
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (box->selectedId, 3);
    EXPECT_EQ (box->selectedText, "File 3");
    EXPECT_TRUE (waitUntilClosed());
}

TEST_F (ComboOnDesktop, ForcedBelowIsCutAtTheWindowEdge)
{
    makeBox ({ 100, 600, 300, 30 }, 10);
    box->forceOpenBelow = true;
    openList();

    EXPECT_FALSE (box->wasOpenedAbove());
    // The list starts at 630 and the window ends at 768, which leaves 138 of the 300 px needed,
    // although there are 600 px above.
    EXPECT_EQ (box->getListViewport().getBounds(), juce::Rectangle<int> (100, 630, 300, 138));
}

TEST_F (ComboOnDesktop, EntryFontFollowsEntryHeight)
{
    // In these cases the font is 10 smaller than the entry: 30 gives 20 and 11 gives 1. An entry
    // of 10 would give 0, so a small positive height of 0.1 is used instead.
    const std::pair<int, float> cases[] = { { 30, 20.0f }, { 11, 1.0f }, { 10, 0.1f } };

    for (auto [entryHeight, fontHeight] : cases)
    {
        SCOPED_TRACE (entryHeight);
        makeBox ({ 100, 100, 300, 30 }, 3, false, false, false, entryHeight);
        box->setFont (juce::Font (40.0f));
        openList();
        EXPECT_FLOAT_EQ (box->getEntryComponent (2)->getFont().getHeight(), fontHeight);
        EXPECT_EQ (box->getEntryComponent (2)->getHeight(), entryHeight);
        // Fitting the font to the entries must leave the box's own font as it was set.
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), 40.0f);
    }
}

TEST_F (ComboOnDesktop, EmptyListOpensAndClosesWithZeroHeight)
{
    makeBox ({ 100, 100, 300, 30 }, 0);
    box->Show();
    EXPECT_TRUE (listInParent());
    // Nothing calls Hide here: an empty list is attached by Show and then goes away by itself.
    EXPECT_TRUE (waitUntilClosed());
    EXPECT_EQ (box->getListViewport().getHeight(), 0);
}

//==============================================================================
TEST_F (ComboOnDesktop, PickingAnEntryInSingleSelection)
{
    makeBox ({ 100, 100, 300, 30 }, 5);
    int changes = 0;
    box->onChange = [&] { ++changes; };

    click (centreOfBox());
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return box->isListOpen(); }, waitMs));

    click (centreOfEntry (2));
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (box->selectedId, 3);
    EXPECT_EQ (box->selectedText, "File 3");
    // items holds the entries' data for the whole list, whether or not a component exists for
    // them, so marks can be checked here after the list has closed.
    EXPECT_TRUE (box->items[2]->selected);
    EXPECT_TRUE (waitUntilClosed());

    // A second pick moves the mark.
    click (centreOfBox());
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return box->isListOpen(); }, waitMs));
    click (centreOfEntry (4));
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (box->selectedText, "File 5");
    EXPECT_FALSE (box->items[2]->selected);
    EXPECT_TRUE (box->items[4]->selected);
}

TEST_F (ComboOnDesktop, MultipleSelectionTogglesAndStaysOpen)
{
    makeBox ({ 100, 100, 300, 30 }, 5, false, false, true);
    box->setTitle ("Extra file list");
    int changes = 0;
    box->onChange = [&] { ++changes; };
    openList();
    EXPECT_TRUE (box->getEntryComponent (0)->showCheckBox);

    click (centreOfEntry (3));
    click (centreOfEntry (1));
    // Gives a wrongly started closing time to show before the list is checked to be open.
    TestSupport::pumpFor (100);
    EXPECT_TRUE (box->isListOpen());
    EXPECT_EQ (changes, 2);
    // In this mode the picks are kept in selectedIds, and selectedId stays at -1.
    EXPECT_EQ (box->selectedId, -1);
    // Entry 4 was clicked before entry 2, yet the identifiers come out as 2, 4: they are not in
    // click order.
    EXPECT_EQ (box->selectedIds, juce::Array<int> ({ 2, 4 }));

    click (centreOfEntry (3));
    EXPECT_EQ (box->selectedIds, juce::Array<int> ({ 2 }));
    EXPECT_FALSE (box->items[3]->selected);

    // setSelectedId toggles too, without reporting a change.
    box->setSelectedId (2);
    EXPECT_TRUE (box->selectedIds.isEmpty());
    EXPECT_EQ (changes, 3);

    // The closed box shows its title.
    pixel (*box, 0, 0);
    EXPECT_EQ (box->selectedText, "Extra file list");
}

TEST_F (ComboOnDesktop, SetSelectedIdNeverReportsAChange)
{
    makeBox ({ 100, 100, 300, 30 }, 3);
    int changes = 0;
    box->onChange = [&] { ++changes; };

    box->setSelectedId (2);
    EXPECT_EQ (box->selectedText, "File 2");
    EXPECT_TRUE (box->items[1]->selected);

    // Unknown identifier: no mark, the text stays.
    box->setSelectedId (42);
    EXPECT_EQ (box->selectedId, 42);
    EXPECT_EQ (box->selectedText, "File 2");
    for (auto* item : box->items)
        EXPECT_FALSE (item->selected);

    // Equal identifiers: the last entry's text wins.
    box->addItem ("Copy of 2", 2, {});
    box->setSelectedId (2);
    EXPECT_EQ (box->selectedText, "Copy of 2");
    EXPECT_EQ (changes, 0);
}

TEST_F (ComboOnDesktop, SeparatorsCannotBePicked)
{
    makeBox ({ 100, 100, 300, 30 }, 0);
    int changes = 0;
    box->onChange = [&] { ++changes; };
    box->addItem ("First", 1, {});
    // The text "-" alone makes a separator. A longer text that begins with dashes, as in the
    // refill test below, is an ordinary entry that can be selected.
    box->addItem ("-", 0, {});
    box->addItem ("Second", 2, {});
    ASSERT_TRUE (box->items[1]->isSeparator);

    // A separator carrying an identifier is never selected by it.
    box->setSelectedId (0);
    EXPECT_FALSE (box->items[1]->selected);
    EXPECT_EQ (box->selectedText, "");

    openList();
    click (centreOfEntry (1));
    TestSupport::pumpFor (100);
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (box->isListOpen());
    EXPECT_FALSE (box->items[1]->selected);
}

TEST_F (ComboOnDesktop, EntriesDrawSeparatorsMarksAndHover)
{
    makeBox ({ 100, 100, 300, 30 }, 0, false, false, true);
    box->addItem ("Picked", 1, {});
    box->addItem ("-", 0, juce::Colour (0xffe0a040));
    box->addItem ("Not picked", 2, {});
    box->setSelectedId (1);
    openList();

    auto& picked = *box->getEntryComponent (0);
    auto& separator = *box->getEntryComponent (1);
    auto& notPicked = *box->getEntryComponent (2);

    EXPECT_EQ (picked.findColour (juce::Label::textColourId), textColour);
    // The separator is a thin line near the middle of its 30 px row, drawn in a darker shade of
    // its own colour. The row is clear at y 5.
    EXPECT_EQ (pixel (separator, 50, 14), juce::Colour (0xffe0a040).darker (0.4f));
    EXPECT_EQ (pixel (separator, 50, 5).getAlpha(), 0);

    // Filled mark for the picked entry, an empty box for the other.
    EXPECT_EQ (pixel (picked, 6, 20), textColour);
    EXPECT_EQ (pixel (notPicked, 12, 15).getAlpha(), 0);
    EXPECT_GT (pixel (notPicked, 4, 15).getAlpha(), 0);

    // Hover paints the entry's background in a colour contrasting with its text.
    click (centreOfEntry (2), centreOfEntry (2) + juce::Point<int> (40, 0));   // a drag: no pick
    EXPECT_EQ (notPicked.findColour (juce::Label::backgroundColourId), textColour.contrasting (0.6f));
    EXPECT_FALSE (notPicked.selected);
    // Moves the pointer off the entry, which clears the hover colour. It also starts closing the
    // list, so the entry is read at once, before any pumping.
    click ({ 900, 700 });
    EXPECT_EQ (notPicked.findColour (juce::Label::backgroundColourId), juce::Colour());
}

//==============================================================================
TEST_F (ComboOnDesktop, DragThresholdDecidesWhetherThePressOpens)
{
    struct Case { bool noDragConflict; int distance; bool opens; };
    // The limit is exclusive: with noDragConflict a 5 px drag still opens and 6 px does not.
    // Without it, even 20 px opens, though that release is at y 135, already below the box, which
    // ends at 130.
    const Case cases[] = { { true, 5, true }, { true, 6, false }, { true, 0, true }, { false, 20, true } };

    for (auto c : cases)
    {
        SCOPED_TRACE (juce::String (c.noDragConflict ? "no drag conflict, " : "plain, ") + juce::String (c.distance));
        makeBox ({ 100, 100, 300, 30 }, 5, false, c.noDragConflict);
        const auto start = box->getBounds().getCentre();
        click (start, start + juce::Point<int> (0, c.distance));
        EXPECT_EQ (TestSupport::pumpUntil ([this] { return box->isListOpen(); }, c.opens ? waitMs : 300), c.opens);
    }
}

TEST_F (ComboOnDesktop, ClicksElsewhereCloseTheList)
{
    makeBox ({ 100, 100, 300, 30 }, 40);   // too long for the window: it has a scroll bar

    // Anywhere in the window.
    openList();
    click ({ 800, 50 });
    EXPECT_TRUE (waitUntilClosed());

    // On the box itself.
    openList();
    click (centreOfBox());
    EXPECT_TRUE (waitUntilClosed());

    // Escape, for an owner that registers the box as key listener.
    openList();
    // Called directly, as a key listener would be. Returning true tells JUCE that the key has been
    // used.
    EXPECT_TRUE (box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), nullptr));
    EXPECT_TRUE (waitUntilClosed());
}

TEST_F (ComboOnDesktop, ScrollingTheListDoesNotCloseIt)
{
    makeBox ({ 100, 100, 300, 30 }, 40);
    openList();

    auto& bar = box->getListViewport().getVerticalScrollBar();
    ASSERT_TRUE (bar.isVisible());
    const auto onBar = parent.getLocalArea (&bar, bar.getLocalBounds()).getCentre();
    click (onBar);

    // A drag over the entries scrolls and picks nothing.
    const auto start = centreOfEntry (3);
    // Dragging up by 60 px pulls later entries into view, so the view position grows. Releasing
    // over an entry after such a drag must not count as a pick.
    click (start, start - juce::Point<int> (0, 60));

    TestSupport::pumpFor (150);
    EXPECT_TRUE (box->isListOpen());
    EXPECT_TRUE (listInParent());
    EXPECT_EQ (box->selectedText, "");
    EXPECT_GT (box->getListViewport().getViewPositionY(), 0);
}

TEST_F (ComboOnDesktop, FocusMovingElsewhereClosesTheList)
{
    // The window does not own this editor. It is a local, so it is destroyed, and thereby leaves
    // the window, before the fixture is torn down.
    juce::TextEditor editor;
    editor.setBounds (600, 100, 200, 30);
    parent.addAndMakeVisible (editor);
    makeBox ({ 100, 100, 300, 30 }, 5);

    openList();
    editor.grabKeyboardFocus();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return editor.hasKeyboardFocus (false); }, waitMs));
    EXPECT_TRUE (waitUntilClosed());

    // While a desktop-wide animation runs, a focus change leaves the list alone.
    editor.giveAwayKeyboardFocus();
    juce::Component moving;
    parent.addChildComponent (moving);
    auto& desktopAnimator = juce::Desktop::getInstance().getAnimator();
    // Runs for 5000 ms, far longer than the 150 ms pumped below, so it is meant to be still active
    // when the list is checked.
    desktopAnimator.animateComponent (&moving, { 0, 0, 50, 50 }, 1.0f, 5000, false, 0.0, 0.0);

    openList();
    editor.grabKeyboardFocus();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return editor.hasKeyboardFocus (false); }, waitMs));
    TestSupport::pumpFor (150);
    EXPECT_TRUE (box->isListOpen());

    // The animator belongs to the whole desktop, so an animation left running could affect later
    // tests.
    desktopAnimator.cancelAnimation (&moving, false);
}

//==============================================================================
TEST_F (ComboOnDesktop, HideIsHarmlessWhenClosedAndAnimatesWhenOpen)
{
    makeBox ({ 100, 100, 300, 30 }, 5);
    box->Hide();
    TestSupport::pumpFor (60);
    EXPECT_FALSE (box->isListOpen());
    EXPECT_FALSE (listInParent());

    openList();
    box->Hide();
    EXPECT_TRUE (box->isListOpen());   // still closing
    EXPECT_TRUE (waitUntilClosed());

    // Open again, twice in a row.
    openList();
    box->Hide();
    ASSERT_TRUE (waitUntilClosed());
    openList();
    // Back to the full 5 * 30 = 150, so closing has left no shrunken height behind.
    EXPECT_EQ (box->getListViewport().getHeight(), 150);
}

TEST_F (ComboOnDesktop, HidingTheBoxTakesTheListAlong)
{
    // As an owner does when it switches the list off: close, then hide the box at once.
    makeBox ({ 100, 100, 300, 30 }, 5);
    openList();
    box->Hide();
    // Hides the box while the list is still closing. The closing must still finish and take the
    // list out of the window.
    box->setVisible (false);
    EXPECT_TRUE (waitUntilClosed());

    // Shown again, the first click opens it.
    box->setVisible (true);
    click (centreOfBox());
    EXPECT_TRUE (TestSupport::pumpUntil ([this] { return box->isListOpen(); }, waitMs));

    // Hidden while open, without Hide.
    box->setVisible (false);
    // Checked without pumping: hiding the box takes an open list away at once, with no closing
    // animation to wait for.
    EXPECT_FALSE (box->isListOpen());
    EXPECT_FALSE (listInParent());

    // A click in the window then reaches no stale listener.
    click ({ 800, 50 });
    box->setVisible (true);
    click (centreOfBox());
    EXPECT_TRUE (TestSupport::pumpUntil ([this] { return box->isListOpen(); }, waitMs));
}

TEST_F (ComboOnDesktop, OwnerMayDeleteTheBoxWhenAnEntryIsPicked)
{
    makeBox ({ 100, 100, 300, 30 }, 5);
    int picked = 0;
    // The identifier has to be read before the reset. The reset destroys the box and with it this
    // very callback, so nothing may come after it.
    box->onChange = [&] { picked = box->selectedId; box.reset(); };
    openList();
    click (centreOfEntry (1));
    EXPECT_EQ (picked, 2);
    EXPECT_EQ (box, nullptr);
    // The list is a child of the window, so it has to go together with the box.
    EXPECT_EQ (parent.getNumChildComponents(), 0);
    // The click and the pumping give any listener or timer left from the deleted box a chance to
    // run.
    click ({ 800, 50 });
    TestSupport::pumpFor (60);
}

TEST_F (ComboOnDesktop, OwnerMayRefillTheListWhenAnEntryIsPicked)
{
    makeBox ({ 100, 100, 300, 30 }, 5);
    box->onChange = [&]
    {
        // Drops the entries while the click on one of them is still being handled, so the picking
        // code must not rely on the old entry after onChange returns.
        box->items.clear();
        box->selectedText = {};
        box->addItem ("-- Select file to download --", -1, juce::Colour (0xff808080));
        box->addItem ("New file", 7, {});
        // Makes no change report, so calling it from within onChange does not lead back into this
        // callback.
        box->setSelectedId (-1);
    };
    openList();
    click (centreOfEntry (4));
    EXPECT_TRUE (waitUntilClosed());
    EXPECT_EQ (box->selectedText, "-- Select file to download --");
    EXPECT_EQ (box->items[0]->colour, juce::Colour (0xff808080));

    openList();
    EXPECT_EQ (box->getListViewport().getHeight(), 60);
}

TEST_F (ComboOnDesktop, MenuModeDrawsNoBoxAndNoMarks)
{
    makeBox ({ 100, 100, 300, 30 }, 3, true);
    box->setSelectedId (1);
    // Full transparency in the middle and at the corner shows that neither background nor frame is
    // drawn.
    EXPECT_EQ (pixel (*box, 150, 15).getAlpha(), 0);
    EXPECT_EQ (pixel (*box, 0, 0).getAlpha(), 0);

    int changes = 0;
    box->onChange = [&] { ++changes; };
    openList();
    EXPECT_TRUE (box->getEntryComponent (0)->hideCheckMark);
    // The point inside the filled mark in the multiple selection test. Entry 0 is selected here,
    // so a mark would show if menu mode did not suppress it.
    EXPECT_NE (pixel (*box->getEntryComponent (0), 6, 20), textColour);

    click (centreOfEntry (2));
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (box->selectedId, 3);
    EXPECT_TRUE (waitUntilClosed());
}

TEST_F (ComboOnDesktop, ClosedBoxShowsTextFrameAndArrow)
{
    makeBox ({ 100, 100, 300, 30 }, 3);
    box->setSelectedId (2);

    EXPECT_EQ (pixel (*box, 150, 2), closedBoxColour);
    EXPECT_EQ (pixel (*box, 0, 15), juce::Colour (0xff101010));
    EXPECT_TRUE (hasInk (*box, { 3, 3, 80, 24 }, closedBoxColour));            // "File 2"
    EXPECT_FALSE (hasInk (*box, { 150, 3, 100, 24 }, closedBoxColour));
    // The arrow is looked for between x 272 and 288, near the right end. The stretch from 150 to
    // 250 checked above holds neither text nor arrow.
    EXPECT_TRUE (hasInk (*box, { 300 - 28, 10, 16, 10 }, closedBoxColour));    // the arrow

    // The second argument turns the arrow off. This box needs no window, since snapshots are
    // rendered off screen.
    Box noArrow (20, false, false, false);
    noArrow.setColour (juce::Label::backgroundColourId, closedBoxColour);
    noArrow.setSize (300, 30);
    EXPECT_FALSE (hasInk (noArrow, { 300 - 28, 10, 16, 10 }, closedBoxColour));

    // The list frame takes the box's colours.
    openList();
    EXPECT_EQ (box->getListViewport().findColour (juce::ComboBox::backgroundColourId), listColour);
}
