// How the engine builds the slide menu, roller box, picture slide selector and
// XY pad from a UI description, sets them through Update and reports what the
// user does with them; also with attribute values that leave nothing to divide by.

#include <cmath>
#include <limits>
#include <vector>
#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "TestResources.h"
#include "WidgetTestSupport.h"
#include "UIEngine/PluginUI.h"
#include "Widgets/OzmImageSlideSelector.h"
#include "Widgets/OzmPadXY.h"
#include "Widgets/OzmRollerBox.h"
#include "Widgets/OzmSlideMenu.h"

namespace
{
// Time limit in milliseconds for each pumpUntil call below. It has to stay well above the
// animation times used with it, 50 ms for the menu, so that a slow machine does not fail a test
// whose state is merely late.
constexpr int waitMs = 3000;

// Wraps the controls in one page of a 600 by 400 product. Two values are relied on elsewhere:
// build() expects the code SEL with each report, and the menu test expects a menu of 600 by 400.
juce::String product (const juce::String& parameters)
{
    return "<Product Code='SEL' Name='Selectors' Width='600' Height='400'><MainWindow>"
           "<Panel ID='page' Name='PAGE' Background=''>" + parameters + "</Panel></MainWindow></Product>";
}

// The type is written three times, as the Type attribute and as the opening and closing tag of the
// nested element. Position, range, label and default go on the outer Parameter, the rest on the
// nested element, so an attribute passed in the wrong argument lands on the wrong element. Nothing
// is escaped, so the arguments must already be valid XML and use single quotes.
juce::String control (const juce::String& id, const juce::String& type, const juce::String& parameterAttributes,
                      const juce::String& typeAttributes = {}, const juce::String& children = {})
{
    return "<Parameter ID='" + id + "' Type='" + type + "' " + parameterAttributes + ">"
         + "<" + type + " " + typeAttributes + ">" + children + "</" + type + "></Parameter>";
}

/** A PNG of pages side by side, page i filled with a colour of its own. */
juce::MemoryBlock pngStrip (int pages, int pageWidth, int height)
{
    // The page count is raised to at least 1 here and in the loop, so a count of zero or less
    // still gives a picture of one filled page.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, pages) * pageWidth, height, true);
    juce::Graphics g (image);

    for (int i = 0; i < juce::jmax (1, pages); ++i)
    {
        // The hue moves on by an eighth per page, 0, 0.125, 0.25 and 0.375 for four pages, so up
        // to eight pages differ in colour.
        g.setColour (juce::Colour::fromHSV ((float) i / 8.0f, 0.8f, 0.9f, 1.0f));
        g.fillRect (i * pageWidth, 0, pageWidth, height);
    }

    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// One call of the engine's onValueChange, without the product code, which build() checks on the
// spot.
struct ValueEvent
{
    juce::String id;
    double value;
    // Values are compared exactly, so an expected value must be the very double that the engine
    // reports.
    bool operator== (const ValueEvent& o) const { return id == o.id && value == o.value; }
};

// Lets GoogleTest print readable events when a comparison of vectors fails, and serves the message
// of the finite check at the end of this group of tests.
std::ostream& operator<< (std::ostream& os, const ValueEvent& e) { return os << "(" << e.id << ", " << e.value << ")"; }

class SelectorTypeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The descriptions ask for strip.png while the key reads strip_png, so a new picture needs
        // its key in the same form. Four pages of 50 pixels give a strip of 200 by 40, the source
        // of the page width of 50 expected later.
        resources["strip_png"] = pngStrip (4, 50, 40);
        resources["pad_png"] = pngStrip (1, 200, 200);
        resources["knob_png"] = pngStrip (1, 40, 40);
    }

    void TearDown() override
    {
        // The engine goes first, because the image cache only drops pictures that nobody else
        // refers to, and living widgets would still hold theirs.
        engine.reset();
        juce::ImageCache::releaseUnusedImages();
    }

