// The control types of the on-screen keyboard, the embedded web view, the
// table list and the labelled text field.

#include "UIEngine/ControlFactory.h"

#include "UIEngine/PluginUI.h"
#include "Widgets/MidiKeyboardWithOverlays.h"
#include "Widgets/OzmCustomWebBrowser.h"
#include "Widgets/TextFieldWithLabel.h"

namespace
{
// Each builder hands its new control to the engine's matching list through add, then goes on
// working with the reference that add returns.
struct SpecialControlTypes : ControlFactory
{
    // The keyboard is built on the engine's single keyboard state, so a note held on one on-screen
    // keyboard also shows on any other that displays the same channel.
    static void buildKeyboard (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        // jassert checks only in debug builds, so the caller must supply the type element.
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

        // Both ends are already clamped here: StartNote 200 and EndNote 60 become 127 and 60, and
        // the range runs from 60 to 127.
        if (start > end)
            std::swap (start, end);

        keyboard.setAvailableRange (start, end);

        const auto channel = juce::jlimit (1, 16, UIDescription::readInt (attributes, "Channel", 1));
        keyboard.setMidiChannel (channel);
        // The display mask has one bit per channel, counted from zero: channel 10 gives 1 << 9, or
        // 512. Clamping the channel to 1–16 keeps the shift valid.
        keyboard.setMidiChannelsToDisplay (1 << (channel - 1));
        keyboard.setScrollButtonsVisible (attributes.getBoolAttribute ("Scroll", true));

        const auto white = UIDescription::parseColour (attributes.getStringAttribute ("WhiteColor", "0xFFD0D0D0"));
        keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, white);
        // The pressed-key and scroll-button shades derive from WhiteColor, so one attribute
        // recolours them together.
        keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, white.darker (0.4f));
        keyboard.setColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId, white.darker (0.4f).withAlpha ((juce::uint8) 0xBF));
        // A fully transparent overlay leaves a key's look unchanged while the mouse hovers over
        // it.
        keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, juce::Colours::transparentWhite);

        // No visible notes would make a key infinitely wide (or not a number
        // on a keyboard without width): at least one key, of at least a pixel.
        const auto visibleNotes = juce::jmax (1, UIDescription::readInt (attributes, "VisibleNotes", 15));
        const auto keyWidth = juce::jmax (1.0f, (float) param.bounds.getWidth() / (float) visibleNotes);
        keyboard.setKeyWidth (keyWidth);
        // Half a key, cut to whole pixels: a width of 600 with 15 visible notes gives keys of 40
        // and scroll buttons of 20. A one-pixel key would give 0, hence the minimum.
        keyboard.setScrollButtonWidth (juce::jmax (1, (int) (keyWidth / 2.0f)));
        keyboard.setBlackNoteLengthProportion (0.61f);
        // JUCE holds the lowest visible key within the available range, so this must follow
        // setAvailableRange; a range starting at 72 opens no lower than 72.
        keyboard.setLowestVisibleKey (60);
    }

    static void buildCustomWebBrowser (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);

        auto browser = std::make_unique<OzmCustomWebBrowser>();
        browser->resourceLookup = engine.resourceLookup;

        auto& added = add (engine.getComponentLists().webBrowsers, std::move (browser), param);
        added.setComponentID (param.id);
        place (added, param);

        const auto source = typeElement->getStringAttribute ("src");

        // Without a src the browser stays built and placed, with no page requested.
        if (source.isEmpty())
            return;

        // A page without data is reported but does not end the build: the browser stays in its
        // list and the load below is still requested.
        if (added.fileToData (source).isEmpty())
            reportMissingResource (engine, param, source);

        added.loadFromResources (source);
    }

    static void buildTextField (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        // A negative label width would lay the label over the editor.
        const auto labelWidth = juce::jmax (0, UIDescription::readInt (attributes, "LabelWidth", 0));

        // The size goes in through the constructor, which is why only the position is set at the
        // end instead of calling place.
        auto field = std::make_unique<TextFieldWithLabel> (param.id, param.label, juce::String(), labelWidth,
                                                           param.bounds.getWidth(), param.bounds.getHeight());
        // JUCE takes a maximum length of 0 as unlimited and an empty character set as allowing
        // everything, so a negative or absent MaxLength sets no limit.
        field->editor.setInputRestrictions (juce::jmax (0, UIDescription::readInt (attributes, "MaxLength", 0)),
                                            attributes.getStringAttribute ("InputRestriction"));

        // The move leaves field null; from here on the control is reached only through added.
        auto& added = add (engine.getComponentLists().textFields, std::move (field), param);
        added.setComponentID (param.id);
        added.setTitle (param.title);
        added.setTopLeftPosition (param.bounds.getPosition());
    }
};
}

const std::vector<ControlFactory::TypeEntry>& ControlFactory::specialControlTypes()
{
    // Built once, on the first call, so the returned reference stays valid for later callers. The
    // third value is true for all three types, whose builders all read their type element.
    static const std::vector<TypeEntry> table {
        { "Keyboard",         SpecialControlTypes::buildKeyboard,         true },
        { "CustomWebBrowser", SpecialControlTypes::buildCustomWebBrowser, true },
        { "TextField",        SpecialControlTypes::buildTextField,        true },
    };

    return table;
}
