/*
 * Draws and runs a message box inside its parent component, showing one message at a time. Open
 * stores the message, arranges the buttons for its kind, starts the timer if the kind is animated
 * and returns a ticket; paint then draws from that stored state. Buttons and keys end in answer,
 * which hides the box before calling the stored function, while the countdown and Close hide it
 * without an answer. The timer moves phase, which paint reads as countdown progress or pendulum
 * angle. A newer Open replaces the message, answer function and ticket, so an older ticket no
 * longer closes anything.
 */
#include "MainWindow/OzmDialogWindow.h"

//==============================================================================
SquareButton::SquareButton (const juce::String& buttonText)
    : juce::Button (buttonText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SquareButton::mouseUp (const juce::MouseEvent& e)
{
    // Let the base class finish its pressed state; its own click function is unused.
    juce::Button::mouseUp (e);

    if (! isEnabled() || e.mouseWasDraggedSinceMouseDown())
        return;

    // The handler runs from a copy, so it stays alive even if it assigns a new onClick while
    // running.
    if (auto handler = onClick)
        handler (e);

    repaint();
}

void SquareButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto bounds = getLocalBounds();

    g.setColour (juce::Colour (fillColour));
    g.fillRoundedRectangle (bounds.toFloat(), 2.0f);

    if (icon.isValid())
    {
        // The icon is scaled into a square with the shorter side: a 120 x 30 button gives it 30 x
        // 30 pixels at the left.
        const auto side = juce::jmin (getWidth(), getHeight());
        g.drawImage (icon, 0, 0, side, side, 0, 0, icon.getWidth(), icon.getHeight());
    }

    // At the dialog's button height of 30, 0.6 * 30 = 18 is capped to 14; only buttons lower than
    // about 23 pixels get a smaller font.
    g.setFont (juce::jmin (0.6f * (float) getHeight(), 14.0f));
    g.setColour (isEnabled() ? juce::Colours::white : juce::Colours::grey);
    g.drawFittedText (getButtonText(), bounds, juce::Justification::centred, 1);
}

//==============================================================================
namespace
{
constexpr int buttonWidth = 120;
constexpr int buttonHeight = 30;
constexpr juce::uint32 titleBarColour = 0xffa0a0a0;
constexpr juce::uint32 foregroundColour = 0xfffafafa;
constexpr juce::uint32 countdownBarColour = 0x80ffffff;
constexpr int fadeMilliseconds = 150;

// Everything outside 0 to 3 counts as waiting, including the initial -1, for which paint leaves
// out the pendulum.
bool isWaitingKind (int kind) noexcept  { return kind < 0 || kind > 3; }
}

OzmDialogWindow::OzmDialogWindow (bool shouldBeDraggable, bool shouldBeModal)
    : draggable (shouldBeDraggable),
      modal (shouldBeModal)
{
    setVisible (false);
    // The size must be set before the buttons and countdownStep, which are worked out from it.
    setSize (400, 200);
    addKeyListener (this);
    setWantsKeyboardFocus (true);

    okButton = std::make_unique<SquareButton> ("OK");
    okButton->setBounds ((getWidth() - buttonWidth) / 2, getHeight() - 40, buttonWidth, buttonHeight);
    okButton->onClick = [this] (const juce::MouseEvent&) { answer (true); };
    addAndMakeVisible (okButton.get());

    cancelButton = std::make_unique<SquareButton> ("Cancel");
    cancelButton->setBounds (getWidth() - 160, getHeight() - 40, buttonWidth, buttonHeight);
    cancelButton->onClick = [this] (const juce::MouseEvent&) { answer (false); };
    addChildComponent (cancelButton.get());

    // The division is in whole numbers: 400 / 150 gives 2 pixels a tick, so the countdown takes
    // 200 ticks of 33 ms, about 6.6 seconds.
    countdownStep = (float) (getWidth() / 150);
    backgroundColour = findColour (juce::AlertWindow::backgroundColourId);
}

