/*
 * Puts a label left of an editor and relays editor events through lambdas that look up the
 * callbacks at event time, so callers can set them after construction.
 */
#include "Widgets/TextFieldWithLabel.h"

TextFieldWithLabel::TextFieldWithLabel (const juce::String& id, const juce::String& labelText,
                                        const juce::String& text, int labelWidth, int editorWidth, int height)
{
    setSize (labelWidth + editorWidth, height);
    setComponentID (id);

    // Height 24 gives 18; height 10 gives 4, raised to 8.
    const juce::Font font (juce::jlimit (0.1f, 10000.0f, (float) juce::jmax (height - 6, 8)));

    label.setName ("lbl_" + id);
    label.setText (labelText, juce::dontSendNotification);
    label.setBounds (0, 0, labelWidth, height);
    label.setFont (font);
    addAndMakeVisible (label);

    editor.setName ("txe_" + id);
    editor.setBounds (labelWidth, 0, editorWidth, height);
    editor.setFont (font);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::lightblue);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white);

    editor.onTextChange = [this] { if (onTextChange != nullptr) onTextChange (editor.getText()); };
    editor.onReturnKey  = [this] { if (onReturnKey != nullptr) onReturnKey(); };
    editor.onEscapeKey  = [this] { if (onEscapeKey != nullptr) onEscapeKey(); };
    editor.onFocusLost  = [this] { if (onFocusLost != nullptr) onFocusLost(); };

    // Follows setFont, which affects only newly added text; the change notice is posted, so
    // non-empty initial text reaches an onTextChange assigned right after construction.
    editor.setText (text, true);
    addAndMakeVisible (editor);
}
