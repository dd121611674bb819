// How the engine builds the rocker switch, single-image button, custom combo
// box and HTML view from a UI description, their drop shadows, and the
// program's own embedded description.

#include <gtest/gtest.h>

#include "TestPictures.h"
#include "TestResources.h"
#include <BinaryData.h>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "MessageLoop.h"
#include "WidgetTestSupport.h"
#include "UIEngine/ControlFactory.h"
#include "UIEngine/PluginUI.h"
#include "Widgets/OzmRockerSwitch.h"

namespace
{
// Upper limit for each wait in these tests. A condition that comes true earlier ends the wait, so
// a larger value costs time only when a test fails.
constexpr int waitMs = 3000;

//==============================================================================
// Description snippets. Attribute values use single quotes.

juce::String product (const juce::String& parameters)
{
    // Puts the given controls on a single page, which page() then finds as panel 0. The product
    // code CT is the one that the expected value events carry.
    return "<Product Code='CT' Name='Controls' Width='600' Height='400'><MainWindow>"
           "<Panel ID='page' Name='PAGE' Background=''>" + parameters + "</Panel></MainWindow></Product>";
}

/** A Parameter of the given type with its type element. */
juce::String control (const juce::String& id, const juce::String& type, const juce::String& parameterAttributes,
                      const juce::String& typeAttributes = {}, const juce::String& children = {})
{
    // The first attribute string goes on the Parameter element, the second on the nested element
    // named after the type, and the children inside that one. Everything is joined as it stands,
    // without escaping, so a value must not contain a single quote or characters special to XML.
    return "<Parameter ID='" + id + "' Type='" + type + "' " + parameterAttributes + ">"
         + "<" + type + " " + typeAttributes + ">" + children + "</" + type + "></Parameter>";
}

juce::MemoryBlock pngOfSize (int width, int height)
{
    // The colour is the same for each picture here, since the tests look only at whether a picture
    // loads and at its size.
    return TestSupport::pngOfSize (width, height, juce::Colours::orange);
}

// One call of the engine's value callback, kept so that a test can compare the whole sequence of
// reports, including their order and number, with a list of expected ones.
struct ValueEvent
{
    juce::String code, id;
    double value;

    bool operator== (const ValueEvent& other) const
    {
        // Comparing the doubles exactly is fine here, because the expected values are small whole
        // numbers such as 0, 1 and 3, which a double holds without rounding.
        return code == other.code && id == other.id && value == other.value;
    }
};

// GoogleTest finds this operator through the namespace of ValueEvent and uses it to print events
// when a comparison fails; without it the message would show raw bytes.
std::ostream& operator<< (std::ostream& os, const ValueEvent& e)
{
    return os << "(" << e.code << ", " << e.id << ", " << e.value << ")";
}

// findColour falls back to the look-and-feel when the component has no colour of its own. A test
// that must know whether the colour was set on the component itself needs isColourSpecified as
// well.
juce::uint32 argb (const juce::Component& c, int colourId) { return c.findColour (colourId).getARGB(); }

//==============================================================================
class ControlTypeTest : public ::testing::Test
{
protected:
    // The order matters: the mouse holds on to the engine and has to go first, and the engine has
    // to go before the cache is emptied, because the cache drops only pictures that nobody else
    // still uses.
    void TearDown() override
    {
        mouse.reset();
        engine.reset();

        // The image cache knows decoded pictures by the address of their data;
        // a later test's resource may reuse the address of this one's.
        juce::ImageCache::releaseUnusedImages();
    }

    /** Builds the description into a fresh, visible engine whose resources
        come from this fixture, and records its value callbacks. */
    PluginUI& build (const juce::String& description)
    {
        // The mouse still refers to the engine of an earlier build, so it is dropped before that
        // engine is replaced. Pointers to controls of the earlier engine are invalid from here on.
        mouse.reset();
        engine = std::make_unique<PluginUI>();
        // Set before parsing, because controls look up their pictures and pages while they are
        // being built. A test therefore fills resources before it calls build.
        engine->resourceLookup = TestSupport::lookupIn (resources);
        engine->setVisible (true);
        engine->ParseXmlUI (description);
        // Attached once parsing is over, so values holds reports made from then on. The list is
        // not cleared here and keeps growing over several builds in one test.
        engine->onValueChange = [this] (const juce::String& code, const juce::String& id, double value)
        {
            values.push_back ({ code, id, value });
        };
        return *engine;
    }

    template <typename ControlType = juce::Component>
    ControlType* find (const juce::String& id)
    {
        // Gives null both when no control has the ID and when it has another type than the one
        // asked for, so a single null check covers presence and type. The engine keeps ownership
        // of the control.
        return dynamic_cast<ControlType*> (engine->getChildComponentByID (id));
    }

    // Needs an engine that has parsed at least one panel, as build gives with a description from
    // product; neither the engine nor the panel is checked for null.
    juce::Component& page() { return *engine->getPanels()[0]; }

    /** Puts the engine on the desktop, where the mouse below reaches it as a user's does. */
    WidgetTest::DesktopMouse& desktopMouse()
    {
        // Made on first use, so tests that only read properties never put an engine on the
        // desktop. Since build resets it, each engine gets a mouse of its own.
        if (mouse == nullptr)
            mouse = std::make_unique<WidgetTest::DesktopMouse> (*engine);

        return *mouse;
    }

