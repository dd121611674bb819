// The labelled text field: layout, font, colours, and which callback each
// editor event reaches.

#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "WidgetTestSupport.h"
#include "Widgets/TextFieldWithLabel.h"

TEST (TextFieldWithLabel, LaysOutTheLabelBesideTheEditor)
{
    // The label takes the first 60 pixels and the editor the next 140, so the field is 60 + 140 =
    // 200 wide. Both children derive their names from the field's id by a prefix, "lbl_" or
    // "txe_".
    TextFieldWithLabel field ("txt_Name", "Name", "Ann", 60, 140, 30);

    EXPECT_EQ (field.getComponentID(), "txt_Name");
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (0, 0, 200, 30));
    EXPECT_EQ (field.label.getName(), "lbl_txt_Name");
    EXPECT_EQ (field.label.getText(), "Name");
    EXPECT_EQ (field.label.getBounds(), juce::Rectangle<int> (0, 0, 60, 30));
    EXPECT_EQ (field.editor.getName(), "txe_txt_Name");
    EXPECT_EQ (field.editor.getText(), "Ann");
    EXPECT_EQ (field.editor.getBounds(), juce::Rectangle<int> (60, 0, 140, 30));
    // The font height follows the field height at a ratio of 0.8: 30 gives 24 here, and 10 gives 8
    // in the next test.
    EXPECT_FLOAT_EQ (field.label.getFont().getHeight(), 24.0f);
    EXPECT_EQ (field.editor.findColour (juce::TextEditor::backgroundColourId), juce::Colours::black);
    EXPECT_EQ (field.editor.findColour (juce::TextEditor::outlineColourId), juce::Colours::lightblue);
    EXPECT_EQ (field.editor.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colours::white);
}

TEST (TextFieldWithLabel, ASmallFieldUsesAnEightPixelFont)
{
    TextFieldWithLabel field ("f", "", "", 0, 50, 10);
    EXPECT_FLOAT_EQ (field.label.getFont().getHeight(), 8.0f);
}

TEST (TextFieldWithLabel, EditorEventsReachTheirOwnCallbackOnly)
{
    TextFieldWithLabel field ("f", "Label", "", 50, 100, 30);
    juce::StringArray calls;

    field.onTextChange = [&] (const juce::String& text) { calls.add ("text " + text); };
    field.onReturnKey  = [&] { calls.add ("return"); };
    field.onEscapeKey  = [&] { calls.add ("escape"); };
    field.onFocusLost  = [&] { calls.add ("focus lost"); };

    // The editor hands its events over through the message loop.
    field.editor.insertTextAtCaret ("ab");
    // Pumping after each event lets its callback land before the next event is sent, which fixes
    // the order of the list compared below.
    TestSupport::pumpFor (20);
    field.editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    TestSupport::pumpFor (20);
    field.editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    TestSupport::pumpFor (20);
    field.editor.focusLost (juce::Component::focusChangedByMouseClick);
    TestSupport::pumpFor (20);

    // Comparing the whole list also catches an extra call, such as the return key reporting a text
    // change as well.
    EXPECT_EQ (calls, juce::StringArray ({ "text ab", "return", "escape", "focus lost" }));

    // Without callbacks nothing happens.
    TextFieldWithLabel bare ("g", "", "", 0, 50, 30);
    // There is nothing to compare here: the test passes when both events get through the pump
    // without a crash or an exception.
    bare.editor.insertTextAtCaret ("x");
    bare.editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    TestSupport::pumpFor (20);
}
