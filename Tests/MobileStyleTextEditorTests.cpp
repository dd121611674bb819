/*
 * Sends key presses and mouse events to the overlay and checks what reaches its confirm callback.
 * The fixture owns the window, the overlay and a mouse helper, and collects confirmed texts in a
 * list, which lets tests tell one confirmation from none or two. A test normally calls show()
 * first, which returns once the fade is finished and the editor has the focus. Hiding, text
 * changes and focus can follow later through messages, so tests pump the message loop before
 * checking them.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageLoop.h"
#include "WidgetTestSupport.h"
#include "Widgets/MobileStyleTextEditor.h"

// The touch-style text overlay in a 1024 x 768 window on the desktop: layout,
// confirming and cancelling by key, button and click, the clear button, the
// input restrictions, the fades and the focus after the fade-in.

namespace
{
constexpr int waitMs = 3000;

class MobileEditorOnDesktop : public ::testing::Test
{
protected:
    // The overlay is added without being made visible, since showing it is ShowHide's task under
    // test. It fills the window from the origin, so positions inside the overlay are window
    // positions too.
    void SetUp() override
    {
        window.setSize (1024, 768);
        overlay = std::make_unique<MobileStyleTextEditor> (juce::String());
        overlay->setBounds (window.getLocalBounds());
        window.addChildComponent (*overlay);
        mouse = std::make_unique<WidgetTest::DesktopMouse> (window);
        // Checked after the mouse helper has been built, because nothing else in this method puts
        // the window on the desktop.
        ASSERT_NE (window.getPeer(), nullptr);

        overlay->onConfirm = [this] (const juce::String& text) { confirmed.add (text); };
    }

    void TearDown() override
    {
        // Also fine when a test has already deleted the overlay, as resetting an empty pointer
        // does nothing.
        overlay.reset();
        mouse.reset();
    }

    void show (const juce::String& text = {})
    {
        overlay->ShowHide (true, "Search for: ", text, 560, 36);
        // Full opacity alone is not enough, because the focus arrives after the fade-in.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return overlay->getAlpha() == 1.0f && editor().hasKeyboardFocus (false); }, waitMs))
            << "alpha " << overlay->getAlpha();
    }

    // Passes each character both as key code and as typed text, straight to the editor's key
    // handler.
    void type (const juce::String& text)
    {
        for (auto c : text)
            editor().keyPressed (juce::KeyPress ((int) c, {}, c));
    }

    void press (int keyCode)
    {
        // Carries no text character, which suits Return and Escape.
        editor().keyPressed (juce::KeyPress (keyCode));
    }

    void clickAt (juce::Point<int> inWindow)
    {
        mouse->move (inWindow.toFloat());
        mouse->press (inWindow.toFloat());
        mouse->release (inWindow.toFloat());
    }

    bool waitUntilHidden() { return TestSupport::pumpUntil ([&] { return ! overlay->isVisible(); }, waitMs); }

    MobileStyleTextEditor::TextEditorWithClearButton& editor() { return overlay->getEditor(); }

    // Counts the direct children that are text buttons, to reveal an old OK button left behind by
    // a second ShowHide.
    int numOkButtons() const
    {
        int n = 0;
        for (auto* child : overlay->getChildren())
            if (dynamic_cast<juce::TextButton*> (child) != nullptr)
                ++n;
        return n;
    }

    // Declared first so that it outlives the overlay, which is its child, and the mouse helper
    // that refers to it.
    juce::Component window;
    std::unique_ptr<MobileStyleTextEditor> overlay;
    std::unique_ptr<WidgetTest::DesktopMouse> mouse;
    juce::StringArray confirmed;
};
}

TEST_F (MobileEditorOnDesktop, ShowHideLaysOutTitleEditorAndButton)
{
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_EQ (overlay->findColour (juce::Label::backgroundColourId), juce::Colours::black);
    EXPECT_EQ (overlay->findColour (juce::Label::textColourId), juce::Colours::white);

    show ("previous words");

    auto& title = overlay->getTitleLabel();
    EXPECT_TRUE (title.isVisible());
    EXPECT_EQ (title.getText(), "Search for: ");
    // 0.85 of the height of 36 is 30.6.
    EXPECT_FLOAT_EQ (title.getFont().getHeight(), 30.6f);
    EXPECT_EQ (title.getWidth(), (int) std::ceil (title.getFont().getStringWidthFloat ("Search for: ")));
    EXPECT_EQ (title.getHeight(), 36);
    EXPECT_NEAR (title.getBounds().getCentreX(), 512, 1);
    EXPECT_NEAR (title.getBounds().getCentreY(), 38, 1);
    // Both start as true, so a false afterwards must come from the label.
    bool clicksOnTitle = true, clicksOnChildren = true;
    title.getInterceptsMouseClicks (clicksOnTitle, clicksOnChildren);
    EXPECT_FALSE (clicksOnTitle);
    EXPECT_FALSE (clicksOnChildren);

    EXPECT_EQ (editor().getText(), "previous words");
    EXPECT_EQ (editor().getWidth(), 560);
    EXPECT_EQ (editor().getHeight(), 36);
    // The editor sits left of the window's centre at 512 to leave room for the button: it spans
    // about 191 to 751, and the button follows from 756 to 836.
    EXPECT_NEAR (editor().getBounds().getCentreX(), 471, 1);
    EXPECT_NEAR (editor().getBounds().getCentreY(), 123, 1);
    EXPECT_FLOAT_EQ (editor().getFont().getHeight(), 30.6f);
    EXPECT_EQ (editor().findColour (juce::TextEditor::highlightColourId), juce::Colour (0xff3399ff));
    // A margin of 6 on three sides: 36 - 2 * 6 = 24 for the square's side, and 560 - 6 - 24 = 530
    // for its left edge.
    EXPECT_EQ (editor().clearButtonArea, juce::Rectangle<float> (530.0f, 6.0f, 24.0f, 24.0f));

    // The editor's text contrasts with its fill, the look-and-feel's label background.
    const auto fill = overlay->getLookAndFeel().findColour (juce::Label::backgroundColourId);
    EXPECT_EQ (editor().findColour (juce::TextEditor::backgroundColourId), fill);
    EXPECT_EQ (editor().findColour (juce::TextEditor::textColourId),
               fill.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white);

    auto* ok = overlay->getOkButton();
    ASSERT_NE (ok, nullptr);
    EXPECT_EQ (ok->getButtonText(), "OK");
    EXPECT_EQ (ok->getBounds(), juce::Rectangle<int> (editor().getRight() + 5, editor().getY(), 80, 36));

    // The font follows the height within its limits.
    EXPECT_FLOAT_EQ (MobileStyleTextEditor::fontHeightFor (36), 30.6f);
    // A height of 0 is raised to the lower limit, while 20000 * 0.85 = 17000 is cut to the upper
    // one.
    EXPECT_FLOAT_EQ (MobileStyleTextEditor::fontHeightFor (0), 0.1f);
    EXPECT_FLOAT_EQ (MobileStyleTextEditor::fontHeightFor (20000), 10000.0f);
}

TEST_F (MobileEditorOnDesktop, ReturnConfirmsOnceAndEscapeCancels)
{
    show();
    type ("abc");
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (waitUntilHidden());
    // Gives a second, late confirmation time to arrive before the list is compared.
    TestSupport::pumpFor (50);
    EXPECT_EQ (confirmed, juce::StringArray { "abc" });

    show ("xyz");
    press (juce::KeyPress::escapeKey);
    ASSERT_TRUE (waitUntilHidden());
    TestSupport::pumpFor (50);
    // The list still holds only the first text, so Escape hid the overlay without confirming
    // "xyz".
    EXPECT_EQ (confirmed, juce::StringArray { "abc" });
}

TEST_F (MobileEditorOnDesktop, TheOkButtonConfirms)
{
    show ("words");
    clickAt (overlay->getOkButton()->getBounds().getCentre());
    ASSERT_TRUE (waitUntilHidden());
    EXPECT_EQ (confirmed, juce::StringArray { "words" });
}

TEST_F (MobileEditorOnDesktop, ClearButtonEmptiesTheTextAndClicksOutsideTheEditorCancel)
{
    show ("to be cleared");

    // The clear button, at the editor's right end: emptied, still open.
    const auto clear = editor().clearButtonArea.toNearestInt().getCentre() + editor().getPosition();
    // The button area is relative to the editor, so the editor's position was added; the centre
    // lies at (542, 18) within the editor.
    clickAt (clear);
    TestSupport::pumpFor (50);
    EXPECT_EQ (editor().getText(), "");
    EXPECT_TRUE (overlay->isVisible());

    // Inside the editor but away from the button: still open.
    clickAt (editor().getPosition() + juce::Point<int> (20, 18));
    // A cancellation would need time to show, so the check waits before concluding that the
    // overlay stayed open.
    TestSupport::pumpFor (50);
    EXPECT_TRUE (overlay->isVisible());

    // On the title, which lets the click through to the overlay: cancelled.
    clickAt (overlay->getTitleLabel().getBounds().getCentre());
    EXPECT_TRUE (waitUntilHidden());

    // On the dimmed area: cancelled.
    show ("again");
    clickAt ({ 100, 600 });
    EXPECT_TRUE (waitUntilHidden());

    // Neither of the two cancelling clicks, nor the clear button, confirmed anything.
    EXPECT_TRUE (confirmed.isEmpty());
}

TEST_F (MobileEditorOnDesktop, InputRestrictions)
{
    // A maxLength of 0 sets no limit. Rejected characters do not use up the limit: "1a2b3c4d5"
    // with digits only and a limit of 4 gives "1234". Filtering and upper case combine: "aAbBxc"
    // loses the x and becomes "AABBC".
    struct Case { const char* allowed; int maxLength; bool upper; const char* typed; const char* expected; };
    const Case cases[] = {
        { "",        0, false, "Mixed Case 12!", "Mixed Case 12!" },
        { "",        5, false, "abcdefgh",       "abcde" },
        { "",        0, true,  "lower Case",     "LOWER CASE" },
        { "0123456789", 4, false, "1a2b3c4d5", "1234" },
        { "abcABC",  0, true,  "aAbBxc",         "AABBC" },
    };

    for (const auto& c : cases)
    {
        // The allowed characters are a constructor argument, so each case needs a new overlay; the
        // assignment destroys the previous one, which also removes it from the window.
        overlay = std::make_unique<MobileStyleTextEditor> (c.allowed);
        overlay->setBounds (window.getLocalBounds());
        window.addChildComponent (*overlay);
        overlay->maxLength = c.maxLength;
        overlay->forceUpperCase = c.upper;

        show();
        type (c.typed);
        TestSupport::pumpFor (50);   // the upper-case change follows the text change message
        EXPECT_EQ (editor().getText(), c.expected) << "typed '" << c.typed << "' with '" << c.allowed << "', " << c.maxLength;
    }
}

TEST_F (MobileEditorOnDesktop, ShowingAgainRefreshesWithoutAFadeAndKeepsOneOkButton)
{
    show ("first");
    auto* firstButton = overlay->getOkButton();
    ASSERT_NE (firstButton, nullptr);

    // Called directly, because show() would wait and so hide an unwanted fade; the opacity must be
    // full immediately.
    overlay->ShowHide (true, "Other title: ", "second", 400, 30);
    EXPECT_EQ (overlay->getAlpha(), 1.0f);
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (overlay.get()));
    EXPECT_EQ (numOkButtons(), 1);
    EXPECT_EQ (overlay->getTitleLabel().getText(), "Other title: ");
    EXPECT_EQ (editor().getText(), "second");
    EXPECT_EQ (editor().getWidth(), 400);
    EXPECT_EQ (overlay->getOkButton()->getHeight(), 30);
}

TEST_F (MobileEditorOnDesktop, FadesInThenFocusesTheEditorAndFadesOutThroughAProxy)
{
    // Again without show(), which would return only after the fade this test wants to observe.
    overlay->ShowHide (true, "Title: ", "text", 560, 36);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_LT (overlay->getAlpha(), 1.0f);
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (overlay.get()));

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return overlay->getAlpha() == 1.0f; }, waitMs));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return editor().hasKeyboardFocus (false); }, waitMs));

    // Fading out hides the overlay at once; a proxy picture fades in its place.
    const auto childrenBefore = window.getNumChildComponents();
    overlay->fadeOut();
    EXPECT_FALSE (overlay->isVisible());
    // The extra child is the proxy, and the count returns to its old value when the proxy's fade
    // ends.
    EXPECT_EQ (window.getNumChildComponents(), childrenBefore + 1);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return window.getNumChildComponents() == childrenBefore; }, waitMs));

    // Once hidden, the animator's reports no longer give the editor the focus.
    juce::TextEditor other;
    window.addAndMakeVisible (other);
    other.grabKeyboardFocus();
    juce::Component moving;
    window.addAndMakeVisible (moving);
    // Animating an unrelated component makes the shared animator send change messages. The 50 ms
    // movement ends well within the 200 ms pump, so the last message is delivered too.
    juce::Desktop::getInstance().getAnimator().animateComponent (&moving, { 0, 0, 10, 10 }, 1.0f, 50, false, 1.0, 1.0);
    TestSupport::pumpFor (200);
    EXPECT_FALSE (editor().hasKeyboardFocus (false));
}

TEST_F (MobileEditorOnDesktop, TheOwnerMayDeleteTheOverlayInsideOnConfirm)
{
    // By the OK button ...
    show ("gone");
    // The text is stored before the reset, since the reference may point into the overlay being
    // deleted.
    overlay->onConfirm = [this] (const juce::String& text) { confirmed.add (text); overlay.reset(); };
    // Taken before the click, because the button is gone afterwards.
    const auto okCentre = overlay->getOkButton()->getBounds().getCentre();
    clickAt (okCentre);
    // Already empty when the click returns, so the button's callback ran within the mouse events;
    // Return below is given time instead.
    EXPECT_TRUE (overlay == nullptr);
    // Runs messages and timers still pending after the deletion, so that one touching the deleted
    // overlay would show up here.
    TestSupport::pumpFor (300);

    // ... and by Return.
    overlay = std::make_unique<MobileStyleTextEditor> (juce::String());
    overlay->setBounds (window.getLocalBounds());
    window.addChildComponent (*overlay);
    overlay->onConfirm = [this] (const juce::String& text) { confirmed.add (text); overlay.reset(); };
    show ("also gone");
    press (juce::KeyPress::returnKey);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return overlay == nullptr; }, waitMs));
    TestSupport::pumpFor (300);

    // The extra parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ (confirmed, (juce::StringArray { "gone", "also gone" }));
}
