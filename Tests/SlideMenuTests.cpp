// The slide menu: entries and separators, their layout, opening, closing by a
// choice, a click beside the panel or Escape (also through the window's real
// keyboard focus), hover, painting and the blurred cover.

#include <optional>
#include <vector>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageLoop.h"
#include "WidgetTestSupport.h"
#include "Widgets/OzmSlideMenu.h"

namespace
{
// Upper limit, in milliseconds, for each pumpUntil call in these tests. The one wait outside it is
// for the xdotool process, which has its own limit of 10 seconds.
constexpr int waitMs = 3000;
const juce::Colour menuColour (0xFF204080);
const juce::Colour windowColour (0xFFFFFFFF);

/** A white window part with a menu over the whole of it. */
class Window : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (background); }
    juce::Colour background = windowColour;
};

// Holds one window with one menu of the same size, so a point has the same coordinates in both.
// Tests either call the menu's handlers directly, through releaseOver and keyPressed, or send
// events to the window through desktopMouse.
class SlideMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setSize (400, 300);
        menu = std::make_unique<OzmSlideMenu> (400, 300, "Menu", false);
        menu->setMenuColour (menuColour);
        // Collects every reported id instead of the last one, so a choice reported twice shows up
        // as a second element.
        menu->onSelect = [this] (int id) { chosen.push_back (id); };
        // Adds the menu as a child without making it visible, which the first test relies on. The
        // window does not own it; the unique_ptr does.
        window.addChildComponent (*menu);
    }

    // The mouse was built on the window and the menu is its child, so both go while the window
    // still exists.
    void TearDown() override
    {
        mouse.reset();
        menu.reset();
    }

    // Must return void because the ASSERT macros leave the function with a plain return. They end
    // only this helper, not the test that called it. The bounds check confirms that the finished
    // slide landed exactly on openBounds.
    void openAndWait()
    {
        menu->showMenu();
        ASSERT_TRUE (TestSupport::pumpUntil ([this] { return ! menu->animator.isAnimating(); }, waitMs));
        ASSERT_EQ (menu->panel.getBounds(), menu->openBounds);
    }

    // Returns the result so that each test can choose between ASSERT and EXPECT.
    bool waitUntilHidden()
    {
        return TestSupport::pumpUntil ([this] { return ! menu->isVisible(); }, waitMs);
    }

    juce::Point<float> inMenu (juce::Component& c, juce::Point<int> local = { 10, 10 })
    {
        return menu->getLocalPoint (&c, local).toFloat();
    }

    /** Releases the mouse over a point of the menu, as a press that started on component `from`. */
    void releaseOver (juce::Component& from, juce::Point<float> menuPosition)
    {
        // JUCE sends a mouse-up to the component where the press began, with the position relative
        // to that component. The wanted menu position is therefore converted to the coordinates of
        // `from`, and may lie outside its bounds.
        const auto local = from.getLocalPoint (menu.get(), menuPosition);
        menu->mouseUp (WidgetTest::makeEvent (from, local, {}).withNewPosition (local));
    }

    WidgetTest::DesktopMouse& desktopMouse()
    {
        // Built on first use and then kept, so tests that call the handlers directly never create
        // one.
        if (mouse == nullptr)
            mouse = std::make_unique<WidgetTest::DesktopMouse> (window);

        return *mouse;
    }

    // Declared first and so destroyed last, after the members that refer to it.
    Window window;
    std::unique_ptr<OzmSlideMenu> menu;
    std::unique_ptr<WidgetTest::DesktopMouse> mouse;
    std::vector<int> chosen;
};
} // namespace

