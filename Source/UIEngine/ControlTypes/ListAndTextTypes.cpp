/*
 * Turns labels, combo boxes, text editors, an HTML view, a table and a captioned text field from a
 * UI description into components, and publishes their construction functions as a table. Each
 * function creates its component, passes ownership to an engine list through add(), and then
 * applies attributes, often in an order the widget depends on. Numbers from the description are
 * held within limits in many places before they reach a widget. Two helpers at the end supply the
 * text inside a Parameter and turn a default value into an item ID.
 */
#include "UIEngine/ControlTypes/ControlTypes.h"

#include <limits>

#include "UIEngine/PluginUI.h"
#include "Widgets/OzmCustomComboBox.h"
#include "Widgets/OzmHtmlTextEdit.h"
#include "Widgets/OzmTableList.h"
#include "Widgets/TextFieldWithLabel.h"
#include "Widgets/WidgetMouse.h"

namespace
{
// Derives from ControlFactory to reach the shared steps by their short names; all members are
// static and no object is created.
struct ListAndTextTypes : ControlFactory
{
    // Builds a text label, as plain decoration or, with Mouse="true", as one that reports clicks.
    // The shown text is the Parameter's inner text, not its Label attribute.
    static void buildLabel (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        const auto text = parameterText (param);

        auto id = param.id;

        // Uses the size of the label list before this label joins it: with three labels present
        // the ID becomes "_unnamed_label_3". The clickable variant needs an ID to report under.
        if (id.isEmpty())
            id = "_unnamed_label_" + juce::String (engine.getComponentLists().labels.size());

        std::unique_ptr<juce::Label> label;

        if (attributes.getBoolAttribute ("Mouse", false))
        {
            auto clickable = std::make_unique<PluginUI::ClickableLabel> (id, text);
            // The label owns this callback, so the raw pointer to it lasts as long as the callback
            // does, and moving the unique_ptr below does not move the object. The ID is copied
            // because the local variable ends with this function.
            clickable->onMouseUp = [enginePtr = &engine, labelPtr = clickable.get(), id] (const juce::MouseEvent& e)
            {
                // Only a plain primary-button click counts: not a right click,
                // nor a press dragged away to cancel it.
                if (WidgetMouse::isPrimaryClickRelease (e, *labelPtr))
                    enginePtr->reportValueChange (id, 0.0);
            };
            label = std::move (clickable);
        }
        else
        {
            label = std::make_unique<juce::Label> (id, text);
            // A plain label would otherwise catch clicks meant for a control beneath it.
            label->setInterceptsMouseClicks (false, false);
        }

        label->setComponentID (id);
        auto& added = add (engine.getComponentLists().labels, std::move (label), param);
        place (added, param);

        auto font = controlFont (engine, attributes.getStringAttribute ("FontFace"), param.bounds.getHeight());
        const auto style = attributes.getStringAttribute ("Style");

        // When Style is given it decides both flags, so "Italic" also switches bold off.
        // "BoldItalic" sets both, and an empty Style leaves the font as controlFont() returned it.
        if (style.isNotEmpty())
        {
            font.setBold (style.containsIgnoreCase ("Bold"));
            font.setItalic (style.containsIgnoreCase ("Italic"));
        }

        added.setFont (font);
        added.setColour (juce::Label::textColourId, UIDescription::parseColour (attributes.getStringAttribute ("Color", "0xFFFFFFFF")));
        added.setColour (juce::Label::backgroundColourId, UIDescription::parseColour (attributes.getStringAttribute ("BackgroundColor", "0x00000000")));

        const auto justify = attributes.getStringAttribute ("Justify");

        // "center" is tested first and wins when both words occur, so "centerRight" is centred.
        // Without either word the label keeps its default justification.
        if (justify.containsIgnoreCase ("center"))
            added.setJustificationType (juce::Justification::centred);
        else if (justify.containsIgnoreCase ("right"))
            added.setJustificationType (juce::Justification::centredRight);
    }

