/*
 * Turns the description of one control into a built control. build() finds the type's entry in the
 * family tables and hands over to its builder; the other functions are the steps a builder can
 * share, such as placing, labelling, listening and loading resources. Resources come through the
 * engine's resourceLookup, and failures go to reportBuildProblem() under the control the engine is
 * currently building. Included descriptions get an engine of their own, which shares the lookup
 * and budget and passes its events and problems up to the including one.
 */
#include "UIEngine/ControlFactory.h"

#include <cmath>
#include <cstring>

#include "UIEngine/ControlTypes/ControlTypes.h"
#include "UIEngine/PluginUI.h"
#include "Common/SafeXml.h"
#include "Resources/DescriptionFiles.h"
#include "Widgets/OzmDropShadower.h"

//==============================================================================
juce::XmlElement* ControlFactory::ControlSpec::getTypeElement() const
{
    return UIDescription::findChildIgnoringCase (parameter, type);
}

//==============================================================================
const std::vector<const std::vector<ControlFactory::TypeEntry>*>& ControlFactory::familyTables()
{
    // Built on the first call and kept from then on. The order counts, since findType() returns
    // the first match and an earlier table wins if two hold the same name.
    static const std::vector<const std::vector<TypeEntry>*> tables {
        &ControlTypes::buttonTypes(),
        &ControlTypes::sliderTypes(),
        &ControlTypes::listAndTextTypes(),
        &ControlTypes::meterTypes(),
        &ControlTypes::selectorTypes(),
        &ControlTypes::specialTypes(),
    };

    return tables;
}

// Names must match exactly, including case. The pointer leads into the table itself, so it holds
// only as long as that table is left unchanged.
const ControlFactory::TypeEntry* ControlFactory::findType (const juce::String& typeName)
{
    for (auto* table : familyTables())
        for (auto& entry : *table)
            if (typeName == entry.typeName)
                return &entry;

    return nullptr;
}

