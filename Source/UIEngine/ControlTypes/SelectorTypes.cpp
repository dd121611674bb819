#include "UIEngine/ControlTypes/ControlTypes.h"

#include <limits>

#include "UIEngine/PluginUI.h"
#include "Widgets/OzmImageSlideSelector.h"
#include "Widgets/OzmPadXY.h"
#include "Widgets/OzmRollerBox.h"
#include "Widgets/OzmSlideMenu.h"

namespace
{
struct SelectorTypes : ControlFactory
{
    /** SlideMenu: a hidden menu over the whole engine whose panel has the control's size. */
    static void buildSlideMenu (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto menu = std::make_unique<OzmSlideMenu> (param.bounds.getWidth(), param.bounds.getHeight(), param.label,
                                                    attributes.getBoolAttribute ("UseBlur", false));

        // The colour comes first: separators take their line colour from it when added.
        menu->setMenuColour (UIDescription::parseColour (attributes.getStringAttribute ("Color")));
        menu->setItemHeight (UIDescription::readInt (attributes, "ItemHeight", 30),
                             UIDescription::readInt (attributes, "ItemSpacing", 0));
        menu->animationMs = juce::jmax (0, UIDescription::readInt (attributes, "AnimationTime", 250));

        for (auto* item : attributes.getChildIterator())
            if (item->getTagName() == "Item")
                menu->addMenuItem (item->getStringAttribute ("Text"), UIDescription::readInt (*item, "ID", 0),
                                   item->getStringAttribute ("Shortcut"));

        menu->setMenuSize (param.bounds.getWidth(), param.bounds.getHeight());

        auto& added = add (engine.getComponentLists().slideMenus, std::move (menu), param);
        identify (added, param, true);
        added.setBounds (0, 0, engine.getWidth(), engine.getHeight());

        // Shown, the closed menu would lie invisibly over the whole page and
        // take every click: it stays hidden until it is opened.
        added.setVisible (false);

        added.onSelect = [enginePtr = &engine, id = param.id] (int chosen)
        {
            enginePtr->reportValueChange (id, (double) chosen);
        };
    }

    /** RollerBox: a box stepping through its Item children. */
    static void buildRollerBox (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto box = std::make_unique<OzmRollerBox>();
        box->backgroundColour = UIDescription::parseColour (attributes.getStringAttribute ("BackgroundColor", "0xFF000000"));
        box->textColour = UIDescription::parseColour (attributes.getStringAttribute ("TextColor", "0xFFFFFFFF"));

        for (auto* item : attributes.getChildIterator())
            if (item->getTagName() == "Item")
                box->addItem (item->getStringAttribute ("Text"), UIDescription::readInt (*item, "ID", 0),
                              UIDescription::readInt (*item, "Value", 0));

        auto& added = add (engine.getComponentLists().rollerBoxes, std::move (box), param);
        identify (added, param, true);
        place (added, param);

        added.onSelect = [enginePtr = &engine, id = param.id] (int itemId)
        {
            enginePtr->reportValueChange (id, (double) itemId);
        };

        // Default is truncated to an item ID, held within the int range.
        added.setSelectedId ((int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                                 (double) std::numeric_limits<int>::max(),
                                                 param.defaultValue));

        addDropShadow (engine, added, param, juce::Path());
        attachLabel (engine, added, param, labelOnLeft (attributes.getStringAttribute ("LabelPosition", "Top")));
    }

    /** ImgSlideSelector: a paged picture strip whose pages map onto Min..Max. */
    static void buildImgSlideSelector (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto selector = std::make_unique<OzmImageSlideSelector> (resourceImage (engine, attributes.getStringAttribute ("SlideImage")),
                                                                 UIDescription::readInt (attributes, "Frames", 0));
        selector->showArrows = attributes.getBoolAttribute ("ShowArrows", false);
        selector->arrowColour = UIDescription::parseColour (attributes.getStringAttribute ("ArrowColor"));
        selector->minValue = param.min;
        selector->maxValue = param.max;

        if (! attributes.getBoolAttribute ("Mouse", true))
            selector->setInterceptsMouseClicks (false, false);

        auto& added = add (engine.getComponentLists().imageSlideSelectors, std::move (selector), param);
        identify (added, param, true);
        place (added, param);

        // The strip takes the selector's ID when the selector is resized; one
        // placed at the size of its page is not, so it is given here.
        added.strip.setComponentID (param.id);

        added.onSelect = [enginePtr = &engine, selectorPtr = &added, id = param.id] (int page)
        {
            enginePtr->reportValueChange (id, selectorPtr->valueForPage (page));
        };

        addDropShadow (engine, added, param, juce::Path());
        attachLabel (engine, added, param, false);
    }

    /** PadXY: a pad reporting its two axes under their own parameter IDs. */
    static void buildPadXY (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        const auto knob = resourceImage (engine, attributes.getStringAttribute ("KnobImage"));

        // Without its knob picture a pad has nothing to show: none is built.
        if (! knob.isValid())
            return;

        auto pad = std::make_unique<OzmPadXY> (resourceImage (engine, attributes.getStringAttribute ("BackgroundImage")), knob,
                                               UIDescription::readInt (attributes, "MarginX", 0),
                                               UIDescription::readInt (attributes, "MarginY", 0));

        auto& added = add (engine.getComponentLists().xyPads, std::move (pad), param);
        identify (added, param, true);
        place (added, param);

        const auto idX = attributes.getStringAttribute ("ParameterID_X");
        const auto idY = attributes.getStringAttribute ("ParameterID_Y");

        // Update finds the pad's axes by these IDs.
        added.getProperties().set (ControlTypes::padParameterX, idX);
        added.getProperties().set (ControlTypes::padParameterY, idY);

        added.onMove = [enginePtr = &engine, idX, idY] (float x, float y)
        {
            enginePtr->reportValueChange (idX, (double) x);
            enginePtr->reportValueChange (idY, (double) y);
        };

        added.setValue (0.5f, 0.5f);
    }
};
}

const ControlTypes::Table& ControlTypes::selectorTypes()
{
    static const Table table {
        { "PadXY",            SelectorTypes::buildPadXY,            true },
        { "ImgSlideSelector", SelectorTypes::buildImgSlideSelector, true },
        { "SlideMenu",        SelectorTypes::buildSlideMenu,        true },
        { "RollerBox",        SelectorTypes::buildRollerBox,        true },
    };

    return table;
}
