/*
 * Turns button elements of a UI description into live components and publishes them as a table
 * from type name to construction function. Each construction function creates its component, hands
 * it to one of the engine's component lists and to the panel through add(), then identifies,
 * places and wires it and applies the remaining attributes. After add() the list owns the
 * component, so later steps work on the returned reference. No state is kept here: results live in
 * the engine's lists and in callbacks or listeners that lead back to the engine.
 */
#include "UIEngine/ControlTypes/ControlTypes.h"

#include "UIEngine/PluginUI.h"
#include "Widgets/ImgToggleButton.h"
#include "Widgets/OzmRockerSwitch.h"
#include "Widgets/OzmSquareButton2.h"
#include "Resources/DescriptionFiles.h"
#include "Widgets/OzmSVGButton.h"
#include "Widgets/SingleFrameImgButton.h"

namespace
{
// Derives from ControlFactory so that the shared steps can be called without qualification. It
// holds static functions alone and no object of it is created.
struct ButtonTypes : ControlFactory
{
    // Builds a momentary text button. Clicks reach the engine through listen(), not through a
    // momentaryClick() handler as with the picture button below.
    static void buildTextButton (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        // The assertion checks debug builds; otherwise the dereference below relies on this type's
        // table row, whose true flag keeps a control without a type element from getting here.
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto& button = add (engine.getComponentLists().textButtons, std::make_unique<juce::TextButton> (param.label), param);
        identify (button, param, true);
        place (button, param);
        listen (engine, button);

        button.setColour (juce::TextButton::buttonColourId, UIDescription::parseColour (attributes.getStringAttribute ("Color")));

        // While the button is held, the first repeat comes after 1000 ms, later ones start 500 ms
        // apart and speed up to no less than 100 ms apart.
        if (attributes.getBoolAttribute ("AutoRepeat", false))
            button.setRepeatSpeed (1000, 500, 100);

        addDropShadow (engine, button, param, juce::Path());
    }

    // Builds a button from one picture. The picture is loaded before anything is created, so a
    // failed load can return with neither the list nor the panel changed.
    static void buildSingleImgButton (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        const auto image = resourceImage (engine, attributes.getStringAttribute ("ButtonImage"));

        // A picture that is not embedded (or not decodable) builds nothing.
        if (! image.isValid())
            return;

        auto button = std::make_unique<SingleFrameImgButton> (image);
        button->setAlpha ((float) UIDescription::readDouble (attributes, "Opacity", 1.0));
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);

        // The unique_ptr is empty after the move, so everything from here on goes through the
        // reference that add() returns.
        auto& added = add (engine.getComponentLists().singleImageButtons, std::move (button), param);
        identify (added, param, true);
        place (added, param);

        // This widget's onClick passes a mouse event, while momentaryClick() returns a handler
        // without arguments. The lambda keeps its own copy of that handler and drops the event.
        added.onClick = [click = momentaryClick (engine, added, param)] (const juce::MouseEvent&) { click(); };

        // With Mouse="false" the picture becomes decoration: mouse clicks pass through to whatever
        // lies beneath, and neither the button nor its children receive them.
        if (! attributes.getBoolAttribute ("Mouse", true))
            added.setInterceptsMouseClicks (false, false);
    }

