#pragma once

#include <functional>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "Common/UserMessage.h"

//==============================================================================
/**
    A flat dark button with a white caption and an optional icon, used by the
    in-window dialog. A click counts only when the button and all its parents
    are enabled and the mouse was not dragged between press and release.
*/
class SquareButton  : public juce::Button
{
public:
    /** Creates a button showing the given text. */
    explicit SquareButton (const juce::String& text);

    /** Called on a completed click with the mouse-up event. */
    std::function<void (const juce::MouseEvent&)> onClick;

    /** Drawn into the button's left square when valid. */
    juce::Image icon;

    //==============================================================================
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The panel colour of the button. */
    static constexpr juce::uint32 fillColour = 0xff404244;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SquareButton)
};

//==============================================================================
/**
    The application's one message box: a child component drawn over the user
    interface, with a title bar, a multi-line text and up to two buttons.

    Kinds given to Open():
    - plain (0): plain message with a centred OK button;
    - selfClosing (1): like plain, but closes by itself after a countdown (a bar over the title shrinks);
    - error (2): like plain on a red panel;
    - question (3): OK on the left and Cancel on the right;
    - waiting (4, and any other number): waiting animation without buttons, until closed.

    Each Open returns a ticket for its message. Whoever opened a message closes
    it with Close (ticket), which does nothing once another message has taken
    its place; Close() without a ticket is for the dialog's own buttons and
    for its tests.

    OK or the Return key answer true, Cancel or the Escape key answer false (keys
    only without Shift, Control, Alt or Command). The countdown and Close() give
    no answer. Each Open replaces the message and its answer function.

    Like every component it is used on the message thread only: the model's
    workers hand their results to the message thread, where the interface
    shows them.
*/
class OzmDialogWindow  : public juce::Component,
                         public juce::KeyListener,
                         public juce::Timer
{
public:
    /** Creates a hidden 400 x 200 dialog. */
    OzmDialogWindow (bool draggable, bool modal);
    ~OzmDialogWindow() override;

    /** The kinds of message. */
    enum class Kind
    {
        plain = 0,          ///< OK, centred
        selfClosing = 1,    ///< OK, centred; closes by itself after a countdown
        error = 2,          ///< OK, centred, on the error colour
        question = 3,       ///< OK and Cancel
        waiting = 4         ///< no buttons, a swinging pendulum until closed
    };

    /** Shows a message of the given kind; the answer function may be empty. Any thread.
        Returns the message's ticket, which only this message's Close takes; 0
        when the calling thread was asked to stop and nothing was shown. */
    int Open (Kind kind, const juce::String& title, const juce::String& text,
              std::function<void (bool)> answerFunction);

    /** The same with the kind as its number (0 to 4; any other number waits). */
    int Open (int kind, const juce::String& title, const juce::String& text,
              std::function<void (bool)> answerFunction);

    /** Shows a message the program has for the user, in the kind that goes with its own. */
    int Open (const UserMessage& message, std::function<void (bool)> answerFunction = {});

    /** The dialog's kind for a user message's kind. */
    static Kind kindFor (UserMessage::Kind messageKind) noexcept;

    /** Hides the dialog without answering, whatever message it shows. Any thread. */
    void Close();

    /** Hides the dialog only while it shows the message of this ticket: whoever
        opened a message closes it, never someone else's. Returns true when it
        was that message. Any thread. */
    bool Close (int ticket);

    /** True while the dialog shows the message of this ticket. Message thread. */
    bool isShowingMessage (int ticket) const;

    /** The buttons. */
    std::unique_ptr<SquareButton> okButton, cancelButton;

    /** The kind chosen by the last Open; -1 before the first. */
    int kind = -1;

    /** Title line and message text of the current message. */
    juce::String title, text;

    /** Panel colour of the current message. */
    juce::Colour backgroundColour;

    /** Constructor flags. */
    const bool draggable, modal;

    /** Countdown length (kind 1) or pendulum angle (kind 4). */
    float phase = 0.0f;

    /** Pixels the countdown advances per tick: the width at construction / 150, in whole numbers. */
    float countdownStep = 0.0f;

    /** The answer function of the current message; may be empty. */
    std::function<void (bool)> onAnswer;

    /** Panel colour of an error message. */
    static constexpr juce::uint32 errorColour = 0xfac02020;

    //==============================================================================
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::Component::keyPressed;
    /** @internal */
    void timerCallback() override;

private:
    void answer (bool result);
    void leaveModalState();

    int lastTicket = 0;

    juce::ComponentDragger dragger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmDialogWindow)
};