    // Builds the engine's own combo box, which reports through an onChange callback; the standard
    // one in buildComboBox() is wired with listen().
    static void buildCustomComboBox (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        // These four settings are passed through the constructor. A missing or non-numeric
        // AnimationTime arrives as 0.
        auto box = std::make_unique<OzmCustomComboBox> (attributes.getStringAttribute ("AnimationTime").getIntValue(),
                                                        attributes.getBoolAttribute ("DrawArrow", true),
                                                        attributes.getBoolAttribute ("MenuMode", false),
                                                        attributes.getBoolAttribute ("NoDragConflict", false));
        auto& added = add (engine.getComponentLists().customComboBoxes, std::move (box), param);
        identify (added, param, true);
        place (added, param);

        // Pairs each attribute with the colour it sets. A further colour needs one more row and no
        // change to the loop.
        const std::pair<const char*, int> colours[] = { { "BackgroundColor",      juce::ComboBox::backgroundColourId },
                                                        { "LabelBackgroundColor", juce::Label::backgroundColourId },
                                                        { "TextColor",            juce::ComboBox::textColourId },
                                                        { "OutlineColor",         juce::ComboBox::outlineColourId } };

        // Colours that are not given are left alone, so the widget keeps its own instead of
        // receiving a parsed empty text.
        for (auto& [attribute, colourId] : colours)
        {
            const auto text = attributes.getStringAttribute (attribute);

            if (text.isNotEmpty())
                added.setColour (colourId, UIDescription::parseColour (text));
        }

        // Entries are no larger than any control may be.
        if (const auto width = attributes.getStringAttribute ("ItemWidth").getIntValue(); width > 0)
            added.itemWidth = juce::jmin (width, PluginUI::maximumSide);

        // Zero, negative and non-numeric values keep the widget's own height; larger ones are
        // capped at the maximum side.
        if (const auto height = attributes.getStringAttribute ("ItemHeight").getIntValue(); height > 0)
            added.itemHeight = juce::jmin (height, PluginUI::maximumSide);

        added.forceOpenBelow = attributes.getBoolAttribute ("ForceOpenBelow", false);
        added.multiSelection = attributes.getBoolAttribute ("EnableMultiSelection", false);
        added.setFont (controlFont (engine, attributes.getStringAttribute ("FontFace"), param.bounds.getHeight()));

        // The ID is copied, so the callback does not depend on the spec outliving this call. The
        // engine and box pointers are raw, so both objects must exist whenever the callback runs.
        // The selected ID is reported as a double.
        added.onChange = [enginePtr = &engine, boxPtr = &added, id = param.id]
        {
            enginePtr->reportValueChange (id, (double) boxPtr->selectedId);
        };

        // Children with other tags are skipped, and the tag must be spelled exactly "Item".
        for (auto* item : attributes.getChildIterator())
            if (item->getTagName() == "Item")
                added.addItem (item->getStringAttribute ("Text"), item->getIntAttribute ("ID", 0), juce::Colour());

        // Default is truncated to an item ID; a value beyond the int range would
        // make the conversion undefined, so it is held at the range's ends.
        added.setSelectedId (itemIdFor (param.defaultValue));

        addDropShadow (engine, added, param, juce::Path());
        // LabelPosition has no default here, so a missing one puts the caption on the left. The
        // other captioned types in this table default to "Top".
        attachLabel (engine, added, param, attributes.getStringAttribute ("LabelPosition") != "Top");
    }

    // Builds a view that shows a page from the embedded resources. The resource lookup has to be
    // in place before the page is appended, since parsing may ask for pictures and fonts.
    static void buildHtmlView (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto& view = add (engine.getComponentLists().htmlViews, std::make_unique<OzmHtmlTextEdit>(), param);
        view.setComponentID (param.id);

        // Pictures and fonts of the page come from where the description's
        // own files come from, never from the working folder.
        view.parser.lookupResource = engine.resourceLookup;
        place (view, param);

        view.editor->setColour (juce::TextEditor::backgroundColourId,
                                UIDescription::parseColour (attributes.getStringAttribute ("Color", "0xFF000000")));

        // The mobile style replaces the scroll bar's settings, so it goes first.
        const auto mobile = attributes.getBoolAttribute ("MobileStyle", false);
        view.showLinkTooltip = ! mobile;
        view.setMobileStyle (mobile);
        view.setVerticalScrollBar (attributes.getBoolAttribute ("Scroll", true));

        const auto source = attributes.getStringAttribute ("src");
        // Keeps what follows the last slash: "pages/help.html" becomes "help.html", and a name
        // without a slash stays whole.
        const auto page = resourceText (engine, source.fromLastOccurrenceOf ("/", false, false));

        // A missing or empty page leaves the view on the panel without content; resourceText() has
        // already reported a file that was named but not found.
        if (page.isNotEmpty())
        {
            // Appending adds to what is there, so the view is cleared first.
            view.Reset (false);
            view.appendHtml (page);
            // Puts the caret at the start so that the page opens at its top, not at the end of the
            // appended text.
            view.editor->setCaretPosition (0);
        }
    }

