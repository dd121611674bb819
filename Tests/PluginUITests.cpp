/*
 * Checks that XML descriptions are turned into the right components, and that those components
 * report back properly. Small helpers glue description strings together, and the fixture's build()
 * parses one into a fresh PluginUI whose value callbacks are collected in a vector. Resources
 * named by a description, such as included files, images and fonts, go into the fixture's map
 * before build(), because parsing looks them up. Tests then find controls by ID and compare
 * bounds, colours, fonts and reported events. Clicks and fades complete on the message loop, so
 * those tests pump it before they check the result.
 */
#include <gtest/gtest.h>

#include "TestPictures.h"
#include <BinaryData.h>
#include <map>
#include <vector>

#include "MessageLoop.h"
#include "TestResources.h"
#include "UIEngine/ControlFactory.h"
#include "UIEngine/PluginUI.h"
#include "UIEngine/UIDescription.h"

namespace
{
//==============================================================================
// Description snippets. Attribute values use single quotes.

juce::String product (const juce::String& panels,
                      const juce::String& rootAttributes = "Code='TST' Name='Test' Width='1024' Height='768'")
{
    // Passing rootAttributes replaces the whole default set, so a caller who gives just a size
    // also drops Code and Name. The default Code is the 'TST' that the expected value events
    // carry.
    return "<Product " + rootAttributes + "><MainWindow>" + panels + "</MainWindow></Product>";
}

// The arguments are pasted in without escaping, so a single quote inside one would end its
// attribute early. Passing an empty extra leaves Background out altogether, which is a different
// case from the default of Background=''.
juce::String panel (const juce::String& id, const juce::String& name, const juce::String& parameters,
                    const juce::String& extra = "Background=''")
{
    return "<Panel ID='" + id + "' Name='" + name + "' " + extra + ">" + parameters + "</Panel>";
}

// Layout attributes go on the Parameter and labelAttributes on the Label element inside it. The
// inner text comes before the Label and is how the tests slip in a Restriction. With an empty
// layout the engine's default bounds apply.
juce::String labelParameter (const juce::String& id, const juce::String& layout,
                             const juce::String& labelAttributes = {}, const juce::String& text = "text",
                             const juce::String& inner = {})
{
    return "<Parameter ID='" + id + "' Type='Label' " + layout + ">" + inner
         + "<Label " + labelAttributes + ">" + text + "</Label></Parameter>";
}

// No Label attribute is written, so a test that needs button text has to spell out its own
// Parameter.
juce::String textButtonParameter (const juce::String& id, const juce::String& layout,
                                  const juce::String& buttonAttributes = {})
{
    return "<Parameter ID='" + id + "' Type='TextButton' " + layout + "><TextButton " + buttonAttributes + "/></Parameter>";
}

using TestSupport::pngOfSize;

/** The release of a press at (1, 1) of the component, at pos, with the released button in mods. */
juce::MouseEvent mouseUpOn (juce::Component& component,
                            juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                            juce::Point<float> pos = { 1.0f, 1.0f }, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    // Event time and press time are the same instant and the click count is 1, so this is a single
    // short click. The dragged flag is passed in by the caller and is not worked out from pos,
    // which lets a test vary position and flag separately.
    return { juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, { 1.0f, 1.0f }, now, 1, dragged };
}

// Counts the bubbles among the desktop's top-level components. Callers compare with a count taken
// beforehand, so a bubble left by something else doesn't upset the result.
int bubblesOnDesktop()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::BubbleMessageComponent*> (desktop.getComponent (i)) != nullptr)
            ++count;

    return count;
}

// One call of onValueChange, kept so that whole sequences of calls can be compared, order
// included.
struct ValueEvent
{
    juce::String code, id;
    double value;

    bool operator== (const ValueEvent& other) const
    {
        // Exact comparison of the doubles is fine here because the tests expect plain values such
        // as 0.0 and no rounded results. A NaN would never compare equal, not even to itself.
        return code == other.code && id == other.id && value == other.value;
    }
};

// GoogleTest picks this up to print readable events when a comparison of ValueEvents fails.
std::ostream& operator<< (std::ostream& os, const ValueEvent& e)
{
    return os << "(" << e.code << ", " << e.id << ", " << e.value << ")";
}

//==============================================================================
class PluginUITest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The engine goes first, while the vector its onValueChange callback writes to still
        // exists.
        engine.reset();
    }

    /** Builds the description into a fresh, visible engine whose resources
        come from this fixture, and records its value callbacks. */
    PluginUI& build (const juce::String& description)
    {
        // Replacing the engine destroys the one from an earlier build(), so component pointers
        // from before are dead after a second call. The recorded values are not cleared.
        engine = std::make_unique<PluginUI>();
        // Has to be set before ParseXmlUI, since images, fonts and included files are resolved
        // while the description is parsed.
        engine->resourceLookup = TestSupport::lookupIn (resources);
        engine->setVisible (true);
        engine->ParseXmlUI (description);
        // Set after parsing, so the vector holds just what happens once the engine is built.
        engine->onValueChange = [this] (const juce::String& code, const juce::String& id, double value)
        {
            values.push_back ({ code, id, value });
        };
        return *engine;
    }

    // The name is the converted resource name, not the file name: a description that says
    // 'Sub.xml' needs the entry "Sub_xml". The stored bytes are UTF-8 without a terminating null.
    void addResource (const juce::String& name, const juce::String& text)
    {
        resources[name] = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // Searches the pages that are not shown as well, and gives nullptr when no control has the ID.
    // Needs a build() first, as it goes through the engine pointer.
    juce::Component* find (const juce::String& id) { return engine->getChildComponentByID (id); }

    TestSupport::ResourceMap resources;
    std::vector<ValueEvent> values;
    // Declared last so that it is also destroyed first, before the map and the vector above.
    std::unique_ptr<PluginUI> engine;
};

// A description of its own, included by others: a button placed from its own
// right edge, an inner label and two pages.
const juce::String subDescription =
    "<Product Code='SUB' Name='SubEngine' Width='200' Height='100'><MainWindow>"
    "<Panel ID='sub_one' Name='ONE' Background=''>"
    "<Parameter ID='btn_sub' Type='TextButton' Label='GO' PosX='right-50' PosY='5' Width='40' Height='20'><TextButton/></Parameter>"
    "<Parameter ID='btn_x' Type='TextButton' Label='X' PosX='5' PosY='5' Width='40' Height='20'><TextButton/></Parameter>"
    "<Parameter ID='lbl_inner' Type='Label' PosX='5' PosY='bottom-20' Width='100' Height='18'><Label>inner</Label></Parameter>"
    "</Panel>"
    "<Panel ID='sub_two' Name='TWO' Background=''/>"
    "</MainWindow></Product>";

// The Parameter has no ID of its own. Tests find the included engine as "SubEngine", the Name in
// its own description.
const juce::String includeParameter =
    "<Parameter Type='Include' PosX='300' PosY='200' Width='200' Height='100'><Include File='Sub.xml'/></Parameter>";
}

//==============================================================================
TEST (UIDescription, ColourStringsKeepTheLastEightHexDigits)
{
    // Characters that are not hex digits are skipped and the value keeps its last 32 bits. For
    // "0x1122334455" the digits are 0 1 1 2 2 3 3 4 4 5 5, of which the last eight give
    // 0x22334455.
    const std::pair<const char*, juce::uint32> cases[] = {
        { "0xFF101010", 0xFF101010 },
        { "FF101010",   0xFF101010 },
        { "0x80ff0000", 0x80FF0000 },
        { "#12 34-56 78", 0x12345678 },
        { "0x1122334455", 0x22334455 },
        { "red", 0x000000ED },          // only the hex digits "e" and "d" of the name count
        { "", 0 },
    };

    for (auto& [text, argb] : cases)
        EXPECT_EQ (UIDescription::parseColour (text).getARGB(), argb) << text;
}

