/*
 * Drives the dialog and its buttons by calling their key, mouse and timer handlers directly, so a
 * test needs neither a user nor a clock. A test opens a message in the fixture's dialog, sends it
 * input, then checks visibility, modal state, drawn pixels and the shared list of answers. That
 * list grows over a whole test, so a test either clears it or expects the earlier values in it
 * too. The button tests build their own components and need no dialog.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

#include "MainWindow/OzmDialogWindow.h"
#include "MessageLoop.h"

namespace
{
constexpr juce::uint32 darkPanel = 0xfa343032;

// Press and release share the position (5, 5), inside the 120 x 30 buttons clicked here, so the
// drag state rests on the last argument alone and not on a distance moved.
juce::MouseEvent mouseUpOn (juce::Component& component, bool dragged)
{
    const juce::Point<float> position (5.0f, 5.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, dragged);
}

// Alpha is not compared. The tolerance of 3 per channel absorbs rounding, since the panel's alpha
// is below 255 and a snapshot stores such colours premultiplied.
void expectColourNear (juce::Colour actual, juce::Colour expected)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 3);
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 3);
}

/** The dialog as the main component sets it up: scaled, dark, hidden in a window-sized parent. */
class DialogTest  : public ::testing::Test
{
protected:
    // addChildComponent leaves the dialog invisible, so a test that finds it visible knows that
    // Open showed it.
    void SetUp() override
    {
        parent.setSize (1024, 768);
        dialog = std::make_unique<OzmDialogWindow> (false, true);
        // At 1.35 the dialog's own 400 x 200 becomes 540 x 270 in the parent, while its buttons
        // keep unscaled coordinates.
        dialog->setTransform (juce::AffineTransform::scale (1.35f));
        dialog->setColour (juce::AlertWindow::backgroundColourId, juce::Colour (darkPanel));
        parent.addChildComponent (*dialog);
    }

    // Close ends a modal state that a test left open. The dialog then leaves the parent, which
    // does not own it, before it is destroyed, and the pump gives queued messages time to run
    // before the next test.
    void TearDown() override
    {
        dialog->Close();
        parent.removeAllChildren();
        dialog.reset();
        TestSupport::pumpFor (20);
    }

    // The function appends, so an unwanted second call shows up as an extra element instead of
    // overwriting the first.
    std::function<void (bool)> recordAnswer()
    {
        return [this] (bool value) { answers.push_back (value); };
    }

    // Coordinates are the dialog's own, unscaled ones: the snapshot leaves out the dialog's
    // transform and needs no window on screen.
    juce::Colour pixelAt (int x, int y)
    {
        return dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f).getPixelAt (x, y);
    }

    juce::Component parent;
    std::unique_ptr<OzmDialogWindow> dialog;
    std::vector<bool> answers;
};
}

TEST_F (DialogTest, EachKindShowsItsButtonsAndPanelColour)
{
    struct Case { int kind; bool ok; juce::Rectangle<int> okBounds; bool cancel; juce::uint32 panel; };
    // In a dialog 400 wide, a lone button of 120 starts at (400 - 120) / 2 = 140. A pair leaves 40
    // at either side: OK covers 40 to 160 and Cancel 240 to 360.
    const juce::Rectangle<int> centred (140, 160, 120, 30), left (40, 160, 120, 30);

    // In this order: an error after a question is red with OK alone, the message after it dark again.
    const Case cases[] = { { 3, true, left, true, darkPanel },
                           { 2, true, centred, false, OzmDialogWindow::errorColour },
                           { 1, true, centred, false, darkPanel },
                           { 0, true, centred, false, darkPanel },
                           { 4, false, {}, false, darkPanel },
                           { 9, false, {}, false, darkPanel } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        // The dialog is not closed between cases, so Open must itself reset the buttons, colour
        // and texts left by the case before.
        dialog->Open (c.kind, "Title", "Some text", recordAnswer());

        EXPECT_TRUE (dialog->isVisible());
        EXPECT_TRUE (dialog->isCurrentlyModal (false));
        EXPECT_EQ (dialog->kind, c.kind);
        EXPECT_EQ (dialog->okButton->isVisible(), c.ok);
        EXPECT_EQ (dialog->cancelButton->isVisible(), c.cancel);
        if (c.ok)
            EXPECT_EQ (dialog->okButton->getBounds(), c.okBounds);
        if (c.cancel)
            EXPECT_EQ (dialog->cancelButton->getBounds(), juce::Rectangle<int> (240, 160, 120, 30));

        EXPECT_EQ (dialog->backgroundColour, juce::Colour (c.panel));
        // This point is clear of the buttons, which end at x 360 and start at y 160, so it shows
        // the bare panel.
        expectColourNear (pixelAt (370, 110), juce::Colour (c.panel));
        EXPECT_EQ (dialog->getTitle(), "Title Some text");
        EXPECT_EQ (dialog->getDescription(), "Alert window: TitleText: Some text");
    }

    // Centred in the parent at its scaled size of 540 x 270.
    const auto shown = dialog->getBoundsInParent();
    EXPECT_NEAR (shown.getCentreX(), 512, 2);
    EXPECT_NEAR (shown.getCentreY(), 384, 2);
    EXPECT_NEAR (shown.getWidth(), 540, 1);
    EXPECT_TRUE (answers.empty());
}