//==============================================================================
TEST_F (SlideMenuTest, StartsHiddenWithItsPanelOutOfViewToTheLeft)
{
    EXPECT_FALSE (menu->isVisible());
    EXPECT_EQ (menu->getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
    // The closed panel is the open one moved left by its own width: from x = -200 it ends at x =
    // 0, just touching the visible area.
    EXPECT_EQ (menu->closedBounds, juce::Rectangle<int> (-200, 0, 200, 300));
    EXPECT_EQ (menu->openBounds, juce::Rectangle<int> (0, 0, 200, 300));
    EXPECT_EQ (menu->panel.getBounds(), menu->closedBounds);
    // -1 means that nothing has been decided yet. It is also the value while the menu is open.
    EXPECT_EQ (menu->selectedIndex, -1);

    // A new size must update both rectangles and move the closed panel along with them: a width of
    // 250 puts it at x = -250.
    menu->setMenuSize (250, 180);
    EXPECT_EQ (menu->closedBounds, juce::Rectangle<int> (-250, 0, 250, 180));
    EXPECT_EQ (menu->openBounds, juce::Rectangle<int> (0, 0, 250, 180));
    EXPECT_EQ (menu->panel.getBounds(), menu->closedBounds);
}

TEST_F (SlideMenuTest, EntriesAndSeparatorsAreMadeFromTheirTexts)
{
    struct Case
    {
        const char* text;
        int id;
        const char* rightText;
        bool separator;
        const char* shownText;
        const char* componentId;
    };

    // A text starting with a dash makes a separator: the leading dashes are dropped, later ones
    // stay ("- Tools -" shows " Tools -"), and the given id is replaced by -2. A negative id alone
    // does not make a separator, and neither does an empty text.
    const Case cases[] = {
        { "---Options", 5, "",       true,  "Options", "-2" },
        { "-",          0, "",       true,  "",        "-2" },
        { "- Tools -",  9, "x",      true,  " Tools -", "-2" },
        { "Open",       7, "Ctrl+O", false, "Open",    "7" },
        { "Back",      -3, "",       false, "Back",    "-3" },
        { "",           4, "",       false, "",        "4" },
    };

    for (auto& c : cases)
        menu->addMenuItem (c.text, c.id, c.rightText);

    // Has to be fatal, because the loop below dereferences one entry for each case.
    ASSERT_EQ (menu->entries.size(), (int) std::size (cases));

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.text);
        auto* entry = menu->entries[i];

        EXPECT_EQ (entry->getParentComponent(), &menu->panel);
        EXPECT_TRUE (entry->isVisible());
        EXPECT_EQ (entry->getText(), c.shownText);
        EXPECT_EQ (entry->getComponentID(), c.componentId);

        if (c.separator)
        {
            // The cast tells the two kinds of entry apart. A null result must stop the test before
            // the pointer is used.
            auto* separator = dynamic_cast<OzmSlideMenu::MenuSeparator*> (entry);
            ASSERT_NE (separator, nullptr);
            EXPECT_EQ (separator->getName(), "-");
            EXPECT_EQ (separator->getJustificationType(), juce::Justification::centred);
            EXPECT_EQ (separator->lineColour, menuColour.contrasting (0.25f));
            EXPECT_EQ (separator->findColour (juce::Label::textColourId), separator->lineColour);
        }
        else
        {
            auto* label = dynamic_cast<OzmSlideMenu::MenuLabel*> (entry);
            ASSERT_NE (label, nullptr);
            EXPECT_EQ (label->getName(), c.text);
            EXPECT_EQ (label->rightText, c.rightText);
        }
    }
}

TEST_F (SlideMenuTest, SeparatorLineLiesUnderItsCaptionOrAtMidHeight)
{
    // With rows 40 pixels high, the two possible line positions are well apart: y = 39 is the last
    // row of pixels and y = 20 the middle.
    menu->setItemHeight (40, 0);
    menu->addMenuItem ("---Options", 5, "");
    menu->addMenuItem ("-", 0, "");

    const auto lineColour = menuColour.contrasting (0.25f);

    // Samples one point 60 pixels right of the centre and one 3 pixels from the left edge, x = 160
    // and x = 3 in an entry 200 wide. Both must match, so a line across only part of the width
    // does not count.
    auto rowHasLine = [&] (juce::Component& entry, int y)
    {
        const auto image = WidgetTest::render (entry);
        return WidgetTest::near (image.getPixelAt (entry.getWidth() / 2 + 60, y), lineColour, 40)
            && WidgetTest::near (image.getPixelAt (3, y), lineColour, 40);
    };

    auto& captioned = *menu->entries[0];
    auto& plain = *menu->entries[1];

    EXPECT_TRUE (rowHasLine (captioned, 39));
    EXPECT_FALSE (rowHasLine (captioned, 20));
    EXPECT_TRUE (rowHasLine (plain, 20));
    EXPECT_FALSE (rowHasLine (plain, 39));
}