// The two conversions differ in one point: ordinary resource names lose their dashes, while names
// of included files keep them.
TEST (UIDescription, ResourceNamesReplaceDotsAndDropDashes)
{
    EXPECT_EQ (UIDescription::resourceName ("cancel_w128.png"), "cancel_w128_png");
    // Each dot becomes an underscore, not just the last one, so "logo-big.v2.png" ends up as
    // "logobig_v2_png".
    EXPECT_EQ (UIDescription::resourceName ("logo-big.v2.png"), "logobig_v2_png");
    EXPECT_EQ (UIDescription::resourceName (""), "");
    // Someone who registers an included file with a dash in its name must therefore keep the dash
    // in the key.
    EXPECT_EQ (UIDescription::includeResourceName ("sub-panel.xml"), "sub-panel_xml");
}

TEST (UIDescription, NumbersAreReadLeniently)
{
    // Reading stops at the first character that doesn't fit, so "12px" gives 12 and "abc" gives 0.
    // Numbers too large for an int stop at its limits. The lowest one is written as -2147483647 -
    // 1 because 2147483648 is not an int literal.
    const std::pair<const char*, int> ints[] = {
        { "42", 42 }, { "  -7", -7 }, { "+3", 3 }, { "12px", 12 }, { "abc", 0 }, { "", 0 },
        { "99999999999999999999", 2147483647 }, { "-99999999999999999999", -2147483647 - 1 },
    };

    for (auto& [text, value] : ints)
        EXPECT_EQ (UIDescription::readInt (text), value) << text;

    // Unlike integers, which stop at their limits, a double that overflows or is not a number
    // becomes 0.
    const std::pair<const char*, double> doubles[] = {
        { "0.75", 0.75 }, { "-2.5", -2.5 }, { "abc", 0.0 }, { "1e999", 0.0 }, { "nan", 0.0 },
    };

    for (auto& [text, value] : doubles)
        EXPECT_EQ (UIDescription::readDouble (text), value) << text;

    // The fallback stands in for a missing attribute only. An attribute that is present but empty
    // is parsed like any other text and gives 0, so Width='' is not the same as no Width.
    juce::XmlElement element ("E");
    element.setAttribute ("Empty", "");
    EXPECT_EQ (UIDescription::readInt (element, "Missing", 640), 640);
    EXPECT_EQ (UIDescription::readInt (element, "Empty", 640), 0);       // present and empty
    EXPECT_EQ (UIDescription::readDouble (element, "Missing", 1.0), 1.0);
}

// The parts are colour, radius, x offset and y offset, in that order, and spaces after the commas
// are accepted.
TEST (UIDescription, ShadowHasFourCommaSeparatedParts)
{
    auto full = UIDescription::parseShadow ("0x80000000, 6, 2, -3");
    EXPECT_EQ (full.colour.getARGB(), 0x80000000u);
    EXPECT_EQ (full.radius, 6);
    EXPECT_EQ (full.offset, juce::Point<int> (2, -3));

    // With just two parts the offset stays at (0, 0) and the parts that were given still count.
    auto partial = UIDescription::parseShadow ("0xFF000000,4");
    EXPECT_EQ (partial.radius, 4);
    EXPECT_EQ (partial.offset, juce::Point<int>());
}

//==============================================================================
TEST_F (PluginUITest, RestrictionsDecideWhichParametersAreBuilt)
{
    struct Row { const char* restriction; bool built; };
    // The expectations take Mac and Standalone as matching tokens and Linux as not matching. When
    // both attributes match, HideIf wins. A quoted token keeps its space and its word order
    // matters: "Standalone Mac" matches, "Mac Standalone" does not.
    const Row rows[] = {
        { "<Restriction ShowIf='Mac'/>", true },
        { "<Restriction HideIf='Mac'/>", false },
        { "<Restriction ShowIf='Linux'/>", false },
        { "<Restriction ShowIf='Linux '/>", true },          // the empty token after the space matches
        { "<Restriction HideIf='Linux '/>", false },
        { "<Restriction ShowIf='Standalone'/>", true },
        { "<Restriction ShowIf='mac'/>", false },            // tokens are case-sensitive
        { "<Restriction ShowIf='Linux&#9;Mac'/>", true },    // any separator, any matching token
        { "<Restriction ShowIf='&quot;Standalone Mac&quot;'/>", true },
        { "<Restriction ShowIf='&quot;Mac Standalone&quot;'/>", false },
        { "<Restriction ShowIf='Mac' HideIf='Standalone'/>", false },
        { "<RESTRICTION HideIf='Mac'/>", false },            // tag ignores case
        { "<Restriction ShowIf=''/>", true },
        { "<Restriction/><Restriction HideIf='Mac'/>", true }, // only the first counts
    };

    juce::String parameters;

    // Each row becomes one label in a single panel, and the row index in its ID ties the built
    // label back to its row.
    for (size_t i = 0; i < std::size (rows); ++i)
        parameters << labelParameter ("lbl_" + juce::String ((int) i), {}, {}, "x", rows[i].restriction);

    build (product (panel ("p", "P", parameters)));

    for (size_t i = 0; i < std::size (rows); ++i)
        EXPECT_EQ (find ("lbl_" + juce::String ((int) i)) != nullptr, rows[i].built) << rows[i].restriction;
}

// The word 'last' refers to the bounds of the Parameter laid out before, and a new panel does not
// reset it.
TEST_F (PluginUITest, LastValuesCarryAcrossPanelsAndSkipRestrictedParameters)
{
    build (product (
        panel ("p1", "ONE",
               labelParameter ("first", "PosX='last' PosY='last' Width='last+0' Height='last+0'")
             + labelParameter ("a", "PosX='10' PosY='20' Width='30' Height='40'"))
      + panel ("p2", "TWO",
               labelParameter ("skipped", "PosX='500' PosY='500' Width='500' Height='500'", {}, "x",
                               "<Restriction HideIf='Mac'/>")
             + labelParameter ("b", "PosX='last+5' PosY='last+5' Width='last+0' Height='last+0'")
             + "<Parameter ID='unknown' Type='Knob' PosX='300' PosY='310' Width='50' Height='60'/>"
             + labelParameter ("c", "PosX='last' PosY='last+10' Width='last+1' Height='last+2'"))));

    // Nothing comes before this label, so 'last' stands for 0 in all four values and it gets an
    // empty rectangle at the origin.
    EXPECT_EQ (find ("first")->getBounds(), juce::Rectangle<int> (0, 0, 0, 0));
    EXPECT_EQ (find ("a")->getBounds(), juce::Rectangle<int> (10, 20, 30, 40));
    // Continues from "a" on the other panel: 10+5, 20+5, 30+0 and 40+0. The restricted label in
    // between, with its 500s, left no trace.
    EXPECT_EQ (find ("b")->getBounds(), juce::Rectangle<int> (15, 25, 30, 40));
    EXPECT_EQ (find ("skipped"), nullptr);
    EXPECT_EQ (find ("unknown"), nullptr);
    // The unknown type 'Knob' builds no control, yet its bounds still become the last ones: x
    // stays 300, y is 310+10, the width 50+1 and the height 60+2.
    EXPECT_EQ (find ("c")->getBounds(), juce::Rectangle<int> (300, 320, 51, 62));
}

