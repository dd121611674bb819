/*
 * Implements a full-area prompt for one line of text, with an editor that paints and handles its
 * own clear button. ShowHide sets up the title, editor and a new button each time, then starts a
 * fade on the desktop's shared animator. Return and the button lead to ConfirmChange, while Escape
 * and clicks on the overlay go straight to fadeOut. The overlay listens to the animator for its
 * whole life, and uses that message to move the keyboard focus into the editor while it is
 * visible.
 */
#include "Widgets/MobileStyleTextEditor.h"
#include "Widgets/ColourContrast.h"

namespace
{
constexpr int fadeMilliseconds = 200;
const juce::Colour editorHighlightColour (0xff3399ff);
constexpr juce::uint8 clearButtonAlpha = 0x59;
}

//==============================================================================
MobileStyleTextEditor::TextEditorWithClearButton::TextEditorWithClearButton()
{
    setMultiLine (false);
}

void MobileStyleTextEditor::TextEditorWithClearButton::paintOverChildren (juce::Graphics& g)
{
    juce::TextEditor::paintOverChildren (g);

    // Drawn over the editor's background and text, so that an opaque
    // background colour cannot hide it.
    const auto mark = ColourContrast::getContrastingColour (findColour (juce::TextEditor::backgroundColourId));
    // The disc takes the colour contrasting with the background and the cross the colour
    // contrasting with the disc, so both stay visible on light and dark editors.
    const auto area = clearButtonArea;

    g.setColour (mark.withAlpha (clearButtonAlpha));
    g.fillEllipse (area);

    const auto cross = juce::Rectangle<float> (area.getX() + 5.0f, area.getY() + 5.0f,
                                               juce::jmax (area.getWidth() - 10.0f, 0.0f),
                                               juce::jmax (area.getHeight() - 10.0f, 0.0f));
    g.setColour (ColourContrast::getContrastingColour (mark));
    g.drawLine (cross.getX(), cross.getY(), cross.getRight(), cross.getBottom(), 1.5f);
    g.drawLine (cross.getRight(), cross.getY(), cross.getX(), cross.getBottom(), 1.5f);
}

void MobileStyleTextEditor::TextEditorWithClearButton::mouseUp (const juce::MouseEvent& e)
{
    // Clearing sends no change message, so onTextChange does not run for it. The base class still
    // gets the release, to end the press it has already seen.
    if (clearButtonArea.toNearestInt().contains (e.getPosition()))
        setText ({}, false);

    juce::TextEditor::mouseUp (e);
}

void MobileStyleTextEditor::TextEditorWithClearButton::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The button is a circle 6 pixels from the top, right and bottom edges. An editor of 300 by 40
    // gets one of side 28 at x 266, ending at 294; the right border of 40 then keeps text clear of
    // it. An editor lower than 12 gets an empty circle.
    const auto side = juce::jmax (h - 12.0f, 0.0f);
    clearButtonArea = { w - h + 6.0f, 6.0f, side, side };

    // Text stops short of the clear button. setBorder lays the editor out again
    // (calling this once more), so it is only called when the border changes.
    const juce::BorderSize<int> border (1, 1, 1, juce::jmax (1, getHeight()));

    if (getBorder() != border)
        setBorder (border);
    else
        juce::TextEditor::resized();
}

//==============================================================================
MobileStyleTextEditor::MobileStyleTextEditor (const juce::String& allowed)
    : allowedCharacters (allowed)
{
    setColour (juce::Label::backgroundColourId, juce::Colours::black);
    setColour (juce::Label::textColourId, juce::Colours::white);

    titleLabel.setVisible (false);
    editor.setVisible (false);

    // The animator belongs to the desktop and outlives this overlay, so the destructor has to take
    // the listener off again.
    juce::Desktop::getInstance().getAnimator().addChangeListener (this);
}

MobileStyleTextEditor::~MobileStyleTextEditor()
{
    juce::Desktop::getInstance().getAnimator().removeChangeListener (this);
}

float MobileStyleTextEditor::fontHeightFor (int editorHeight) noexcept
{
    // A height of 40 gives 34; the lower limit keeps a zero or negative height from producing an
    // unusable font.
    return juce::jlimit (0.1f, 10000.0f, (float) editorHeight * 0.85f);
}