TEST_F (SlideMenuTest, ItemHeightSetsTheHeaderAndSpacingIsAPercentageLimitedToHalf)
{
    struct Case { int height, percent, spacing; };
    // The percentage is limited to 0..50 and the result is cut to whole pixels: 80 % of 40 counts
    // as 50 % and gives 20, -5 % gives 0, and 50 % of 25 is 12.5, which becomes 12.
    const Case cases[] = { { 40, 80, 20 }, { 40, -5, 0 }, { 40, 50, 20 }, { 30, 10, 3 }, { 25, 50, 12 }, { 30, 0, 0 } };

    menu->addMenuItem ("One", 1, "");
    menu->addMenuItem ("-", 0, "");
    menu->addMenuItem ("Two", 2, "");

    // The entries already exist, so each setItemHeight call has to lay them out again. With height
    // 40 and spacing 20 their tops are at 65, 125 and 185; the separator takes as much room as a
    // label.
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " px, " + juce::String (c.percent) + " %");
        menu->setItemHeight (c.height, c.percent);

        EXPECT_EQ (menu->itemHeight, c.height);
        EXPECT_EQ (menu->itemSpacing, c.spacing);
        EXPECT_EQ (menu->panel.headerHeight, c.height);

        // Entries are stacked below the header (itemHeight + 5) at the
        // panel's full width, with the spacing before each of them.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (menu->entries[i]->getBounds(),
                       juce::Rectangle<int> (0, c.height + 5 + c.spacing + i * (c.height + c.spacing), 200, c.height));
    }
}

TEST_F (SlideMenuTest, OpeningSlidesThePanelInOverTheFadedCoverAndTakesTheFocus)
{
    // A component can take the keyboard focus only while it is showing, which needs a window on
    // the desktop.
    window.addToDesktop (0);
    window.setVisible (true);

    menu->showMenu();

    EXPECT_TRUE (menu->isVisible());
    EXPECT_TRUE (menu->cover.isVisible());
    EXPECT_TRUE (menu->panel.isVisible());
    EXPECT_EQ (menu->selectedIndex, -1);
    // No messages have been pumped since showMenu, so the slide is still under way and the panel
    // is partly or wholly left of the window.
    EXPECT_TRUE (menu->animator.isAnimating (&menu->panel));
    EXPECT_LT (menu->panel.getX(), 0);
    // The argument true also accepts focus held by a child of the menu.
    EXPECT_TRUE (menu->hasKeyboardFocus (true));

    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return ! menu->animator.isAnimating(); }, waitMs));
    EXPECT_EQ (menu->panel.getBounds(), menu->openBounds);
    EXPECT_EQ (menu->cover.getAlpha(), 1.0f);
    EXPECT_TRUE (menu->isVisible());
    EXPECT_TRUE (chosen.empty());

    window.removeFromDesktop();
}

TEST_F (SlideMenuTest, ReleaseOverAnEntryChoosesItWhenTheSlideHasEnded)
{
    menu->addMenuItem ("Open", 7, "Ctrl+O");
    menu->addMenuItem ("Save", 8, "");
    openAndWait();

    auto& entry = *menu->entries[0];
    releaseOver (entry, inMenu (entry));

    // The id is stored at the release and the cover goes at once, but the menu itself stays
    // visible until the panel has slid out.
    EXPECT_EQ (menu->selectedIndex, 7);
    EXPECT_TRUE (menu->isVisible());
    EXPECT_TRUE (chosen.empty()) << "the choice is reported after the slide";
    EXPECT_FALSE (menu->cover.isVisible());

    ASSERT_TRUE (waitUntilHidden());
    EXPECT_EQ (chosen, std::vector<int> { 7 });
    EXPECT_EQ (menu->panel.getBounds(), menu->closedBounds);
}