TEST_F (DialogTest, ReturnAndEscapeAnswerOnlyWithoutModifiers)
{
    struct Case { int kind; int key; int modifiers; std::optional<bool> answer; };
    // The keys do not depend on visible buttons: Escape answers false for kind 2, which has no
    // Cancel button, and Return answers true for kind 4, which shows no buttons.
    const Case cases[] = { { 3, juce::KeyPress::returnKey, 0, true },
                           { 3, juce::KeyPress::escapeKey, 0, false },
                           { 3, juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, std::nullopt },
                           { 3, juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, std::nullopt },
                           { 0, juce::KeyPress::returnKey, juce::ModifierKeys::altModifier, std::nullopt },
                           { 3, 'a', 0, std::nullopt },
                           { 2, juce::KeyPress::escapeKey, 0, false },
                           { 4, juce::KeyPress::returnKey, 0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + " " + juce::String (c.key) + " " + juce::String (c.modifiers));
        answers.clear();
        dialog->Open (c.kind, "Are you sure?", "Click OK if you wish to download", recordAnswer());

        // The result is false even for a key that answered, so the key counts as not consumed.
        EXPECT_FALSE (dialog->keyPressed (juce::KeyPress (c.key, juce::ModifierKeys (c.modifiers), 0), dialog.get()));

        if (c.answer.has_value())
        {
            ASSERT_EQ (answers.size(), 1u);
            EXPECT_EQ (answers[0], *c.answer);
            EXPECT_FALSE (dialog->isVisible());
            EXPECT_FALSE (dialog->isCurrentlyModal (false));
        }
        else
        {
            EXPECT_TRUE (answers.empty());
            EXPECT_TRUE (dialog->isVisible());
        }
    }

    // Without an answer function the keys still close the dialog.
    dialog->Open (3, "Question", "No one listens", nullptr);
    dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), dialog.get());
    EXPECT_FALSE (dialog->isVisible());
}

TEST_F (DialogTest, ButtonsAnswerAndCloseGivesNoAnswer)
{
    dialog->Open (3, "Are you sure?", "Download?", recordAnswer());
    dialog->okButton->mouseUp (mouseUpOn (*dialog->okButton, false));
    EXPECT_EQ (answers, std::vector<bool> { true });
    EXPECT_FALSE (dialog->isVisible());

    dialog->Open (3, "Are you sure?", "Download?", recordAnswer());
    dialog->cancelButton->mouseUp (mouseUpOn (*dialog->cancelButton, false));
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments. The
    // true from the first click is still in the list.
    EXPECT_EQ (answers, (std::vector<bool> { true, false }));

    dialog->Open (0, "Note", "Closed by the program", recordAnswer());
    dialog->Close();
    EXPECT_FALSE (dialog->isVisible());
    EXPECT_FALSE (dialog->isCurrentlyModal (false));
    EXPECT_EQ (answers.size(), 2u);
}

TEST_F (DialogTest, CountdownShrinksTheBarAndClosesWithoutAnswer)
{
    dialog->Open (1, "DOWNLOAD INTERRUPTED", "The download will go on later.", recordAnswer());
    EXPECT_TRUE (dialog->isTimerRunning());

    // The translucent bar covers the title bar's right end at first, no longer later.
    const auto coveredAtStart = pixelAt (350, 20);

    // Real ticks arrive through the message loop, which is not pumped here, so these calls alone
    // advance the countdown.
    for (int tick = 0; tick < 150; ++tick)
        dialog->timerCallback();

    // 150 calls give 300, two units a call. At that rate the 200th call reaches 400, the dialog's
    // width, and that is the call that closes it below.
    EXPECT_FLOAT_EQ (dialog->phase, 300.0f);
    const auto uncoveredLater = pixelAt (350, 20);
    EXPECT_GT (coveredAtStart.getBrightness(), uncoveredLater.getBrightness());
    expectColourNear (uncoveredLater, juce::Colour (0xffa0a0a0));

    for (int tick = 150; tick < 199; ++tick)
        dialog->timerCallback();

    EXPECT_TRUE (dialog->isVisible());

    dialog->timerCallback();
    EXPECT_FALSE (dialog->isVisible());
    EXPECT_FALSE (dialog->isTimerRunning());
    EXPECT_TRUE (answers.empty());
}

