#include "UIEngine/ControlTypes/ControlTypes.h"

#include "UIEngine/PluginUI.h"
#include "Widgets/OzmCustomGroupComponent.h"

namespace
{
struct SpecialTypes : ControlFactory
{
    static void buildInclude (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);

        const auto file = typeElement->getStringAttribute ("File");

        if (file.isEmpty())
            return;

        auto included = createIncludedEngine (engine, file);

        if (included == nullptr)
            return;

        auto& added = add (engine.getComponentLists().includedEngines, std::move (included), param);
        added.setComponentID (added.productName);
        place (added, param);
    }

    // A group frame reads its attributes from the Parameter itself.
    static void buildGroup (PluginUI& engine, const ControlSpec& param, const juce::XmlElement*)
    {
        const auto& attributes = param.parameter;

        auto group = std::make_unique<OzmCustomGroupComponent> (param.id, param.label);
        group->setInterceptsMouseClicks (false, true);

        const auto style = attributes.getStringAttribute ("Style", "Classic");

        if (style.containsIgnoreCase ("Custom") || style.containsIgnoreCase ("Filled"))
            group->groupStyle = OzmCustomGroupComponent::filled;
        else if (style.containsIgnoreCase ("Framed"))
            group->groupStyle = OzmCustomGroupComponent::framed;
        else
            group->groupStyle = OzmCustomGroupComponent::classic;

        if (attributes.getStringAttribute ("LabelPosition").containsIgnoreCase ("center"))
            group->setTextLabelPosition (juce::Justification::centred);

        const auto text = UIDescription::parseColour (param.labelColour);
        auto darker = [] (juce::uint8 channel) { return (juce::uint8) ((float) channel * 0.5555556f); };
        group->setColour (juce::GroupComponent::textColourId, text);
        group->setColour (juce::GroupComponent::outlineColourId,
                          juce::Colour (darker (text.getRed()), darker (text.getGreen()), darker (text.getBlue()), text.getAlpha()));

        auto& added = add (engine.getComponentLists().groups, std::move (group), param);
        place (added, param);
        added.setComponentID (param.id);
    }
};
}

const ControlTypes::Table& ControlTypes::specialTypes()
{
    static const Table table {
        { "Include", SpecialTypes::buildInclude, true },
        { "Group",   SpecialTypes::buildGroup,   false },
    };

    return table;
}