TEST_F (SlideMenuTest, ClosingWithoutAChoiceHidesTheMenuAndReportsNothing)
{
    menu->addMenuItem ("Open", 7, "");
    menu->addMenuItem ("---Group", 3, "");

    struct Case
    {
        const char* name;
        std::function<void()> act;
    };

    // Positions are in menu coordinates: x = 300 is right of the 200 pixel panel, y = 10 is in the
    // header and y = 280 is below both entries. In the case with the separator, the press starts
    // on an entry that could be chosen, yet the release picks nothing.
    const Case cases[] = {
        { "Escape", [this] { EXPECT_TRUE (menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), menu.get())); } },
        { "click beside the panel", [this] { releaseOver (menu->cover, { 300.0f, 150.0f }); } },
        { "click on the header", [this] { releaseOver (menu->panel, { 100.0f, 10.0f }); } },
        { "click below the entries", [this] { releaseOver (menu->panel, { 100.0f, 280.0f }); } },
        { "press on an entry, release on a separator", [this] { releaseOver (*menu->entries[0], inMenu (*menu->entries[1])); } },
        { "closeMenu", [this] { menu->closeMenu(); } },
    };

    // The same menu goes through all the cases, so this also covers reopening after a close.
    // Nothing clears `chosen` in between, so a late report from one case would fail a later one.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openAndWait();

        c.act();
        // -2 stands for closing without a choice, the same number that separators carry as their
        // component id.
        EXPECT_EQ (menu->selectedIndex, -2);

        EXPECT_TRUE (waitUntilHidden());
        // Checked only once the menu is hidden, because a choice is reported at the end of the
        // slide and would not be seen earlier.
        EXPECT_TRUE (chosen.empty());
        EXPECT_EQ (menu->panel.getBounds(), menu->closedBounds);
    }
}

TEST_F (SlideMenuTest, OtherKeysAreTakenButChangeNothing)
{
    openAndWait();

    // Key presses are compared together with their modifiers, so Escape with Shift, Ctrl or Alt is
    // a different key from plain Escape.
    const juce::KeyPress keys[] = {
        juce::KeyPress ('a'),
        juce::KeyPress (juce::KeyPress::returnKey),
        juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0),
        juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0),
        juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0),
    };

    for (auto& key : keys)
    {
        SCOPED_TRACE (key.getTextDescription());
        // Returning true marks the key as used, so it does not travel on to the components behind
        // the menu.
        EXPECT_TRUE (menu->keyPressed (key, menu.get()));
        EXPECT_EQ (menu->selectedIndex, -1);
    }

    // Gives a slide started by mistake time to show itself before the state is checked.
    TestSupport::pumpFor (400);
    EXPECT_TRUE (menu->isVisible());
    EXPECT_EQ (menu->panel.getBounds(), menu->openBounds);
}

TEST_F (SlideMenuTest, EscapeThroughTheWindowsKeyboardFocusClosesTheMenu)
{
    menu->addMenuItem ("Open", 7, "");
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    window.toFront (true);

    openAndWait();
    // Both kinds of focus are needed before the key is sent: the menu's within JUCE, and the
    // native window's, since xdotool types into whichever window has the focus.
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return menu->hasKeyboardFocus (true)
                                                        && window.getPeer()->isFocused(); }, waitMs));

    // The key goes through the X server to the focused window, as a user's does.
    juce::ChildProcess xdotool;
    // Needs xdotool installed and an X display; start returns false if the program cannot be
    // launched.
    ASSERT_TRUE (xdotool.start (juce::StringArray { "xdotool", "key", "Escape" }));
    ASSERT_TRUE (xdotool.waitForProcessToFinish (10000));
    ASSERT_EQ (xdotool.getExitCode(), 0u);

    // The key arrives later as a window system event, so the test waits for its effect instead of
    // checking at once.
    EXPECT_TRUE (TestSupport::pumpUntil ([this] { return menu->selectedIndex == -2; }, waitMs));
    EXPECT_TRUE (waitUntilHidden());
    EXPECT_TRUE (chosen.empty());

    window.removeFromDesktop();
}

TEST_F (SlideMenuTest, EntryWithIdentifierMinusOneIsChosenByItsPosition)
{
    menu->addMenuItem ("Zero", 0, "");
    menu->addMenuItem ("-", 0, "");
    // -1 already means "undecided", so this entry reports its index instead. The separator counts
    // as a position too, which makes it 2.
    menu->addMenuItem ("Minus one", -1, "");

    openAndWait();
    auto& entry = *menu->entries[2];
    releaseOver (entry, inMenu (entry));
    EXPECT_EQ (menu->selectedIndex, 2);
    ASSERT_TRUE (waitUntilHidden());
    EXPECT_EQ (chosen, std::vector<int> { 2 });

    // A press beside the panel released over that entry chooses nothing, and
    // the menu does not stay over the window.
    chosen.clear();
    openAndWait();
    releaseOver (menu->cover, inMenu (entry));
    EXPECT_EQ (menu->selectedIndex, -2);
    EXPECT_TRUE (waitUntilHidden());
    EXPECT_TRUE (chosen.empty());
}

