#include "UIEngine/ControlTypes/ControlTypes.h"

#include "UIEngine/PluginUI.h"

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

        auto included = createIncludedEngine (engine, UIDescription::includeResourceName (file));

        if (included == nullptr)
            return;

        auto& added = add (engine.getComponentLists().includedEngines, std::move (included), param);
        added.setComponentID (added.productName);
        place (added, param);
    }
};
}

const ControlTypes::Table& ControlTypes::specialTypes()
{
    static const Table table {
        { "Include", SpecialTypes::buildInclude, true },
    };

    return table;
}