void MobileStyleTextEditor::ShowHide (bool show, const juce::String& title, const juce::String& text, int width, int height)
{
    if (! show)
    {
        fadeOut();
        return;
    }

    const juce::Font font (fontHeightFor (height), juce::Font::plain);
    // Asked of the look-and-feel and not of this component, whose own value for this colour is the
    // dimming fill set in the constructor.
    const auto lookAndFeelFill = getLookAndFeel().findColour (juce::Label::backgroundColourId);

    // The title: lets clicks through to the overlay, where they cancel.
    addAndMakeVisible (titleLabel);
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (font);
    titleLabel.setBorderSize ({});
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, findColour (juce::Label::textColourId));
    titleLabel.setSize ((int) std::ceil (font.getStringWidthFloat (title)), height);
    // Positions are relative to the overlay, which must therefore have its size before ShowHide.
    // In an overlay of 800 by 400 with an editor of 400 by 40, the title covers y 0 to 40, the
    // editor spans x 168 to 568 and y 44 to 84, and the button starts at x 573.
    titleLabel.setCentreRelative (0.5f, 0.05f);
    titleLabel.setInterceptsMouseClicks (false, false);

    // The input line.
    addAndMakeVisible (editor);
    // The editor takes ownership of the filter and deletes the one from the previous call.
    editor.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (maxLength, allowedCharacters), true);
    editor.setSelectAllWhenFocused (true);
    editor.setFont (font);
    editor.applyFontToAllText (font);
    editor.setSize (width, height);
    editor.setCentreRelative (0.46f, 0.16f);
    editor.setColour (juce::TextEditor::backgroundColourId, lookAndFeelFill);
    editor.setColour (juce::TextEditor::textColourId, ColourContrast::getContrastingColour (lookAndFeelFill));
    editor.setColour (juce::TextEditor::highlightColourId, editorHighlightColour);

    editor.onReturnKey = [this] { ConfirmChange(); };
    editor.onEscapeKey = [this] { fadeOut(); };
    editor.onTextChange = [this]
    {
        if (! forceUpperCase)
            return;

        // The text is written back only when it differs, and without a change message, so this
        // handler does not trigger itself. The caret is restored so that typing in the middle of
        // the text can go on there.
        const auto current = editor.getText();
        const auto upper = current.toUpperCase();

        if (upper != current)
        {
            const auto caret = editor.getCaretPosition();
            editor.setText (upper, false);
            editor.setCaretPosition (caret);
        }
    };

    // Comes after the font and colours, because the editor inserts text with those in force at
    // that moment.
    editor.setText (text, false);

    // A new button each time; the previous one goes.
    okButton = std::make_unique<juce::TextButton> ("OK");
    addAndMakeVisible (*okButton);
    okButton->setBounds (editor.getRight() + 5, editor.getY(), 80, editor.getHeight());
    okButton->setColour (juce::TextButton::buttonColourId, lookAndFeelFill);
    okButton->onClick = [this] { ConfirmChange(); };

    juce::Desktop::getInstance().getAnimator().fadeIn (this, fadeMilliseconds);
}

void MobileStyleTextEditor::ConfirmChange()
{
    // The owner may delete this overlay from inside onConfirm: the function is
    // called from a copy, and nothing of the overlay is touched once it is gone.
    const juce::Component::SafePointer<MobileStyleTextEditor> self (this);

    // The text is handed over as a temporary string, which stays valid until the callback returns
    // even if the editor is destroyed meanwhile.
    if (auto confirm = onConfirm)
        confirm (editor.getText());

    if (self != nullptr)
        self->fadeOut();
}

void MobileStyleTextEditor::fadeOut()
{
    // JUCE hides the component at once and fades a snapshot of it, so the overlay stops taking
    // clicks before the fade has ended.
    juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeMilliseconds);
}

//==============================================================================
void MobileStyleTextEditor::mouseUp (const juce::MouseEvent& e)
{
    if (editor.getBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;

    fadeOut();
}

void MobileStyleTextEditor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::Label::backgroundColourId));
}

void MobileStyleTextEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The animator is shared, so this message may come from some other component's animation.
    // After fadeOut the overlay is already invisible and returns here, which keeps it from taking
    // the focus back.
    if (! (isShowing() || isVisible()))
        return;

    editor.setVisible (true);
    editor.grabKeyboardFocus();
}