TEST_F (SlideMenuTest, NegativeIdentifiersCloseWithoutCallingBack)
{
    menu->addMenuItem ("Back", -5, "");
    openAndWait();

    auto& entry = *menu->entries[0];
    releaseOver (entry, inMenu (entry));
    // The negative id is stored like any other and closes the menu; only the callback is left out.
    EXPECT_EQ (menu->selectedIndex, -5);
    EXPECT_TRUE (waitUntilHidden());
    EXPECT_TRUE (chosen.empty());
}

TEST_F (SlideMenuTest, RealClickOnAnEntryChoosesIt)
{
    menu->addMenuItem ("Open", 7, "");
    menu->addMenuItem ("Save", 8, "");
    auto& m = desktopMouse();
    openAndWait();

    // Worked out after the slide has ended: with the panel still closed, the same point would be
    // at x = 50 - 200 = -150, outside the window.
    const auto target = window.getLocalPoint (menu->entries[1], juce::Point<int> (50, 10)).toFloat();
    m.move (target);
    m.press (target);
    m.release (target);

    ASSERT_TRUE (waitUntilHidden());
    EXPECT_EQ (chosen, std::vector<int> { 8 });
}

TEST_F (SlideMenuTest, HoverHighlightsTheEntryUnderTheMouseOnly)
{
    menu->addMenuItem ("Open", 7, "");
    menu->addMenuItem ("Save", 8, "");
    auto& m = desktopMouse();
    openAndWait();

    const auto highlight = menuColour.brighter (0.4f);
    auto backgroundOf = [this] (int i) { return menu->entries[i]->findColour (juce::Label::backgroundColourId); };

    m.move (window.getLocalPoint (menu->entries[0], juce::Point<int> (50, 10)).toFloat());
    // Read straight after the move, without pumping, so the move must have been handled by the
    // time it returns.
    EXPECT_EQ (backgroundOf (0), highlight);
    EXPECT_EQ (backgroundOf (1), juce::Colours::transparentWhite);

    m.move (window.getLocalPoint (menu->entries[1], juce::Point<int> (50, 10)).toFloat());
    EXPECT_EQ (backgroundOf (0), juce::Colours::transparentWhite);
    EXPECT_EQ (backgroundOf (1), highlight);

    // y = 5 is in the header, so the mouse goes from an entry to the bare panel and the last
    // highlight has to be cleared.
    m.move (window.getLocalPoint (&menu->panel, juce::Point<int> (50, 5)).toFloat());
    EXPECT_EQ (backgroundOf (0), juce::Colours::transparentWhite);
    EXPECT_EQ (backgroundOf (1), juce::Colours::transparentWhite);
}

TEST_F (SlideMenuTest, PaintsHeaderTitleEntriesAndTheDimmedCover)
{
    menu->addMenuItem ("Open", 7, "Ctrl+O");
    window.setVisible (true);
    openAndWait();

    const auto image = WidgetTest::render (window);
    // Black with alpha 0xA0 (160 of 255) over white leaves a grey of 255 - 160 = 95 in each
    // channel.
    const auto dimmed = windowColour.overlaidWith (juce::Colour (0xA0000000));

    EXPECT_TRUE (WidgetTest::near (image.getPixelAt (300, 150), dimmed, 3)) << image.getPixelAt (300, 150).toDisplayString (true);
    EXPECT_TRUE (WidgetTest::near (image.getPixelAt (190, 33), menuColour.darker (0.4f), 3));
    EXPECT_TRUE (WidgetTest::near (image.getPixelAt (190, 200), menuColour, 3));

    // Only text can pass 0.9: the strongest channel of the menu colour is 0x80, a brightness of
    // about 0.5, and the header is darker still.
    auto hasWhite = [&] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.9f)
                    return true;
        return false;
    };

    EXPECT_TRUE (hasWhite ({ 5, 5, 60, 20 })) << "title";
    EXPECT_TRUE (hasWhite ({ 5, 35, 60, 30 })) << "entry text at the left";
    EXPECT_TRUE (hasWhite ({ 130, 35, 65, 30 })) << "right text at the right";
    // The empty gap between the two areas shows that the left and right texts are separate.
    EXPECT_FALSE (hasWhite ({ 80, 35, 40, 30 }));
}

