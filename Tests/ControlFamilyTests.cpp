// The control types of the button, slider, list-and-text, meter and special
// families built from UI descriptions: which widget each builds into which
// list, its bounds, IDs and defaults, what each attribute changes, Update and
// the values reported; and that degenerate values build and paint.

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "MessageLoop.h"
#include "TestResources.h"
#include "WidgetTestSupport.h"
#include "UIEngine/PluginUI.h"
#include "Widgets/ImgToggleButton.h"
#include "Widgets/KnobsAndSliders.h"
#include "Widgets/MetersAndAnimation.h"
#include "Widgets/OzmCustomGroupComponent.h"
#include "Widgets/OzmRealisticLED.h"
#include "Widgets/OzmSquareButton2.h"
#include "Widgets/OzmSVGButton.h"

namespace
{
// Wraps the given Parameter elements in the smallest page the tests use: one 800 x 600 product,
// one main window, one panel. Attribute values sit in single quotes throughout these helpers, so
// text passed in must not contain a single quote itself or the XML breaks.
juce::String product (const juce::String& parameters)
{
    return "<Product Code='CF' Name='Families' Width='800' Height='600'><MainWindow>"
           "<Panel ID='page' Name='PAGE' Background=''>" + parameters + "</Panel></MainWindow></Product>";
}

/** A Parameter of the given type with its type element. */
juce::String control (const juce::String& id, const juce::String& type, const juce::String& parameterAttributes,
                      const juce::String& typeAttributes = {}, const juce::String& children = {})
{
    // The type name serves three times: as the Type attribute and as the opening and closing tag.
    // The type element is written even when it has no attributes, so a test for a control without
    // one, or with text directly inside the Parameter, has to spell out its XML by hand.
    return "<Parameter ID='" + id + "' Type='" + type + "' " + parameterAttributes + ">"
         + "<" + type + " " + typeAttributes + ">" + children + "</" + type + "></Parameter>";
}

// The shared bounds of 100, 50, 60, 40 that many expectations below rely on. It ends without a
// space, so attributes appended to it must start with one, as in at + " Default='1'".
const juce::String at = "PosX='100' PosY='50' Width='60' Height='40'";

// Encodes a picture in memory, so the tests need no image files on disk. PNG is lossless and keeps
// the alpha channel, so the grey levels of a strip survive the round trip.
juce::MemoryBlock png (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A strip of frames w × h, frame i filled with the grey level 40 · (i + 1). */
juce::Image greyStrip (int frames, int w = 20, int h = 20)
{
    // Frames are stacked from top to bottom, so frame i starts at y = i * h and five frames of 20
    // x 20 make a picture 20 wide and 100 high.
    juce::Image image (juce::Image::ARGB, w, h * frames, true);
    juce::Graphics g (image);

    for (int i = 0; i < frames; ++i)
    {
        // Five frames get the levels 40, 80, 120, 160 and 200, so neighbouring frames can be told
        // apart. The sixth would be 240; a seventh, at 280, would pass the top of the 255 range.
        g.setColour (juce::Colour::greyLevel ((float) (40 * (i + 1)) / 255.0f));
        g.fillRect (0, i * h, w, h);
    }

    return image;
}

// The square fills its whole view box, so the bounds of the loaded outline depend only on how the
// button scales and centres it. The SVG button test works out its expected rectangle from this 10
// x 10 size.
const char* squareSvg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect x='0' y='0' width='10' height='10'/></svg>";

// One report from the engine's value callback. Equality compares the doubles exactly, which suits
// the expectations below because they use values such as 0, 1 and 7 that a double holds without
// rounding.
struct ValueEvent
{
    juce::String id;
    double value;
    bool operator== (const ValueEvent& o) const { return id == o.id && value == o.value; }
};

// GoogleTest finds this operator by the type's namespace and uses it to print readable pairs when
// a comparison of events fails, instead of raw bytes.
std::ostream& operator<< (std::ostream& os, const ValueEvent& e) { return os << "(" << e.id << ", " << e.value << ")"; }

// findColour falls back to the look-and-feel when the component has no colour of its own, so a
// match shows the colour in effect, not necessarily one set on the component. The result is
// unsigned, hence the u suffix on the expected literals.
juce::uint32 argb (const juce::Component& c, int colourId) { return c.findColour (colourId).getARGB(); }

/** Whether the component takes clicks itself, and whether its children do. */
std::pair<bool, bool> interceptsClicks (const juce::Component& c)
{
    // JUCE returns the two flags through reference parameters; packing them into a pair lets a
    // test check either one in a single expression, first for the component and second for its
    // children.
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return { self, children };
}

/** The connected edges as left/right flags. */
std::pair<bool, bool> connected (const juce::Button& b) { return { b.isConnectedOnLeft(), b.isConnectedOnRight() }; }

//==============================================================================
class ControlFamilyTest : public ::testing::Test
{
protected:
    // Fills the table of pictures that build() hands to the engine. The keys replace the dot of a
    // file name with an underscore, so ButtonImage='strip5.png' in the XML is found under
    // strip5_png. A name without an entry here, such as none.png, stands for a missing picture.
    ControlFamilyTest()
    {
        resources["strip5_png"] = png (greyStrip (5));
        resources["strip3_png"] = png (greyStrip (3));
        // The thumb is 20 x 10 and the background 20 x 100. The fader test derives its travel from
        // the thumb's height, so changing these sizes changes the expected numbers there.
        resources["thumb_png"] = png (greyStrip (1, 20, 10));
        resources["back_png"] = png (greyStrip (1, 20, 100));
        // strlen leaves out the terminating zero, so the block holds just the SVG text.
        resources["shape_svg"].append (squareSvg, std::strlen (squareSvg));
    }

    void TearDown() override
    {
        // The engine goes first because the cache drops only pictures that nobody else still
        // refers to. With the order reversed, images held by live widgets would stay cached into
        // the next test.
        engine.reset();
        juce::ImageCache::releaseUnusedImages();
    }

    // Replaces the engine with a fresh one and parses the given controls into it. A second call
    // within a test destroys the earlier engine, so widget pointers taken before it dangle and
    // must be looked up again. Recorded values are not cleared here; a test that builds or clicks
    // more than once does that itself.
    PluginUI& build (const juce::String& parameters)
    {
        engine = std::make_unique<PluginUI>();
        // Must be set before ParseXmlUI, since controls ask for their pictures while they are
        // being built.
        engine->resourceLookup = TestSupport::lookupIn (resources);
        engine->setVisible (true);
        engine->ParseXmlUI (product (parameters));
        // Installed after parsing, so whatever the controls send synchronously while they take
        // their defaults is not recorded, and values starts with the first action of the test.
        engine->onValueChange = [this] (const juce::String&, const juce::String& id, double value) { values.push_back ({ id, value }); };
        return *engine;
    }

    template <typename ControlType = juce::Component>
    ControlType* find (const juce::String& id)
    {
        // Gives null both when no component has the ID and when it has another type, so a non-null
        // result checks the widget class as well. Without a template argument it only asks whether
        // anything was built under that ID, which is how the missing-picture cases use it.
        return dynamic_cast<ControlType*> (engine->getChildComponentByID (id));
    }

    PluginUI::ComponentLists& lists() { return engine->getComponentLists(); }

    // resources and values are declared ahead of engine, so they are destroyed after it; the
    // engine's callback writes into values and must not outlive it.
    TestSupport::ResourceMap resources;
    std::vector<ValueEvent> values;
    std::unique_ptr<PluginUI> engine;
};
}

//==============================================================================
// Buttons

TEST_F (ControlFamilyTest, ImgButtonTakesItsStripAndLatchesOnlyForExactLatch)
{
    // The four buttons differ in one point each: the exact word Latch, the same word in lower
    // case, no type at all, and a picture that cannot be found. They share the same bounds, which
    // does no harm because each click below is addressed to a particular button.
    build (control ("btn_latch", "ImgButton", at + " Default='1' Label='L' Title='T'", "ButtonImage='strip3.png' ButtonType='Latch' Frames='3'")
         + control ("btn_lower", "ImgButton", at, "ButtonImage='strip3.png' ButtonType='latch' Action='Reversed' Mouse='false' AutoRepeat='true'")
         + control ("btn_plain", "ImgButton", at, "ButtonImage='strip5.png'")
         + control ("btn_missing", "ImgButton", at, "ButtonImage='none.png'"));

    auto* latch = find<ImgToggleButton> ("btn_latch");
    auto* lower = find<ImgToggleButton> ("btn_lower");
    auto* plain = find<ImgToggleButton> ("btn_plain");
    ASSERT_TRUE (latch != nullptr && lower != nullptr && plain != nullptr);
    // Without its picture this type builds no widget at all, so the list holds three buttons for
    // four Parameters. The SVG button behaves differently and is built without a shape.
    EXPECT_EQ (find ("btn_missing"), nullptr);
    EXPECT_EQ (lists().imageButtons.size(), 3);

    EXPECT_EQ (latch->getBounds(), juce::Rectangle<int> (100, 50, 60, 40));
    EXPECT_EQ (latch->getName(), "L");
    EXPECT_EQ (latch->getTitle(), "T");
    EXPECT_TRUE (latch->isLatching);
    EXPECT_TRUE (latch->getToggleState()) << "Default 1";
    EXPECT_EQ (latch->frameCount, 3);
    // Only the spelling Latch makes this type latch; the lower-case word gives a momentary button.
    // The SVG button accepts either case.
    EXPECT_FALSE (lower->isLatching);
    EXPECT_TRUE (lower->reversed);
    // Mouse='false' stops the button from taking clicks itself.
    EXPECT_FALSE (interceptsClicks (*lower).first);
    EXPECT_EQ (plain->frameCount, 2) << "Frames defaults to 2";
    EXPECT_FALSE (plain->reversed);

    // A latching button reports its state; a momentary one reports 0.
    WidgetTest::click (*latch, { 5, 5 });
    WidgetTest::click (*plain, { 5, 5 });
    // Both events carry 0 for different reasons. The latching button started on through
    // Default='1', so the click turned it off and it reports its new state; the momentary one has
    // no state to keep and reports 0 on its click.
    const std::vector<ValueEvent> expected { { "btn_latch", 0.0 }, { "btn_plain", 0.0 } };
    EXPECT_EQ (values, expected);
    EXPECT_FALSE (plain->getToggleState());

    engine->Update ("btn_latch", 1.0, juce::dontSendNotification);
    EXPECT_TRUE (latch->getToggleState());
}

TEST_F (ControlFamilyTest, SquareButtonModesLatchRuleCaptionsAndLabel)
{
    // A null type leaves the ButtonType attribute out altogether, which is how the default mode is
    // tested apart from an explicit Latch.
    struct Case { const char* type; int mode; bool latching; juce::MouseCursor::StandardCursorType cursor; };

    // The mode also decides the cursor: latching buttons keep the normal arrow, while both
    // momentary kinds show the pointing hand. The third row shows that latch in lower case falls
    // through to momentary.
    const Case cases[] = {
        { nullptr,             OzmSquareButton2::latch,             true,  juce::MouseCursor::NormalCursor },
        { "Latch",             OzmSquareButton2::latch,             true,  juce::MouseCursor::NormalCursor },
        { "latch",             OzmSquareButton2::momentary,         false, juce::MouseCursor::PointingHandCursor },
        { "Momentary",         OzmSquareButton2::momentary,         false, juce::MouseCursor::PointingHandCursor },
        { "MomentaryReactive", OzmSquareButton2::momentaryReactive, false, juce::MouseCursor::PointingHandCursor },
    };

    juce::String parameters;

    for (size_t i = 0; i < std::size (cases); ++i)
        parameters << control ("btn_" + juce::String ((int) i), "SquareButton", at + " Label='Go' Default='1'",
                               cases[i].type != nullptr ? "ButtonType='" + juce::String (cases[i].type) + "'" : juce::String());

    // The IDs run from btn_0 to btn_4 in the order of the table, so the loop below can rebuild
    // each ID from the index of its case.
    build (parameters);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.type != nullptr ? c.type : "(default)");
        const auto id = "btn_" + juce::String ((int) i);
        auto* button = find<OzmSquareButton2> (id);
        ASSERT_NE (button, nullptr);
        EXPECT_TRUE (lists().toggleButtons.contains (button));
        EXPECT_EQ (button->buttonMode, c.mode);
        EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (c.cursor));
        // Each Parameter carries Default='1', yet only the latching rows begin switched on; the
        // momentary ones ignore it and begin off.
        EXPECT_EQ (button->getToggleState(), c.latching) << "only a latching button starts from Default";
        EXPECT_EQ (button->textOn, "Go");
        EXPECT_EQ (button->textOff, "Go");
        EXPECT_EQ (engine->getLabel ("label_for_" + id), nullptr) << "the caption is the button's own text";

        // Drops the events of the previous row, so the count of one below belongs to this button's
        // click alone.
        values.clear();
        WidgetTest::click (*button, { 5, 5 });
        ASSERT_EQ (values.size(), 1u);
        // The expected value is 0 in either mode: a latching button was on from its Default and
        // the click turned it off, and a momentary one reports 0.
        EXPECT_EQ (values[0].value, c.latching ? 0.0 : 0.0);
        EXPECT_EQ (button->getToggleState(), false) << "a latching button turned off; a momentary one never on";
    }

    // Every attribute.
    resources["icon_png"] = png (greyStrip (1, 8, 8));
    // The icon was added to resources just before this call, because the lookup happens while
    // parsing. The call also replaces the engine, so the buttons of the loop above no longer exist
    // from here on.
    build (control ("btn_all", "SquareButton", at + " Label='Caption' Shadow='0xFF000000,4,1,1'",
                    "TextOn='ON' TextOff='OFF' Style='Round' Color='0xFF336699' Disabled='1' ButtonImage='icon.png' "
                    "ButtonImageWidth='6' ButtonImageHeight='5' ButtonImageOpacity='0.5' NoDragConflict='yes' LabelPosition='Left'")
         + control ("btn_one", "SquareButton", at + " Label='Caption'", "TextOn='ON'"));

    auto* all = find<OzmSquareButton2> ("btn_all");
    ASSERT_NE (all, nullptr);
    EXPECT_EQ (all->textOn, "ON");
    EXPECT_EQ (all->textOff, "OFF");
    EXPECT_TRUE (all->isRound);
    EXPECT_EQ (argb (*all, juce::TextButton::buttonColourId), 0xFF336699u);
    EXPECT_FALSE (all->isEnabled());
    EXPECT_TRUE (all->icon.isValid());
    EXPECT_EQ (all->iconWidth, 6);
    EXPECT_EQ (all->iconHeight, 5);
    EXPECT_FLOAT_EQ (all->iconOpacity, 0.5f);
    EXPECT_TRUE (all->noDragConflict);
    // Two buttons are built, and only the one with a Shadow attribute adds an entry.
    EXPECT_EQ (lists().dropShadows.size(), 1);

    auto* label = engine->getLabel ("label_for_btn_all");
    ASSERT_NE (label, nullptr) << "Label, TextOn and TextOff all set";
    EXPECT_EQ (label->getAttachedComponent(), all);
    EXPECT_TRUE (label->isAttachedOnLeft());

    // With TextOn given but no TextOff, the off text stays empty instead of borrowing Label, and
    // no separate label appears. Label therefore fills the button's own text when neither text is
    // set, as in the loop above, and becomes an attached label when all three are present.
    auto* one = find<OzmSquareButton2> ("btn_one");
    ASSERT_NE (one, nullptr);
    EXPECT_EQ (one->textOn, "ON");
    EXPECT_EQ (one->textOff, "");
    EXPECT_EQ (engine->getLabel ("label_for_btn_one"), nullptr);
}