// A single panel needs no tab bar, so its depth is 0 whatever TabHeight says.
TEST_F (PluginUITest, TabBarDepthFollowsPanelCountAndTabHeight)
{
    struct Row { const char* rootExtra; int panels; int depth; int indent; };
    // With two panels a missing or negative TabHeight gives the default of 30, while 'abc' is read
    // as 0 and gives a bar without any depth.
    const Row rows[] = {
        { "", 1, 0, 0 },
        { "", 2, 30, 0 },
        { "TabHeight='44'", 2, 44, 0 },
        { "TabHeight='44'", 1, 0, 0 },
        { "TabHeight='-1'", 2, 30, 0 },
        { "TabHeight='abc' Indent='6'", 2, 0, 6 },
    };

    for (auto& row : rows)
    {
        juce::String panels;

        for (int i = 0; i < row.panels; ++i)
            panels << panel ("p" + juce::String (i), "TAB" + juce::String (i), {});

        build (product (panels, juce::String ("Width='300' Height='200' ") + row.rootExtra));

        auto& tabs = engine->getTabbedComponent();
        EXPECT_EQ (tabs.getNumTabs(), row.panels) << row.rootExtra;
        EXPECT_EQ (tabs.getTabBarDepth(), row.depth) << row.rootExtra << " panels " << row.panels;
        // The button bar stays a child of the tabbed component in the one-panel case too, where
        // its depth is 0.
        EXPECT_EQ (tabs.getTabbedButtonBar().getParentComponent(), &tabs);
        EXPECT_EQ (engine->getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
        // The tabbed component fills the engine, with the tab bar inside that area and not added
        // on top of it.
        EXPECT_EQ (tabs.getBounds(), engine->getLocalBounds());
    }
}

TEST_F (PluginUITest, PanelsBecomeTabsWithDescriptionColourAndBackground)
{
    // The key for 'back-drop.png' is "backdrop_png", as the dash is dropped and the dot becomes an
    // underscore.
    resources["backdrop_png"] = pngOfSize (20, 10);

    build (product (
        panel ("p_image", "IMAGE", {}, "Background='back-drop.png' Color='0xFF123456'")
      + panel ("p_missing", "MISSING", {}, "Background='nothing.png'")
      + panel ("p_default", "DEFAULT", {}, "")
      + panel ("p_audio", "AUDIO", {}, "Background='' SpecialFunction='AudioMidiSettings'")));

    auto& panels = engine->getPanels();
    ASSERT_EQ (panels.size(), 4);

    // A panel's ID becomes its component name, while its Name is used for the tab and in the
    // description text.
    EXPECT_EQ (panels[0]->getName(), "p_image");
    EXPECT_EQ (panels[0]->getDescription(), "Panel: IMAGE");
    EXPECT_EQ (engine->getTabbedComponent().getTabBackgroundColour (0).getARGB(), 0xFF123456u);
    // This panel gives no Color, so its tab shows the default background colour.
    EXPECT_EQ (engine->getTabbedComponent().getTabBackgroundColour (2).getARGB(), 0xFF202020u);
    // Tabs are looked up by the panel's Name, and the case has to match.
    EXPECT_EQ (engine->getTabbedComponent().getTabContentComponentByTabName ("AUDIO"), panels[3]);
    EXPECT_EQ (engine->getTabbedComponent().getTabContentComponentByTabName ("audio"), nullptr);

    ASSERT_EQ (panels[0]->getNumChildComponents(), 1);
    auto* background = dynamic_cast<juce::ImageComponent*> (panels[0]->getChildComponent (0));
    ASSERT_NE (background, nullptr);
    // The image keeps its own 20 x 10 size at the top left corner and is not stretched to the
    // panel.
    EXPECT_EQ (background->getBounds(), juce::Rectangle<int> (0, 0, 20, 10));
    EXPECT_TRUE (background->isVisible());

    // An image that can't be found adds no component at all, so the panel has no empty placeholder
    // among its children.
    EXPECT_EQ (panels[1]->getNumChildComponents(), 0);
    EXPECT_EQ (panels[2]->getNumChildComponents(), 0);   // the default background names no resource
}

//==============================================================================
TEST_F (PluginUITest, IncludedEngineIsPlacedNamedAndLaysOutWithinItsOwnSize)
{
    addResource ("Sub_xml", subDescription);

    // The Include sits between two labels so that the second can show what 'last' means after it:
    // 300+10 for x, and 200 for y.
    build (product (panel ("p", "P",
        labelParameter ("lbl_before", "PosX='5' PosY='5' Width='50' Height='18'")
      + includeParameter
      + labelParameter ("lbl_after", "PosX='last+10' PosY='last' Width='20' Height='18'"))));

    // The included engine is a component of the including one and takes its ID from the Name in
    // its own description.
    auto* included = dynamic_cast<PluginUI*> (find ("SubEngine"));
    ASSERT_NE (included, nullptr);
    EXPECT_EQ (included->getBounds(), juce::Rectangle<int> (300, 200, 200, 100));
    EXPECT_TRUE (included->isVisible());
    EXPECT_EQ (included->productCode, "SUB");
    EXPECT_EQ (included->getTabbedComponent().getBounds(), included->getLocalBounds());

    // Its own layout ran against its own 200 x 100 at the origin.
    EXPECT_EQ (included->getChildComponentByID ("btn_sub")->getBounds(), juce::Rectangle<int> (150, 5, 40, 20));
    // 'bottom-20' is taken from the included height of 100 and gives 80, just as 'right-50' of the
    // width of 200 gives 150 for the button. Measured against the outer 1024 x 768 both would land
    // far outside.
    EXPECT_EQ (included->getChildComponentByID ("lbl_inner")->getBounds(), juce::Rectangle<int> (5, 80, 100, 18));

    // The including engine continues from the Include's own bounds.
    EXPECT_EQ (find ("lbl_after")->getBounds(), juce::Rectangle<int> (310, 200, 20, 18));
}

// An included engine passes value changes, tab changes and MIDI messages on to the engine that
// includes it.
TEST_F (PluginUITest, IncludedEngineForwardsAllThreeCallbacks)
{
    addResource ("Sub_xml", subDescription);
    build (product (panel ("p", "P", includeParameter)));

    auto* included = dynamic_cast<PluginUI*> (find ("SubEngine"));
    ASSERT_NE (included, nullptr);

    // With the including engine's callbacks empty, nothing is reported and nothing breaks.
    engine->onValueChange = nullptr;
    // No test code has set onTabChange or onMidiMessage on the including engine yet, so these
    // calls run into empty callbacks. An empty std::function throws when called, so forwarding has
    // to check it first.
    included->getKeyboardState().noteOn (1, 60, 0.5f);
    included->getTabbedComponent().setCurrentTabIndex (1);
    // Going back to the first tab matters for the later check, because selecting the tab that is
    // already current would not count as a change.
    included->getTabbedComponent().setCurrentTabIndex (0);

    std::vector<ValueEvent> forwarded;
    std::vector<std::pair<int, juce::String>> tabChanges;
    std::vector<juce::MidiMessage> midi;

    // These callbacks are set long after the include was built. Forwarding must therefore look
    // them up at the moment of the event and not keep a copy from build time.
    engine->onValueChange = [&] (const juce::String& code, const juce::String& id, double value) { forwarded.push_back ({ code, id, value }); };
    engine->onTabChange = [&] (int index, const juce::String& name) { tabChanges.emplace_back (index, name); };
    engine->onMidiMessage = [&] (const juce::MidiMessage& m) { midi.push_back (m); };

    auto* button = dynamic_cast<juce::Button*> (included->getChildComponentByID ("btn_sub"));
    ASSERT_NE (button, nullptr);
    // triggerClick posts the click to the message loop, so nothing is reported until the loop has
    // run.
    button->triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! forwarded.empty(); }, 5000));
    // The event carries the included engine's code 'SUB' and not the 'TST' of the engine that
    // passes it on.
    EXPECT_EQ (forwarded.front(), (ValueEvent { "SUB", "btn_sub", 0.0 }));

    included->getTabbedComponent().setCurrentTabIndex (1);
    // Exactly one entry, which shows that the earlier switches with empty callbacks were dropped
    // and not queued for later.
    ASSERT_EQ (tabChanges.size(), 1u);
    EXPECT_EQ (tabChanges[0], std::make_pair (1, juce::String ("TWO")));

    included->getKeyboardState().noteOn (2, 64, 0.5f);
    included->getKeyboardState().noteOff (2, 64, 0.0f);
    // MIDI messages are passed on within the noteOn and noteOff calls, so the loop needs no
    // pumping here.
    ASSERT_EQ (midi.size(), 2u);
    EXPECT_TRUE (midi[0].isNoteOn());
    EXPECT_EQ (midi[0].getChannel(), 2);
    EXPECT_EQ (midi[0].getNoteNumber(), 64);
    EXPECT_TRUE (midi[1].isNoteOff());
}