// False means that nothing was built and the reason was reported. True means only that the builder
// ran; it may have reported problems of its own.
bool ControlFactory::build (PluginUI& engine, const ControlSpec& param)
{
    using Kind = PluginUI::BuildProblem::Kind;
    auto* entry = findType (param.type);

    if (entry == nullptr)
    {
        engine.reportBuildProblem ({ Kind::unknownType, param.id, param.type, {} });
        return false;
    }

    auto* typeElement = param.getTypeElement();

    // Where the entry does not need the element, null is passed on, so those builders must cope
    // with it.
    if (typeElement == nullptr && entry->needsTypeElement)
    {
        engine.reportBuildProblem ({ Kind::missingTypeElement, param.id, param.type, {} });
        return false;
    }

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

// The id and help text are copied into the callback, because param need not exist any more when
// the click comes.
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

// Returns null when the description gives no label text; attachLabelAlways() makes the label even
// then, with empty text.
juce::Label* ControlFactory::attachLabel (PluginUI& engine, juce::Component& control, const ControlSpec& param, bool onLeft)
{
    if (param.label.isEmpty())
        return nullptr;

    return &attachLabelAlways (engine, control, param, onLeft);
}

juce::Label& ControlFactory::attachLabelAlways (PluginUI& engine, juce::Component& control, const ControlSpec& param, bool onLeft)
{
    auto label = std::make_unique<juce::Label> (juce::String(), param.label);
    label->setComponentID ("label_for_" + param.id);
    label->setColour (juce::Label::textColourId, UIDescription::parseColour (param.labelColour));
    label->setFont (juce::Font ((float) UIDescription::readDouble (param.labelSize), juce::Font::plain));

    // The local pointer is empty after the move, so the label is reached through the returned
    // reference from here on.
    auto& added = add (engine.lists.labels, std::move (label), param);
    // An attached label positions itself beside the control, or above it when onLeft is false.
    added.attachToComponent (&control, onLeft);
    return added;
}

void ControlFactory::standardSliderSetUp (PluginUI& engine, juce::Slider& slider, const ControlSpec& param)
{
    slider.setDoubleClickReturnValue (true, param.defaultValue);

    // A range must be non-empty and its interval not negative: otherwise the
    // slider's position would be a division by zero. A control whose Max is
    // not above Min shows the one value Min and cannot be moved.
    const auto step = param.step > 0.0 ? param.step : 0.0;
    // The difference is tested as well as the order, because two finite ends can overflow: -1e308
    // to 1e308 gives infinity. A NaN end fails the comparison.
    const bool usableRange = param.max > param.min && std::isfinite (param.max - param.min);

    if (usableRange)
    {
        // The range goes in before the value, which the slider would otherwise fit to its old
        // range.
        slider.setRange (param.min, param.max, step);
        slider.setValue (param.defaultValue, juce::dontSendNotification);
    }
    else
    {
        // The width grows with Min so that rounding does not swallow it. Min 0 gives the range 0
        // to 1; at Min 1e18, adding 1.0 would change nothing, so 1e9 is added instead.
        slider.setRange (param.min, param.min + juce::jmax (1.0, std::abs (param.min) * 1.0e-9), 0.0);
        slider.setValue (param.min, juce::dontSendNotification);
        slider.setEnabled (false);
    }

    // The pixels of drag that cover the whole range: a 40 x 200 slider takes 200, a 40 x 40 one
    // takes the minimum of 128.
    slider.setMouseDragSensitivity (juce::jmax (128, param.bounds.getWidth(), param.bounds.getHeight()));
    // Listening starts after the value is set, and the value is set without notification, so the
    // engine does not hear of the starting value as a change.
    listen (engine, slider);
}

// A latching button takes its starting state from the default value (above 0 is on) and reports
// through the engine's listener. Any other button gets only a click callback. Whether a click
// toggles the button is not set here.
void ControlFactory::applyLatchRule (PluginUI& engine, juce::Button& button, const ControlSpec& param, bool latching)
{
    if (latching)
    {
        button.setToggleState (param.defaultValue > 0.0, juce::dontSendNotification);
        listen (engine, button);
    }
    else
    {
        button.onClick = momentaryClick (engine, button, param);
    }
}

juce::LookAndFeel& ControlFactory::engineLookAndFeel (PluginUI& engine)
{
    return engine.lookAndFeel;
}

// The default font is kept when no face is named, no lookup is set or the face cannot be loaded;
// the height is applied in every case.
juce::Font ControlFactory::controlFont (PluginUI& engine, const juce::String& fontFace, int controlHeight)
{
    juce::Font font;

    if (fontFace.isNotEmpty() && engine.resourceLookup != nullptr)
    {
        int size = 0;
        const auto name = UIDescription::resourceName (fontFace);

        if (auto* data = engine.resourceLookup (name.toRawUTF8(), size); data != nullptr && size > 0)
        {
            // Only a file the font engine can open reaches the framework's loader.
            if (auto typeface = DescriptionFiles::loadTypeface (data, (size_t) size))
                font = juce::Font (typeface);
            else
                engine.reportBuildProblem ({ PluginUI::BuildProblem::Kind::unreadableFont, engine.buildingID, engine.buildingType, fontFace });
        }
        else if (fontFace.containsChar ('.'))
        {
            // A name with a dot is taken for a file name, so its absence is reported. A name
            // without one falls back to the default font silently.
            reportMissingResource (engine, fontFace);
        }
    }

    // A control 24 high gets (24 - 4) * 0.75 = 15. At 12 or below the floor of 8 applies and the
    // font is 6 high.
    font.setHeight ((float) juce::jmax (controlHeight - 4, 8) * 0.75f);
    return font;
}

void ControlFactory::reportMissingResource (PluginUI& engine, const juce::String& fileName)
{
    // The problem is filed under whichever control the engine names as being built at the time of
    // the call.
    engine.reportBuildProblem ({ PluginUI::BuildProblem::Kind::missingResource, engine.buildingID, engine.buildingType, fileName });
}

// On failure the result is null and size is 0, whatever the lookup left there. An empty file name
// fails without a report, so an optional resource can simply be left blank. The bytes belong to
// the lookup's source and are not the caller's to free.
const char* ControlFactory::resourceData (PluginUI& engine, const juce::String& fileName, int& size)
{
    size = 0;
    auto* data = engine.resourceLookup != nullptr ? engine.resourceLookup (UIDescription::resourceName (fileName).toRawUTF8(), size)
                                                  : nullptr;

    if (data == nullptr || size <= 0)
    {
        size = 0;

        if (fileName.isNotEmpty())
            reportMissingResource (engine, fileName);

        return nullptr;
    }

    return data;
}

juce::String ControlFactory::resourceText (PluginUI& engine, const juce::String& fileName)
{
    int size = 0;
    auto* data = resourceData (engine, fileName, size);

    if (data == nullptr)
        return {};

    // Text ends at the first zero byte or at size, whichever comes first; the bounded search
    // allows for data without a terminator.
    const auto* end = static_cast<const char*> (std::memchr (data, 0, (size_t) size));
    return juce::String::fromUTF8 (data, end != nullptr ? (int) (end - data) : size);
}

juce::Image ControlFactory::resourceImage (PluginUI& engine, const juce::String& fileName)
{
    int size = 0;
    auto* data = resourceData (engine, fileName, size);

    if (data == nullptr)
        return {};

    return checkedPicture (engine, fileName, data, (size_t) size, engine.buildingID, engine.buildingType);
}

// The control's id and type are arguments here, where resourceImage() passes those of the control
// being built. A problem is reported on each call, even when the outcome comes from the cache, so
// every control showing a bad picture is named.
juce::Image ControlFactory::checkedPicture (PluginUI& engine, const juce::String& fileName, const char* data, size_t size,
                                            const juce::String& controlID, const juce::String& type)
{
    using Kind = PluginUI::BuildProblem::Kind;

    // Decoded once per build, however many controls show it.
    auto decode = [&]
    {
        // Without a budget there is nowhere to keep results, so each call decodes afresh.
        if (engine.budget == nullptr)
            return DescriptionFiles::decodePicture (data, size);

        auto& decoded = engine.budget->pictures;
        // The key is the address and size, not the content, so the bytes must stay in place and
        // unchanged while the budget is in use.
        const auto key = std::make_pair (static_cast<const void*> (data), size);
        auto found = decoded.find (key);

        // Failed outcomes are stored too, so a bad picture is not tried again.
        if (found == decoded.end())
            found = decoded.emplace (key, DescriptionFiles::decodePicture (data, size)).first;

        return found->second;
    };

    const auto picture = decode();

    if (picture.outcome == DescriptionFiles::PictureOutcome::tooLarge)
        engine.reportBuildProblem ({ Kind::refusedPicture, controlID, type, fileName, picture.whyRefused() });
    else if (picture.outcome == DescriptionFiles::PictureOutcome::unreadable)
        engine.reportBuildProblem ({ Kind::unreadableResource, controlID, type, fileName });

    // The image is null unless the picture was decoded. Copies of a juce::Image share their
    // pixels, so drawing into this one would also alter the cached picture.
    return picture.image;
}

// Returns a fully built engine, or null once the reason has been reported. The including engine
// must outlive the result, whose callbacks hold a plain pointer to it.
std::unique_ptr<PluginUI> ControlFactory::createIncludedEngine (PluginUI& engine, const juce::String& fileName)
{
    // The chain holds resource names, so two spellings of a file name that lead to the same
    // resource count as one.
    const auto resourceName = UIDescription::includeResourceName (fileName);

    // A description that includes itself, directly or through others, would
    // build without end: such an include is refused.
    if (engine.includeChain.contains (resourceName))
    {
        engine.reportBuildProblem ({ PluginUI::BuildProblem::Kind::refusedInclude, engine.buildingID, engine.buildingType, fileName });
        return {};
    }

    using Kind = PluginUI::BuildProblem::Kind;

    // Includes are bounded in depth and in number, so that a chain or a
    // fan of descriptions cannot build without end.
    if (engine.includeChain.size() >= PluginUI::maximumIncludeDepth)
    {
        engine.reportBuildProblem ({ Kind::includeLimit, engine.buildingID, engine.buildingType, fileName,
                                     "more than " + juce::String (PluginUI::maximumIncludeDepth) + " levels of includes" });
        return {};
    }

    // The chain covers only the current branch, whereas the budget is shared by all engines of the
    // build and so counts includes across every branch.
    if (engine.budget != nullptr && engine.budget->includedFiles >= PluginUI::maximumIncludedFiles)
    {
        engine.reportBuildProblem ({ Kind::includeLimit, engine.buildingID, engine.buildingType, fileName,
                                     "more than " + juce::String (PluginUI::maximumIncludedFiles) + " included descriptions" });
        return {};
    }

    int size = 0;
    auto* data = engine.resourceLookup != nullptr ? engine.resourceLookup (resourceName.toRawUTF8(), size) : nullptr;

    if (data == nullptr || size <= 0)
    {
        reportMissingResource (engine, fileName);
        return {};
    }

    // Counted before parsing and building, so an unreadable file uses up the allowance too, and
    // includes nested in this one already see the new count.
    if (engine.budget != nullptr)
        ++engine.budget->includedFiles;

    juce::String why;
    const auto root = SafeXml::parse (data, (size_t) size, &why);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("Product"))
    {
        // A root that exists was well-formed XML with the wrong tag; otherwise the parser's reason
        // is used where it gave one.
        if (root != nullptr)
            why = "the root element is <" + root->getTagName() + ">, not <Product>";
        else if (why.isEmpty())
            why = "not XML";
        else
            why = "not XML: " + why;

        engine.reportBuildProblem ({ Kind::unreadableInclude, engine.buildingID, engine.buildingType, fileName, why });
        return {};
    }

    auto* enginePtr = &engine;
    auto included = std::make_unique<PluginUI>();
    included->resourceLookup = engine.resourceLookup;
    // The chain is copied before the name is added, so the including engine's own chain is
    // unchanged and it may include the same file again beside this one.
    included->includeChain = engine.includeChain;
    included->includeChain.add (resourceName);
    included->budget = engine.budget;

    // What the included description cannot build is reported as the including one's.
    included->onBuildProblem = [enginePtr] (const PluginUI::BuildProblem& problem) { enginePtr->reportBuildProblem (problem); };
    // The lookup, chain, budget and problem callback must be in place before this call, because
    // building may load resources, include further files and report problems.
    included->buildFrom (*root);

    // Forwarding of values, MIDI and tab changes is connected only after the build, so nothing
    // raised during it is passed up. The including engine's callback is looked up at each event,
    // so it may be set later; calling an empty one would throw.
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

    // The index is passed on as it is, counted within the included description's tabs.
    included->onTabChange = [enginePtr] (int index, const juce::String& tabName)
    {
        if (enginePtr->onTabChange != nullptr)
            enginePtr->onTabChange (index, tabName);
    };

    return included;
}