    // Builds a two-state switch that keeps its position. It shares the toggleButtons list with the
    // square, SVG and plain toggle buttons.
    static void buildRockerSwitch (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto& rocker = add (engine.getComponentLists().toggleButtons, std::make_unique<OzmRockerSwitch> (param.label), param);
        identify (rocker, param, true);
        place (rocker, param);
        listen (engine, rocker);

        // The engine is already listening, so the starting state is set without notification;
        // otherwise building the page would report a change nobody made. A Default of 0.5 starts
        // on, 0 starts off.
        rocker.setToggleState (param.defaultValue > 0.0, juce::dontSendNotification);

        // Kept as text because it is also the fallback for OnColor below: a description that gives
        // SwitchColor alone gets the same colour for the on state.
        const auto switchColour = attributes.getStringAttribute ("SwitchColor", "0xFFA0A0A0");
        rocker.onLabel = attributes.getStringAttribute ("OnLabel", "ON");
        rocker.offLabel = attributes.getStringAttribute ("OffLabel", "OFF");
        rocker.backgroundColour = UIDescription::parseColour (attributes.getStringAttribute ("BackgroundColor", "0x00000000"));
        rocker.switchColour = UIDescription::parseColour (switchColour);
        rocker.textColour = UIDescription::parseColour (attributes.getStringAttribute ("TextColor", "0xFFA0A0A0"));
        rocker.onColour = UIDescription::parseColour (attributes.getStringAttribute ("OnColor", switchColour));
        rocker.outlineColour = UIDescription::parseColour (attributes.getStringAttribute ("OutlineColor", "0x00000000"));

        const auto style = attributes.getStringAttribute ("Style", "Normal");
        // Style is compared exactly, case included: "Oval" gives 15, "Rounded" gives 7, and
        // anything else, "oval" too, gives square corners.
        rocker.cornerSize = style == "Oval" ? 15.0f : (style == "Rounded" ? 7.0f : 0.0f);
        // A missing Version counts as 1, but text that does not start with a number converts to 0.
        rocker.setPaintVersion (attributes.getStringAttribute ("Version", "1").getIntValue());
        rocker.fullSize = attributes.getBoolAttribute ("FullSize", false);
        rocker.repaint();

        // The shape is requested after the style, version and size settings, so whichever of them
        // it depends on already holds its final value.
        addDropShadow (engine, rocker, param, rocker.getShape());
        // A missing LabelPosition puts the caption above. Any value other than the exact "Top"
        // puts it on the left, the same rule as labelOnLeft().
        attachLabel (engine, rocker, param, attributes.getStringAttribute ("LabelPosition", "Top") != "Top");
    }

    // Shared by the image, square and SVG buttons, with the same timing as the text button's own
    // AutoRepeat step.
    static void setAutoRepeat (juce::Button& button, const juce::XmlElement& attributes)
    {
        if (attributes.getBoolAttribute ("AutoRepeat", false))
            button.setRepeatSpeed (1000, 500, 100);
    }

    // Builds a button drawn from a picture holding several frames. Like the single-picture button,
    // it builds nothing when the picture cannot be loaded.
    static void buildImgButton (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        const auto image = resourceImage (engine, attributes.getStringAttribute ("ButtonImage"));

        if (! image.isValid())
            return;

        // ButtonType has no default here, so a missing one means momentary. The square and SVG
        // buttons default to "Latch" instead.
        const bool latching = attributes.getStringAttribute ("ButtonType") == "Latch";
        auto button = std::make_unique<ImgToggleButton> (param.label, image, UIDescription::readInt (attributes, "Frames", 2),
                                                         latching, attributes.getStringAttribute ("Action") == "Reversed");

        auto& added = add (engine.getComponentLists().imageButtons, std::move (button), param);
        identify (added, param, true);
        place (added, param);
        // Passes the same latching flag the widget was constructed with, so that the widget's
        // behaviour and the way it reports cannot disagree.
        applyLatchRule (engine, added, param, latching);

        if (! attributes.getBoolAttribute ("Mouse", true))
            added.setInterceptsMouseClicks (false, false);

        setAutoRepeat (added, attributes);
    }