TEST_F (SlideMenuTest, BlurredCoverSoftensTheWindowUnderIt)
{
    // Half black, half white: sharp unless blurred.
    struct Split : public Window
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::white);
            g.setColour (juce::Colours::black);
            // The edge falls at x = 200 + 100 = 300, right of the 200 pixel panel, so it is seen
            // through the cover alone.
            g.fillRect (0, 0, getWidth() / 2 + 100, getHeight());
        }
    };

    for (const bool blur : { false, true })
    {
        SCOPED_TRACE (blur ? "blur" : "plain");
        // Blur is fixed in the constructor, so each pass builds its own pair. The window comes
        // first so that it outlives its child.
        Split split;
        split.setSize (400, 300);
        OzmSlideMenu blurMenu (400, 300, "Menu", blur);
        split.addChildComponent (blurMenu);
        split.setVisible (true);

        blurMenu.showMenu();
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! blurMenu.animator.isAnimating(); }, waitMs));

        const auto image = WidgetTest::render (split);
        const auto justWhite = image.getPixelAt (302, 150);
        const auto justBlack = image.getPixelAt (297, 150);
        const auto sharpWhite = juce::Colours::white.overlaidWith (juce::Colour (0xA0000000));

        // Without blur the step at the edge is the full brightness of dimmed white, about 0.37.
        // Blurring has to bring it below 70 % of that, about 0.26, between points only five pixels
        // apart.
        if (blur)
            EXPECT_LT (justWhite.getBrightness() - justBlack.getBrightness(), sharpWhite.getBrightness() * 0.7f);
        else
            EXPECT_TRUE (WidgetTest::near (justWhite, sharpWhite, 2));
    }
}

TEST_F (SlideMenuTest, DegenerateSizesBuildPaintAndClose)
{
    struct Case { int menuWidth, menuHeight, itemHeight, percent, panelWidth, panelHeight; };
    // Zero, negative and huge values for the menu, the entries and the panel. With an item height
    // of 1 << 30 and 50 % spacing, a plain int sum for the second entry's top would already
    // overflow; with 0x7fffffff, even adding the 5 pixels below the header would.
    const Case cases[] = {
        { 0, 0, 30, 0, 200, 0 },
        { 400, 300, 0, 50, 200, 300 },
        { 400, 300, -20, 50, 200, 300 },
        { 400, 300, 1 << 30, 50, 200, 300 },
        { 400, 300, 0x7fffffff, 50, 200, 300 },
        { 400, 300, 30, 0, 0, 0 },
        { 400, 300, 30, 0, -50, -50 },
        { 400, 300, 30, 1 << 30, 1 << 30, 1 << 30 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.menuWidth) + "x" + juce::String (c.menuHeight) + " item " + juce::String (c.itemHeight)
                      + " panel " + juce::String (c.panelWidth) + "x" + juce::String (c.panelHeight));
        Window w;
        w.setSize (400, 300);
        OzmSlideMenu m (c.menuWidth, c.menuHeight, "Title", true);
        w.addChildComponent (m);
        m.setItemHeight (c.itemHeight, c.percent);
        m.setMenuSize (c.panelWidth, c.panelHeight);
        m.addMenuItem ("Open", 1, "Ctrl+O");
        m.addMenuItem ("---Caption", 0, "");
        m.addMenuItem ("-", 0, "");

        // An optional tells "not called" apart from a call with any id, 0 included.
        std::optional<int> picked;
        m.onSelect = [&] (int id) { picked = id; };

        m.showMenu();
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! m.animator.isAnimating(); }, waitMs));
        // The image is thrown away; the point is that painting at these sizes completes.
        WidgetTest::render (w);
        m.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &m);
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! m.isVisible(); }, waitMs));
        EXPECT_FALSE (picked.has_value());
    }
}