//==============================================================================
TEST_F (PluginUITest, LookupsFindTheCurrentPageOrAnyPage)
{
    // The ID "shared" is used on both pages on purpose, to pin down which one a search over all
    // pages returns.
    build (product (
        panel ("p1", "FIRST", labelParameter ("lbl_a", {}) + labelParameter ("shared", {}))
      + panel ("p2", "SECOND", labelParameter ("lbl_b", {}) + labelParameter ("shared", {}))));

    auto& panels = engine->getPanels();
    auto* b = find ("lbl_b");
    ASSERT_NE (b, nullptr);
    // Found although the second page is not the one shown.
    EXPECT_EQ (b->getParentComponent(), panels[1]);
    EXPECT_EQ (find ("shared")->getParentComponent(), panels[0]);   // first panel first
    EXPECT_EQ (find ("LBL_B"), nullptr);                            // IDs are case-sensitive
    EXPECT_EQ (find ("nothing"), nullptr);

    // The current-page search sees only the page shown.
    EXPECT_EQ (engine->getChildComponentByID ("lbl_b", nullptr, 0), nullptr);
    // With no start component, a last argument of 0 limits the search to the page now shown. The
    // plain find() call on the right searches all of them.
    EXPECT_EQ (engine->getChildComponentByID ("lbl_a", nullptr, 0), find ("lbl_a"));

    // After the switch the same two searches swap their results, so the limit follows the current
    // tab and is not tied to the first panel.
    engine->getTabbedComponent().setCurrentTabIndex (1);
    EXPECT_EQ (engine->getChildComponentByID ("lbl_b", nullptr, 0), b);
    EXPECT_EQ (engine->getChildComponentByID ("lbl_a", nullptr, 0), nullptr);

    // Starting from a page finds that page's controls whichever page is shown.
    EXPECT_EQ (engine->getChildComponentByID ("lbl_a", panels[0], 0), find ("lbl_a"));
    // With a page as the starting point, -1 finds the page's own controls just as 0 does.
    EXPECT_EQ (engine->getChildComponentByID ("lbl_a", panels[0], -1), find ("lbl_a"));
    EXPECT_EQ (engine->getChildComponentByID ("missing", panels[0], -1), nullptr);
}

// Captions are attached by calling ControlFactory directly, since a TextButton built from a
// description shows its Label on itself and gets no separate caption.
TEST_F (PluginUITest, GetLabelFindsAttachedLabelsAndLabelsOfIncludedEngines)
{
    addResource ("Sub_xml", subDescription);
    build (product (panel ("p", "P",
        textButtonParameter ("btn_top", "PosX='100' PosY='100' Width='80' Height='30'")
      + textButtonParameter ("btn_left", "PosX='400' PosY='100' Width='80' Height='30'")
      + includeParameter)));

    auto& panelComponent = *engine->getPanels()[0];
    // An empty element is enough, because the fields that attachLabel needs are filled in by hand
    // below.
    juce::XmlElement parameter ("Parameter");

    ControlFactory::ControlSpec top (parameter, panelComponent);
    top.id = "btn_top";
    top.label = "CAPTION";
    top.labelColour = "0xFF123456";
    top.labelSize = "20";

    auto* topButton = find ("btn_top");
    // A label position of "Top" makes labelOnLeft give false and the caption sits above its
    // control. An empty position puts it on the left.
    auto* caption = ControlFactory::attachLabel (*engine, *topButton, top, ControlFactory::labelOnLeft ("Top"));
    ASSERT_NE (caption, nullptr);
    // The caption's component ID is "label_for_" followed by the control's ID, and both lookups
    // find it under that ID. Its component name stays empty.
    EXPECT_EQ (engine->getLabel ("label_for_btn_top"), caption);
    EXPECT_EQ (find ("label_for_btn_top"), caption);
    EXPECT_EQ (caption->getText(), "CAPTION");
    EXPECT_EQ (caption->getName(), "");
    // labelSize is used as the font height directly. Label controls work differently and derive it
    // from their own height.
    EXPECT_FLOAT_EQ (caption->getFont().getHeight(), 20.0f);
    EXPECT_EQ (caption->findColour (juce::Label::textColourId).getARGB(), 0xFF123456u);
    EXPECT_EQ (caption->getAttachedComponent(), topButton);
    EXPECT_FALSE (caption->isAttachedOnLeft());
    EXPECT_EQ (caption->getBottom(), topButton->getY());            // sits above
    EXPECT_TRUE (caption->isVisible());

    ControlFactory::ControlSpec left (parameter, panelComponent);
    left.id = "btn_left";
    left.label = "SIDE";
    left.labelColour = "0xFFFFFFFF";
    left.labelSize = "15";
    auto* side = ControlFactory::attachLabel (*engine, *find ("btn_left"), left, ControlFactory::labelOnLeft (""));
    ASSERT_NE (side, nullptr);
    EXPECT_TRUE (side->isAttachedOnLeft());
    EXPECT_EQ (side->getRight(), find ("btn_left")->getX());          // sits to the left

    // Without caption text no label is made and nullptr comes back, so callers have to check the
    // result.
    left.label = "";
    EXPECT_EQ (ControlFactory::attachLabel (*engine, *find ("btn_left"), left, true), nullptr);

    // A label that lives in an included engine is found through it.
    auto* included = dynamic_cast<PluginUI*> (find ("SubEngine"));
    ASSERT_NE (included, nullptr);
    auto* inner = engine->getLabel ("lbl_inner");
    ASSERT_NE (inner, nullptr);
    // Asking the outer engine gives the very component that the included engine owns, not a copy.
    EXPECT_EQ (inner, included->getLabel ("lbl_inner"));
    EXPECT_EQ (inner->getText(), "inner");
    EXPECT_EQ (engine->getLabel ("nothing"), nullptr);
}