    // Replaces the engine of an earlier call, so pointers obtained from find() before that are
    // dangling afterwards. The recorded values are not cleared.
    PluginUI& build (const juce::String& description)
    {
        engine = std::make_unique<PluginUI>();
        // Set before the description is parsed, so that pictures can be found while the controls
        // are being built.
        engine->resourceLookup = TestSupport::lookupIn (resources);
        engine->setVisible (true);
        engine->ParseXmlUI (description);
        // Attached after parsing, so values holds what is reported once the controls stand, not
        // anything from their construction.
        engine->onValueChange = [this] (const juce::String& code, const juce::String& id, double value)
        {
            EXPECT_EQ (code, "SEL");
            values.push_back ({ id, value });
        };
        return *engine;
    }

    template <typename ControlType>
    ControlType* find (const juce::String& id)
    {
        // The result is null both for an unknown ID and for a control of another type, so callers
        // check it with ASSERT_NE before using it.
        return dynamic_cast<ControlType*> (engine->getChildComponentByID (id));
    }

    TestSupport::ResourceMap resources;
    std::vector<ValueEvent> values;
    // Declared after values and therefore destroyed before it, which matters because the engine's
    // callback writes into that vector.
    std::unique_ptr<PluginUI> engine;
};

// Position and size for tests that need no special place. The slide menu test derives its expected
// panel of 240 by 160 from it.
const juce::String place = "PosX='20' PosY='30' Width='240' Height='160'";
}

//==============================================================================
// SlideMenu

TEST_F (SelectorTypeTest, SlideMenuTakesItsAttributesAndItems)
{
    // One set of attributes for the nested element, with the state that the menu must have after
    // parsing.
    struct Row
    {
        const char* attributes;
        juce::uint32 colour;
        int itemHeight, spacing, animationMs;
        bool blur;
    };

    // The first row gives the defaults. In the second, a spacing of 80 at an item height of 40
    // comes out as 20, and in the third a spacing of -5 comes out as 0, so the written number is
    // not simply taken over. UseBlur='no' counts as false.
    const Row rows[] = {
        { "", 0x00000000, 30, 0, 250, false },
        { "Color='0xFF204080' ItemHeight='40' ItemSpacing='80' AnimationTime='100' UseBlur='true'", 0xFF204080, 40, 20, 100, true },
        { "ItemHeight='20' ItemSpacing='-5' AnimationTime='0' UseBlur='no'", 0x00000000, 20, 0, 0, false },
    };

    // Four elements give three entries: an ordinary item, a separator made from the leading dashes
    // with the text Files left over, and an item with a negative ID. The lower-case tag is
    // skipped, as element names are case-sensitive.
    const juce::String items = "<Item ID='7' Text='Open' Shortcut='Ctrl+O'/><Item Text='---Files'/><Item ID='-4' Text='Back'/>"
                               "<item ID='9' Text='ignored: the tag is Item'/>";

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.attributes);
        build (product (control ("menu_Main", "SlideMenu", "Label='Main menu' Title='The menu' " + place, row.attributes, items)));

        auto* menu = find<OzmSlideMenu> ("menu_Main");
        ASSERT_NE (menu, nullptr);
        // Still 1 in the later rounds of the loop, because build() starts a new engine for each
        // row.
        EXPECT_EQ (engine->getComponentLists().slideMenus.size(), 1);
        EXPECT_EQ (menu->getName(), "Main menu");
        EXPECT_EQ (menu->getTitle(), "The menu");
        // The panel's heading comes from Label, while Title only becomes the component's own
        // title.
        EXPECT_EQ (menu->panel.title, "Main menu");
        EXPECT_FALSE (menu->isVisible());

        // The menu covers the whole engine; its panel has the control's size.
        EXPECT_EQ (menu->getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
        // PosX and PosY play no part here: the open panel starts at 0, 0 instead of 20, 30.
        // Closed, it lies one full width further left, at -240, just outside the menu.
        EXPECT_EQ (menu->openBounds, juce::Rectangle<int> (0, 0, 240, 160));
        EXPECT_EQ (menu->closedBounds, juce::Rectangle<int> (-240, 0, 240, 160));

        EXPECT_EQ (menu->getMenuColour().getARGB(), row.colour);
        EXPECT_EQ (menu->itemHeight, row.itemHeight);
        EXPECT_EQ (menu->itemSpacing, row.spacing);
        EXPECT_EQ (menu->animationMs, row.animationMs);
        EXPECT_EQ (menu->useBlur, row.blur);

        // An ASSERT, because the lines below index the entries and would read past the end if one
        // were absent.
        ASSERT_EQ (menu->entries.size(), 3);
        auto* open = dynamic_cast<OzmSlideMenu::MenuLabel*> (menu->entries[0]);
        ASSERT_NE (open, nullptr);
        EXPECT_EQ (open->getComponentID(), "7");
        EXPECT_EQ (open->rightText, "Ctrl+O");
        EXPECT_NE (dynamic_cast<OzmSlideMenu::MenuSeparator*> (menu->entries[1]), nullptr);
        EXPECT_EQ (menu->entries[1]->getText(), "Files");
        EXPECT_EQ (menu->entries[2]->getComponentID(), "-4");
    }

    // A Parameter of this type without the nested SlideMenu element builds no control, so the
    // lookup by ID finds nothing.
    build (product ("<Parameter ID='menu_bare' Type='SlideMenu' " + place + "/>"));
    EXPECT_EQ (engine->getChildComponentByID ("menu_bare"), nullptr);
}