    // Builds a standard combo box. Items are added before the default is selected, because the box
    // looks up the item's text by its ID at that moment.
    static void buildComboBox (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto& box = add (engine.getComponentLists().comboBoxes, std::make_unique<juce::ComboBox>(), param);
        identify (box, param, true);
        place (box, param);
        // The box does not take ownership of the look-and-feel, which stays with the engine.
        box.setLookAndFeel (&engineLookAndFeel (engine));
        listen (engine, box);
        // Read as text, so any value containing "true" in any case counts, but "1" does not,
        // unlike the attributes read with getBoolAttribute().
        box.setEditableText (attributes.getStringAttribute ("Editable").containsIgnoreCase ("true"));

        // Item ID 0 means "no item" to a combo box, which refuses to add it.
        for (auto* item : attributes.getChildIterator())
            if (item->getTagName() == "Item")
                if (const auto itemId = UIDescription::readInt (*item, "ID", 0); itemId != 0)
                    box.addItem (item->getStringAttribute ("Text"), itemId);

        // The engine already listens, so the initial selection is made silently. A Default of 2.9
        // selects item 2.
        box.setSelectedId (itemIdFor (param.defaultValue), juce::dontSendNotification);
        // This type makes its caption label even when Label is empty, so a component with the ID
        // "label_for_" plus this ID exists in either case.
        attachLabelAlways (engine, box, param, labelOnLeft (attributes.getStringAttribute ("LabelPosition", "Top")));
    }

    // Builds a text editor. Multiline affects the return key, the font size and the indents, so it
    // is read once and used for all of them.
    static void buildTextEditor (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto& editor = add (engine.getComponentLists().textEditors, std::make_unique<juce::TextEditor> (param.id), param);
        editor.setComponentID (param.id);
        editor.setTitle (param.title);
        place (editor, param);

        const auto background = UIDescription::parseColour (attributes.getStringAttribute ("Color", "0x00000000"));
        const auto textColour = attributes.getStringAttribute ("TextColor");
        editor.setColour (juce::TextEditor::backgroundColourId, background);
        // Without TextColor the text takes a colour that contrasts with the background, so a
        // description can set the background alone.
        editor.setColour (juce::TextEditor::textColourId, textColour.isNotEmpty() ? UIDescription::parseColour (textColour)
                                                                                 : background.contrasting (1.0f));

        const auto readOnly = attributes.getBoolAttribute ("ReadOnly", false);
        const auto multiLine = attributes.getBoolAttribute ("Multiline", true);
        editor.setReadOnly (readOnly);
        editor.setMultiLine (multiLine);
        // Return inserts a line break only when there can be several lines and the text may be
        // edited.
        editor.setReturnKeyStartsNewLine (multiLine && ! readOnly);
        // A length of 0 means no limit, and a negative value is raised to 0 and so means the same.
        // An empty InputRestriction allows all characters.
        editor.setInputRestrictions (juce::jmax (0, UIDescription::readInt (attributes, "MaxLength", 0)),
                                     attributes.getStringAttribute ("InputRestriction"));

        // This supplies the typeface; the height it computes is replaced in both branches below.
        auto font = controlFont (engine, attributes.getStringAttribute ("FontFace", "Verdana"), param.bounds.getHeight());

        if (multiLine)
        {
            // The height of a multi-line box says nothing about its line height, so the size comes
            // from FontSize, held between 1 and 1000.
            const auto size = UIDescription::readDouble (attributes, "FontSize", 18.0);
            font.setHeight ((float) juce::jlimit (1.0, 1000.0, size));
        }
        else
        {
            // A single line scales with its box: a height of 30 gives a font height of 24. The
            // lower bound keeps a box of height 0 from producing a font of height 0.
            font.setHeight (juce::jmax (1.0f, 0.8f * (float) param.bounds.getHeight()));
            editor.setIndents (4, 2);
        }

        editor.setFont (font);
        // The text goes in after the font and text colour because an editor applies those to text
        // inserted later. The false suppresses the change message for this initial text.
        editor.setText (parameterText (param), false);

        addDropShadow (engine, editor, param, juce::Path());
        attachLabel (engine, editor, param, labelOnLeft (attributes.getStringAttribute ("LabelPosition", "Top")));
    }

