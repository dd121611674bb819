#include "UIEngine/ControlFactory.h"

#include <limits>

#include "UIEngine/PluginUI.h"
#include "Widgets/OzmCustomComboBox.h"
#include "Widgets/OzmDropShadower.h"
#include "Widgets/OzmHtmlTextEdit.h"
#include "Widgets/OzmRockerSwitch.h"
#include "Widgets/SingleFrameImgButton.h"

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
    { "SingleImgButton", ControlFactory::buildSingleImgButton, true },
    { "RockerSwitch",    ControlFactory::buildRockerSwitch,    true },
    { "CustomComboBox",  ControlFactory::buildCustomComboBox,  true },
    { "HtmlView",        ControlFactory::buildHtmlView,        true },
};

const ControlFactory::TypeEntry* ControlFactory::findType (const juce::String& typeName)
{
    for (auto& entry : controlTypes)
        if (typeName == entry.typeName)
            return &entry;

    for (auto& entry : specialControlTypes())
        if (typeName == entry.typeName)
            return &entry;

    return nullptr;
}

juce::StringArray ControlFactory::getTypeNames()
{
    juce::StringArray names;

    for (auto& entry : controlTypes)
        names.add (entry.typeName);

    for (auto& entry : specialControlTypes())
        names.add (entry.typeName);

    return names;
}

void ControlFactory::reportMissingResource (PluginUI& engine, const ControlSpec& param, const juce::String& fileName)
{
    PluginUI::BuildProblem problem;
    problem.kind = PluginUI::BuildProblem::Kind::missingResource;
    problem.controlID = param.id;
    problem.type = param.type;
    problem.detail = fileName;
    engine.reportBuildProblem (problem);
}

bool ControlFactory::build (PluginUI& engine, const ControlSpec& param)
{
    auto* entry = findType (param.type);

    if (entry == nullptr)
        return false;

    auto* typeElement = param.getTypeElement();

    if (typeElement == nullptr && entry->needsTypeElement)
        return false;

    entry->build (engine, param, typeElement);
    return true;
}

//==============================================================================
void ControlFactory::identify (juce::Component& control, const ControlSpec& param, bool withNameAndTitle)
{
    control.setComponentID (param.id);

    if (withNameAndTitle)
    {
        control.setName (param.label);
        control.setTitle (param.title);
    }
}

void ControlFactory::place (juce::Component& control, const ControlSpec& param)
{
    control.setBounds (param.bounds);
}

void ControlFactory::listen (PluginUI& engine, juce::Button& button)     { button.addListener (&engine); }
void ControlFactory::listen (PluginUI& engine, juce::Slider& slider)     { slider.addListener (&engine); }
void ControlFactory::listen (PluginUI& engine, juce::ComboBox& comboBox) { comboBox.addListener (&engine); }

std::function<void()> ControlFactory::momentaryClick (PluginUI& engine, juce::Component& control, const ControlSpec& param)
{
    // The engine owns the control, so both outlive every click on it.
    return [enginePtr = &engine, controlPtr = &control, id = param.id, helpText = param.helpText]
    {
        enginePtr->handleMomentaryClick (*controlPtr, id, helpText);
    };
}

void ControlFactory::addDropShadow (PluginUI& engine, juce::Component& control, const ControlSpec& param, const juce::Path& outline)
{
    if (param.shadow.isEmpty())
        return;

    const auto shadow = UIDescription::parseShadow (param.shadow);

    // The shadower places itself in the control's parent and follows it.
    engine.lists.dropShadows.add (new OzmDropShadower (control, shadow.colour, shadow.radius, shadow.offset, outline));
}