TEST_F (SelectorTypeTest, SlideMenuOpensThroughUpdateAndReportsTheChoice)
{
    build (product (control ("menu_Main", "SlideMenu", place, "AnimationTime='50'",
                             "<Item ID='7' Text='Open'/><Item ID='8' Text='Save'/>")));
    auto* menu = find<OzmSlideMenu> ("menu_Main");
    ASSERT_NE (menu, nullptr);

    // Opening makes the menu visible at once, while its panel is still sliding in. The bounds are
    // therefore compared only after the animator has come to rest.
    engine->Update ("menu_Main", 1.0, juce::sendNotification);
    EXPECT_TRUE (menu->isVisible());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! menu->animator.isAnimating(); }, waitMs));
    EXPECT_EQ (menu->panel.getBounds(), menu->openBounds);

    auto& entry = *menu->entries[1];
    // The event is handed to the menu itself but names the entry as its component, which tells the
    // menu what was chosen. Entry 1 has the ID 8, so 8.0 is reported under the menu's ID.
    menu->mouseUp (WidgetTest::makeEvent (entry, { 20.0f, 10.0f }, {}));
    // The menu stays visible while it slides out, so the test waits for it to vanish before
    // looking at the report.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! menu->isVisible(); }, waitMs));
    EXPECT_EQ (values, (std::vector<ValueEvent> { { "menu_Main", 8.0 } }));

    // Update with a value below one half closes an open menu without a choice.
    values.clear();
    engine->Update ("menu_Main", 1.0, juce::sendNotification);
    // The menu has to be fully open first, so that the next Update closes a resting menu and does
    // not interrupt one on its way.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! menu->animator.isAnimating(); }, waitMs));
    engine->Update ("menu_Main", 0.0, juce::sendNotification);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! menu->isVisible(); }, waitMs));
    EXPECT_TRUE (values.empty());
}

//==============================================================================
// RollerBox