    juce::Point<float> centreOf (juce::Component& c)
    {
        // The mouse works in engine coordinates, while a control knows only its own. A control of
        // 120 by 30 has its centre at (60, 15); placed at (200, 100) on a page at the engine's
        // origin, that becomes (260, 115).
        return engine->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    void clickAt (juce::Point<float> pos)
    {
        // The pointer moves onto the control before the button goes down, as with a real mouse,
        // and the button comes up at the same point, since movement in between can keep a press
        // from counting as a click.
        auto& m = desktopMouse();
        m.move (pos);
        m.press (pos);
        m.release (pos);
    }

    std::vector<OzmDropShadower*> shadowsOf (juce::Component& c)
    {
        // A shadow is a component of its own in the engine's list, linked to its control only by
        // its target. Collecting all matches instead of the first one lets a test notice a control
        // that was given two.
        std::vector<OzmDropShadower*> result;

        for (auto* shadow : engine->getComponentLists().dropShadows)
            if (shadow->getTarget() == &c)
                result.push_back (shadow);

        return result;
    }

    TestSupport::ResourceMap resources;
    std::vector<ValueEvent> values;
    std::unique_ptr<PluginUI> engine;
    // Declared after engine, which it refers to, so that it is also destroyed first should the
    // members go without TearDown.
    std::unique_ptr<WidgetTest::DesktopMouse> mouse;
};

// A shared position for tests that need just one known rectangle: x 200, y 100, 120 wide and 30
// high. The expected label, shadow and corner values depend on these numbers.
const juce::String place = "PosX='200' PosY='100' Width='120' Height='30'";
}

//==============================================================================
// RockerSwitch

TEST_F (ControlTypeTest, RockerSwitchTakesCaptionsColoursStyleVersionAndSize)
{
    struct Row
    {
        const char* attributes;
        const char* onLabel;
        const char* offLabel;
        juce::uint32 background, switchColour, text, on, outline;
        float corner;
        // The paint function expected, not the number in the attribute: Version='7' and
        // Version='two' both end up with 2, and only 1 or no attribute gives 1.
        int version;
        bool fullSize;
    };

    // The rows pin down three rules. An absent OnColor follows SwitchColor, as in the third row,
    // where both become 0xFF123456 while the text keeps its default grey. A colour that is present
    // but empty or unreadable becomes 0x00000000 and does not fall back to the default. Style is
    // compared with its letter case, so 'Oval' rounds the corners by 15, half the height of 30,
    // while 'oval' leaves them at 0.
    const Row rows[] = {
        { "", "ON", "OFF", 0x00000000, 0xFFA0A0A0, 0xFFA0A0A0, 0xFFA0A0A0, 0x00000000, 0.0f, 1, false },
        { "OnLabel='YES' OffLabel='NO' BackgroundColor='0xFF010203' SwitchColor='0xFF808080' TextColor='0xFF101010' "
          "OnColor='0xFF80F080' OutlineColor='0xFF202020' Style='Rounded' Version='2' FullSize='true'",
          "YES", "NO", 0xFF010203, 0xFF808080, 0xFF101010, 0xFF80F080, 0xFF202020, 7.0f, 2, true },
        { "SwitchColor='0xFF123456'",           "ON", "OFF", 0x00000000, 0xFF123456, 0xFFA0A0A0, 0xFF123456, 0x00000000, 0.0f, 1, false },
        { "SwitchColor='zz' TextColor=''",       "ON", "OFF", 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0.0f, 1, false },
        { "OnLabel='' OffLabel=''",              "",   "",    0x00000000, 0xFFA0A0A0, 0xFFA0A0A0, 0xFFA0A0A0, 0x00000000, 0.0f, 1, false },
        { "Style='Oval' Version='1'",            "ON", "OFF", 0x00000000, 0xFFA0A0A0, 0xFFA0A0A0, 0xFFA0A0A0, 0x00000000, 15.0f, 1, false },
        { "Style='oval' Version='7'",            "ON", "OFF", 0x00000000, 0xFFA0A0A0, 0xFFA0A0A0, 0xFFA0A0A0, 0x00000000, 0.0f, 2, false },
        { "Style='rounded' Version='two'",       "ON", "OFF", 0x00000000, 0xFFA0A0A0, 0xFFA0A0A0, 0xFFA0A0A0, 0x00000000, 0.0f, 2, false },
        { "Style='Normal' FullSize='yes'",       "ON", "OFF", 0x00000000, 0xFFA0A0A0, 0xFFA0A0A0, 0xFFA0A0A0, 0x00000000, 0.0f, 1, true },
        { "FullSize='no'",                       "ON", "OFF", 0x00000000, 0xFFA0A0A0, 0xFFA0A0A0, 0xFFA0A0A0, 0x00000000, 0.0f, 1, false },
    };

    juce::String parameters;

    // The switches all lie on the same spot, which does no harm because this test only reads
    // properties and clicks nothing. The index in the ID links each switch to its row.
    for (size_t i = 0; i < std::size (rows); ++i)
        parameters << control ("btn_" + juce::String ((int) i), "RockerSwitch",
                               "Label='CAPTION' Title='Switch " + juce::String ((int) i) + "' " + place,
                               rows[i].attributes);

    build (product (parameters));

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.attributes);

        auto* rocker = find<OzmRockerSwitch> ("btn_" + juce::String ((int) i));
        ASSERT_NE (rocker, nullptr);
        EXPECT_EQ (rocker->getName(), "CAPTION");
        EXPECT_EQ (rocker->getTitle(), "Switch " + juce::String ((int) i));
        EXPECT_EQ (rocker->getBounds(), juce::Rectangle<int> (200, 100, 120, 30));
        EXPECT_EQ (rocker->onLabel, row.onLabel);
        EXPECT_EQ (rocker->offLabel, row.offLabel);
        EXPECT_EQ (rocker->backgroundColour.getARGB(), row.background);
        EXPECT_EQ (rocker->switchColour.getARGB(), row.switchColour);
        EXPECT_EQ (rocker->textColour.getARGB(), row.text);
        EXPECT_EQ (rocker->onColour.getARGB(), row.on);
        EXPECT_EQ (rocker->outlineColour.getARGB(), row.outline);
        EXPECT_EQ (rocker->cornerSize, row.corner);
        // Comparing pointers to member functions tells which drawing was chosen without rendering
        // the switch.
        EXPECT_TRUE (rocker->paintFunction == (row.version == 1 ? &OzmRockerSwitch::paint_Version1
                                                                 : &OzmRockerSwitch::paint_Version2));
        EXPECT_EQ (rocker->fullSize, row.fullSize);
        // The body fills the control's 120 units only with FullSize; otherwise it takes 80. The
        // drop shadow test further down expects outlines of these same two widths.
        EXPECT_EQ (rocker->getBodyWidth(), row.fullSize ? 120 : 80);
    }

    // A switch without its type element is not built.
    build (product ("<Parameter ID='btn_bare' Type='RockerSwitch' " + place + "/>"));
    EXPECT_EQ (find ("btn_bare"), nullptr);
}

TEST_F (ControlTypeTest, RockerSwitchStartsFromDefaultSilentlyAndReportsClicks)
{
    // A switch starts on when its default is above 0, so 0.5 counts as on and -1 as off. Text that
    // is no number reads as 0 and leaves the switch off.
    const std::pair<const char*, bool> defaults[] = {
        { "Default='1'", true }, { "Default='0.5'", true }, { "", false },
        { "Default='0'", false }, { "Default='-1'", false }, { "Default='abc'", false },
    };

    juce::String parameters;

    // These switches are clicked, so they must not cover each other: they start at y 10, 50, 90
    // and so on, which leaves 10 units between switches 30 high.
    for (size_t i = 0; i < std::size (defaults); ++i)
        parameters << control ("btn_" + juce::String ((int) i), "RockerSwitch",
                               juce::String (defaults[i].first) + " PosX='10' PosY='" + juce::String (10 + 40 * (int) i)
                               + "' Width='120' Height='30'");

    build (product (parameters));

    for (size_t i = 0; i < std::size (defaults); ++i)
    {
        auto* rocker = find<OzmRockerSwitch> ("btn_" + juce::String ((int) i));
        ASSERT_NE (rocker, nullptr);
        EXPECT_EQ (rocker->getToggleState(), defaults[i].second) << defaults[i].first;
        // The knob already stands at its end position after building; no message loop has run in
        // between, so this cannot be the result of a finished animation.
        EXPECT_EQ (rocker->getKnobOffset(), defaults[i].second ? 1.0f : 0.0f) << defaults[i].first;
    }

    EXPECT_TRUE (values.empty());

    auto* on = find<OzmRockerSwitch> ("btn_0");
    auto* off = find<OzmRockerSwitch> ("btn_2");
    // The first switch starts on, so a single click reports 0. The other starts off, so two clicks
    // report 1 and then 0, which shows that the new state is reported and not the old one.
    clickAt (centreOf (*on));
    clickAt (centreOf (*off));
    clickAt (centreOf (*off));

    const std::vector<ValueEvent> expected { { "CT", "btn_0", 0.0 }, { "CT", "btn_2", 1.0 }, { "CT", "btn_2", 0.0 } };
    EXPECT_EQ (values, expected);
    EXPECT_FALSE (on->getToggleState());
}

