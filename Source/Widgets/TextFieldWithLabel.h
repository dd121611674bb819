#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    A label and a single-line text editor side by side; the editor's events
    are forwarded to callbacks, each called only when set.

    Runs on the message thread.
*/
class TextFieldWithLabel : public juce::Component
{
public:
    /** Sizes itself to (labelWidth + editorWidth) x height; the font is
        height - 6, at least 8. The label is named "lbl_" + componentID, the
        editor "txe_" + componentID. */
    TextFieldWithLabel (const juce::String& componentID, const juce::String& labelText, const juce::String& text,
                        int labelWidth, int editorWidth, int height);

    juce::Label label;
    juce::TextEditor editor;

    std::function<void (const juce::String& text)> onTextChange;
    std::function<void()> onReturnKey;
    std::function<void()> onEscapeKey;
    std::function<void()> onFocusLost;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextFieldWithLabel)
};