OzmDialogWindow::~OzmDialogWindow()
{
    stopTimer();
    // The animator is shared by the whole desktop, so a fade still running on this component is
    // ended here.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);

    if (isCurrentlyModal (false))
        exitModalState (0);

    removeKeyListener (this);
}

int OzmDialogWindow::Open (Kind newKind, const juce::String& newTitle, const juce::String& newText,
                           std::function<void (bool)> answerFunction)
{
    return Open ((int) newKind, newTitle, newText, std::move (answerFunction));
}

int OzmDialogWindow::Open (const UserMessage& message, std::function<void (bool)> answerFunction)
{
    return Open (kindFor (message.kind), message.title, message.text, std::move (answerFunction));
}

OzmDialogWindow::Kind OzmDialogWindow::kindFor (UserMessage::Kind messageKind) noexcept
{
    switch (messageKind)
    {
        case UserMessage::Kind::plain:          return Kind::plain;
        case UserMessage::Kind::selfClosing:    return Kind::selfClosing;
        case UserMessage::Kind::error:          return Kind::error;
        case UserMessage::Kind::question:       return Kind::question;
    }

    return Kind::plain;
}

int OzmDialogWindow::Open (int newKind, const juce::String& newTitle, const juce::String& newText,
                           std::function<void (bool)> answerFunction)
{
    JUCE_ASSERT_MESSAGE_THREAD

    ++lastTicket;
    kind = newKind;
    title = newTitle;
    text = newText;
    onAnswer = std::move (answerFunction);

    setTitle (title + " " + text);
    setDescription ("Alert window: " + title + "Text: " + text);

    // The countdown and the pendulum share phase, so each message starts it from zero.
    phase = 0.0f;
    // Undoes the red panel that an earlier error message may have left; kind 2 sets it again
    // below.
    backgroundColour = findColour (juce::AlertWindow::backgroundColourId);

    // A waiting message hides OK and may leave its timer running, so both are reset before the
    // kind is applied.
    okButton->setVisible (true);
    stopTimer();

    switch (kind)
    {
        case 0:
        case 1:
        case 2:
            okButton->setBounds ((getWidth() - buttonWidth) / 2, getHeight() - 40, buttonWidth, buttonHeight);
            cancelButton->setVisible (false);

            if (kind == 1)
                startTimer (33);

            if (kind == 2)
                backgroundColour = juce::Colour (errorColour);

            break;

        case 3:
            // With a width of 400, OK spans 40 to 160 and Cancel, placed in the constructor, 240
            // to 360.
            okButton->setBounds (40, getHeight() - 40, buttonWidth, buttonHeight);
            cancelButton->setVisible (true);
            break;

        default:
            okButton->setVisible (false);
            cancelButton->setVisible (false);
            startTimer (40);
            break;
    }

    repaint();
    // Centring again also undoes any dragging of the previous message.
    centreWithSize (getWidth(), getHeight());

    // The fade-in also makes the dialog visible, which it must be before it can take the keyboard
    // focus.
    juce::Desktop::getInstance().getAnimator().fadeIn (this, fadeMilliseconds);
    toFront (true);

    // A modal dialog stays modal from one message to the next; leaving and
    // entering again would have to go through the message thread when called
    // from a worker, so the state is only changed where it differs.
    if (modal && ! isCurrentlyModal (false))
        enterModalState (true);
    else if (! modal && isCurrentlyModal (false))
        leaveModalState();

    return lastTicket;
}

void OzmDialogWindow::Close()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeMilliseconds);

    setVisible (false);

    if (isCurrentlyModal (false))
        leaveModalState();

    stopTimer();
}

bool OzmDialogWindow::Close (int ticket)
{
    // Tickets start at 1, so 0 never matches. If a second Open returned 2, Close (1) leaves that
    // message alone. The current ticket gives true even when the dialog is already hidden.
    if (ticket == 0 || ticket != lastTicket)
        return false;

    Close();
    return true;
}

