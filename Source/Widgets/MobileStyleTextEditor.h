#pragma once

#include <functional>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    Asks for one line of text in the manner of a touch-screen application.

    An overlay, usually as large as the window, filled with a dimming colour
    (Label::backgroundColourId, black by default). ShowHide() fades it in with a
    title near the top, a large single-line editor with a round clear button at
    its right end and an "OK" button beside the editor. Return or "OK" confirms:
    the text goes to onConfirm and the overlay fades out. Escape, or a click
    anywhere outside the editor, cancels: the overlay fades out and nothing is
    reported. Once the fade-in has finished the editor takes the keyboard focus.

    The overlay never deletes itself; its owner keeps it, and may delete it
    from inside onConfirm.
*/
class MobileStyleTextEditor : public juce::Component,
                              public juce::ChangeListener
{
public:
    //==============================================================================
    /** The input line: a text editor with a round clear button at its right end. */
    class TextEditorWithClearButton : public juce::TextEditor
    {
    public:
        TextEditorWithClearButton();

        /** The clear button, in the editor's coordinates. */
        juce::Rectangle<float> clearButtonArea;

        /** @internal */
        void paintOverChildren (juce::Graphics&) override;
        /** @internal */
        void mouseUp (const juce::MouseEvent&) override;
        /** @internal */
        void resized() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextEditorWithClearButton)
    };

    //==============================================================================
    /** Creates a hidden overlay whose editor accepts only the given characters
        (any character when empty). */
    explicit MobileStyleTextEditor (const juce::String& allowedCharacters);
    ~MobileStyleTextEditor() override;

    /** Shows the overlay with a title, an initial text and an editor of the
        given size (the font is 0.85 of the height); fades in unless it is
        already fully shown. With show false the overlay fades out. */
    void ShowHide (bool show, const juce::String& title, const juce::String& text, int width, int height);

    /** Hands the editor's text to onConfirm (when set), then fades out. */
    void ConfirmChange();

    /** Fades the overlay out without reporting anything. */
    void fadeOut();

    /** Receives the text on confirmation. The owner may delete the overlay here. */
    std::function<void (const juce::String& text)> onConfirm;

    /** Length limit of the input; 0 means no limit. Set before ShowHide. */
    int maxLength = 0;

    /** Typed text is turned to upper case. Set before ShowHide. */
    bool forceUpperCase = false;

    //==============================================================================
    juce::Label& getTitleLabel() noexcept                    { return titleLabel; }
    TextEditorWithClearButton& getEditor() noexcept          { return editor; }
    juce::TextButton* getOkButton() const noexcept           { return okButton.get(); }
    const juce::String& getAllowedCharacters() const noexcept { return allowedCharacters; }

    /** The editor's font height for an editor height: 0.85 of it, within 0.1 to 10000. */
    static float fontHeightFor (int editorHeight) noexcept;

    //==============================================================================
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::Label titleLabel;
    TextEditorWithClearButton editor;
    std::unique_ptr<juce::TextButton> okButton;
    juce::String allowedCharacters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MobileStyleTextEditor)
};