TEST_F (ControlFamilyTest, SVGButtonLatchesOnAnyCaseOfLatchAndFitsItsShape)
{
    // The lower-case latch is deliberate: this type latches on it, unlike the image and square
    // buttons.
    build (control ("svg_lower", "SVGButton", at + " Label='Pad' Default='1'", "SVGFile='shape.svg' ButtonType='latch' TextOn='A' TextOff='B'")
         + control ("svg_mom", "SVGButton", at + " Label='M'", "SVGFile='shape.svg' ButtonType='Momentary' ColorOn='0xFF00FF00' "
                                                                "ColorOff='0xFF0000FF' Opacity='0.5' FadeOutMs='500' Disabled='true' LabelPosition='Left'")
         + control ("svg_none", "SVGButton", at, "SVGFile='missing.svg'"));

    auto* latch = find<OzmSVGButton> ("svg_lower");
    auto* momentary = find<OzmSVGButton> ("svg_mom");
    auto* none = find<OzmSVGButton> ("svg_none");
    ASSERT_TRUE (latch != nullptr && momentary != nullptr && none != nullptr);

    EXPECT_TRUE (latch->isLatching);
    EXPECT_TRUE (latch->getToggleState());
    // The 10 x 10 shape can grow by 6 in width and 4 in height inside a 60 x 40 button. The
    // smaller factor wins to keep its proportions, giving 40 x 40, and the 20 spare pixels are
    // split evenly, so it starts at x = 10.
    EXPECT_EQ (latch->outlinePath.getBounds(), juce::Rectangle<float> (10.0f, 0.0f, 40.0f, 40.0f)) << "fitted, centred, proportions kept";
    EXPECT_EQ (latch->activeColour, juce::Colour (0xFFE0E0E0));
    EXPECT_EQ (latch->normalColour, juce::Colour (0xFF303030));
    EXPECT_EQ (latch->textOn, "A");
    EXPECT_EQ (latch->textOff, "B");
    EXPECT_FLOAT_EQ (latch->fadeStep, 0.16f);

    EXPECT_FALSE (momentary->isLatching);
    EXPECT_EQ (momentary->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (momentary->activeColour, juce::Colour (0xFF00FF00));
    EXPECT_EQ (momentary->normalColour, juce::Colour (0xFF0000FF));
    EXPECT_FLOAT_EQ (momentary->opacity, 0.5f);
    // FadeOutMs='500' gives a step of 0.08, half of the 0.16 that the first button uses without
    // the attribute, so a longer fade means a smaller step.
    EXPECT_FLOAT_EQ (momentary->fadeStep, 0.08f);
    EXPECT_FALSE (momentary->isEnabled());
    EXPECT_TRUE (engine->getLabel ("label_for_svg_mom")->isAttachedOnLeft());
    EXPECT_FALSE (engine->getLabel ("label_for_svg_lower")->isAttachedOnLeft());

    EXPECT_TRUE (none->outlinePath.isEmpty()) << "a missing picture builds a button without a shape";

    // The point is the centre of the button and lies inside the fitted square, which spans x from
    // 10 to 50. The position 5, 5 used in other tests would fall to the left of the shape. The
    // button was on from Default, so the click reports 0.
    WidgetTest::click (*latch, { 30, 20 });
    const std::vector<ValueEvent> expected { { "svg_lower", 0.0 } };
    EXPECT_EQ (values, expected);
}

TEST_F (ControlFamilyTest, ToggleAndRadioButtons)
{
    // Written by hand because control() would add a type element, and the point is that a toggle
    // button builds without one.
    build ("<Parameter ID='tgl' Type='ToggleButton' Label='Loop' Default='1' " + at + "/>"
         + control ("rad_a", "RadioButton", at + " Label='A' Default='1'", "GroupID='7' Edge='left' OffColor='0xFF000000' OnColor='0xFFFFFFFF'")
         + control ("rad_b", "RadioButton", at + " Label='B'", "GroupID='7' Edge='RightSide'")
         + control ("rad_c", "RadioButton", at + " Label='C'", ""));

    auto* toggle = find<juce::ToggleButton> ("tgl");
    ASSERT_NE (toggle, nullptr) << "needs no type element";
    EXPECT_TRUE (lists().toggleButtons.contains (toggle));
    EXPECT_TRUE (toggle->getToggleState());
    EXPECT_EQ (toggle->getButtonText(), "Loop");

    auto* a = find<juce::TextButton> ("rad_a");
    auto* b = find<juce::TextButton> ("rad_b");
    auto* c = find<juce::TextButton> ("rad_c");
    ASSERT_TRUE (a != nullptr && b != nullptr && c != nullptr);
    EXPECT_TRUE (lists().textButtons.contains (a));
    // rad_a and rad_b share GroupID 7, which makes JUCE treat them as alternatives: switching one
    // on switches the other off. rad_c has no GroupID.
    EXPECT_EQ (a->getRadioGroupId(), 7);
    // Edge names the end of a row the button sits at, and that side is the one left unconnected. A
    // left button joins only on its right, a right one only on its left, and a button without Edge
    // counts as a middle one joined on both sides.
    EXPECT_EQ (connected (*a), std::make_pair (false, true));
    EXPECT_EQ (connected (*b), std::make_pair (true, false));
    EXPECT_EQ (connected (*c), std::make_pair (true, true));
    // The two colours swap roles with the state. Switched off, the button is filled with OffColor
    // and its text drawn in OnColor; switched on, it is the other way round, so the text contrasts
    // with the fill in both states.
    EXPECT_EQ (argb (*a, juce::TextButton::buttonColourId), 0xFF000000u);
    EXPECT_EQ (argb (*a, juce::TextButton::textColourOffId), 0xFFFFFFFFu);
    EXPECT_EQ (argb (*a, juce::TextButton::buttonOnColourId), 0xFFFFFFFFu);
    EXPECT_EQ (argb (*a, juce::TextButton::textColourOnId), 0xFF000000u);
    EXPECT_TRUE (a->getToggleState());

    // Clicking B of the group turns A off; both changes are reported.
    WidgetTest::click (*b, { 5, 5 });
    EXPECT_TRUE (b->getToggleState());
    EXPECT_FALSE (a->getToggleState());
    // Searched for instead of compared as a whole list, because the order in which the two buttons
    // of the group report is not part of what this test fixes.
    EXPECT_NE (std::find (values.begin(), values.end(), ValueEvent { "rad_b", 1.0 }), values.end());
    EXPECT_NE (std::find (values.begin(), values.end(), ValueEvent { "rad_a", 0.0 }), values.end());

    values.clear();
    WidgetTest::click (*toggle, { 5, 5 });
    EXPECT_EQ (values, (std::vector<ValueEvent> { { "tgl", 0.0 } }));
}

//==============================================================================
// Sliders

TEST_F (ControlFamilyTest, SliderLaysOutItsLabelAndValueBox)
{
    // The five sliders cover the horizontal default, a label on top with its own widths, a
    // vertical one, the IncDec style, and one narrower than the default label.
    build (control ("sl_h", "Slider", "PosX='10' PosY='20' Width='300' Height='24' Min='0' Max='10' Default='5'", "")
         + control ("sl_top", "Slider", "PosX='10' PosY='60' Width='300' Height='24' Label='Gain' Step='0.5'",
                    "ShowLabel='Top' LabelWidth='100' TextBoxWidth='70' TextBoxReadOnly='1' SkewFactor='0.5'")
         + control ("sl_v", "Slider", "PosX='400' PosY='20' Width='40' Height='200' Label='Vol'", "Orientation='Vertical'")
         + control ("sl_id", "Slider", "PosX='10' PosY='100' Width='300' Height='24'", "Orientation='IncDec'")
         + control ("sl_narrow", "Slider", "PosX='10' PosY='140' Width='80' Height='24' Label='Narrow'", ""));

    auto* h = find<juce::Slider> ("sl_h");
    ASSERT_NE (h, nullptr);
    EXPECT_TRUE (lists().sliders.contains (h));
    // The label's space comes out of the slider's own width: 10 + 200 gives the left edge at 210,
    // and 300 - 200 leaves 100.
    EXPECT_EQ (h->getBounds(), juce::Rectangle<int> (210, 20, 100, 24)) << "200 pixels kept for the label";
    EXPECT_EQ (h->getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (h->getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (h->getTextBoxWidth(), 50);
    EXPECT_EQ (h->getNumDecimalPlacesToDisplay(), 3) << "Step 0";
    EXPECT_EQ (h->getValue(), 5.0);
    EXPECT_EQ (h->getMaximum(), 10.0);
    EXPECT_EQ (argb (*h, juce::Slider::thumbColourId), 0xFFFFFFFFu);
    EXPECT_EQ (argb (*h, juce::Slider::textBoxOutlineColourId), 0x00000000u);

    auto* emptyLabel = engine->getLabel ("label_for_sl_h");
    ASSERT_NE (emptyLabel, nullptr) << "a slider always gets its label";
    EXPECT_EQ (emptyLabel->getText(), "");
    EXPECT_TRUE (emptyLabel->isAttachedOnLeft());

    auto* top = find<juce::Slider> ("sl_top");
    ASSERT_NE (top, nullptr);
    // Here LabelWidth is 100, so the left edge moves to 10 + 100 = 110 and 200 pixels remain. The
    // width is taken off although the label sits on top.
    EXPECT_EQ (top->getBounds(), juce::Rectangle<int> (110, 60, 200, 24));
    EXPECT_EQ (top->getTextBoxWidth(), 70);
    EXPECT_FALSE (top->isTextBoxEditable());
    EXPECT_DOUBLE_EQ (top->getSkewFactor(), 0.5);
    EXPECT_EQ (top->getInterval(), 0.5);
    EXPECT_FALSE (engine->getLabel ("label_for_sl_top")->isAttachedOnLeft());

    auto* v = find<juce::Slider> ("sl_v");
    ASSERT_NE (v, nullptr);
    // A vertical slider keeps its full bounds. Its label goes above it, so no width is reserved,
    // and it has no value box by default.
    EXPECT_EQ (v->getBounds(), juce::Rectangle<int> (400, 20, 40, 200));
    EXPECT_EQ (v->getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (v->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (engine->getLabel ("label_for_sl_v")->isAttachedOnLeft());

    EXPECT_EQ (find<juce::Slider> ("sl_id")->getSliderStyle(), juce::Slider::IncDecButtons);

    // A slider narrower than its label keeps no width instead of a negative one, and paints.
    auto* narrow = find<juce::Slider> ("sl_narrow");
    ASSERT_NE (narrow, nullptr);
    // The 200-pixel label would leave 80 - 200 = -120. The reserved width is held to the 80
    // available instead, so the slider starts at 10 + 80 = 90 with a width of 0.
    EXPECT_EQ (narrow->getBounds(), juce::Rectangle<int> (90, 140, 0, 24));
    EXPECT_TRUE (WidgetTest::render (*engine).isValid());

    // The slider reports its moves; Update moves it.
    h->setValue (7.0, juce::sendNotificationSync);
    // The synchronous notification delivers the report before setValue returns, so the test can
    // compare at once without running the message loop.
    EXPECT_EQ (values, (std::vector<ValueEvent> { { "sl_h", 7.0 } }));
    engine->Update ("sl_h", 1.0, juce::dontSendNotification);
    EXPECT_EQ (h->getValue(), 1.0);
}

TEST_F (ControlFamilyTest, StandardSliderSetUpReturnsToDefaultAndHandlesDegenerateRanges)
{
    // flat has equal limits with a Default outside them, upside has them the wrong way round, and
    // wide is larger than the other controls so that the drag sensitivity can be compared.
    build (control ("knob", "ImgKnob", at + " Min='0' Max='10' Default='5'", "KnobImage='strip5.png' Frames='5'")
         + control ("flat", "ImgKnob", at + " Min='3' Max='3' Default='9'", "KnobImage='strip5.png' Frames='5'")
         + control ("upside", "CustomKnob", at + " Min='10' Max='0' Default='4'", "")
         + control ("wide", "CustomSlider", "PosX='0' PosY='0' Width='300' Height='500'", ""));

    auto* knob = find<ImgRotaryKnob> ("knob");
    ASSERT_NE (knob, nullptr);
    EXPECT_TRUE (knob->isDoubleClickReturnEnabled());
    EXPECT_EQ (knob->getDoubleClickReturnValue(), 5.0);
    // Moves the knob away from its default first; otherwise the double-click would have nothing to
    // undo and the check would pass without it.
    knob->setValue (9.0, juce::dontSendNotification);
    knob->mouseDoubleClick (WidgetTest::makeEvent (*knob, { 5, 5 }));
    EXPECT_EQ (knob->getValue(), 5.0) << "a double-click returns to Default";
    // The small 60 x 40 knob gets 128 pixels of drag for its range, while the 300 x 500 slider
    // gets 500, equal to its height. A small control therefore does not become too jumpy to set.
    EXPECT_EQ (knob->getMouseDragSensitivity(), 128);
    EXPECT_EQ (find<juce::Slider> ("wide")->getMouseDragSensitivity(), 500);

    // Max equal to or below Min: the control holds Min and cannot move.
    for (auto* id : { "flat", "upside" })
    {
        auto* slider = find<juce::Slider> (id);
        ASSERT_NE (slider, nullptr);
        EXPECT_FALSE (slider->isEnabled()) << id;
        EXPECT_EQ (slider->getValue(), slider->getMinimum()) << id;
        // On a range of zero width, the plain formula (value - min) / (max - min) is 0 / 0, which
        // is not a number and would spread into any position computed from it while painting.
        EXPECT_TRUE (std::isfinite (slider->valueToProportionOfLength (slider->getValue()))) << id;
    }

    EXPECT_TRUE (WidgetTest::render (*engine).isValid());
}

TEST_F (ControlFamilyTest, ImageKnobAndImageSliderTakeTheirPictures)
{
    build (control ("knob", "ImgKnob", at, "KnobImage='strip5.png' Frames='5' Action='Reversed' Disabled='1' Endless='1' MobileStyle='1'")
         + control ("knob_default", "ImgKnob", at, "KnobImage='strip5.png'")
         + control ("knob_missing", "ImgKnob", at, "KnobImage='nothing.png'")
         + control ("fader", "ImgSlider", "PosX='0' PosY='0' Width='20' Height='100' Shadow='0x40000000,3,0,2'",
                    "SliderImage='thumb.png' SliderBackground='back.png' MobileStyle='1'")
         + control ("fader_missing", "ImgSlider", at, "SliderBackground='back.png'"));

    auto* knob = find<ImgRotaryKnob> ("knob");
    ASSERT_NE (knob, nullptr);
    EXPECT_TRUE (lists().imageKnobs.contains (knob));
    EXPECT_EQ (knob->frameCount, 5);
    EXPECT_TRUE (knob->reversed);
    EXPECT_FALSE (knob->isEnabled());
    // Endless='1' clears the stop at the end of the rotation, so the knob can be turned past its
    // limits; the knob without the attribute keeps the stop.
    EXPECT_FALSE (knob->getRotaryParameters().stopAtEnd);
    EXPECT_TRUE (knob->noDragConflict);
    EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);

    auto* plain = find<ImgRotaryKnob> ("knob_default");
    ASSERT_NE (plain, nullptr);
    // A knob without Frames treats its picture as a single frame, whereas the image button assumes
    // two.
    EXPECT_EQ (plain->frameCount, 1);
    EXPECT_FALSE (plain->reversed);
    EXPECT_TRUE (plain->getRotaryParameters().stopAtEnd);
    EXPECT_FALSE (plain->noDragConflict);
    EXPECT_EQ (find ("knob_missing"), nullptr);
    // A background alone is not enough: without a SliderImage for the thumb the fader is not
    // built.
    EXPECT_EQ (find ("fader_missing"), nullptr);

    auto* fader = find<ImgVerticalSlider> ("fader");
    ASSERT_NE (fader, nullptr);
    EXPECT_TRUE (lists().imageSliders.contains (fader));
    EXPECT_EQ (fader->getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_TRUE (fader->backgroundImage.isValid());
    EXPECT_TRUE (fader->thumbShadowEnabled);
    EXPECT_EQ (fader->thumbShadow.colour, juce::Colour (0xFF000000)) << "the shadow colour made opaque";
    EXPECT_EQ (fader->thumbShadow.radius, 3);
    EXPECT_TRUE (lists().dropShadows.isEmpty()) << "the slider draws its own shadow";
    // The fader is 100 high and its thumb 10, so the thumb's top edge can move through 100 - 10 =
    // 90 pixels.
    EXPECT_EQ (fader->travel, 90.0);

    engine->Update ("fader", 1.0, juce::dontSendNotification);
    // The thumb's y is measured from the top, so the highest value corresponds to 0, not to the
    // full travel of 90.
    EXPECT_EQ (fader->getThumbY(), 0);
}

TEST_F (ControlFamilyTest, CustomSliderAndCustomKnob)
{
    build (control ("cs", "CustomSlider", "PosX='10' PosY='20' Width='150' Height='24' Label='Level' Shadow='0xFF000000,2,1,1'",
                    "Color='0xFF123456' CornerSize='3' MobileStyle='1' LabelPosition='Left'")
         + control ("ck", "CustomKnob", at + " Label='Pan' Shadow='0xFF000000,2,1,1'",
                    "BackgroundColor='0xFF111111' OutlineColor='0xFF222222' NotchColor='0xFF333333' ShowTextBox='1' "
                    "InnerLabel='PAN' RadiusReduction='6' MobileStyle='1'")
         + control ("ck_default", "CustomKnob", at, ""));

    auto* slider = find<OzmCustomSlider> ("cs");
    ASSERT_NE (slider, nullptr);
    EXPECT_TRUE (lists().sliders.contains (slider));
    // Unlike the plain Slider, this type keeps the full width given in the XML even though it has
    // a label on its left.
    EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (10, 20, 150, 24));
    EXPECT_EQ (slider->knobColour, juce::Colour (0xFF123456));
    EXPECT_EQ (slider->cornerSize, 3.0f);
    EXPECT_TRUE (slider->noDragConflict);
    EXPECT_TRUE (engine->getLabel ("label_for_cs")->isAttachedOnLeft());

    auto* knob = find<OzmCustomKnob> ("ck");
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob->getName(), "Pan");
    EXPECT_EQ (knob->knobMargin, 6.0f);
    EXPECT_EQ (knob->caption, "PAN");
    // The knob's own colours are stored under existing JUCE slider colour IDs: the outline goes
    // under the text box outline and the notch under the thumb. Code that changes those IDs on
    // this knob changes its drawing.
    EXPECT_EQ (argb (*knob, juce::Slider::backgroundColourId), 0xFF111111u);
    EXPECT_EQ (argb (*knob, juce::Slider::textBoxOutlineColourId), 0xFF222222u);
    EXPECT_EQ (argb (*knob, juce::Slider::thumbColourId), 0xFF333333u);
    EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_FALSE (engine->getLabel ("label_for_ck")->isAttachedOnLeft());
    // The slider and the first knob each have a Shadow attribute and the second knob has none.
    // Unlike the image fader, these types leave the shadow to the engine's list.
    EXPECT_EQ (lists().dropShadows.size(), 2);

    auto* plain = find<OzmCustomKnob> ("ck_default");
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->knobMargin, 4.0f);
    EXPECT_EQ (argb (*plain, juce::Slider::thumbColourId), 0xFFABAB2Au);
    EXPECT_EQ (plain->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (engine->getLabel ("label_for_ck_default"), nullptr);

    engine->Update ("ck", 1.0, juce::sendNotificationSync);
    EXPECT_EQ (knob->getValue(), 1.0);
    // Update was called with a synchronous notification, so the new value comes back through the
    // callback exactly once. The calls that pass dontSendNotification leave values untouched.
    EXPECT_EQ (values, (std::vector<ValueEvent> { { "ck", 1.0 } }));
}

//==============================================================================
// Lists and text

TEST_F (ControlFamilyTest, ComboBoxItemsDefaultLabelAndReports)
{
    build (control ("cmb", "ComboBox", at + " Default='2.9'", "Editable='TRUE'",
                    "<Item ID='1' Text='One'/><Item ID='2' Text='Two'/><item ID='3' Text='lower-case tag'/><Item Text='no ID'/>")
         + control ("cmb_left", "ComboBox", at + " Label='Pick'", "LabelPosition='Left'"));

    auto* box = find<juce::ComboBox> ("cmb");
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (lists().comboBoxes.contains (box));
    // Four children are given but two become items: the tag name is case-sensitive, so item is
    // skipped, and an Item without an ID is skipped too.
    EXPECT_EQ (box->getNumItems(), 2);
    EXPECT_EQ (box->getSelectedId(), 2) << "Default truncated to an item ID";
    EXPECT_TRUE (box->isTextEditable());
    EXPECT_TRUE (values.empty());
    // cmb has no Label attribute, yet a label object exists for it and can be dereferenced here. A
    // text editor without Label gets none.
    EXPECT_FALSE (engine->getLabel ("label_for_cmb")->isAttachedOnLeft());
    EXPECT_TRUE (engine->getLabel ("label_for_cmb_left")->isAttachedOnLeft());
    EXPECT_FALSE (find<juce::ComboBox> ("cmb_left")->isTextEditable());

    box->setSelectedId (1, juce::sendNotificationSync);
    // The value reported for a combo box is the item's ID, not its position in the list.
    EXPECT_EQ (values, (std::vector<ValueEvent> { { "cmb", 1.0 } }));

    engine->Update ("cmb", 2.0, juce::dontSendNotification);
    EXPECT_EQ (box->getSelectedId(), 2);
}

TEST_F (ControlFamilyTest, TextEditorTakesTextColoursAndInputRules)
{
    // The text stands directly inside the Parameter, next to the type element, so the XML is
    // written out here. It holds tabs and spaces at both ends and a tab after the line break.
    build ("<Parameter ID='ed' Type='TextEditor' Label='Notes' PosX='10' PosY='10' Width='200' Height='100'>\t Hello\n\tworld \t"
           "<TextEditor Color='0xFFFFFFFF' ReadOnly='1' MaxLength='40' InputRestriction='abc' FontSize='12'/></Parameter>"
         + control ("ed_line", "TextEditor", "PosX='10' PosY='200' Width='200' Height='30' Shadow='0xFF000000,2,0,0'",
                    "Multiline='false' TextColor='0xFF00FF00' LabelPosition='Left'"));

    auto* editor = find<juce::TextEditor> ("ed");
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (lists().textEditors.contains (editor));
    EXPECT_EQ (editor->getName(), "ed");
    // The blanks at both ends and the tab before world are gone, while the line break between the
    // words is kept.
    EXPECT_EQ (editor->getText(), "Hello\nworld");
    EXPECT_EQ (argb (*editor, juce::TextEditor::backgroundColourId), 0xFFFFFFFFu);
    EXPECT_EQ (argb (*editor, juce::TextEditor::textColourId), 0xFF000000u) << "contrasting with the background";
    EXPECT_TRUE (editor->isReadOnly());
    EXPECT_TRUE (editor->isMultiLine());
    // The editor is multi-line, but since it cannot be edited the return key is not set to insert
    // a line.
    EXPECT_FALSE (editor->getReturnKeyStartsNewLine()) << "read-only";
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 12.0f);
    EXPECT_FALSE (engine->getLabel ("label_for_ed")->isAttachedOnLeft());

    auto* line = find<juce::TextEditor> ("ed_line");
    ASSERT_NE (line, nullptr);
    EXPECT_FALSE (line->isMultiLine());
    EXPECT_EQ (argb (*line, juce::TextEditor::textColourId), 0xFF00FF00u);
    EXPECT_EQ (argb (*line, juce::TextEditor::backgroundColourId), 0x00000000u);
    EXPECT_FLOAT_EQ (line->getFont().getHeight(), 24.0f);
    EXPECT_EQ (line->getLeftIndent(), 4);
    EXPECT_EQ (lists().dropShadows.size(), 1);
    EXPECT_EQ (engine->getLabel ("label_for_ed_line"), nullptr) << "no Label, no attached label";

    // The input rules: at most 40 characters from "abc".
    auto* writable = find<juce::TextEditor> ("ed_line");
    writable->setInputRestrictions (0, {});
    editor->setReadOnly (false);
    // Empties the editor before the insertion, so the text compared below comes only from the
    // filtered insertion.
    editor->setText ({}, false);
    // insertTextAtCaret passes its text through the input filter as typing does. The letters x, y
    // and z are not among the allowed ones and drop out, leaving six characters, well within the
    // limit of 40.
    editor->insertTextAtCaret ("abcxyzabc");
    EXPECT_EQ (editor->getText(), "abcabc");
}

//==============================================================================
// Meters

TEST_F (ControlFamilyTest, LedAndMetersTakeTheirSettingsAndUpdateSetsThem)
{
    build (control ("led", "LED", "PosX='0' PosY='0' Width='20' Height='20'", "Color='0xFF00FF00'")
         + control ("vu", "vuMeter", "PosX='30' PosY='0' Width='20' Height='100'",
                    "Color='0xFF101010' Green='5' Yellow='3' Red='2' dbMin='-60' dbMax='0' Reversed='1' HoldPeak='1' RoundedStyle='1' HoldTime='2'")
         + control ("vu_default", "vuMeter", "PosX='60' PosY='0' Width='20' Height='100'", "")
         + control ("vu3", "vuMeter3", "PosX='90' PosY='0' Width='20' Height='100' Label='Out' Shadow='0xFF000000,2,1,1'",
                    "Orientation='1' LinearScale='1' dbMin='-40' dbMax='10' RedLevel='3' YellowLevel='-6' HoldPeak='0' HoldTime='50' "
                    "ColorRed='0xFFAA0000' ColorYellow='0xFFAAAA00' ColorGreen='0xFF00AA00' ColorBackground='0xFF202020' "
                    "DrawGradients='0' DrawOutline='0' LabelPosition='Left'")
         + control ("vu3_default", "vuMeter3", "PosX='120' PosY='0' Width='20' Height='70'", "HoldTime='0'")
         + control ("needle", "NeedleVuMeter", "PosX='150' PosY='0' Width='20' Height='20'", "NeedleImage='strip5.png' Frames='5' BackgroundImage='back.png'")
         + control ("needle_missing", "NeedleVuMeter", "PosX='150' PosY='0' Width='20' Height='20'", "BackgroundImage='back.png'")
         + control ("anim", "ImgAnimation", "PosX='180' PosY='0' Width='20' Height='20'", "AnimationImage='strip5.png' Frames='5'")
         + control ("anim_missing", "ImgAnimation", "PosX='180' PosY='0' Width='20' Height='20'", "Frames='5'"));

    auto* led = find<OzmRealisticLED> ("led");
    ASSERT_NE (led, nullptr);
    EXPECT_EQ (led->ledColour, juce::Colour (0xFF00FF00));
    // At rest the LED keeps a brightness of 0.4 instead of going black; Update with 1 raises it to
    // 1.0 further down.
    EXPECT_FLOAT_EQ (led->brightness, 0.4f);

    auto* vu = find<OzmVuMeter2> ("vu");
    ASSERT_NE (vu, nullptr);
    EXPECT_TRUE (lists().barMeters.contains (vu));
    // One segment for each lamp of the three zones: 5 green, 3 yellow and 2 red make 10.
    EXPECT_EQ (vu->segmentColours.size(), 10);
    EXPECT_EQ (vu->backgroundColour, juce::Colour (0xFF101010));
    EXPECT_TRUE (vu->topDown && vu->peakHold && vu->roundLamps);
    EXPECT_FALSE (vu->linearScale);
    // Hold time is counted in ticks at 30 per second, so 2 seconds become 60. The cases below show
    // the limits: 0 is raised to one second, or 30 ticks, and 50 is lowered to ten seconds, or 300
    // ticks.
    EXPECT_EQ (vu->peakHoldTicks, 60);

    auto* plainVu = find<OzmVuMeter2> ("vu_default");
    ASSERT_NE (plainVu, nullptr);
    EXPECT_EQ (plainVu->segmentColours.size(), 0) << "Green, Yellow and Red default to 0";
    EXPECT_EQ (plainVu->peakHoldTicks, 30) << "HoldTime 0 counts as one second";
    EXPECT_FALSE (plainVu->peakHold);

    auto* vu3 = find<OzmVuMeter3> ("vu3");
    ASSERT_NE (vu3, nullptr);
    EXPECT_TRUE (lists().threeColourMeters.contains (vu3));
    EXPECT_EQ (vu3->orientation, 1);
    EXPECT_TRUE (vu3->linearScale);
    EXPECT_EQ (vu3->bottomLimit, -40.0);
    EXPECT_EQ (vu3->topLimit, 10.0);
    EXPECT_EQ (vu3->redLimit, 3.0);
    EXPECT_EQ (vu3->yellowLimit, -6.0);
    EXPECT_FALSE (vu3->peakHold);
    EXPECT_EQ (vu3->peakHoldTicks, 300) << "HoldTime 50 counts as ten seconds";
    EXPECT_EQ (vu3->redColour, juce::Colour (0xFFAA0000));
    EXPECT_EQ (vu3->backgroundColour, juce::Colour (0xFF202020));
    EXPECT_FALSE (vu3->smoothZones);
    EXPECT_FALSE (vu3->drawOutline);
    EXPECT_TRUE (engine->getLabel ("label_for_vu3")->isAttachedOnLeft());
    EXPECT_EQ (lists().dropShadows.size(), 1);

    auto* plainVu3 = find<OzmVuMeter3> ("vu3_default");
    ASSERT_NE (plainVu3, nullptr);
    EXPECT_EQ (plainVu3->peakHoldTicks, 30);
    // Peak hold, smooth zones and the outline are on unless switched off for this meter, whereas
    // vuMeter leaves peak hold off by default.
    EXPECT_TRUE (plainVu3->peakHold && plainVu3->smoothZones && plainVu3->drawOutline);
    EXPECT_EQ (plainVu3->bottomLimit, -64.0);
    EXPECT_EQ (plainVu3->topLimit, 6.0);
    EXPECT_EQ (plainVu3->backgroundColour, juce::Colour (0xFF555555));

    auto* needle = find<NeedleVuMeter> ("needle");
    auto* animation = find<ImgAnimation> ("anim");
    ASSERT_TRUE (needle != nullptr && animation != nullptr);
    // Each of these two lacks the picture that supplies its frames, so neither is built; a
    // background picture does not replace the needle strip.
    EXPECT_EQ (find ("needle_missing"), nullptr);
    EXPECT_EQ (find ("anim_missing"), nullptr);
    EXPECT_EQ (needle->currentFrame, 0);
    EXPECT_EQ (animation->currentFrame, 0);

    // The same input of 1.0 goes to every meter. A meter on a decibel scale reads it as a gain of
    // 1, which is 0 dB, while one with LinearScale takes it as the level itself.
    for (auto* id : { "led", "vu", "vu_default", "vu3", "vu3_default", "needle", "anim" })
        engine->Update (id, 1.0, juce::dontSendNotification);

    EXPECT_FLOAT_EQ (led->brightness, 1.0f);
    EXPECT_FLOAT_EQ (vu->level, 1.0f) << "0 dB at the top of -60..0";
    EXPECT_FLOAT_EQ (plainVu->level, 1.0f) << "0 dB on an empty range at 0";
    EXPECT_FLOAT_EQ (vu3->level, 1.0f);
    // The default range runs from -64 to 6 dB, so 0 dB lies 64 of 70 steps up, at about 0.914. The
    // tolerance allows for the rounding of the logarithm in float.
    EXPECT_NEAR (plainVu3->level, 64.0f / 70.0f, 1.0e-5f);
    // The value 1 selects the last of five frames, which has index 4 because frames count from 0.
    EXPECT_EQ (needle->currentFrame, 4);
    EXPECT_EQ (animation->currentFrame, 4);
    EXPECT_FLOAT_EQ (animation->position, 1.0f);

    engine->Update ("vu3", 0.25, juce::dontSendNotification);
    // LinearScale passes 0.25 through unchanged. On the decibel scale of -40 to 10 it would be
    // about -12 dB and land near 0.56, so this value tells the two scales apart where 1.0 could
    // not.
    EXPECT_FLOAT_EQ (vu3->level, 0.25f);
    EXPECT_TRUE (values.empty()) << "meters report nothing";
}

//==============================================================================
// Special

TEST_F (ControlFamilyTest, GroupFrameStylesColoursAndCaption)
{
    struct Case { const char* attributes; int style; bool centred; };

    // Style is matched without regard to case, customised is another word for filled, and no style
    // gives classic. Only LabelPosition='Centered' centres the caption; left and a missing
    // attribute do not.
    const Case cases[] = {
        { "",                                   OzmCustomGroupComponent::classic, false },
        { "Style='customised'",                 OzmCustomGroupComponent::filled,  false },
        { "Style='FILLED' LabelPosition='Centered'", OzmCustomGroupComponent::filled, true },
        { "Style='Framed'",                     OzmCustomGroupComponent::framed,  false },
        { "Style='framed' LabelPosition='left'", OzmCustomGroupComponent::framed, false },
    };

    juce::String parameters;

    for (size_t i = 0; i < std::size (cases); ++i)
        parameters << "<Parameter ID='grp_" + juce::String ((int) i) + "' Type='Group' Label='Inputs' LabelColor='0x80FF9936' "
                    + at + " Min='5' Max='2' Shadow='0xFF000000,5,0,0' " + cases[i].attributes + "/>";

    // Group attributes stand on the Parameter itself, with no type element. Min above Max is
    // included on purpose: a frame has no value, so it must still build normally.
    build (parameters + control ("btn_inside", "ToggleButton", "PosX='110' PosY='60' Width='20' Height='20'"));

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].attributes);
        auto* group = find<OzmCustomGroupComponent> ("grp_" + juce::String ((int) i));
        ASSERT_NE (group, nullptr);
        EXPECT_TRUE (lists().groups.contains (group));
        // The name comes from the ID and the Label goes into the caption text, so code that
        // searches by name must use the ID.
        EXPECT_EQ (group->getName(), "grp_" + juce::String ((int) i));
        EXPECT_EQ (group->getText(), "Inputs");
        EXPECT_EQ (group->getBounds(), juce::Rectangle<int> (100, 50, 60, 40));
        EXPECT_EQ (group->groupStyle, cases[i].style);
        EXPECT_EQ (group->getTextLabelPosition().testFlags (juce::Justification::horizontallyCentred), cases[i].centred);
        EXPECT_EQ (argb (*group, juce::GroupComponent::textColourId), 0x80FF9936u);
        // Worked through for FF9936: 255 gives 141.67, cut to 141 or 8D; 153 gives 85 or 55; 54
        // gives 30 or 1E. The alpha of 80 stays as it is. The factor is rounded up slightly from
        // 5/9, which keeps 153 from landing just below 85 and being cut to 84.
        EXPECT_EQ (argb (*group, juce::GroupComponent::outlineColourId), 0x808D551Eu) << "red, green and blue times 0.5555556, truncated";
        EXPECT_EQ (group->getTitle(), "");
        // The frame covers the area of the controls drawn inside it, so it must not take clicks
        // itself, while any child components of its own still may.
        EXPECT_FALSE (interceptsClicks (*group).first);
        EXPECT_TRUE (interceptsClicks (*group).second);
    }

    EXPECT_TRUE (lists().dropShadows.isEmpty()) << "a group reads no Shadow";
    EXPECT_EQ (engine->getLabel ("label_for_grp_0"), nullptr);
}