bool OzmDialogWindow::isShowingMessage (int ticket) const
{
    // Closing keeps lastTicket, so visibility must be checked as well.
    return ticket != 0 && ticket == lastTicket && isVisible();
}

void OzmDialogWindow::leaveModalState()
{
    exitModalState (0);
}

void OzmDialogWindow::answer (bool result)
{
    // Hiding comes first: if the handler opens another message, closing afterwards would hide that
    // one.
    Close();

    // Called through a copy: the answer may open the next message, which
    // replaces onAnswer while it runs.
    if (auto handler = onAnswer)
        handler (result);
}

//==============================================================================
void OzmDialogWindow::mouseDown (const juce::MouseEvent& e)
{
    toFront (true);

    if (draggable)
        dragger.startDraggingComponent (this, e);
}

void OzmDialogWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (draggable)
        dragger.dragComponent (this, e, nullptr);
}

bool OzmDialogWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto code = key.getKeyCode();
    const bool isReturn = code == juce::KeyPress::returnKey;
    const bool isEscape = code == juce::KeyPress::escapeKey;

    // Only Return or Escape gets through, so a false isReturn means Escape, the same answer as
    // Cancel.
    if ((isReturn || isEscape) && ! key.getModifiers().isAnyModifierKeyDown())
        answer (isReturn);

    return false;
}

void OzmDialogWindow::timerCallback()
{
    if (kind == 1)
    {
        phase += countdownStep;

        if (phase >= (float) getWidth())
        {
            stopTimer();
            Close();
        }

        repaint();
    }
    else if (isWaitingKind (kind))
    {
        phase += 0.2f;

        // Wrapping by a full turn keeps phase within -pi to pi without a jump in the sine: the
        // 16th tick reaches 3.2 and continues from about -3.08.
        if (phase > juce::MathConstants<float>::pi)
            phase -= juce::MathConstants<float>::twoPi;

        repaint();
    }
}

void OzmDialogWindow::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 5.0f);

    g.setColour (juce::Colour (titleBarColour));
    g.fillRoundedRectangle (2.0f, 2.0f, width - 4.0f, 30.0f, 5.0f);

    g.setColour (juce::Colour (foregroundColour));
    g.setFont (22.0f);
    g.drawText (title, 6, 4, getWidth() - 12, 30, juce::Justification::centredLeft, true);

    if (kind == 1)
    {
        // The translucent bar lies over the title and shrinks from the right: with a width of 400
        // and phase at 200, it is 200 pixels long.
        if (width - phase > 0.0f)
        {
            g.setColour (juce::Colour (countdownBarColour));
            g.fillRoundedRectangle (2.0f, 2.0f, width - phase, 30.0f, 5.0f);
        }
    }
    else if (isWaitingKind (kind) && kind != -1)
    {
        const auto s = std::sin (phase);
        // At 400 x 200 the bob swings between x = 160 and 240. It hangs at y = 180 in the middle,
        // where its radius of 20 just reaches the bottom edge, and rises to 170 at both ends.
        const juce::Point<float> centre ((1.0f + 0.2f * s) * width / 2.0f, (height - 20.0f) - 10.0f * s * s);

        g.setColour (juce::Colour (foregroundColour));
        g.drawLine ((float) (getWidth() / 2), 100.0f, centre.x, centre.y, 5.0f);
        g.fillEllipse (centre.x - 20.0f, centre.y - 20.0f, 40.0f, 40.0f);
    }

    g.setColour (juce::Colour (foregroundColour));
    g.setFont (16.0f);
    // The 60 is the baseline of the first line, not its top; lines wrap at the panel width less 20
    // pixels.
    g.drawMultiLineText (text, 10, 60, getWidth() - 20, juce::Justification::left);
}