//==============================================================================
// Attached labels of switches and combo boxes

TEST_F (ControlTypeTest, AttachedLabelSitsAboveOrOnTheLeftAsTheTypeSays)
{
    struct Row
    {
        const char* type;
        const char* parameterAttributes;
        const char* typeAttributes;
        bool onLeft;
        float fontHeight;
        juce::uint32 colour;
    };

    // The two types differ when LabelPosition is absent: a switch gets its label above, a combo
    // box on the left. When the attribute is given, only the exact text 'Top' puts the label
    // above, so 'top', 'TOP' and 'Below' all end on the left.
    const Row rows[] = {
        { "RockerSwitch",   "",                                       "",                      false, 15.0f, 0xFFFFFFFF },
        { "RockerSwitch",   "LabelColor='0xFF101010' LabelSize='20'", "LabelPosition='Top'",   false, 20.0f, 0xFF101010 },
        { "RockerSwitch",   "",                                       "LabelPosition='Left'",  true,  15.0f, 0xFFFFFFFF },
        { "RockerSwitch",   "LabelSize='12.5'",                       "LabelPosition='top'",   true,  12.5f, 0xFFFFFFFF },
        { "CustomComboBox", "",                                       "",                      true,  15.0f, 0xFFFFFFFF },
        { "CustomComboBox", "LabelColor='0xFF101010' LabelSize='20'", "LabelPosition='Top'",   false, 20.0f, 0xFF101010 },
        { "CustomComboBox", "",                                       "LabelPosition='TOP'",   true,  15.0f, 0xFFFFFFFF },
        { "CustomComboBox", "",                                       "LabelPosition='Below'", true,  15.0f, 0xFFFFFFFF },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.type) + " " + row.parameterAttributes + " " + row.typeAttributes);

        // Two controls of the same type are built, 200 units apart. They differ in the Label
        // attribute, so the second shows that the label depends on it and not on the type element.
        build (product (control ("ctl", row.type, juce::String ("Label='RUN INSTALLER' ") + row.parameterAttributes
                                                    + " PosX='200' PosY='100' Width='120' Height='30'",
                                 row.typeAttributes)
                      + control ("ctl_bare", row.type, "PosX='200' PosY='300' Width='120' Height='30'", row.typeAttributes)));

        auto* target = find ("ctl");
        ASSERT_NE (target, nullptr);
        EXPECT_EQ (target->getName(), "RUN INSTALLER");

        // The label's ID is the control's own with label_for_ in front. It can be found through
        // the engine's label list and as an ordinary child, and both ways have to lead to the same
        // object.
        auto* label = engine->getLabel ("label_for_ctl");
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (find ("label_for_ctl"), label);
        EXPECT_EQ (label->getParentComponent(), &page());
        EXPECT_EQ (label->getText(), "RUN INSTALLER");
        EXPECT_EQ (label->getAttachedComponent(), target);
        EXPECT_EQ (label->isAttachedOnLeft(), row.onLeft);
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), row.fontHeight);
        EXPECT_FALSE (label->getFont().isBold());
        EXPECT_EQ (argb (*label, juce::Label::textColourId), row.colour);

        // A label on the left ends at the control's left edge, x 200, and shares its top. A label
        // above ends at the control's top, y 100, and takes over its left edge and its width of
        // 120.
        if (row.onLeft)
        {
            EXPECT_EQ (label->getRight(), target->getX());
            EXPECT_EQ (label->getY(), target->getY());
        }
        else
        {
            EXPECT_EQ (label->getBottom(), target->getY());
            EXPECT_EQ (label->getX(), target->getX());
            EXPECT_EQ (label->getWidth(), target->getWidth());
        }

        // Without a Label attribute there is no attached label.
        ASSERT_NE (find ("ctl_bare"), nullptr);
        EXPECT_EQ (engine->getLabel ("label_for_ctl_bare"), nullptr);
    }
}

//==============================================================================
// SingleImgButton

TEST_F (ControlTypeTest, SingleImgButtonNeedsItsEmbeddedImage)
{
    // The resource name is made from the file name by dropping the hyphen and turning the dot into
    // an underscore: close-button.png becomes closebutton_png. An underscore in the file name
    // stays, which is why close_button.png misses this entry.
    resources["closebutton_png"] = pngOfSize (16, 8);
    // Exists under its name but cannot be decoded, which is a different failure from a missing
    // resource. The length of 13 leaves out the terminating zero.
    resources["broken_png"] = juce::MemoryBlock ("not a picture", 13);

    struct Row { const char* attributes; bool built; float alpha; };
    const Row rows[] = {
        { "ButtonImage='close-button.png'",                 true,  1.0f },
        { "ButtonImage='close-button.png' Opacity='0.75'",  true,  0.75f },
        { "ButtonImage='close-button.png' Opacity='0'",     true,  0.0f },
        { "ButtonImage='missing.png'",                      false, 0.0f },
        { "ButtonImage='close_button.png'",                 false, 0.0f },   // names the resource "close_button_png"
        { "ButtonImage='broken.png'",                       false, 0.0f },
        { "",                                               false, 0.0f },
    };

    juce::String parameters;

    for (size_t i = 0; i < std::size (rows); ++i)
        parameters << control ("img_" + juce::String ((int) i), "SingleImgButton",
                               "Label='Close' Title='Close it' PosX='50' PosY='60' Width='40' Height='40'", rows[i].attributes);

    build (product (parameters));

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        SCOPED_TRACE (rows[i].attributes);
        auto* button = find<SingleFrameImgButton> ("img_" + juce::String ((int) i));

        if (! rows[i].built)
        {
            // Looks for any component, not just a button of this type, so that a replacement
            // control with the same ID would be noticed too.
            EXPECT_EQ (engine->getChildComponentByID ("img_" + juce::String ((int) i)), nullptr);
            continue;
        }

        ASSERT_NE (button, nullptr);
        // The picture is wider than high and smaller than the control, so exchanged sides or
        // scaling to 40 by 40 at load time would show here.
        EXPECT_EQ (button->image.getWidth(), 16);
        EXPECT_EQ (button->image.getHeight(), 8);
        // For 0.75 the framework stores 191 of 255, since 0.75 * 255 is 191.25. It reads back as
        // about 0.749, which lies within the allowed step of 1/255.
        EXPECT_NEAR (button->getAlpha(), rows[i].alpha, 1.0 / 255.0);   // the framework keeps alpha in 8 bits
        EXPECT_EQ (button->getName(), "Close");
        EXPECT_EQ (button->getTitle(), "Close it");
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (50, 60, 40, 40));
        EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        EXPECT_EQ (engine->getLabel ("label_for_img_" + juce::String ((int) i)), nullptr);
    }
}