//==============================================================================
TEST_F (PluginUITest, UpdateSetsEveryMatchingControlAcrossListsAndIncludedEngines)
{
    // The included description also has a "btn_x", so one Update has to reach controls in both
    // engines.
    addResource ("Sub_xml", subDescription);
    build (product (panel ("p", "P",
        textButtonParameter ("btn_x", {}) + textButtonParameter ("btn_other", {}) + includeParameter)));

    // Controls of the JUCE classes the other lists hold, with the same ID.
    auto& lists = engine->getComponentLists();
    // The list takes ownership and the returned pointer is just for use here. These controls are
    // never put on a panel, so Update can reach them only through the lists.
    auto* toggle = lists.toggleButtons.add (std::make_unique<juce::ToggleButton>());
    auto* slider = lists.sliders.add (std::make_unique<juce::Slider>());
    auto* comboBox = lists.comboBoxes.add (std::make_unique<juce::ComboBox>());
    // Item IDs start at 1 because JUCE reserves 0 for "nothing selected".
    comboBox->addItem ("one", 1);
    comboBox->addItem ("two", 2);

    // The casts give all entries of the braced list the same type, which the range loop needs.
    for (juce::Component* c : { (juce::Component*) toggle, (juce::Component*) slider, (juce::Component*) comboBox })
        c->setComponentID ("btn_x");

    // Connects the hand-made controls to onValueChange. Without this, the checks for silent and
    // reported changes below would say nothing about these three.
    ControlFactory::listen (*engine, *toggle);
    ControlFactory::listen (*engine, *slider);
    ControlFactory::listen (*engine, *comboBox);

    auto* textButton = dynamic_cast<juce::Button*> (find ("btn_x"));
    auto* other = dynamic_cast<juce::Button*> (find ("btn_other"));
    auto* included = dynamic_cast<PluginUI*> (find ("SubEngine"));
    ASSERT_NE (textButton, nullptr);
    ASSERT_NE (included, nullptr);
    auto* innerButton = dynamic_cast<juce::Button*> (included->getChildComponentByID ("btn_x"));
    ASSERT_NE (innerButton, nullptr);

    // One value is applied to each kind of control in its own way: buttons switch on, the slider
    // moves to 1.0 and the combo box selects the item with ID 1.
    engine->Update ("btn_x", 1.0, juce::dontSendNotification);

    EXPECT_TRUE (textButton->getToggleState());
    EXPECT_TRUE (toggle->getToggleState());
    EXPECT_DOUBLE_EQ (slider->getValue(), 1.0);
    EXPECT_EQ (comboBox->getSelectedId(), 1);
    EXPECT_TRUE (innerButton->getToggleState());
    // A control with another ID in the same list must stay as it was.
    EXPECT_FALSE (other->getToggleState());
    EXPECT_TRUE (values.empty());

    // Values that cannot be shown, and unknown IDs, change nothing.
    engine->Update ("btn_x", std::numeric_limits<double>::quiet_NaN(), juce::sendNotificationSync);
    engine->Update ("nobody", 0.0, juce::sendNotificationSync);
    EXPECT_TRUE (textButton->getToggleState());
    EXPECT_TRUE (values.empty());

    // With notification every change is reported, the included engine's under its own code.
    engine->Update ("btn_x", 0.0, juce::sendNotificationSync);
    EXPECT_FALSE (toggle->getToggleState());
    // Zero is no item's ID, so the combo box ends up with nothing selected.
    EXPECT_EQ (comboBox->getSelectedId(), 0);

    // The comparison fixes the order as well as the content. The lists are updated in this order
    // and the included engine comes last, so reordering them inside Update would fail here.
    const std::vector<ValueEvent> expected {
        { "TST", "btn_x", 0.0 },   // toggle button
        { "TST", "btn_x", 0.0 },   // text button
        { "TST", "btn_x", 0.0 },   // slider
        { "TST", "btn_x", 0.0 },   // combo box: nothing selected
        { "SUB", "btn_x", 0.0 },   // included engine
    };
    EXPECT_EQ (values, expected);
}

//==============================================================================
TEST_F (PluginUITest, ShowFadesAControlInFromZero)
{
    // One label will be faded from half alpha, one starts hidden, and one lives on the page that
    // is not shown.
    build (product (panel ("p1", "ONE", labelParameter ("lbl_a", {}) + labelParameter ("lbl_hidden", {}))
                  + panel ("p2", "TWO", labelParameter ("lbl_other", {}))));

    auto* a = find ("lbl_a");
    auto* hidden = find ("lbl_hidden");
    auto* other = find ("lbl_other");
    // Starting at 0.5 lets the later check tell a fade that restarts from 0 from one that goes on
    // from the present value.
    a->setAlpha (0.5f);
    hidden->setVisible (false);
    other->setAlpha (0.5f);
    // Read back instead of comparing with 0.5, because a JUCE component stores its alpha in 8 bits
    // and returns a slightly different number.
    const float otherAlpha = other->getAlpha();

    // The unknown ID in the middle must not keep the entries after it from being handled.
    engine->ShowHideChildComponentList ({ "lbl_a", "missing", "lbl_hidden", "lbl_other" }, true);

    EXPECT_TRUE (a->isVisible());
    EXPECT_TRUE (hidden->isVisible());
    EXPECT_LT (a->getAlpha(), 0.5f);                       // restarted from 0
    EXPECT_EQ (other->getAlpha(), otherAlpha);             // not on the page shown: untouched

    // The fades run on the desktop's shared animator, so asking it is how the test learns that
    // both have ended.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! animator.isAnimating (a) && ! animator.isAnimating (hidden); }, 3000));
    EXPECT_FLOAT_EQ (a->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (hidden->getAlpha(), 1.0f);

    // A control that is already visible and opaque is left alone.
    engine->ShowHideChildComponentList ({ "lbl_a" }, true);
    EXPECT_FALSE (animator.isAnimating (a));
}

TEST_F (PluginUITest, HideFadesAShowingControlOutAndLeavesItHidden)
{
    build (product (panel ("p", "P", labelParameter ("lbl_a", {}))));
    // isShowing() needs a window on the desktop as well as the visible flag, and only a showing
    // control is faded out.
    engine->addToDesktop (0);
    auto* a = find ("lbl_a");
    ASSERT_TRUE (a->isShowing());

    auto& panelComponent = *engine->getPanels()[0];
    const int childrenBefore = panelComponent.getNumChildComponents();
    auto& animator = juce::Desktop::getInstance().getAnimator();

    engine->ShowHideChildComponentList ({ "lbl_a" }, false);

    EXPECT_FALSE (a->isVisible());
    EXPECT_TRUE (animator.isAnimating (a));
    EXPECT_EQ (panelComponent.getNumChildComponents(), childrenBefore + 1);   // the fading stand-in

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! animator.isAnimating (a); }, 3000));
    EXPECT_FALSE (a->isVisible());
    // The control is left at alpha 0, so making it visible again is not enough: showing it has to
    // bring the alpha back up, which the last step checks.
    EXPECT_FLOAT_EQ (a->getAlpha(), 0.0f);
    EXPECT_EQ (panelComponent.getNumChildComponents(), childrenBefore);

    // Shown again, it fades back in from 0.
    engine->ShowHideChildComponentList ({ "lbl_a" }, true);
    EXPECT_TRUE (a->isVisible());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! animator.isAnimating (a); }, 3000));
    EXPECT_FLOAT_EQ (a->getAlpha(), 1.0f);
}

// With nothing on screen there is nothing to fade, so the control is hidden directly.
TEST_F (PluginUITest, HidingAControlThatIsNotShowingIsImmediate)
{
    build (product (panel ("p", "P", labelParameter ("lbl_a", {}))));   // engine not on screen
    auto* a = find ("lbl_a");
    ASSERT_FALSE (a->isShowing());

    engine->ShowHideChildComponentList ({ "lbl_a" }, false);

    EXPECT_FALSE (a->isVisible());
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (a));
    // No fade was started, so the alpha stays at 1 here, whereas a faded control ends at 0.
    EXPECT_FLOAT_EQ (a->getAlpha(), 1.0f);
}