    // Builds a button with text, an optional icon and a round or rectangular outline. ButtonType
    // selects the widget's mode and, through applyLatchRule(), how it reports.
    static void buildSquareButton (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        const auto buttonType = attributes.getStringAttribute ("ButtonType", "Latch");
        const bool latching = buttonType == "Latch";

        // Only an exact "Latch" latches; any other type that names no
        // momentary mode is momentary too, so it must not toggle.
        auto mode = buttonType == "MomentaryReactive" ? OzmSquareButton2::momentaryReactive : OzmSquareButton2::momentary;

        if (latching)
            mode = OzmSquareButton2::latch;

        auto& button = add (engine.getComponentLists().toggleButtons, std::make_unique<OzmSquareButton2> (param.label, mode), param);
        identify (button, param, true);
        place (button, param);
        applyLatchRule (engine, button, param, latching);

        // The icon is optional, so an invalid image does not stop the build here, unlike in
        // buildImgButton(). An empty file name is not reported as missing.
        button.icon = resourceImage (engine, attributes.getStringAttribute ("ButtonImage"));
        button.iconWidth = UIDescription::readInt (attributes, "ButtonImageWidth", 0);
        button.iconHeight = UIDescription::readInt (attributes, "ButtonImageHeight", 0);
        // Held between 0 and 1, so an opacity of 1.5 becomes 1.0 and -0.2 becomes 0.0.
        button.iconOpacity = (float) juce::jlimit (0.0, 1.0, UIDescription::readDouble (attributes, "ButtonImageOpacity", 1.0));

        const auto textOn = attributes.getStringAttribute ("TextOn");
        const auto textOff = attributes.getStringAttribute ("TextOff");

        // With neither text given, the texts the widget was constructed with stay. With just one
        // given, both are assigned and the other state's text becomes empty.
        if (textOn.isNotEmpty() || textOff.isNotEmpty())
        {
            button.textOn = textOn;
            button.textOff = textOff;
        }

        button.isRound = attributes.getStringAttribute ("Style") == "Round";

        if (const auto colour = attributes.getStringAttribute ("Color"); colour.isNotEmpty())
            button.setColour (juce::TextButton::buttonColourId, UIDescription::parseColour (colour));

        button.setEnabled (! attributes.getBoolAttribute ("Disabled", false));
        setAutoRepeat (button, attributes);
        button.noDragConflict = attributes.getBoolAttribute ("NoDragConflict", false);

        juce::Path outline;
        // The outline is in the button's own coordinates, so the position is left out: bounds of
        // 80 by 30 at (10, 20) give the area (0, 0, 80, 30).
        const auto area = juce::Rectangle<int> (param.bounds.getWidth(), param.bounds.getHeight()).toFloat();

        if (button.isRound)
            outline.addEllipse (area);
        else
            outline.addRoundedRectangle (area, 2.0f);

        addDropShadow (engine, button, param, outline);

        // The caption is the button's own text unless both state texts are given.
        if (textOn.isNotEmpty() && textOff.isNotEmpty())
            attachLabel (engine, button, param, labelOnLeft (attributes.getStringAttribute ("LabelPosition", "Top")));
    }

    // Builds a button whose shape comes from an SVG resource. A drawing that is missing, too large
    // or unreadable is reported, but the button is still built and stays usable by its ID.
    static void buildSVGButton (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        // Looser than the square button's test: "latch" and "Latching" latch as well, because only
        // the beginning counts and case is ignored.
        const bool latching = attributes.getStringAttribute ("ButtonType", "Latch").startsWithIgnoreCase ("Latch");
        auto button = std::make_unique<OzmSVGButton> (param.label, latching, UIDescription::readInt (attributes, "FadeOutMs", 250));

        auto& added = add (engine.getComponentLists().toggleButtons, std::move (button), param);
        identify (added, param, true);
        place (added, param);
        applyLatchRule (engine, added, param, latching);

        if (const auto file = attributes.getStringAttribute ("SVGFile"); file.isNotEmpty())
        {
            // A document too large to be a button's shape is not even made into text.
            int size = 0;
            // Collects the reason for an unreadableSvg report. While it is empty there is nothing
            // further to report.
            juce::String why;

            // resourceData() is called for existence and size, and it reports a missing file
            // itself. Leaving the reason empty avoids a second report for the same file.
            if (resourceData (engine, file, size) == nullptr)
                why = {};   // reported as missing
            else if ((size_t) size > DescriptionFiles::maximumSvgBytes)
                why = "larger than " + juce::File::descriptionOfSizeInBytes ((juce::int64) DescriptionFiles::maximumSvgBytes);
            else if (! added.setSVG (resourceText (engine, file)))
                why = added.whyNotLoaded;   // empty for a drawing without a filled shape

            if (why.isNotEmpty())
                engine.reportBuildProblem ({ PluginUI::BuildProblem::Kind::unreadableSvg, param.id, param.type, file, why });
        }

        added.textOn = attributes.getStringAttribute ("TextOn");
        added.textOff = attributes.getStringAttribute ("TextOff");
        added.activeColour = UIDescription::parseColour (attributes.getStringAttribute ("ColorOn", "0xFFE0E0E0"));
        added.normalColour = UIDescription::parseColour (attributes.getStringAttribute ("ColorOff", "0xFF303030"));
        added.opacity = (float) juce::jlimit (0.0, 1.0, UIDescription::readDouble (attributes, "Opacity", 1.0));
        added.setEnabled (! attributes.getBoolAttribute ("Disabled", false));
        setAutoRepeat (added, attributes);

        // Read after the loading step above; taken any earlier, the outline could not reflect the
        // loaded drawing.
        addDropShadow (engine, added, param, added.outlinePath);
        attachLabel (engine, added, param, labelOnLeft (attributes.getStringAttribute ("LabelPosition", "Top")));
    }