    // Builds a table with its header, selection mode and columns. No rows are added here.
    static void buildTableList (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto& list = add (engine.getComponentLists().tableLists, std::make_unique<OzmTableList>(), param);
        list.setComponentID (param.id);
        list.setTitle (param.title);
        place (list, param);

        // Held between 0 and 65536; a missing HeaderHeight gives 0 and so a table without a
        // visible header.
        list.table.setHeaderHeight (juce::jlimit (0, maxExtent, UIDescription::readInt (attributes, "HeaderHeight", 0)));

        // A row height of 0 (the default) keeps the table's own row height.
        if (const auto rowHeight = UIDescription::readInt (attributes, "RowHeight", 0); rowHeight > 0)
            list.setRowHeight (juce::jmin (rowHeight, maxExtent));

        // "Single" and "Multi" match in any case; any other value, including a missing one,
        // disallows selection. Multiple selection is enabled for "Multi" alone.
        const auto selection = attributes.getStringAttribute ("AllowSelection");
        const auto single = selection.equalsIgnoreCase ("Single");
        const auto multi = selection.equalsIgnoreCase ("Multi");
        list.selectionAllowed = single || multi;
        list.table.setMultipleSelectionEnabled (multi);

        list.setMobileStyle (attributes.getBoolAttribute ("MobileStyle", false));
        list.setColour (juce::ListBox::backgroundColourId,
                        UIDescription::parseColour (attributes.getStringAttribute ("BackgroundColor", "0xFF000000")));
        list.readOnly = attributes.getBoolAttribute ("ReadOnly", false);
        // A negative delay is raised to 0.
        list.rowDragDelay = juce::jmax (0, UIDescription::readInt (attributes, "RowDragDelay", 0));

        list.table.updateContent();
        list.table.deselectAllRows();

        // Columns are added in the order they appear in the description. A negative Width becomes
        // 0, and elements with other tags are ignored.
        for (auto* column : attributes.getChildIterator())
            if (column->getTagName() == "Column")
                list.addColumn (column->getStringAttribute ("Title"),
                                juce::jlimit (0, maxExtent, UIDescription::readInt (*column, "Width", 0)),
                                column->getBoolAttribute ("Sortable", false),
                                column->getStringAttribute ("ToolTip"),
                                column->getBoolAttribute ("ReadOnly", false));
    }

    // Builds an editor and its caption as one component, so the caption is part of the widget and
    // no label is attached.
    static void buildTextField (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        // A negative label width would lay the label over the editor.
        const auto labelWidth = juce::jlimit (0, maxExtent, UIDescription::readInt (attributes, "LabelWidth", 0));

        // The constructor receives the full width and height along with the label's share of the
        // width, which is why place() is not used here and just the position is set at the end.
        auto field = std::make_unique<TextFieldWithLabel> (param.id, param.label, juce::String(), labelWidth,
                                                           param.bounds.getWidth(), param.bounds.getHeight());
        field->editor.setInputRestrictions (juce::jmax (0, UIDescription::readInt (attributes, "MaxLength", 0)),
                                            attributes.getStringAttribute ("InputRestriction"));

        auto& added = add (engine.getComponentLists().textFields, std::move (field), param);
        added.setComponentID (param.id);
        added.setTitle (param.title);
        added.setTopLeftPosition (param.bounds.getPosition());
    }

    /** Sizes read from a description are held below this, far beyond any
        window, so that sums of them cannot overflow. */
    static constexpr int maxExtent = 1 << 16;

    /** The text inside a Parameter: trimmed, tabs removed (line breaks stay). */
    static juce::String parameterText (const ControlSpec& param)
    {
        // Gathers the text of nested elements too. Tabs inside the text vanish without leaving a
        // space, so "Gain", a tab and "dB" become "GaindB".
        return param.parameter.getAllSubText().trim().removeCharacters ("\t");
    }

    /** A value as an item ID: truncated, held within the range of int. */
    static int itemIdFor (double value)
    {
        // The limit is applied while the value is still a double, before the cast. Thus 2.9 gives
        // 2, -2.9 gives -2, and 1e12 gives 2147483647.
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), value);
    }
};
}

// Gives the lookup this family's rows. A new type here needs a construction function above and one
// row below.
const ControlTypes::Table& ControlTypes::listAndTextTypes()
{
    // Created on the first call and kept for the rest of the program, so references to it stay
    // valid. All rows carry true because each builder asserts and dereferences its type element.
    static const Table table {
        { "Label",          ListAndTextTypes::buildLabel,          true },
        { "CustomComboBox", ListAndTextTypes::buildCustomComboBox, true },
        { "HtmlView",       ListAndTextTypes::buildHtmlView,       true },
        { "ComboBox",       ListAndTextTypes::buildComboBox,       true },
        { "TextEditor",     ListAndTextTypes::buildTextEditor,     true },
        { "TableList",      ListAndTextTypes::buildTableList,      true },
        { "TextField",      ListAndTextTypes::buildTextField,      true },
    };

    return table;
}
