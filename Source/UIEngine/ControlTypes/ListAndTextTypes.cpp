#include "UIEngine/ControlTypes/ControlTypes.h"

#include <limits>

#include "UIEngine/PluginUI.h"
#include "Widgets/OzmCustomComboBox.h"
#include "Widgets/OzmHtmlTextEdit.h"

namespace
{
struct ListAndTextTypes : ControlFactory
{
    static void buildLabel (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        const auto text = param.parameter.getAllSubText().trim().removeCharacters ("\t");

        auto id = param.id;

        if (id.isEmpty())
            id = "_unnamed_label_" + juce::String (engine.getComponentLists().labels.size());

        std::unique_ptr<juce::Label> label;

        if (attributes.getBoolAttribute ("Mouse", false))
        {
            auto clickable = std::make_unique<PluginUI::ClickableLabel> (id, text);
            clickable->onMouseUp = [enginePtr = &engine, id] (const juce::MouseEvent&)
            {
                enginePtr->reportValueChange (id, 0.0);
            };
            label = std::move (clickable);
        }
        else
        {
            label = std::make_unique<juce::Label> (id, text);
            label->setInterceptsMouseClicks (false, false);
        }

        label->setComponentID (id);
        auto& added = add (engine.getComponentLists().labels, std::move (label), param);
        place (added, param);

        auto font = controlFont (engine, attributes.getStringAttribute ("FontFace"), param.bounds.getHeight());
        const auto style = attributes.getStringAttribute ("Style");

        if (style.isNotEmpty())
        {
            font.setBold (style.containsIgnoreCase ("Bold"));
            font.setItalic (style.containsIgnoreCase ("Italic"));
        }

        added.setFont (font);
        added.setColour (juce::Label::textColourId, UIDescription::parseColour (attributes.getStringAttribute ("Color", "0xFFFFFFFF")));
        added.setColour (juce::Label::backgroundColourId, UIDescription::parseColour (attributes.getStringAttribute ("BackgroundColor", "0x00000000")));

        const auto justify = attributes.getStringAttribute ("Justify");

        if (justify.containsIgnoreCase ("center"))
            added.setJustificationType (juce::Justification::centred);
        else if (justify.containsIgnoreCase ("right"))
            added.setJustificationType (juce::Justification::centredRight);
    }

    static void buildCustomComboBox (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto box = std::make_unique<OzmCustomComboBox> (attributes.getStringAttribute ("AnimationTime").getIntValue(),
                                                        attributes.getBoolAttribute ("DrawArrow", true),
                                                        attributes.getBoolAttribute ("MenuMode", false),
                                                        attributes.getBoolAttribute ("NoDragConflict", false));
        auto& added = add (engine.getComponentLists().customComboBoxes, std::move (box), param);
        identify (added, param, true);
        place (added, param);

        const std::pair<const char*, int> colours[] = { { "BackgroundColor",      juce::ComboBox::backgroundColourId },
                                                        { "LabelBackgroundColor", juce::Label::backgroundColourId },
                                                        { "TextColor",            juce::ComboBox::textColourId },
                                                        { "OutlineColor",         juce::ComboBox::outlineColourId } };

        for (auto& [attribute, colourId] : colours)
        {
            const auto text = attributes.getStringAttribute (attribute);

            if (text.isNotEmpty())
                added.setColour (colourId, UIDescription::parseColour (text));
        }

        if (const auto width = attributes.getStringAttribute ("ItemWidth").getIntValue(); width > 0)
            added.itemWidth = width;

        if (const auto height = attributes.getStringAttribute ("ItemHeight").getIntValue(); height > 0)
            added.itemHeight = height;

        added.forceOpenBelow = attributes.getBoolAttribute ("ForceOpenBelow", false);
        added.multiSelection = attributes.getBoolAttribute ("EnableMultiSelection", false);
        added.setFont (controlFont (engine, attributes.getStringAttribute ("FontFace"), param.bounds.getHeight()));

        added.onChange = [enginePtr = &engine, boxPtr = &added, id = param.id]
        {
            enginePtr->reportValueChange (id, (double) boxPtr->selectedId);
        };

        for (auto* item : attributes.getChildIterator())
            if (item->getTagName() == "Item")
                added.addItem (item->getStringAttribute ("Text"), item->getIntAttribute ("ID", 0), juce::Colour());

        // Default is truncated to an item ID; a value beyond the int range would
        // make the conversion undefined, so it is held at the range's ends.
        added.setSelectedId ((int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                                 (double) std::numeric_limits<int>::max(),
                                                 param.defaultValue));

        addDropShadow (engine, added, param, juce::Path());
        attachLabel (engine, added, param, attributes.getStringAttribute ("LabelPosition") != "Top");
    }

    static void buildHtmlView (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto& view = add (engine.getComponentLists().htmlViews, std::make_unique<OzmHtmlTextEdit>(), param);
        view.setComponentID (param.id);
        place (view, param);

        view.editor->setColour (juce::TextEditor::backgroundColourId,
                                UIDescription::parseColour (attributes.getStringAttribute ("Color", "0xFF000000")));
        view.setVerticalScrollBar (attributes.getBoolAttribute ("Scroll", true));

        const auto mobile = attributes.getBoolAttribute ("MobileStyle", false);
        view.showLinkTooltip = ! mobile;
        view.setMobileStyle (mobile);

        const auto source = attributes.getStringAttribute ("src");
        const auto page = resourceText (engine, source.fromLastOccurrenceOf ("/", false, false));

        if (page.isNotEmpty())
        {
            view.Reset (false);
            view.appendHtml (page);
            view.editor->setCaretPosition (0);
        }
    }
};
}

const ControlTypes::Table& ControlTypes::listAndTextTypes()
{
    static const Table table {
        { "Label",          ListAndTextTypes::buildLabel,          true },
        { "CustomComboBox", ListAndTextTypes::buildCustomComboBox, true },
        { "HtmlView",       ListAndTextTypes::buildHtmlView,       true },
    };

    return table;
}