TEST_F (ControlTypeTest, SingleImgButtonClickReportsZeroAndShowsHelpUnlessMouseIsOff)
{
    resources["close_png"] = pngOfSize (32, 32);

    build (product (control ("img_help", "SingleImgButton", "HelpText='Closes the results' PosX='50' PosY='60' Width='40' Height='40'",
                             "ButtonImage='close.png'")
                  + control ("img_quiet", "SingleImgButton", "PosX='150' PosY='60' Width='40' Height='40'",
                             "ButtonImage='close.png'")
                  + control ("img_ghost", "SingleImgButton", "HelpText='Never shown' PosX='250' PosY='60' Width='40' Height='40'",
                             "ButtonImage='close.png' Mouse='false'")));

    auto* help = find ("img_help");
    auto* quiet = find ("img_quiet");
    auto* ghost = find ("img_ghost");
    ASSERT_NE (help, nullptr);
    ASSERT_NE (quiet, nullptr);
    ASSERT_NE (ghost, nullptr);
    EXPECT_EQ (help->getTitle(), "Closes the results");   // help text replaces the title

    // The button without help text is clicked first, while no bubble exists yet; after the other
    // click the check for null could not hold.
    clickAt (centreOf (*quiet));
    EXPECT_EQ (engine->getBubbleMessage(), nullptr);

    clickAt (centreOf (*help));
    ASSERT_NE (engine->getBubbleMessage(), nullptr);
    EXPECT_EQ (engine->getBubbleMessage()->getTitle(), "Closes the results");

    // A click through a button that takes no mouse reaches the page beneath.
    EXPECT_EQ (engine->getComponentAt (centreOf (*ghost).roundToInt()), &page());
    clickAt (centreOf (*ghost));

    // The mouse moved while down: not a click.
    auto& m = desktopMouse();
    const auto start = centreOf (*quiet);
    m.move (start);
    m.press (start);
    // The pointer moves 6 units from the centre of a button 40 wide, so it is still inside on
    // release. It is therefore the movement, not leaving the button, that keeps the press from
    // being a click.
    m.drag (start + juce::Point<float> (6.0f, 0.0f));
    m.release (start + juce::Point<float> (6.0f, 0.0f));

    // Two events for four presses: the button that takes no mouse and the dragged press add
    // nothing.
    const std::vector<ValueEvent> expected { { "CT", "img_quiet", 0.0 }, { "CT", "img_help", 0.0 } };
    EXPECT_EQ (values, expected);
    EXPECT_EQ (engine->getBubbleMessage()->getTitle(), "Closes the results");
}

//==============================================================================
// CustomComboBox

TEST_F (ControlTypeTest, CustomComboBoxTakesOnlyTheAttributesGiven)
{
    // The IDs are out of order on purpose, one tag is in lower case and one entry has no ID. Four
    // entries are expected from these five: the lower-case one is skipped, and the one without an
    // ID gets 0.
    const auto items = "<Item ID='3' Text='Manual'/><Item ID='1' Text='Installer'/><item ID='9' Text='lower-case tag'/>"
                       "<Item Text='No ID'/><Item ID='7' Text='Other edition'/>";

    // The first box gives almost no attributes and shows the defaults, the second gives usable
    // ones, and the third gives unusable sizes and an empty colour, which have to act as if they
    // were absent.
    build (product (
        control ("cmb_bare", "CustomComboBox", "Label='' Title='Bare list' PosX='10' PosY='10' Width='200' Height='30'", {}, items)
      + control ("cmb_full", "CustomComboBox", "Default='7' PosX='10' PosY='100' Width='200' Height='10'",
                 "BackgroundColor='0xFFE0E0E0' LabelBackgroundColor='0x00000000' TextColor='0xFF121222' "
                 "OutlineColor='0xFF101010' ItemWidth='500' ItemHeight='25' ForceOpenBelow='true' "
                 "EnableMultiSelection='false' MenuMode='true'", items)
      + control ("cmb_multi", "CustomComboBox", "Default='1' PosX='10' PosY='200' Width='200' Height='30'",
                 "ItemWidth='-5' ItemHeight='abc' EnableMultiSelection='true' BackgroundColor=''", items)));

    auto* bare = find<OzmCustomComboBox> ("cmb_bare");
    auto* full = find<OzmCustomComboBox> ("cmb_full");
    auto* multi = find<OzmCustomComboBox> ("cmb_multi");
    ASSERT_NE (bare, nullptr);
    ASSERT_NE (full, nullptr);
    ASSERT_NE (multi, nullptr);

    // Items in document order, only those tagged exactly "Item".
    for (auto* box : { bare, full, multi })
    {
        ASSERT_EQ (box->items.size(), 4);
        const std::pair<int, const char*> expected[] = { { 3, "Manual" }, { 1, "Installer" }, { 0, "No ID" }, { 7, "Other edition" } };

        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (box->items[i]->itemId, expected[i].first);
            EXPECT_EQ (box->items[i]->getText(), expected[i].second);
        }
    }

    // Colours: only those given are set on the box; the rest come from the look-and-feel.
    for (int colourId : { (int) juce::ComboBox::backgroundColourId, (int) juce::Label::backgroundColourId,
                           (int) juce::ComboBox::textColourId, (int) juce::ComboBox::outlineColourId })
    {
        EXPECT_FALSE (bare->isColourSpecified (colourId)) << std::hex << colourId;
        // An empty BackgroundColor counts as not given for this box, unlike the empty TextColor of
        // a rocker switch, which turns into a transparent colour.
        EXPECT_FALSE (multi->isColourSpecified (colourId)) << std::hex << colourId;
        EXPECT_TRUE (full->isColourSpecified (colourId)) << std::hex << colourId;
    }

    EXPECT_EQ (argb (*full, juce::ComboBox::backgroundColourId), 0xFFE0E0E0u);
    EXPECT_EQ (argb (*full, juce::Label::backgroundColourId), 0x00000000u);
    EXPECT_EQ (argb (*full, juce::ComboBox::textColourId), 0xFF121222u);
    EXPECT_EQ (argb (*full, juce::ComboBox::outlineColourId), 0xFF101010u);
    EXPECT_EQ (full->items[0]->colour.getARGB(), 0xFF121222u);   // entries use the text colour
    EXPECT_EQ (argb (*bare, juce::ComboBox::backgroundColourId), 0xFA101010u);    // the engine's look-and-feel

    // Entry sizes only when above 0.
    EXPECT_EQ (bare->itemWidth, 0);
    EXPECT_EQ (bare->itemHeight, 0);
    EXPECT_EQ (full->itemWidth, 500);
    EXPECT_EQ (full->itemHeight, 25);
    EXPECT_EQ (multi->itemWidth, 0);
    EXPECT_EQ (multi->itemHeight, 0);
    // With no usable ItemWidth the entries take the width of the box itself, here 200.
    EXPECT_EQ (multi->getEntryWidth(), 200);

    EXPECT_FALSE (bare->forceOpenBelow);
    EXPECT_TRUE (full->forceOpenBelow);
    EXPECT_FALSE (bare->multiSelection);
    EXPECT_FALSE (full->multiSelection);
    EXPECT_TRUE (multi->multiSelection);
    EXPECT_FALSE (bare->entriesHideCheckMarks());
    EXPECT_TRUE (full->entriesHideCheckMarks());     // menu mode: entries draw no marks
    EXPECT_TRUE (multi->entriesShowCheckBoxes());

    // Font height from the control height: max(h - 4, 8) * 0.75.
    EXPECT_FLOAT_EQ (bare->getFont().getHeight(), 19.5f);
    // A height of 30 gives 26 * 0.75 = 19.5. A height of 10 would leave only 6, which is raised to
    // 8 and gives 8 * 0.75 = 6.
    EXPECT_FLOAT_EQ (full->getFont().getHeight(), 6.0f);

    // Identity and Default, which selects without a report.
    EXPECT_EQ (bare->getTitle(), "Bare list");
    EXPECT_EQ (bare->getName(), "");
    EXPECT_EQ (bare->selectedId, 0);
    EXPECT_EQ (full->selectedId, 7);
    EXPECT_EQ (full->selectedText, "Other edition");
    EXPECT_TRUE (full->items[3]->selected);
    // A box with multiple selection keeps its choice as a list of IDs, so a default of 1 becomes a
    // list with that single entry.
    EXPECT_EQ (multi->selectedIds, juce::Array<int> (1));
    EXPECT_TRUE (values.empty());

    build (product ("<Parameter ID='cmb_none' Type='CustomComboBox'/>"));
    EXPECT_EQ (find ("cmb_none"), nullptr);
}