TEST_F (DialogTest, OnlyTheLatestAnswerFunctionIsCalled)
{
    std::vector<juce::String> calledBy;
    dialog->Open (3, "First", "first question", [&] (bool) { calledBy.push_back ("first"); });
    dialog->Open (3, "Second", "second question", [&] (bool) { calledBy.push_back ("second"); });

    dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), dialog.get());
    EXPECT_EQ (calledBy, std::vector<juce::String> { "second" });

    // An answer may open the next message, replacing the function that is running.
    const juce::String followUp ("The download could not be started.");
    juce::String calledByFollowUp;
    // followUp is captured by value, so it lives inside the running function. Reading it after
    // Open has replaced that function checks that the dialog keeps the running one alive until it
    // returns.
    dialog->Open (3, "Are you sure?", "Download?", [this, &calledByFollowUp, followUp] (bool)
    {
        dialog->Open (2, "DOWNLOAD ERROR", followUp, nullptr);
        calledByFollowUp = followUp;
    });
    dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), dialog.get());

    EXPECT_EQ (calledByFollowUp, followUp);
    // The dialog has to close before it calls the answer, as closing afterwards would hide the
    // follow-up message.
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_EQ (dialog->kind, 2);
    EXPECT_EQ (dialog->text, followUp);
}

TEST_F (DialogTest, NonModalDialogNeverEntersTheModalState)
{
    OzmDialogWindow plain (false, false);
    parent.addChildComponent (plain);

    plain.Open (3, "Question", "text", nullptr);
    EXPECT_TRUE (plain.isVisible());
    EXPECT_FALSE (plain.isCurrentlyModal (false));
    plain.Close();
    parent.removeChildComponent (&plain);
}

TEST (SquareButton, ClicksOnlyWhenEnabledAndNotDragged)
{
    // A disabled parent counts too, because a JUCE component is enabled only if its parents are.
    // mouseUp is called directly, so the button has to check this itself.
    struct Case { bool enabled; bool parentEnabled; bool dragged; bool clicks; };
    const Case cases[] = { { true, true, false, true },
                           { false, true, false, false },
                           { true, false, false, false },
                           { true, true, true, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (int (c.enabled)) + juce::String (int (c.parentEnabled)) + juce::String (int (c.dragged)));
        juce::Component parent;
        SquareButton button ("OK");
        parent.addAndMakeVisible (button);
        button.setBounds (0, 0, 120, 30);
        button.setEnabled (c.enabled);
        parent.setEnabled (c.parentEnabled);

        int clicks = 0;
        button.onClick = [&] (const juce::MouseEvent&) { ++clicks; };
        button.mouseUp (mouseUpOn (button, c.dragged));

        EXPECT_EQ (clicks, c.clicks ? 1 : 0);
    }
}

TEST (SquareButton, DrawsItsTextWhiteOrGreyWhenDisabled)
{
    SquareButton button ("X");
    button.setBounds (0, 0, 60, 30);

    // Text edges are blended with the fill, so the maximum over all pixels finds the text's full
    // colour.
    auto brightestPixel = [&button]
    {
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
        float brightest = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                brightest = juce::jmax (brightest, image.getPixelAt (x, y).getBrightness());
        return brightest;
    };

    EXPECT_EQ (button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f).getPixelAt (3, 3),
               juce::Colour (SquareButton::fillColour));
    EXPECT_GT (brightestPixel(), 0.95f);

    button.setEnabled (false);
    const auto disabled = brightestPixel();
    // White text would push the maximum towards 1, so a value between 0.3 and 0.6 fits grey.
    EXPECT_LT (disabled, 0.6f);
    EXPECT_GT (disabled, 0.3f);
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (DialogTest, AMessageIsClosedOnlyThroughItsOwnTicket)
{
    // Open returns a number for the message it shows, and zero is left free to mean no message.
    const auto waiting = dialog->Open (OzmDialogWindow::Kind::waiting, "Please wait.", "Downloading file list...", nullptr);
    EXPECT_NE (waiting, 0);
    EXPECT_TRUE (dialog->isShowingMessage (waiting));

    // The user's question replaces the waiting message; the late close of the
    // waiting message must leave the question standing.
    const auto question = dialog->Open (OzmDialogWindow::Kind::question, "Are you sure?", "Download?", recordAnswer());
    EXPECT_NE (question, waiting);
    EXPECT_FALSE (dialog->isShowingMessage (waiting));

    EXPECT_FALSE (dialog->Close (waiting));
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_EQ (dialog->title, "Are you sure?");
    // Zero matches no message, so a caller that holds no number closes nothing.
    EXPECT_FALSE (dialog->Close (0));
    EXPECT_TRUE (dialog->isVisible());

    EXPECT_TRUE (dialog->Close (question));
    EXPECT_FALSE (dialog->isVisible());
    EXPECT_FALSE (dialog->isShowingMessage (question));
    EXPECT_TRUE (answers.empty());

    // The named kinds are the numbered ones.
    dialog->Open (OzmDialogWindow::Kind::error, "DOWNLOAD ERROR", "Text", nullptr);
    EXPECT_EQ (dialog->kind, 2);
    EXPECT_EQ (dialog->backgroundColour, juce::Colour (OzmDialogWindow::errorColour));
}