    // The type element is left unnamed because nothing is read from it. That is why this type's
    // row carries false and the control can be described by its Parameter attributes alone.
    static void buildToggleButton (PluginUI& engine, const ControlSpec& param, const juce::XmlElement*)
    {
        auto& button = add (engine.getComponentLists().toggleButtons, std::make_unique<juce::ToggleButton> (param.label), param);
        identify (button, param, true);
        place (button, param);
        listen (engine, button);
        button.setToggleState (param.defaultValue > 0.0, juce::dontSendNotification);
    }

    // Builds one button of a group in which one choice is on at a time, styled as a segment of a
    // connected strip.
    static void buildRadioButton (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto& button = add (engine.getComponentLists().textButtons, std::make_unique<juce::TextButton> (param.label), param);
        // A TextButton does not change its toggle state on a click by default, so without this the
        // group could not be switched by the user.
        button.setClickingTogglesState (true);
        identify (button, param, true);
        place (button, param);
        listen (engine, button);
        button.setToggleState (param.defaultValue > 0.0, juce::dontSendNotification);

        // Joining a group while on turns off the group's other buttons in the same panel, so of
        // several with a Default above 0 the last one built stays on. Group 0 means no group.
        button.setRadioGroupId (UIDescription::readInt (attributes, "GroupID", 0));

        const auto edge = attributes.getStringAttribute ("Edge");

        // Edge names the button's place in the strip, so the joined side is the opposite one.
        // "Left", nothing and "Right" on three neighbours give one strip with two free ends; a
        // missing Edge counts as a middle segment.
        if (edge.startsWithIgnoreCase ("Left"))
            button.setConnectedEdges (juce::Button::ConnectedOnRight);
        else if (edge.startsWithIgnoreCase ("Right"))
            button.setConnectedEdges (juce::Button::ConnectedOnLeft);
        else
            button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);

        if (const auto off = attributes.getStringAttribute ("OffColor"); off.isNotEmpty())
        {
            // The text colour is derived from the background, so a description sets one colour per
            // state and the caption stays legible on light and dark alike.
            const auto colour = UIDescription::parseColour (off);
            button.setColour (juce::TextButton::buttonColourId, colour);
            button.setColour (juce::TextButton::textColourOffId, colour.contrasting (1.0f));
        }

        if (const auto on = attributes.getStringAttribute ("OnColor"); on.isNotEmpty())
        {
            const auto colour = UIDescription::parseColour (on);
            button.setColour (juce::TextButton::buttonOnColourId, colour);
            button.setColour (juce::TextButton::textColourOnId, colour.contrasting (1.0f));
        }
    }
};
}

// Gives the lookup its rows for this family. The names must match the Type attribute exactly,
// including case.
const ControlTypes::Table& ControlTypes::buttonTypes()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // and pointers to its rows stay valid. True marks the builders that dereference their type
    // element.
    static const Table table {
        { "TextButton",      ButtonTypes::buildTextButton,      true },
        { "SingleImgButton", ButtonTypes::buildSingleImgButton, true },
        { "RockerSwitch",    ButtonTypes::buildRockerSwitch,    true },
        { "ImgButton",       ButtonTypes::buildImgButton,       true },
        { "SquareButton",    ButtonTypes::buildSquareButton,    true },
        { "SVGButton",       ButtonTypes::buildSVGButton,       true },
        { "ToggleButton",    ButtonTypes::buildToggleButton,    false },
        { "RadioButton",     ButtonTypes::buildRadioButton,     true },
    };

    return table;
}