TEST_F (ControlTypeTest, CustomComboBoxDefaultIsTruncatedToAnItemId)
{
    struct Row { const char* defaultValue; int selectedId; const char* text; };
    // Fractions are cut towards zero, so 2.9 selects 2 although an item 3 exists, and -2.9 selects
    // -2. Values beyond the range of int end at its limits; a plain cast of such a double would be
    // undefined in C++. The box keeps the number asked for even when no item has it, and its text
    // then stays empty.
    const Row rows[] = {
        { "2.9",   2,  "Two" },
        { "-2.9", -2,  "Minus two" },
        { "0",     0,  "" },
        { "1e20",  std::numeric_limits<int>::max(), "" },    // beyond any item ID: nothing selected
        { "-1e20", std::numeric_limits<int>::min(), "" },
    };

    juce::String parameters;

    for (size_t i = 0; i < std::size (rows); ++i)
        parameters << control ("cmb_" + juce::String ((int) i), "CustomComboBox",
                               juce::String ("Default='") + rows[i].defaultValue + "'",
                               {}, "<Item ID='2' Text='Two'/><Item ID='3' Text='Three'/><Item ID='-2' Text='Minus two'/>");

    build (product (parameters));

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        SCOPED_TRACE (rows[i].defaultValue);
        auto* box = find<OzmCustomComboBox> ("cmb_" + juce::String ((int) i));
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->selectedId, rows[i].selectedId);
        EXPECT_EQ (box->selectedText, rows[i].text);
    }

    EXPECT_TRUE (values.empty());
}

TEST_F (ControlTypeTest, CustomComboBoxArrowDragModeAndAnimationTimeReachTheBox)
{
    const auto items = "<Item ID='1' Text='A'/><Item ID='2' Text='B'/>";
    // Yellow is used for nothing but the text colour, so the pixel count below can tell the arrow
    // from the background and the outline. Nothing is selected, so no item text is drawn in it
    // either.
    const auto colours = "LabelBackgroundColor='0xFF204060' TextColor='0xFFFFFF00' OutlineColor='0xFF204060' ";

    build (product (
        control ("cmb_arrow", "CustomComboBox", "PosX='10' PosY='10' Width='200' Height='30'",
                 juce::String (colours), items)
      + control ("cmb_plain", "CustomComboBox", "PosX='10' PosY='60' Width='200' Height='30'",
                 juce::String (colours) + "DrawArrow='false' NoDragConflict='true'", items)
      + control ("cmb_slow", "CustomComboBox", "PosX='300' PosY='10' Width='200' Height='30'",
                 juce::String (colours) + "AnimationTime='60000'", items)));

    auto* arrow = find<OzmCustomComboBox> ("cmb_arrow");
    auto* plain = find<OzmCustomComboBox> ("cmb_plain");
    auto* slow = find<OzmCustomComboBox> ("cmb_slow");
    ASSERT_NE (arrow, nullptr);
    ASSERT_NE (plain, nullptr);
    ASSERT_NE (slow, nullptr);

    // The arrow sits near the right end of the closed box.
    auto arrowInk = [] (OzmCustomComboBox& box)
    {
        // Renders the box and counts nearly yellow pixels in a 20 by 20 square, x 170 to 189 and y
        // 5 to 24, near the right end of the box of 200 by 30. The tolerance of 60 also accepts
        // slightly blended edge pixels.
        const auto image = WidgetTest::render (box);
        int ink = 0;

        for (int y = 5; y < 25; ++y)
            for (int x = 170; x < 190; ++x)
                if (WidgetTest::near (image.getPixelAt (x, y), juce::Colour (0xFFFFFF00), 60))
                    ++ink;

        return ink;
    };

    // Only a lower bound is asked for, because the exact number of pixels depends on how the edges
    // are smoothed; without an arrow the count has to be exactly 0.
    EXPECT_GT (arrowInk (*arrow), 5);
    EXPECT_EQ (arrowInk (*plain), 0);

    // A press dragged across the closed box opens it, unless the box avoids drag conflicts.
    auto& m = desktopMouse();

    for (auto* box : { arrow, plain })
    {
        const auto start = centreOf (*box);
        m.move (start);
        m.press (start);
        // The drag goes 20 units from the centre of a box 200 wide, so the press ends over the
        // same box.
        m.drag (start + juce::Point<float> (20.0f, 0.0f));
        m.release (start + juce::Point<float> (20.0f, 0.0f));
    }

    // The viewport has a parent only while the list is shown, so its parent tells whether the
    // press opened the list, without waiting for an animation.
    EXPECT_EQ (arrow->getListViewport().getParentComponent(), &page());
    EXPECT_EQ (plain->getListViewport().getParentComponent(), nullptr);
    arrow->Hide();

    // The opening animation lasts AnimationTime milliseconds; absent means at once.
    slow->Show();
    arrow->Show();
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return arrow->isListOpen(); }, waitMs));
    EXPECT_FALSE (slow->isListOpen());
    EXPECT_TRUE (slow->getAnimator().isAnimating (&slow->getListViewport()));
}