TEST_F (SelectorTypeTest, RollerBoxTakesColoursItemsAndDefault)
{
    // ID and Value differ on purpose, so that mixing them up would show. The third item has no
    // Value and is expected to hold 0.
    const juce::String items = "<Item ID='1' Value='10' Text='One'/><Item ID='2' Value='20' Text='Two'/>"
                               "<Item ID='3' Text='Three'/>";

    // The two boxes share the items but differ in Default: 2 is an existing ID, 99 is not. The
    // second also sets its colours, while the first shows the defaults of white on black.
    build (product (control ("roll_a", "RollerBox", "Label='Mode' Default='2' " + place, "", items)
                  + control ("roll_b", "RollerBox", "Default='99' PosX='20' PosY='250' Width='200' Height='30'",
                             "BackgroundColor='0xFF102030' TextColor='0xFFFFFF00' LabelPosition='Left'", items)));

    auto* a = find<OzmRollerBox> ("roll_a");
    auto* b = find<OzmRollerBox> ("roll_b");
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (engine->getComponentLists().rollerBoxes.size(), 2);

    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (20, 30, 240, 160));
    EXPECT_EQ (a->getName(), "Mode");
    EXPECT_EQ (a->backgroundColour, juce::Colour (0xFF000000));
    EXPECT_EQ (a->textColour, juce::Colour (0xFFFFFFFF));
    EXPECT_EQ (b->backgroundColour, juce::Colour (0xFF102030));
    EXPECT_EQ (b->textColour, juce::Colour (0xFFFFFF00));

    ASSERT_EQ (a->items.size(), 3);
    EXPECT_EQ (a->items[0].value, juce::var (10));
    EXPECT_EQ (a->items[2].value, juce::var (0));
    EXPECT_EQ (a->selectedIndex, 1) << "Default 2 selects the item with ID 2";
    EXPECT_EQ (b->selectedIndex, 0) << "an unknown Default leaves the first item";

    // The attached label sits above unless LabelPosition says otherwise.
    auto* label = engine->getLabel ("label_for_roll_a");
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getAttachedComponent(), a);
    EXPECT_FALSE (label->isAttachedOnLeft());
    EXPECT_TRUE (values.empty());
}

TEST_F (SelectorTypeTest, RollerBoxReportsClicksAndUpdateSelectsItemOne)
{
    // The IDs are deliberately out of order: ID 1 sits at index 1 and ID 5 at index 0, so a test
    // on ID 1 cannot pass by taking the first item.
    build (product (control ("roll", "RollerBox", place, "",
                             "<Item ID='5' Text='Five'/><Item ID='1' Text='One'/><Item ID='9' Text='Nine'/>")));
    auto* box = find<OzmRollerBox> ("roll");
    ASSERT_NE (box, nullptr);

    // The box starts on index 0, so two clicks move to index 1 and then 2, and the reports carry
    // the IDs 1 and 9 found there, not the indices.
    WidgetTest::click (*box, { 100.0f, 50.0f });
    WidgetTest::click (*box, { 100.0f, 50.0f });
    EXPECT_EQ (values, (std::vector<ValueEvent> { { "roll", 1.0 }, { "roll", 9.0 } }));

    values.clear();
    engine->Update ("roll", 1.0, juce::dontSendNotification);
    EXPECT_EQ (box->selectedIndex, 1);
    EXPECT_TRUE (values.empty());

    // Moves the box away by hand, without a report, so that the next Update has a change to make.
    // This time it asks for a notification and gets one report.
    box->selectedIndex = 0;
    engine->Update ("roll", 1.0, juce::sendNotification);
    EXPECT_EQ (box->selectedIndex, 1);
    EXPECT_EQ (values, (std::vector<ValueEvent> { { "roll", 1.0 } }));

    // A value naming no item changes nothing and reports nothing.
    values.clear();
    engine->Update ("roll", 4.0, juce::sendNotification);
    EXPECT_EQ (box->selectedIndex, 1);
    EXPECT_TRUE (values.empty());
}

//==============================================================================
// ImgSlideSelector

