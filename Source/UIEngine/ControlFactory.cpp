#include "UIEngine/ControlFactory.h"

#include "UIEngine/PluginUI.h"

//==============================================================================
juce::XmlElement* ControlFactory::ControlSpec::getTypeElement() const
{
    return UIDescription::findChildIgnoringCase (parameter, type);
}

//==============================================================================
// The type table. A new type is one construction function and one row here.
static const ControlFactory::TypeEntry controlTypes[] = {
    { "Label",      ControlFactory::buildLabel,      true },
    { "TextButton", ControlFactory::buildTextButton, true },
    { "Include",    ControlFactory::buildInclude,    true },
};

const ControlFactory::TypeEntry* ControlFactory::findType (const juce::String& typeName)
{
    for (auto& entry : controlTypes)
        if (typeName == entry.typeName)
            return &entry;

    return nullptr;
}

bool ControlFactory::build (PluginUI& engine, const ControlSpec& spec)
{
    auto* entry = findType (spec.type);

    if (entry == nullptr)
        return false;

    auto* typeElement = spec.getTypeElement();

    if (typeElement == nullptr && entry->needsTypeElement)
        return false;

    entry->build (engine, spec, typeElement);
    return true;
}

//==============================================================================
void ControlFactory::identify (juce::Component& control, const ControlSpec& spec, bool withNameAndTitle)
{
    control.setComponentID (spec.id);

    if (withNameAndTitle)
    {
        control.setName (spec.label);
        control.setTitle (spec.title);
    }
}

void ControlFactory::place (juce::Component& control, const ControlSpec& spec)
{
    control.setBounds (spec.bounds);
}

void ControlFactory::listen (PluginUI& engine, juce::Button& button)     { button.addListener (&engine); }
void ControlFactory::listen (PluginUI& engine, juce::Slider& slider)     { slider.addListener (&engine); }
void ControlFactory::listen (PluginUI& engine, juce::ComboBox& comboBox) { comboBox.addListener (&engine); }

std::function<void()> ControlFactory::momentaryClick (PluginUI& engine, juce::Component& control, const ControlSpec& spec)
{
    // The engine owns the control, so both outlive every click on it.
    return [enginePtr = &engine, controlPtr = &control, id = spec.id, helpText = spec.helpText]
    {
        enginePtr->handleMomentaryClick (*controlPtr, id, helpText);
    };
}

void ControlFactory::addDropShadow (PluginUI& engine, juce::Component& control, const ControlSpec& spec, const juce::Path& outline)
{
    if (spec.shadow.isEmpty())
        return;

    const auto shadow = UIDescription::parseShadow (spec.shadow);

    // The drop-shadow widget is wired in here: it is created for the control
    // with shadow.colour, shadow.radius, shadow.offset and the outline, places
    // itself in the control's parent, and is appended to the drop-shadow list
    // (engine.lists.dropShadows). Until then a Shadow attribute draws nothing.
    juce::ignoreUnused (engine, control, shadow, outline);
}

juce::Label* ControlFactory::attachLabel (PluginUI& engine, juce::Component& control, const ControlSpec& spec, bool onLeft)
{
    if (spec.label.isEmpty())
        return nullptr;

    auto label = std::make_unique<juce::Label> (juce::String(), spec.label);
    label->setComponentID ("label_for_" + spec.id);
    label->setColour (juce::Label::textColourId, UIDescription::parseColour (spec.labelColour));
    label->setFont (juce::Font ((float) UIDescription::readDouble (spec.labelSize), juce::Font::plain));

    auto& added = add (engine.lists.labels, std::move (label), spec);
    added.attachToComponent (&control, onLeft);
    return &added;
}

juce::Font ControlFactory::controlFont (PluginUI& engine, const juce::String& fontFace, int controlHeight)
{
    juce::Font font;

    if (fontFace.isNotEmpty() && engine.resourceLookup != nullptr)
    {
        int size = 0;
        const auto name = UIDescription::resourceName (fontFace);

        if (auto* data = engine.resourceLookup (name.toRawUTF8(), size); data != nullptr && size > 0)
            if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size))
                font = juce::Font (typeface);
    }

    font.setHeight ((float) juce::jmax (controlHeight - 4, 8) * 0.75f);
    return font;
}

//==============================================================================
void ControlFactory::buildLabel (PluginUI& engine, const ControlSpec& spec, const juce::XmlElement* typeElement)
{
    jassert (typeElement != nullptr);
    auto& attributes = *typeElement;

    const auto text = spec.parameter.getAllSubText().trim().removeCharacters ("\t");

    auto id = spec.id;

    if (id.isEmpty())
        id = "_unnamed_label_" + juce::String (engine.lists.labels.size());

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
    auto& added = add (engine.lists.labels, std::move (label), spec);
    place (added, spec);

    auto font = controlFont (engine, attributes.getStringAttribute ("FontFace"), spec.bounds.getHeight());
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

void ControlFactory::buildTextButton (PluginUI& engine, const ControlSpec& spec, const juce::XmlElement* typeElement)
{
    jassert (typeElement != nullptr);
    auto& attributes = *typeElement;

    auto& button = add (engine.lists.textButtons, std::make_unique<juce::TextButton> (spec.label), spec);
    identify (button, spec, true);
    place (button, spec);
    listen (engine, button);

    button.setColour (juce::TextButton::buttonColourId, UIDescription::parseColour (attributes.getStringAttribute ("Color")));

    if (attributes.getBoolAttribute ("AutoRepeat", false))
        button.setRepeatSpeed (1000, 500, 100);

    addDropShadow (engine, button, spec, juce::Path());
}

void ControlFactory::buildInclude (PluginUI& engine, const ControlSpec& spec, const juce::XmlElement* typeElement)
{
    jassert (typeElement != nullptr);

    const auto file = typeElement->getStringAttribute ("File");

    if (file.isEmpty() || engine.resourceLookup == nullptr)
        return;

    const auto name = UIDescription::includeResourceName (file);

    // A description that includes itself, directly or through others, would
    // build without end: such an include is skipped.
    if (engine.includeChain.contains (name))
        return;

    int size = 0;
    auto* data = engine.resourceLookup (name.toRawUTF8(), size);

    if (data == nullptr || size <= 0)
        return;

    auto included = std::make_unique<PluginUI>();
    included->resourceLookup = engine.resourceLookup;
    included->includeChain = engine.includeChain;
    included->includeChain.add (name);
    included->ParseXmlUI (juce::String::fromUTF8 (data, size));

    auto* enginePtr = &engine;

    included->onValueChange = [enginePtr] (const juce::String& code, const juce::String& id, double value)
    {
        if (enginePtr->onValueChange != nullptr)
            enginePtr->onValueChange (code, id, value);
    };

    included->onMidiMessage = [enginePtr] (const juce::MidiMessage& message)
    {
        if (enginePtr->onMidiMessage != nullptr)
            enginePtr->onMidiMessage (message);
    };

    included->onTabChange = [enginePtr] (int index, const juce::String& tabName)
    {
        if (enginePtr->onTabChange != nullptr)
            enginePtr->onTabChange (index, tabName);
    };

    auto& added = add (engine.lists.includedEngines, std::move (included), spec);
    added.setComponentID (added.productName);
    place (added, spec);
}
