#include "UIEngine/ControlTypes/ControlTypes.h"

#include "UIEngine/PluginUI.h"
#include "Widgets/MidiKeyboardWithOverlays.h"
#include "Widgets/OzmCustomGroupComponent.h"
#include "Widgets/OzmCustomWebBrowser.h"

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

    /** Keyboard: an on-screen keyboard on the engine's one keyboard state,
        whose keys reach onMidiMessage through the engine. */
    static void buildKeyboard (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto& keyboard = add (engine.getComponentLists().keyboards,
                              std::make_unique<MidiKeyboardWithOverlays> (engine.getKeyboardState(),
                                                                          juce::KeyboardComponentBase::horizontalKeyboard),
                              param);
        keyboard.setComponentID (param.id);
        place (keyboard, param);

        // Notes beyond the MIDI range cannot be played, and a range given
        // backwards is turned round.
        auto start = juce::jlimit (0, 127, UIDescription::readInt (attributes, "StartNote", 60));
        auto end   = juce::jlimit (0, 127, UIDescription::readInt (attributes, "EndNote", 84));

        if (start > end)
            std::swap (start, end);

        keyboard.setAvailableRange (start, end);

        const auto channel = juce::jlimit (1, 16, UIDescription::readInt (attributes, "Channel", 1));
        keyboard.setMidiChannel (channel);
        keyboard.setMidiChannelsToDisplay (1 << (channel - 1));
        keyboard.setScrollButtonsVisible (attributes.getBoolAttribute ("Scroll", true));

        const auto white = UIDescription::parseColour (attributes.getStringAttribute ("WhiteColor", "0xFFD0D0D0"));
        keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, white);
        keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, white.darker (0.4f));
        keyboard.setColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId, white.darker (0.4f).withAlpha ((juce::uint8) 0xBF));
        keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, juce::Colours::transparentWhite);

        // No visible notes would make a key infinitely wide (or not a number on
        // a keyboard without width), and a narrow key a scroll button without
        // width: at least one key, at least a pixel wide, and buttons as wide.
        const auto visibleNotes = juce::jmax (1, UIDescription::readInt (attributes, "VisibleNotes", 15));
        const auto keyWidth = juce::jmax (1.0f, (float) param.bounds.getWidth() / (float) visibleNotes);
        keyboard.setKeyWidth (keyWidth);
        keyboard.setScrollButtonWidth (juce::jmax (1, (int) (keyWidth / 2.0f)));
        keyboard.setBlackNoteLengthProportion (0.61f);
        keyboard.setLowestVisibleKey (60);
    }

    /** CustomWebBrowser: a web view showing a page from the description's
        resources. A description builds at most PluginUI::maxWebViews of them;
        the view starts its browser once it is shown, not here. */
    static void buildCustomWebBrowser (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);

        if (! engine.claimWebView())
        {
            engine.reportBuildProblem ({ PluginUI::BuildProblem::Kind::tooManyWebViews, param.id, param.type, {} });
            return;
        }

        auto browser = std::make_unique<OzmCustomWebBrowser>();
        browser->resourceLookup = engine.resourceLookup;

        auto& added = add (engine.getComponentLists().webBrowsers, std::move (browser), param);
        added.setComponentID (param.id);
        place (added, param);

        const auto source = typeElement->getStringAttribute ("src");

        if (source.isEmpty())
            return;

        // A page that is not there is shown empty, and reported.
        if (added.fileToData (source).isEmpty())
            reportMissingResource (engine, source);

        added.loadFromResources (source);
    }
};
}

const ControlTypes::Table& ControlTypes::specialTypes()
{
    static const Table table {
        { "Include", SpecialTypes::buildInclude, true },
        { "Group",   SpecialTypes::buildGroup,   false },
        { "Keyboard",         SpecialTypes::buildKeyboard,         true },
        { "CustomWebBrowser", SpecialTypes::buildCustomWebBrowser, true },
    };

    return table;
}