//==============================================================================
TEST_F (PluginUITest, MomentaryClickShowsHelpInABubbleAndReports)
{
    // The controls are built without help text, and the specs made by hand below supply it.
    build (product (panel ("p", "P",
        textButtonParameter ("btn_one", "PosX='10' PosY='10' Width='80' Height='30'")
      + textButtonParameter ("btn_two", "PosX='200' PosY='10' Width='80' Height='30'"))));
    engine->addToDesktop (0);

    juce::XmlElement parameter ("Parameter");
    ControlFactory::ControlSpec one (parameter, *engine->getPanels()[0]);
    one.id = "btn_one";
    one.helpText = "First help";
    // Copies the first spec, so the two differ just in ID and help text.
    ControlFactory::ControlSpec two = one;
    two.id = "btn_two";
    two.helpText = "Second help";
    ControlFactory::ControlSpec silent = one;
    silent.helpText = {};

    const int bubblesBefore = bubblesOnDesktop();

    // momentaryClick returns a function to be used as a click handler. The trailing brackets call
    // it at once, so no message loop is needed.
    ControlFactory::momentaryClick (*engine, *find ("btn_one"), one)();
    auto* first = engine->getBubbleMessage();
    ASSERT_NE (first, nullptr);
    // The help text is also set as the bubble's title, which gives the test a way to read which
    // message is shown.
    EXPECT_EQ (first->getTitle(), "First help");
    EXPECT_TRUE (first->isOnDesktop());
    EXPECT_TRUE (first->isAlwaysOnTop());
    EXPECT_EQ (first->findColour (juce::BubbleComponent::backgroundColourId).getARGB(), 0xE6E7E7E7u);
    EXPECT_EQ (first->findColour (juce::BubbleComponent::outlineColourId).getARGB(), 0xFF000000u);
    EXPECT_EQ (bubblesOnDesktop(), bubblesBefore + 1);

    ControlFactory::momentaryClick (*engine, *find ("btn_two"), two)();
    ASSERT_NE (engine->getBubbleMessage(), nullptr);
    // The engine holds one bubble at a time, so a second click replaces the first message with its
    // own.
    EXPECT_EQ (engine->getBubbleMessage()->getTitle(), "Second help");
    EXPECT_EQ (bubblesOnDesktop(), bubblesBefore + 1);     // the first one is gone at once

    // Without help text there is no new bubble, but the click is reported.
    auto* current = engine->getBubbleMessage();
    ControlFactory::momentaryClick (*engine, *find ("btn_one"), silent)();
    EXPECT_EQ (engine->getBubbleMessage(), current);

    // All three clicks are reported with the value 0.0, including the one without help text.
    const std::vector<ValueEvent> expected { { "TST", "btn_one", 0.0 }, { "TST", "btn_two", 0.0 }, { "TST", "btn_one", 0.0 } };
    EXPECT_EQ (values, expected);
}

//==============================================================================
TEST_F (PluginUITest, LabelFontJustificationAndStyleFollowTheDescription)
{
    struct Row { const char* attributes; int height; float fontHeight; int justification; bool bold, italic; };
    // The expected font heights fit 0.75 times the control height minus 3, but not below 6: a
    // height of 18 gives 10.5, 32 gives 21, and 10 would give 4.5 and so gets 6. Justify and Style
    // ignore case, and a centre word wins over 'right'. A font that can't be found leaves the
    // label with a usable font.
    const Row rows[] = {
        { "Justify='Centered'",                  18, 10.5f, juce::Justification::centred,      false, false },
        { "Justify='Right'",                     18, 10.5f, juce::Justification::centredRight, false, false },
        { "Justify='Left'",                      18, 10.5f, juce::Justification::centredLeft,  false, false },
        { "Justify='CENTER right'",              18, 10.5f, juce::Justification::centred,      false, false },
        { "Style='Bold Italic'",                 10, 6.0f,  juce::Justification::centredLeft, true,  true  },
        { "Style='bold'",                        32, 21.0f, juce::Justification::centredLeft, true,  false },
        { "Style=''",                            32, 21.0f, juce::Justification::centredLeft, false, false },
        { "FontFace='missing-font.ttf'",         12, 6.0f,  juce::Justification::centredLeft, false, false },
    };

    juce::String parameters;

    // All rows share one panel, and the index in the ID leads back to the row that is being
    // checked.
    for (size_t i = 0; i < std::size (rows); ++i)
        parameters << labelParameter ("lbl_" + juce::String ((int) i),
                                      "Height='" + juce::String (rows[i].height) + "'", rows[i].attributes);

    build (product (panel ("p", "P", parameters)));

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        // getLabel is used instead of find because it returns a juce::Label, so font and
        // justification can be read without a cast.
        auto* label = engine->getLabel ("lbl_" + juce::String ((int) i));
        ASSERT_NE (label, nullptr) << rows[i].attributes;
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), rows[i].fontHeight) << rows[i].attributes;
        EXPECT_EQ (label->getJustificationType().getFlags(), rows[i].justification) << rows[i].attributes;
        EXPECT_EQ (label->getFont().isBold(), rows[i].bold) << rows[i].attributes;
        EXPECT_EQ (label->getFont().isItalic(), rows[i].italic) << rows[i].attributes;
    }
}

// A Label control takes its text and colours from the Label element, and the Parameter's Label and
// LabelColor attributes have no effect on it.
TEST_F (PluginUITest, LabelColoursTextAndIdentity)
{
    build (product (panel ("p", "P",
        "<Parameter ID='lbl_text' Type='Label' Label='ignored' LabelColor='0xFF00FF00' PosX='7' PosY='8' Width='90' Height='20'>"
        "  \t<Label Color='0xFF101010' BackgroundColor='0x80FF0000'>\t First line\n   second\tline  </Label>\n</Parameter>"
      + labelParameter ("lbl_defaults", {})
      + "<Parameter Type='Label'><Label>one</Label></Parameter>"
      + "<Parameter Type='Label'><Label>two</Label></Parameter>")));

    auto* label = engine->getLabel ("lbl_text");
    ASSERT_NE (label, nullptr);
    // Whitespace at both ends is trimmed and the tab inside is removed without leaving a space, so
    // "second" and "line" join. The line break and the spaces after it are kept.
    EXPECT_EQ (label->getText(), "First line\n   secondline");
    EXPECT_EQ (label->getName(), "lbl_text");
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (7, 8, 90, 20));
    EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0xFF101010u);
    EXPECT_EQ (label->findColour (juce::Label::backgroundColourId).getARGB(), 0x80FF0000u);
    EXPECT_EQ (label->getTitle(), "");
    EXPECT_EQ (engine->getLabel ("label_for_lbl_text"), nullptr);   // a Label gets no caption

    auto* defaults = engine->getLabel ("lbl_defaults");
    ASSERT_NE (defaults, nullptr);
    // Without attributes a label has white text on a transparent background and sits at (5, 5)
    // with a size of 64 x 32.
    EXPECT_EQ (defaults->findColour (juce::Label::textColourId).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (defaults->findColour (juce::Label::backgroundColourId).getARGB(), 0x00000000u);
    EXPECT_EQ (defaults->getBounds(), juce::Rectangle<int> (5, 5, 64, 32));

    // Labels without an ID are numbered by the labels that exist when they are made.
    auto* one = engine->getLabel ("_unnamed_label_2");
    // Two labels exist before the unnamed ones, so the first becomes number 2 and, as it counts
    // too, the next becomes number 3.
    auto* two = engine->getLabel ("_unnamed_label_3");
    ASSERT_NE (one, nullptr);
    ASSERT_NE (two, nullptr);
    EXPECT_EQ (one->getText(), "one");
    EXPECT_EQ (two->getText(), "two");
}