TEST_F (SelectorTypeTest, SlideSelectorReportsPagesOnItsRangeAndUpdateTurnsToThem)
{
    // Four pages on a range from 10 to 40 lie 10 apart: 10, 20, 30 and 40.
    build (product (control ("sel", "ImgSlideSelector", "Label='Pages' Min='10' Max='40' PosX='20' PosY='30' Width='50' Height='40'",
                             "SlideImage='strip.png' Frames='4' ShowArrows='true' ArrowColor='0xFFFF0000'")));
    auto* selector = find<OzmImageSlideSelector> ("sel");
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (engine->getComponentLists().imageSlideSelectors.size(), 1);
    EXPECT_EQ (selector->pageCount, 4);
    EXPECT_EQ (selector->pageWidth, 50);
    EXPECT_TRUE (selector->showArrows);
    EXPECT_EQ (selector->arrowColour, juce::Colour (0xFFFF0000));
    EXPECT_EQ (selector->getBounds(), juce::Rectangle<int> (20, 30, 50, 40));
    EXPECT_EQ (selector->strip.getComponentID(), "sel");

    auto* label = engine->getLabel ("label_for_sel");
    ASSERT_NE (label, nullptr);
    EXPECT_FALSE (label->isAttachedOnLeft());

    // A click near the right edge steps one page: 10 + 30 * 1 / 3.
    WidgetTest::click (*selector, { 45.0f, 20.0f });
    EXPECT_EQ (values, (std::vector<ValueEvent> { { "sel", 20.0 } }));

    struct Case { double value; int page; };
    // Values between pages are cut off: 29.9 gives (29.9 - 10) / 30 * 3 = 1.99 and so page 1,
    // while 30 gives page 2. Values outside the range end on the last or first page. The order
    // matters too, as each case starts on a different page than it ends on and so has to move.
    const Case cases[] = { { 40.0, 3 }, { 10.0, 0 }, { 29.9, 1 }, { 30.0, 2 }, { 1000.0, 3 }, { -5.0, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        values.clear();
        engine->Update ("sel", c.value, juce::sendNotification);
        EXPECT_EQ (selector->selectedIndex, c.page);
        // Page n is shown when the strip lies n * 50 pixels to the left. Position alone is not
        // enough, so timer and animator must be idle as well.
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return selector->strip.getX() == -50 * c.page
                                                        && ! selector->animator.isAnimating()
                                                        && ! selector->isTimerRunning(); }, waitMs));
        // Checked after the strip has settled, so it covers the snap as well as the Update. This
        // control does not report back what Update set, even with sendNotification.
        EXPECT_TRUE (values.empty());
    }
}

TEST_F (SelectorTypeTest, SlideSelectorWithoutMouseLetsClicksThrough)
{
    build (product (control ("sel", "ImgSlideSelector", place, "SlideImage='strip.png' Frames='4' Mouse='false'")
                  + control ("sel_missing", "ImgSlideSelector", place, "SlideImage='nothing.png' Frames='4'")));
    auto* selector = find<OzmImageSlideSelector> ("sel");
    ASSERT_NE (selector, nullptr);
    // Both start as true, so the checks pass only if the call really writes false.
    bool self = true, children = true;
    selector->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // A picture that is not embedded builds a selector with nothing to show.
    auto* missing = find<OzmImageSlideSelector> ("sel_missing");
    ASSERT_NE (missing, nullptr);
    EXPECT_EQ (missing->getViewedComponent(), nullptr);
    // Nothing is compared here; painting without a strip just has to get through.
    WidgetTest::render (*missing);
}

//==============================================================================
// PadXY