juce::Label* ControlFactory::attachLabel (PluginUI& engine, juce::Component& control, const ControlSpec& param, bool onLeft)
{
    if (param.label.isEmpty())
        return nullptr;

    auto label = std::make_unique<juce::Label> (juce::String(), param.label);
    label->setComponentID ("label_for_" + param.id);
    label->setColour (juce::Label::textColourId, UIDescription::parseColour (param.labelColour));
    label->setFont (juce::Font ((float) UIDescription::readDouble (param.labelSize), juce::Font::plain));

    auto& added = add (engine.lists.labels, std::move (label), param);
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
void ControlFactory::buildLabel (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
{
    jassert (typeElement != nullptr);
    auto& attributes = *typeElement;

    const auto text = param.parameter.getAllSubText().trim().removeCharacters ("\t");

    auto id = param.id;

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
    auto& added = add (engine.lists.labels, std::move (label), param);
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

void ControlFactory::buildTextButton (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
{
    jassert (typeElement != nullptr);
    auto& attributes = *typeElement;

    auto& button = add (engine.lists.textButtons, std::make_unique<juce::TextButton> (param.label), param);
    identify (button, param, true);
    place (button, param);
    listen (engine, button);

    button.setColour (juce::TextButton::buttonColourId, UIDescription::parseColour (attributes.getStringAttribute ("Color")));

    if (attributes.getBoolAttribute ("AutoRepeat", false))
        button.setRepeatSpeed (1000, 500, 100);

    addDropShadow (engine, button, param, juce::Path());
}

void ControlFactory::buildInclude (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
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
    {
        reportMissingResource (engine, param, file);
        return;
    }

    auto included = std::make_unique<PluginUI>();
    included->resourceLookup = engine.resourceLookup;
    included->includeChain = engine.includeChain;
    included->includeChain.add (name);
    // What the included description cannot build is reported as the including one's.
    included->onBuildProblem = [enginePtr = &engine] (const PluginUI::BuildProblem& problem) { enginePtr->reportBuildProblem (problem); };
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

    auto& added = add (engine.lists.includedEngines, std::move (included), param);
    added.setComponentID (added.productName);
    place (added, param);
}

//==============================================================================
namespace
{
/** The data of the embedded resource a description's file name names, or null with size 0. */
const char* resourceData (PluginUI& engine, const juce::String& fileName, int& size)
{
    size = 0;

    if (engine.resourceLookup == nullptr)
        return nullptr;

    auto* data = engine.resourceLookup (UIDescription::resourceName (fileName).toRawUTF8(), size);
    return data != nullptr && size > 0 ? data : nullptr;
}

/** The resource as text: UTF-8 up to its first zero byte. */
juce::String resourceText (PluginUI& engine, const juce::String& fileName)
{
    int size = 0;
    auto* data = resourceData (engine, fileName, size);

    if (data == nullptr)
        return {};

    const auto* end = static_cast<const char*> (std::memchr (data, 0, (size_t) size));
    return juce::String::fromUTF8 (data, end != nullptr ? (int) (end - data) : size);
}

juce::Image resourceImage (PluginUI& engine, const juce::String& fileName)
{
    int size = 0;
    auto* data = resourceData (engine, fileName, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}
}

void ControlFactory::buildSingleImgButton (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
{
    jassert (typeElement != nullptr);
    auto& attributes = *typeElement;

    const auto image = resourceImage (engine, attributes.getStringAttribute ("ButtonImage"));

    // A picture that is not embedded (or not decodable) builds nothing.
    if (! image.isValid())
    {
        reportMissingResource (engine, param, attributes.getStringAttribute ("ButtonImage"));
        return;
    }

    auto button = std::make_unique<SingleFrameImgButton> (image);
    button->setAlpha ((float) UIDescription::readDouble (attributes, "Opacity", 1.0));
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    auto& added = add (engine.lists.singleImageButtons, std::move (button), param);
    identify (added, param, true);
    place (added, param);

    added.onClick = [click = momentaryClick (engine, added, param)] (const juce::MouseEvent&) { click(); };

    if (! attributes.getBoolAttribute ("Mouse", true))
        added.setInterceptsMouseClicks (false, false);
}

void ControlFactory::buildRockerSwitch (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
{
    jassert (typeElement != nullptr);
    auto& attributes = *typeElement;

    auto& rocker = add (engine.lists.toggleButtons, std::make_unique<OzmRockerSwitch> (param.label), param);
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

void ControlFactory::buildCustomComboBox (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
{
    jassert (typeElement != nullptr);
    auto& attributes = *typeElement;

    auto box = std::make_unique<OzmCustomComboBox> (attributes.getStringAttribute ("AnimationTime").getIntValue(),
                                                    attributes.getBoolAttribute ("DrawArrow", true),
                                                    attributes.getBoolAttribute ("MenuMode", false),
                                                    attributes.getBoolAttribute ("NoDragConflict", false));
    auto& added = add (engine.lists.customComboBoxes, std::move (box), param);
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

void ControlFactory::buildHtmlView (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
{
    jassert (typeElement != nullptr);
    auto& attributes = *typeElement;

    auto& view = add (engine.lists.htmlViews, std::make_unique<OzmHtmlTextEdit>(), param);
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

    if (page.isEmpty() && source.isNotEmpty())
        reportMissingResource (engine, param, source);

    if (page.isNotEmpty())
    {
        view.Reset (false);
        view.appendHtml (page);
        view.editor->setCaretPosition (0);
    }
}