//==============================================================================
// Degenerate values

TEST_F (ControlFamilyTest, DegenerateValuesBuildAndPaint)
{
    // Both limits fit in a double, but their distance of 2e308 exceeds its largest value of about
    // 1.8e308 and becomes infinite. Proportions computed from such a range are useless. The
    // negative step adds a second impossible setting.
    const juce::String huge = "Min='-1e308' Max='1e308' Default='1e308' Step='-3'";
    // Each entry breaks one assumption of its widget. With a million frames in a strip 100 pixels
    // high, whole-number division gives a frame height of 0; a thumb 100 high in a slider of
    // height 5 would have a travel of -95; others have zero size, negative counts, limits that are
    // equal or reversed, or a PNG where an SVG is expected.
    const juce::String parameters =
        control ("a1", "ImgKnob", at + " Min='1' Max='1'", "KnobImage='strip5.png' Frames='0'")
      + control ("a2", "ImgKnob", at + " " + huge, "KnobImage='strip5.png' Frames='1000000'")
      + control ("a3", "ImgSlider", "PosX='0' PosY='0' Width='20' Height='5'", "SliderImage='back.png'")
      + control ("a4", "Slider", at + " Min='2' Max='1'", "LabelWidth='-50' TextBoxWidth='100000' SkewFactor='0'")
      + control ("a5", "Slider", at + " " + huge, "SkewFactor='-2'")
      + control ("a6", "CustomSlider", "PosX='0' PosY='0' Width='2' Height='1' Min='0' Max='0'", "CornerSize='-4'")
      + control ("a7", "CustomKnob", "PosX='0' PosY='0' Width='3' Height='3'", "RadiusReduction='100'")
      + control ("a8", "ImgButton", at, "ButtonImage='strip3.png' Frames='0'")
      + control ("a9", "ImgButton", at, "ButtonImage='strip3.png' Frames='100000'")
      + control ("b1", "vuMeter", at, "Green='0' Yellow='0' Red='0' dbMin='0' dbMax='0'")
      + control ("b2", "vuMeter", at, "Green='-5' Yellow='99999999' Red='3' HoldPeak='1'")
      + control ("b3", "vuMeter3", at, "dbMin='0' dbMax='0' Orientation='7'")
      + control ("b4", "vuMeter3", "PosX='0' PosY='0' Width='0' Height='0'", "dbMin='6' dbMax='-64'")
      + control ("b5", "NeedleVuMeter", at, "NeedleImage='strip3.png' Frames='0'")
      + control ("b6", "ImgAnimation", at, "AnimationImage='strip3.png' Frames='-4'")
      + control ("b7", "LED", "PosX='0' PosY='0' Width='0' Height='0'", "")
      + control ("c1", "SquareButton", "PosX='0' PosY='0' Width='0' Height='0'", "ButtonImage='back.png' ButtonImageWidth='-5' ButtonImageOpacity='7'")
      + control ("c2", "SVGButton", at, "SVGFile='back.png' FadeOutMs='0' Opacity='-1'")
      + control ("c3", "TextEditor", at, "MaxLength='-5' FontSize='0'")
      + control ("c4", "ComboBox", at + " Default='1e300'", "");

    build (parameters);

    // Kept by hand in step with the parameters above. A control added there but not here would be
    // built and painted but neither looked up nor updated.
    const juce::StringArray ids { "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "b1", "b2", "b3", "b4", "b5", "b6", "b7",
                                  "c1", "c2", "c3", "c4" };

    for (auto& id : ids)
        EXPECT_NE (find (id), nullptr) << id;

    // Covers both ends of the usual 0 to 1 range, values just outside it, and magnitudes that fit
    // in a double but are far too large for a float or an int, so conversions inside the widgets
    // are exercised as well.
    for (auto value : { 1.0, 0.0, -1.0, 5.0, 1.0e300, -1.0e300 })
    {
        // The synchronous notification makes controls report during the loop, which fills values
        // for the check at the end.
        for (auto& id : ids)
            engine->Update (id, value, juce::sendNotificationSync);

        // Painting follows each round of updates, so an impossible state left by one value is
        // drawn before the next value replaces it. The children are then painted one by one too,
        // because many of them overlap in the whole picture.
        EXPECT_TRUE (WidgetTest::render (*engine).isValid());

        for (auto* child : engine->getPanels()[0]->getChildren())
            EXPECT_TRUE (WidgetTest::render (*child).isValid());
    }

    // Levels stay within 0…1 and every reported value is a number.
    for (auto* meter : lists().barMeters)
        EXPECT_TRUE (meter->level >= 0.0f && meter->level <= 1.0f);

    // Written as two comparisons that must both hold, so a level that is not a number fails as
    // well: each comparison with it is false.
    for (auto* meter : lists().threeColourMeters)
        EXPECT_TRUE (meter->level >= 0.0f && meter->level <= 1.0f);

    // Rejects infinities as well as values that are not numbers; the ID is printed to show which
    // control sent it.
    for (auto& event : values)
        EXPECT_TRUE (std::isfinite (event.value)) << event.id;

    auto* huge2 = find<juce::Slider> ("a5");
    ASSERT_NE (huge2, nullptr);
    // The infinite width leads to the same outcome as a Max not above Min: the slider is built but
    // disabled.
    EXPECT_FALSE (huge2->isEnabled()) << "a range too wide for a number is treated as no range";
}