// The Mouse attribute decides which class is built: 'true' gives a ClickableLabel, 'false' a label
// of another class that ignores the mouse.
TEST_F (PluginUITest, ClickableLabelsReportReleasesAndPlainLabelsLetClicksThrough)
{
    build (product (panel ("p", "P",
        labelParameter ("lbl_click", {}, "Mouse='true'") + labelParameter ("lbl_plain", {}, "Mouse='false'"))));

    auto* clickable = dynamic_cast<PluginUI::ClickableLabel*> (engine->getLabel ("lbl_click"));
    ASSERT_NE (clickable, nullptr);
    EXPECT_EQ (clickable->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // The handler is called directly with a made-up event, so the report arrives before the next
    // line runs.
    clickable->mouseUp (mouseUpOn (*clickable));
    const std::vector<ValueEvent> expected { { "TST", "lbl_click", 0.0 } };
    EXPECT_EQ (values, expected);

    // Only a plain primary-button click counts: not a right or Control click,
    // nor a press dragged away or moved before its release.
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys controlLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    clickable->mouseUp (mouseUpOn (*clickable, right));
    clickable->mouseUp (mouseUpOn (*clickable, controlLeft));
    // The label is 64 x 32, and the three events split the conditions: (200, 10) is outside and
    // dragged, (-3, 10) is outside without the drag flag, and (20, 10) is inside but dragged.
    // Either condition alone must be enough to drop the click.
    clickable->mouseUp (mouseUpOn (*clickable, left, { 200.0f, 10.0f }, true));
    clickable->mouseUp (mouseUpOn (*clickable, left, { -3.0f, 10.0f }));
    clickable->mouseUp (mouseUpOn (*clickable, left, { 20.0f, 10.0f }, true));
    EXPECT_EQ (values, expected);

    auto* plain = engine->getLabel ("lbl_plain");
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (dynamic_cast<PluginUI::ClickableLabel*> (plain), nullptr);
    // Both start as true, so a false afterwards must come from the label and not from the initial
    // value.
    bool self = true, children = true;
    plain->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // With no callback set, a release does nothing.
    engine->onValueChange = nullptr;
    clickable->mouseUp (mouseUpOn (*clickable));
    // Still the one event from the first click.
    EXPECT_EQ (values.size(), 1u);
}

// A font file from the system plays the part of an embedded resource, so the test has a real
// typeface to load.
TEST_F (PluginUITest, LabelUsesAnEmbeddedFontWhenItExists)
{
    const juce::File fontFile ("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    ASSERT_TRUE (fontFile.existsAsFile()) << "fonts-dejavu-core is a build dependency";
    // The map entry is created by this access and filled from the file. It has to happen before
    // build(), and the key follows from 'Serif-Face.ttf' by dropping the dash and replacing the
    // dot.
    fontFile.loadFileAsData (resources["SerifFace_ttf"]);

    build (product (panel ("p", "P",
        labelParameter ("lbl_font", "Height='30'", "FontFace='Serif-Face.ttf' Style='Bold'"))));

    auto* label = engine->getLabel ("lbl_font");
    ASSERT_NE (label, nullptr);
    // The name comes from inside the font data and not from the resource name, which shows that
    // the typeface was really loaded.
    EXPECT_EQ (label->getFont().getTypefaceName(), "DejaVu Serif");
    // The same rule as for other labels: 30 * 0.75 - 3 is 19.5.
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 19.5f);
    EXPECT_TRUE (label->getFont().isBold());
}

//==============================================================================
TEST_F (PluginUITest, TextButtonTakesTextTitleColourAndReportsClicks)
{
    // The middle part is wrapped in juce::String because two plain string literals can't be joined
    // with a plus sign. The third button also shows that the element's tag ignores case.
    build (product (panel ("p", "P",
        "<Parameter ID='btn_a' Type='TextButton' Label='DOWNLOAD' Title='Download it' PosX='10' PosY='20' Width='100' Height='30'>"
        "<TextButton Color='0xFF606060' AutoRepeat='true'/></Parameter>"
      + juce::String ("<Parameter ID='btn_b' Type='TextButton' Label='B'><TextButton/></Parameter>")
      + "<Parameter ID='btn_c' Type='TextButton' Label='C' Title='T' HelpText='Help'><TEXTBUTTON/></Parameter>")));

    auto* a = dynamic_cast<juce::TextButton*> (find ("btn_a"));
    auto* b = dynamic_cast<juce::TextButton*> (find ("btn_b"));
    auto* c = dynamic_cast<juce::TextButton*> (find ("btn_c"));
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    ASSERT_NE (c, nullptr);

    EXPECT_EQ (a->getButtonText(), "DOWNLOAD");
    // The Label attribute serves as both the button's text and its component name.
    EXPECT_EQ (a->getName(), "DOWNLOAD");
    EXPECT_EQ (a->getTitle(), "Download it");
    EXPECT_EQ (b->getTitle(), "B");          // no Title: the Label
    EXPECT_EQ (c->getTitle(), "Help");       // HelpText wins
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (10, 20, 100, 30));
    EXPECT_EQ (a->findColour (juce::TextButton::buttonColourId).getARGB(), 0xFF606060u);
    // Without a Color attribute the button's background colour is fully transparent.
    EXPECT_EQ (b->findColour (juce::TextButton::buttonColourId).getARGB(), 0x00000000u);
    // The Label is already shown on the button itself, so no separate caption is made.
    EXPECT_EQ (engine->getLabel ("label_for_btn_a"), nullptr);

    a->triggerClick();
    // The click arrives through the message loop. A timeout makes the assertion fail instead of
    // leaving the test hanging.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! values.empty(); }, 5000));
    EXPECT_EQ (values.front(), (ValueEvent { "TST", "btn_a", 0.0 }));
}

//==============================================================================
TEST_F (PluginUITest, EmbeddedDescriptionBuildsItsLabelsAndButtonAtTheirBounds)
{
    engine = std::make_unique<PluginUI>();   // the program's own resources
    engine->setVisible (true);

    int size = 0;
    // getNamedResource also fills in size, which is passed on so that the text ends at the right
    // byte.
    auto* data = BinaryData::getNamedResource ("Tarnwick_xml", size);
    ASSERT_NE (data, nullptr);
    engine->ParseXmlUI (juce::String::fromUTF8 (data, size));

    EXPECT_EQ (engine->productCode, "KRVL");
    EXPECT_EQ (engine->productName, "Brindle Moor Installer");
    EXPECT_EQ (engine->getBounds(), juce::Rectangle<int> (0, 0, 1024, 768));
    // Tabs keep the order of the panels in the description.
    EXPECT_EQ (engine->getTabbedComponent().getTabNames(), juce::StringArray ("MAIN", "SEARCH RESULTS"));
    EXPECT_EQ (engine->getTabbedComponent().getTabBarDepth(), 30);
    EXPECT_EQ (engine->getPanels()[0]->getName(), "panel_main");
    EXPECT_EQ (engine->getPanels()[1]->getName(), "panel_search_results");

    const std::pair<const char*, juce::Rectangle<int>> bounds[] = {
        { "lbl_Title",             { 200, 0, 300, 32 } },
        { "lbl_Help",              { 924, 5, 80, 18 } },
        { "lbl_Search",            { 924, 30, 80, 18 } },
        { "btn_DownloadExtraFile", { 910, 688, 100, 30 } },
        { "lbl_CustomPath",        { 10, 738, 1004, 18 } },
    };

    for (auto& [id, rect] : bounds)
    {
        auto* control = engine->getChildComponentByID (id);
        ASSERT_NE (control, nullptr) << id;
        EXPECT_EQ (control->getBounds(), rect) << id;
        // All of these controls belong to the first panel, and the search over all pages finds
        // them there.
        EXPECT_EQ (control->getParentComponent(), engine->getPanels()[0]) << id;
    }

    // The cast succeeds just for a ClickableLabel, so it also proves that the title reacts to
    // clicks.
    auto* title = dynamic_cast<PluginUI::ClickableLabel*> (engine->getLabel ("lbl_Title"));
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->getText(), "Downloader / Installer");
    EXPECT_TRUE (title->getFont().isBold());
    EXPECT_TRUE (title->getFont().isItalic());
    // The height follows from the title's height of 32: 32 * 0.75 - 3 is 21. In the same way the
    // 18 high help label gets 10.5.
    EXPECT_FLOAT_EQ (title->getFont().getHeight(), 21.0f);
    EXPECT_EQ (title->getJustificationType().getFlags(), juce::Justification::centred);
    EXPECT_EQ (title->findColour (juce::Label::textColourId).getARGB(), 0xFF101010u);

    auto* help = engine->getLabel ("lbl_Help");
    ASSERT_NE (help, nullptr);
    EXPECT_EQ (help->getText(), "Help?");
    EXPECT_EQ (help->getJustificationType().getFlags(), juce::Justification::centredRight);
    EXPECT_FLOAT_EQ (help->getFont().getHeight(), 10.5f);

    auto* path = dynamic_cast<PluginUI::ClickableLabel*> (engine->getLabel ("lbl_CustomPath"));
    ASSERT_NE (path, nullptr);
    EXPECT_EQ (path->getText(), "Destination: System Temporary Directory");

    auto* download = dynamic_cast<juce::TextButton*> (engine->getChildComponentByID ("btn_DownloadExtraFile"));
    ASSERT_NE (download, nullptr);
    EXPECT_EQ (download->getButtonText(), "DOWNLOAD");
    EXPECT_EQ (download->getTitle(), "Download selected extra file");
    EXPECT_EQ (download->findColour (juce::TextButton::buttonColourId).getARGB(), 0xFF606060u);

    // The commented-out button is not built.
    EXPECT_EQ (engine->getChildComponentByID ("btn_About"), nullptr);
}