TEST_F (ControlTypeTest, CustomComboBoxReportsUserSelectionsAndUpdateSelects)
{
    build (product (control ("cmb_files", "CustomComboBox", "Default='2' PosX='10' PosY='10' Width='200' Height='30'",
                             "AnimationTime='20'",
                             "<Item ID='1' Text='One'/><Item ID='2' Text='Two'/><Item ID='3' Text='Three'/>")));

    auto* box = find<OzmCustomComboBox> ("cmb_files");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->selectedText, "Two");

    clickAt (centreOf (*box));
    // The entry is clicked at its position on screen, so the list has to be fully open before that
    // position is worked out.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return box->isListOpen(); }, waitMs));
    // Entries are counted from 0, so this is the third one. The value reported is its item ID 3,
    // not its index 2.
    clickAt (centreOf (*box->getEntryComponent (2)));

    const std::vector<ValueEvent> picked { { "CT", "cmb_files", 3.0 } };
    EXPECT_EQ (values, picked);
    EXPECT_EQ (box->selectedText, "Three");

    // Update selects silently; other IDs leave the box alone.
    engine->Update ("cmb_files", 1.0, juce::sendNotification);
    EXPECT_EQ (box->selectedId, 1);
    EXPECT_EQ (box->selectedText, "One");
    EXPECT_TRUE (box->items[0]->selected);
    EXPECT_FALSE (box->items[2]->selected);

    // One ID belongs to no control and the other differs only in letter case, so both calls have
    // to leave the selection at 1. The unchanged event list also shows that asking for a
    // notification produces no report here.
    engine->Update ("cmb_other", 2.0, juce::sendNotification);
    engine->Update ("CMB_FILES", 2.0, juce::sendNotification);
    EXPECT_EQ (box->selectedId, 1);
    EXPECT_EQ (values, picked);
}

TEST_F (ControlTypeTest, UpdateLightsAnLed)
{
    build (product ({}));

    // The description here builds no LED, so the test adds two to the engine's own list, which
    // takes ownership. They need component IDs because Update tells them apart by these.
    auto* led = engine->getComponentLists().leds.add (std::make_unique<OzmRealisticLED>());
    led->setComponentID ("led_ready");
    page().addAndMakeVisible (led);
    auto* other = engine->getComponentLists().leds.add (std::make_unique<OzmRealisticLED>());
    // This LED is not placed on the page. Its brightness has to stay at 0.4, the unlit value,
    // which shows that Update changes only the LED whose ID matches.
    other->setComponentID ("led_other");

    engine->Update ("led_ready", 1.0, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (led->brightness, 1.0f);
    EXPECT_FLOAT_EQ (other->brightness, 0.4f);
}

//==============================================================================
// HtmlView

TEST_F (ControlTypeTest, HtmlViewTakesColourScrollBarAndMobileStyle)
{
    struct Row { const char* attributes; juce::uint32 background; bool scrollBar; bool mobile; };
    // Without attributes the view is black, has a scroll bar and uses the normal style. The last
    // row shows that 'Yes' and 'no' are understood as true and false, and that the two switches
    // are independent.
    const Row rows[] = {
        { "",                                               0xFF000000, true,  false },
        { "Color='0x00000000' Scroll='false'",              0x00000000, false, false },
        { "Color='0xFF2A2A2A' Scroll='true' MobileStyle='false'", 0xFF2A2A2A, true, false },
        { "MobileStyle='true'",                             0xFF000000, true,  true },
        { "MobileStyle='Yes' Scroll='no'",                  0xFF000000, false, true },
    };

    juce::String parameters;

    for (size_t i = 0; i < std::size (rows); ++i)
        parameters << control ("text_" + juce::String ((int) i), "HtmlView",
                               "Label='Results' Title='Search results' PosX='5' PosY='60' Width='300' Height='200'",
                               rows[i].attributes);

    build (product (parameters));

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.attributes);

        auto* view = find<OzmHtmlTextEdit> ("text_" + juce::String ((int) i));
        ASSERT_NE (view, nullptr);
        EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (5, 60, 300, 200));
        // The description gives a Label and a Title, yet the view takes neither as its name or
        // title, and no attached label is made for it.
        EXPECT_EQ (view->getName(), "");
        EXPECT_EQ (view->getTitle(), "");
        EXPECT_EQ (argb (*view->editor, juce::TextEditor::backgroundColourId), row.background);
        EXPECT_EQ (view->isMobileStyle(), row.mobile);
        EXPECT_EQ (view->showLinkTooltip, ! row.mobile);

        // A mobile-style view scrolls in its viewport, whose bar shows when asked.
        if (row.mobile)
        {
            // In mobile style the inner editor must not show bars of its own, whatever Scroll
            // says; the attribute then acts on the surrounding viewport.
            EXPECT_FALSE (view->editor->areScrollbarsShown());
            EXPECT_EQ (view->getViewport().isVerticalScrollBarShown(), row.scrollBar);
        }
        else
        {
            EXPECT_EQ (view->editor->areScrollbarsShown(), row.scrollBar);
        }

        EXPECT_EQ (view->editor->getText(), "");
        EXPECT_EQ (engine->getLabel ("label_for_text_" + juce::String ((int) i)), nullptr);
    }
}

