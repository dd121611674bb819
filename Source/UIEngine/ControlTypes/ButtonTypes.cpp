#include "UIEngine/ControlTypes/ControlTypes.h"

#include "UIEngine/PluginUI.h"
#include "Widgets/OzmRockerSwitch.h"
#include "Widgets/SingleFrameImgButton.h"

namespace
{
struct ButtonTypes : ControlFactory
{
    static void buildTextButton (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto& button = add (engine.getComponentLists().textButtons, std::make_unique<juce::TextButton> (param.label), param);
        identify (button, param, true);
        place (button, param);
        listen (engine, button);

        button.setColour (juce::TextButton::buttonColourId, UIDescription::parseColour (attributes.getStringAttribute ("Color")));

        if (attributes.getBoolAttribute ("AutoRepeat", false))
            button.setRepeatSpeed (1000, 500, 100);

        addDropShadow (engine, button, param, juce::Path());
    }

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

        auto& added = add (engine.getComponentLists().singleImageButtons, std::move (button), param);
        identify (added, param, true);
        place (added, param);

        added.onClick = [click = momentaryClick (engine, added, param)] (const juce::MouseEvent&) { click(); };

        if (! attributes.getBoolAttribute ("Mouse", true))
            added.setInterceptsMouseClicks (false, false);
    }

    static void buildRockerSwitch (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto& rocker = add (engine.getComponentLists().toggleButtons, std::make_unique<OzmRockerSwitch> (param.label), param);
        identify (rocker, param, true);
        place (rocker, param);
        listen (engine, rocker);

        rocker.setToggleState (param.defaultValue > 0.0, juce::dontSendNotification);

        const auto switchColour = attributes.getStringAttribute ("SwitchColor", "0xFFA0A0A0");
        rocker.onLabel = attributes.getStringAttribute ("OnLabel", "ON");
        rocker.offLabel = attributes.getStringAttribute ("OffLabel", "OFF");
        rocker.backgroundColour = UIDescription::parseColour (attributes.getStringAttribute ("BackgroundColor", "0x00000000"));
        rocker.switchColour = UIDescription::parseColour (switchColour);
        rocker.textColour = UIDescription::parseColour (attributes.getStringAttribute ("TextColor", "0xFFA0A0A0"));
        rocker.onColour = UIDescription::parseColour (attributes.getStringAttribute ("OnColor", switchColour));
        rocker.outlineColour = UIDescription::parseColour (attributes.getStringAttribute ("OutlineColor", "0x00000000"));

        const auto style = attributes.getStringAttribute ("Style", "Normal");
        rocker.cornerSize = style == "Oval" ? 15.0f : (style == "Rounded" ? 7.0f : 0.0f);
        rocker.setPaintVersion (attributes.getStringAttribute ("Version", "1").getIntValue());
        rocker.fullSize = attributes.getBoolAttribute ("FullSize", false);
        rocker.repaint();

        addDropShadow (engine, rocker, param, rocker.getShape());
        attachLabel (engine, rocker, param, attributes.getStringAttribute ("LabelPosition", "Top") != "Top");
    }
};
}

const ControlTypes::Table& ControlTypes::buttonTypes()
{
    static const Table table {
        { "TextButton",      ButtonTypes::buildTextButton,      true },
        { "SingleImgButton", ButtonTypes::buildSingleImgButton, true },
        { "RockerSwitch",    ButtonTypes::buildRockerSwitch,    true },
    };

    return table;
}