TEST_F (SelectorTypeTest, PadStartsInTheMiddleAndReportsBothAxesByTheirIDs)
{
    // With a pad of 200, a knob of 40 and a margin of 10, the knob's corner travels from 10 to 200
    // - 40 = 160, which is 150 pixels. The middle is 10 + 75 = 85. The second pad names a knob
    // picture that does not exist and is not built at all.
    build (product (control ("pad", "PadXY", "PosX='20' PosY='30' Width='200' Height='200'",
                             "BackgroundImage='pad.png' KnobImage='knob.png' MarginX='10' MarginY='10' "
                             "ParameterID_X='cutoff' ParameterID_Y='resonance'")
                  + control ("pad_noknob", "PadXY", place, "BackgroundImage='pad.png' KnobImage='none.png'")));

    auto* pad = find<OzmPadXY> ("pad");
    ASSERT_NE (pad, nullptr);
    EXPECT_EQ (engine->getChildComponentByID ("pad_noknob"), nullptr);
    EXPECT_EQ (engine->getComponentLists().xyPads.size(), 1);
    EXPECT_EQ (pad->getBounds(), juce::Rectangle<int> (20, 30, 200, 200));
    EXPECT_EQ (pad->marginX, 10);
    EXPECT_EQ (pad->knobSize, juce::Point<int> (40, 40));
    EXPECT_EQ (pad->knobPosition, juce::Point<int> (85, 85)) << "the middle of the travel";
    EXPECT_TRUE (values.empty());

    // The knob is centred on the mouse: x = 200 - 20 = 180 is held at 160, the maximum, and y = 5
    // - 20 = -15 is held at 10, the minimum. X is reported before Y.
    pad->mouseDown (WidgetTest::makeEvent (*pad, { 200.0f, 5.0f }));
    EXPECT_EQ (values, (std::vector<ValueEvent> { { "cutoff", 1.0 }, { "resonance", 0.0 } }));

    // Update sets one axis through the ID it reports under, and reports nothing.
    values.clear();
    // Brings the knob back to the middle without a report, as the starting point for the table
    // below.
    pad->setValue (0.5f, 0.5f);

    struct Case { const char* id; double value; juce::Point<int> knob; juce::Point<float> shown; };
    // Each row builds on the one before, since Update touches a single axis and the other keeps
    // its value. The knob stops at the ends of its travel while the shown value may lie beyond: -3
    // is kept with the knob at 10, and 1e300 becomes the largest float. The control's own ID and
    // an empty ID change nothing.
    const Case cases[] = {
        { "cutoff",    1.0,     { 160, 85 },  { 1.0f, 0.5f } },
        { "resonance", 0.0,     { 160, 10 },  { 1.0f, 0.0f } },
        { "resonance", 1.0e300, { 160, 160 }, { 1.0f, std::numeric_limits<float>::max() } },
        { "cutoff",    -3.0,    { 10, 160 },  { -3.0f, std::numeric_limits<float>::max() } },
        { "pad",       0.5,     { 10, 160 },  { -3.0f, std::numeric_limits<float>::max() } },
        { "",          0.5,     { 10, 160 },  { -3.0f, std::numeric_limits<float>::max() } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        engine->Update (c.id, c.value, juce::sendNotification);
        EXPECT_EQ (pad->knobPosition, c.knob);
        EXPECT_EQ (pad->valueXY, c.shown);
    }

    EXPECT_TRUE (values.empty());
}

//==============================================================================
// Degenerate values

TEST_F (SelectorTypeTest, DegenerateAttributesBuildPaintAndReportFiniteValues)
{
    // The part before the bar goes on the Parameter element, the part after it on the nested one.
    // The rows cover a range of zero width, a reversed one whose width overflows a double, and
    // frame counts that are absent, zero, negative or far above the strip's 200 pixels.
    const char* selectors[] = {
        "Min='0' Max='1'|Frames='0'",
        "Min='0' Max='1'|Frames='1'",
        "Min='5' Max='5'|Frames='4'",
        "Min='1e308' Max='-1e308'|Frames='4'",
        "Min='0' Max='1'|Frames='-7'",
        "Min='0' Max='1'|Frames='100000'",
        "Min='0' Max='1'|",
    };

    // The first two pads are smaller than the 40 pixel knob, and the third has margins near the
    // limit of an int, where doubling one would overflow.
    const char* pads[] = {
        "Width='30' Height='30'|MarginX='10' MarginY='10'",
        "Width='0' Height='0'|",
        "Width='200' Height='200'|MarginX='2000000000' MarginY='-2000000000'",
        "Width='70' Height='70'|MarginX='10' MarginY='10'",
    };

    const char* rollers[] = { "Width='0' Height='0'|", "Width='1' Height='1'|", "Width='30' Height='200'|" };
    const char* menus[] = { "Width='0' Height='0'|ItemHeight='0'", "Width='-5' Height='-5'|ItemHeight='-30' ItemSpacing='500'",
                            "Width='200' Height='5000000'|ItemHeight='2000000000' AnimationTime='-1'" };

    // The empty third argument means that no character counts as a quote, so the single quotes of
    // the attributes stay in the text. A row that ends in a bar gives an empty second part.
    auto split = [] (const char* text) { return juce::StringArray::fromTokens (text, "|", ""); };

    juce::String parameters;
    // Counts on across all four kinds, so each ID is unique: sel0 to sel6, pad7 to pad10, roll11
    // to roll13 and menu14 to menu16.
    int n = 0;

    for (auto* s : selectors)
        parameters << control ("sel" + juce::String (n++), "ImgSlideSelector", split (s)[0] + " PosX='0' PosY='0' Width='50' Height='40'",
                               "SlideImage='strip.png' " + split (s)[1]);

    for (auto* p : pads)
        parameters << control ("pad" + juce::String (n++), "PadXY", split (p)[0] + " PosX='0' PosY='0'",
                               "KnobImage='knob.png' ParameterID_X='x' ParameterID_Y='y' " + split (p)[1]);

    for (auto* r : rollers)
        parameters << control ("roll" + juce::String (n++), "RollerBox", split (r)[0] + " PosX='0' PosY='0'", split (r)[1],
                               "<Item ID='1' Text='One'/><Item ID='2' Text='Two'/>");

    for (auto* m : menus)
        parameters << control ("menu" + juce::String (n++), "SlideMenu", split (m)[0] + " PosX='0' PosY='0'", split (m)[1],
                               "<Item ID='1' Text='One'/><Item Text='-'/>");

    build (product (parameters));
    const auto& lists = engine->getComponentLists();
    // The counts show that no odd value made the engine leave a control out. They are ASSERTs,
    // since the loops below would otherwise quietly check fewer controls.
    ASSERT_EQ (lists.imageSlideSelectors.size(), (int) std::size (selectors));
    ASSERT_EQ (lists.xyPads.size(), (int) std::size (pads));
    ASSERT_EQ (lists.rollerBoxes.size(), (int) std::size (rollers));
    ASSERT_EQ (lists.slideMenus.size(), (int) std::size (menus));

    juce::Image page (juce::Image::ARGB, 600, 400, true);
    juce::Graphics g (page);
    // Paints the page with its visible children. The menus are still hidden at this point and are
    // rendered one by one after they have been opened.
    engine->paintEntireComponent (g, true);

    for (auto* selector : lists.imageSlideSelectors)
    {
        SCOPED_TRACE (selector->getComponentID());

        for (auto value : { 0.0, 0.5, 1.0, 5.0, -1.0e308, 1.0e308 })
            engine->Update (selector->getComponentID(), value, juce::sendNotification);

        // One press each near the left edge, in the middle and near the right edge of the 50 pixel
        // selector.
        for (auto x : { 2.0f, 25.0f, 48.0f })
        {
            selector->mouseDown (WidgetTest::makeEvent (*selector, { x, 20.0f }));
            selector->mouseUp (WidgetTest::makeEvent (*selector, { x, 20.0f }, {}));
        }

        // Far beyond the end of the strip, so the selector is then painted at whatever position
        // the viewport allows.
        selector->setViewPosition (100000, 0);
        WidgetTest::render (*selector);
    }

    for (auto* pad : lists.xyPads)
    {
        // The last point lies outside each of the pads, as happens when a drag leaves the control.
        for (auto p : { juce::Point<float> (0, 0), juce::Point<float> (15, 15), juce::Point<float> (500, 500) })
        {
            pad->mouseDown (WidgetTest::makeEvent (*pad, p));
            pad->mouseUp (WidgetTest::makeEvent (*pad, p, {}));
        }

        WidgetTest::render (*pad);
    }

    for (auto* box : lists.rollerBoxes)
    {
        engine->Update (box->getComponentID(), 1.0, juce::sendNotification);
        WidgetTest::click (*box, { 0.0f, 0.0f });
        WidgetTest::render (*box);
    }

    for (auto* menu : lists.slideMenus)
    {
        engine->Update (menu->getComponentID(), 1.0, juce::sendNotification);
        WidgetTest::render (*menu);
        engine->Update (menu->getComponentID(), 0.0, juce::sendNotification);
    }

    // Gives the timers and animations started above time to run, longer than the menus' default of
    // 250 ms, before the page is painted again.
    TestSupport::pumpFor (700);
    engine->paintEntireComponent (g, true);

    for (auto& v : values)
        EXPECT_TRUE (std::isfinite (v.value)) << v;

    // Without a single report the loop above would pass without checking anything.
    EXPECT_FALSE (values.empty());
}