TEST_F (ControlTypeTest, HtmlViewShowsTheEmbeddedPageItsSrcNames)
{
    // Takes the size explicitly, because measuring the text would stop at a zero byte and lose the
    // rest. The counts below include that byte: 6 + 1 + 5 = 12 for the cut page and 1 + 13 = 14
    // for the blank one.
    auto addPage = [this] (const char* name, const char* bytes, size_t size) { resources[name] = juce::MemoryBlock (bytes, size); };
    addPage ("welcomepage_html", "<b>Welcome</b> to the <i>shop</i>", std::strlen ("<b>Welcome</b> to the <i>shop</i>"));
    addPage ("cut_html", "Before\0after", 12);
    addPage ("empty_html", "", 0);
    addPage ("blank_html", "\0<b>hidden</b>", 14);

    struct Row { const char* src; const char* text; };
    // Only the part after the last slash is used, and it becomes a resource name as for pictures:
    // pages/help/welcome-page.html leads to welcomepage_html. A page that is missing or empty
    // gives an empty view, but the view itself is still built.
    const Row rows[] = {
        { "welcome-page.html",                 "Welcome to the shop" },
        { "pages/help/welcome-page.html",      "Welcome to the shop" },
        { "/welcome-page.html",                "Welcome to the shop" },
        { "pages/welcome-page.html/",          "" },        // nothing after the last "/"
        { "cut.html",                          "Before" },  // read up to the first zero byte
        { "empty.html",                        "" },
        { "blank.html",                        "" },
        { "missing.html",                      "" },
        { "",                                  "" },
    };

    juce::String parameters;

    for (size_t i = 0; i < std::size (rows); ++i)
        parameters << control ("text_" + juce::String ((int) i), "HtmlView", "PosX='5' PosY='5' Width='400' Height='300'",
                               juce::String ("src='") + rows[i].src + "'");

    build (product (parameters));

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        SCOPED_TRACE (rows[i].src);
        auto* view = find<OzmHtmlTextEdit> ("text_" + juce::String ((int) i));
        ASSERT_NE (view, nullptr);
        EXPECT_EQ (view->editor->getText(), rows[i].text);
        // Filling the editor must not leave the caret at the end or any text selected, so that a
        // page is shown from its beginning.
        EXPECT_EQ (view->editor->getCaretPosition(), 0);
        EXPECT_EQ (view->editor->getHighlightedText(), "");
    }
}

//==============================================================================
// Drop shadows

TEST_F (ControlTypeTest, ShadowAttributeGivesTheControlADropShadowInItsParent)
{
    resources["close_png"] = pngOfSize (16, 16);

    struct Row
    {
        const char* type;
        const char* typeAttributes;
        const char* shadow;
        bool expected;
        juce::Rectangle<float> outline;
    };

    // The attribute lists colour, radius, x offset and y offset, as the checks below read them
    // back. Only the switch and the combo box act on it; the other two types ignore the same text.
    // The outline follows the switch's body, so it is 80 wide, or 120 with FullSize.
    const Row rows[] = {
        { "RockerSwitch",    "",                        "0x80000000, 6, 2, -3", true,  { 0, 0, 80, 30 } },
        { "RockerSwitch",    "FullSize='true'",         "0x80000000, 6, 2, -3", true,  { 0, 0, 120, 30 } },
        { "RockerSwitch",    "",                        "",                     false, {} },
        { "CustomComboBox",  "",                        "0x80000000, 6, 2, -3", true,  { 0, 0, 120, 30 } },
        { "CustomComboBox",  "",                        "",                     false, {} },
        { "SingleImgButton", "ButtonImage='close.png'", "0x80000000, 6, 2, -3", false, {} },
        { "HtmlView",        "",                        "0x80000000, 6, 2, -3", false, {} },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.type) + " " + row.typeAttributes + " Shadow=" + row.shadow);

        build (product (control ("ctl", row.type, juce::String ("Shadow='") + row.shadow + "' " + place, row.typeAttributes)));

        auto* target = find ("ctl");
        ASSERT_NE (target, nullptr);
        const auto shadows = shadowsOf (*target);

        if (! row.expected)
        {
            EXPECT_TRUE (shadows.empty());
            // Looks at the whole list as well, so a shadow that was made but linked to another
            // component would be found.
            EXPECT_TRUE (engine->getComponentLists().dropShadows.isEmpty());
            continue;
        }

        ASSERT_EQ (shadows.size(), 1u);
        auto& shadow = *shadows.front();
        EXPECT_EQ (shadow.getParentComponent(), &page());
        EXPECT_EQ (shadow.shadowColour.getARGB(), 0x80000000u);
        EXPECT_EQ (shadow.shadowRadius, 6);
        EXPECT_EQ (shadow.shadowOffset, juce::Point<int> (2, -3));
        // The shadow is a separate component, so its bounds have to make room for the blur and the
        // offset around the control; the widget's own function supplies the expected rectangle.
        EXPECT_EQ (shadow.getBounds(), OzmDropShadower::getShadowBoundsFor (target->getBounds(), 6, { 2, -3 }));
        EXPECT_EQ (shadow.shadowPath.getBounds().withZeroOrigin(), row.outline);   // the outline's size
        // A child with a lower index is painted earlier, so the shadow has to come before its
        // control to lie behind it.
        EXPECT_LT (page().getIndexOfChildComponent (&shadow), page().getIndexOfChildComponent (target));
    }
}

//==============================================================================
// The program's own description