//==============================================================================
TEST_F (PluginUITest, BadInputBuildsWhatCanBeBuiltAndNeverCrashes)
{
    // One bad description and what should be left of it: the number of panels, IDs that must
    // exist, IDs that must not, and the engine's size.
    struct Row
    {
        juce::String description;
        int panels;
        std::vector<const char*> present;
        std::vector<const char*> absent;
        juce::Rectangle<int> engineBounds;
    };

    const juce::Rectangle<int> standard (0, 0, 1024, 768);
    // The engine's size when a description gives none or is turned down as a whole.
    const juce::Rectangle<int> untouched (0, 0, 640, 480);

    // Text that is not well-formed, or has another root element, is dropped completely, so its
    // Width='10' has no effect. A proper root still sets the size without any MainWindow, and
    // 'abc' and '-5' both end up as 0.
    const Row rows[] = {
        { "", 0, {}, {}, untouched },
        { "this is not xml", 0, {}, {}, untouched },
        { "<Product Width='10'><MainWindow><Panel Name='A'>", 0, {}, {}, untouched },
        { "<Other Width='10'><MainWindow><Panel Name='A'/></MainWindow></Other>", 0, {}, {}, untouched },
        { "<Product Width='abc' Height='-5'/>", 0, {}, {}, { 0, 0, 0, 0 } },
        { "<Product Width='300' Height='200'><Window/></Product>", 0, {}, {}, { 0, 0, 300, 200 } },
        // Root and MainWindow ignore case; Panel and Parameter do not; the type element does.
        { "<PRODUCT><mainwindow><Panel Name='A'>"
          "<Parameter ID='ok' Type='Label'><LABEL>x</LABEL></Parameter>"
          "<parameter ID='lower_parameter' Type='Label'><Label>x</Label></parameter>"
          "</Panel><panel Name='B'/></mainwindow></PRODUCT>",
          1, { "ok" }, { "lower_parameter" }, untouched },
        { product (panel ("p", "P",
              "<Parameter ID='unknown' Type='Knobbly'><Knobbly/></Parameter>"
              "<Parameter ID='wrong_case' Type='label'><Label>x</Label></Parameter>"
              "<Parameter ID='no_label_element' Type='Label'>text</Parameter>"
              "<Parameter ID='no_button_element' Type='TextButton' Label='B'/>"
              "<Parameter Type='Include'><Include File='missing.xml'/></Parameter>"
              "<Parameter Type='Include'><Include File=''/></Parameter>"
              "<Parameter Type='Include'/>"
              "<Parameter ID='no_type'><Label>x</Label></Parameter>"
              + labelParameter ("odd_numbers", "PosX='abc' PosY='--' Width='1e999' Height='x' Min='x' Max='nan' Default='1e999' LabelSize='big'")
              + labelParameter ("huge", "PosX='99999999999999999999' PosY='right+2147483647' Width='99999999999%' Height='-5'")
              + textButtonParameter ("bad_colour", {}, "Color='not a colour'"),
              "Background='missing.png' Color='zz'")),
          1, { "odd_numbers", "huge", "bad_colour" },
          { "unknown", "wrong_case", "no_label_element", "no_button_element", "no_type" }, standard },
    };

    // Each row gets a fresh engine, so a size or panel from one description can't leak into the
    // next.
    for (auto& row : rows)
    {
        build (row.description);
        // Adds the start of the description to failure messages, since the checks below are the
        // same for each row.
        SCOPED_TRACE (row.description.substring (0, 80).toStdString());

        EXPECT_EQ (engine->getPanels().size(), row.panels);
        EXPECT_EQ (engine->getBounds(), row.engineBounds);
        // An Include with an unknown file, an empty file name or no Include element adds no
        // engine, not even an empty one.
        EXPECT_TRUE (engine->getComponentLists().includedEngines.isEmpty());

        for (auto* id : row.present)
            EXPECT_NE (find (id), nullptr) << id;

        for (auto* id : row.absent)
            EXPECT_EQ (find (id), nullptr) << id;
    }

    // Absurd numbers are kept within a range the framework can work with, and
    // no control is larger than the largest a description may build.
    build (rows[std::size (rows) - 1].description);
    // 'abc', '--' and 'x' are read as 0. The width '1e999' is read as an integer here, so just the
    // leading 1 counts.
    EXPECT_EQ (find ("odd_numbers")->getBounds(), juce::Rectangle<int> (0, 0, 1, 0));
    // Both positions are cut to 1 << 24, which is 16777216, and the percentage width stops at
    // maximumSide. The negative height becomes 0.
    EXPECT_EQ (find ("huge")->getBounds(), juce::Rectangle<int> (1 << 24, 1 << 24, PluginUI::maximumSide, 0));
}

// Without a stop, a description that names itself would go on building engines until memory or the
// stack ran out.
TEST_F (PluginUITest, ADescriptionThatIncludesItselfIsBuiltOnce)
{
    // The file includes itself under the same name that the outer description uses for it.
    addResource ("Loop_xml",
                 "<Product Code='LOOP' Name='Loop' Width='100' Height='100'><MainWindow><Panel Name='A'>"
                 "<Parameter ID='lbl_loop' Type='Label'><Label>loop</Label></Parameter>"
                 "<Parameter Type='Include'><Include File='Loop.xml'/></Parameter>"
                 "</Panel></MainWindow></Product>");

    build (product (panel ("p", "P", "<Parameter Type='Include'><Include File='Loop.xml'/></Parameter>")));

    // The first include is built as usual, so the file is not refused altogether.
    ASSERT_EQ (engine->getComponentLists().includedEngines.size(), 1);
    auto* loop = engine->getComponentLists().includedEngines[0];
    EXPECT_NE (loop->getLabel ("lbl_loop"), nullptr);
    // The inner include is the one left out, while the label next to it was still built.
    EXPECT_TRUE (loop->getComponentLists().includedEngines.isEmpty());
}