TEST_F (ControlTypeTest, EmbeddedDescriptionBuildsSwitchesListAndSearchPage)
{
    engine = std::make_unique<PluginUI>();   // the program's own resources
    engine->setVisible (true);

    int size = 0;
    // The data is read with the size given by the lookup, so that the text does not depend on a
    // terminating zero.
    auto* data = BinaryData::getNamedResource ("Tarnwick_xml", size);
    ASSERT_NE (data, nullptr);
    engine->ParseXmlUI (juce::String::fromUTF8 (data, size));
    engine->onValueChange = [this] (const juce::String& code, const juce::String& id, double value)
    {
        values.push_back ({ code, id, value });
    };

    auto* mainPage = engine->getPanels()[0];
    auto* searchPage = engine->getPanels()[1];
    ASSERT_NE (mainPage, nullptr);
    ASSERT_NE (searchPage, nullptr);

    struct Row { const char* id; juce::Rectangle<int> bounds; juce::Component* page; };
    // The bounds are relative to the parent page, and the parent is checked too, because the same
    // numbers on the wrong page would otherwise pass.
    const Row rows[] = {
        { "lbl_Title",               { 200, 0, 300, 32 },    mainPage },
        { "lbl_Help",                { 924, 5, 80, 18 },     mainPage },
        { "lbl_Search",              { 924, 30, 80, 18 },    mainPage },
        { "btn_InstallAfterDownload", { 10, 688, 120, 30 },  mainPage },
        { "btn_UseCustomPath",       { 140, 688, 120, 30 },  mainPage },
        { "btn_ShowExtraFiles",      { 270, 688, 120, 30 },  mainPage },
        { "cmb_SelectExtraFile",     { 400, 688, 500, 30 },  mainPage },
        { "btn_DownloadExtraFile",   { 910, 688, 100, 30 },  mainPage },
        { "lbl_CustomPath",          { 10, 738, 1004, 18 },  mainPage },
        { "btn_SearchResults_close", { 978, 5, 40, 40 },     searchPage },
        { "text_SearchResults",      { 5, 60, 1014, 700 },   searchPage },
    };

    for (auto& row : rows)
    {
        auto* c = engine->getChildComponentByID (row.id);
        ASSERT_NE (c, nullptr) << row.id;
        EXPECT_EQ (c->getBounds(), row.bounds) << row.id;
        EXPECT_EQ (c->getParentComponent(), row.page) << row.id;
    }

    // The three switches: captions, colours and labels above them.
    const std::pair<const char*, const char*> switches[] = {
        { "btn_InstallAfterDownload", "RUN INSTALLER" }, { "btn_UseCustomPath", "CUSTOM PATH" }, { "btn_ShowExtraFiles", "SHOW EXTRA" },
    };

    for (auto& [id, caption] : switches)
    {
        SCOPED_TRACE (id);
        auto* rocker = dynamic_cast<OzmRockerSwitch*> (engine->getChildComponentByID (id));
        ASSERT_NE (rocker, nullptr);
        EXPECT_EQ (rocker->onLabel, "YES");
        EXPECT_EQ (rocker->offLabel, "NO");
        EXPECT_EQ (rocker->switchColour.getARGB(), 0xFF808080u);
        EXPECT_EQ (rocker->outlineColour.getARGB(), 0xFF808080u);
        EXPECT_EQ (rocker->textColour.getARGB(), 0xFF101010u);
        EXPECT_EQ (rocker->onColour.getARGB(), 0xFF80F080u);
        EXPECT_EQ (rocker->cornerSize, 7.0f);
        EXPECT_TRUE (rocker->paintFunction == &OzmRockerSwitch::paint_Version2);
        EXPECT_TRUE (rocker->fullSize);

        // These labels sit above their switches although the bounds in the table belong to the
        // switches alone; the label's bottom edge meets the switch's top at y 688.
        auto* label = engine->getLabel (juce::String ("label_for_") + id);
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), caption);
        EXPECT_FALSE (label->isAttachedOnLeft());
        EXPECT_EQ (label->getBottom(), rocker->getY());
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 15.0f);
        EXPECT_EQ (argb (*label, juce::Label::textColourId), 0xFF101010u);
    }

    auto* install = dynamic_cast<juce::Button*> (engine->getChildComponentByID ("btn_InstallAfterDownload"));
    auto* customPath = dynamic_cast<juce::Button*> (engine->getChildComponentByID ("btn_UseCustomPath"));
    auto* extra = dynamic_cast<juce::Button*> (engine->getChildComponentByID ("btn_ShowExtraFiles"));
    EXPECT_TRUE (install->getToggleState());
    EXPECT_FALSE (customPath->getToggleState());
    EXPECT_FALSE (extra->getToggleState());

    // The extra-file list: no items, no label, its colours and entry size.
    auto* list = dynamic_cast<OzmCustomComboBox*> (engine->getChildComponentByID ("cmb_SelectExtraFile"));
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getTitle(), "Extra file list");
    // The description leaves the list empty; its entries exist only once the running program has
    // added them.
    EXPECT_TRUE (list->items.isEmpty());
    EXPECT_EQ (list->itemWidth, 500);
    EXPECT_EQ (list->itemHeight, 30);
    EXPECT_EQ (argb (*list, juce::ComboBox::backgroundColourId), 0xFFE0E0E0u);
    EXPECT_EQ (argb (*list, juce::ComboBox::textColourId), 0xFF121222u);
    EXPECT_EQ (engine->getLabel ("label_for_cmb_SelectExtraFile"), nullptr);

    // The search page: the close picture and the empty results view.
    auto* close = dynamic_cast<SingleFrameImgButton*> (engine->getChildComponentByID ("btn_SearchResults_close"));
    ASSERT_NE (close, nullptr);
    // The close picture keeps its own size of 128 by 128, while the button that shows it measures
    // 40 by 40.
    EXPECT_EQ (close->image.getBounds(), juce::Rectangle<int> (0, 0, 128, 128));
    EXPECT_NEAR (close->getAlpha(), 0.75f, 1.0 / 255.0);
    EXPECT_EQ (close->getTitle(), "Close search results");

    auto* results = dynamic_cast<OzmHtmlTextEdit*> (engine->getChildComponentByID ("text_SearchResults"));
    ASSERT_NE (results, nullptr);
    EXPECT_EQ (argb (*results->editor, juce::TextEditor::backgroundColourId), 0x00000000u);
    EXPECT_TRUE (results->showLinkTooltip);
    EXPECT_EQ (results->editor->getText(), "");
    EXPECT_TRUE (engine->getComponentLists().dropShadows.isEmpty());

    // Users switch the three switches on and off.
    EXPECT_TRUE (values.empty());
    mouse = std::make_unique<WidgetTest::DesktopMouse> (*engine);

    // Each switch is clicked twice, in two rounds. The install switch starts on and so reports 0
    // and then 1, the other two report 1 and then 0, and all three end as they began.
    for (auto* button : { install, customPath, extra, install, customPath, extra })
        clickAt (centreOf (*button));

    // KRVL is the product code in the embedded description. It takes the place of the CT used by
    // the other tests and shows that reports carry the code of the description that was parsed.
    const std::vector<ValueEvent> expected {
        { "KRVL", "btn_InstallAfterDownload", 0.0 }, { "KRVL", "btn_UseCustomPath", 1.0 }, { "KRVL", "btn_ShowExtraFiles", 1.0 },
        { "KRVL", "btn_InstallAfterDownload", 1.0 }, { "KRVL", "btn_UseCustomPath", 0.0 }, { "KRVL", "btn_ShowExtraFiles", 0.0 },
    };
    EXPECT_EQ (values, expected);
}

//==============================================================================
// The family tables

TEST (ControlTypeTables, EveryTypeNameBelongsToOneFamilyAndIsFoundThere)
{
    // Counts how often each type name occurs over all tables. A missing key starts at 0, so the
    // first occurrence gives 1, and a second one gives 2 and fails the check.
    std::map<juce::String, int> seen;

    for (auto* table : ControlFactory::familyTables())
    {
        for (auto& entry : *table)
        {
            EXPECT_EQ (++seen[entry.typeName], 1) << entry.typeName << " is in two tables";
            // Compares addresses, not contents: the lookup has to return this very entry, so a
            // copy or an entry of the same name in another table would fail.
            EXPECT_EQ (ControlFactory::findType (entry.typeName), &entry) << entry.typeName;
            EXPECT_NE (entry.build, nullptr) << entry.typeName;
        }
    }

    // Type names are compared with their letter case.
    EXPECT_NE (ControlFactory::findType ("RockerSwitch"), nullptr);
    // An unknown name and one with the wrong letter case both give null, so a caller has to check
    // the result before using its build function.
    EXPECT_EQ (ControlFactory::findType ("rockerswitch"), nullptr);
    EXPECT_EQ (ControlFactory::findType ("NoSuchType"), nullptr);
}
