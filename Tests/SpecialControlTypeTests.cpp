// How the engine builds the on-screen keyboard, the embedded web view, the
// table list and the labelled text field from a UI description, and how it
// reports what it could not build.

#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "TempFolder.h"
#include "TestResources.h"
#include "WidgetTestSupport.h"
#include "UIEngine/PluginUI.h"
#include "Widgets/MidiKeyboardWithOverlays.h"
#include "Widgets/OzmCustomWebBrowser.h"
#include "Widgets/TextFieldWithLabel.h"

namespace
{
juce::String product (const juce::String& parameters)
{
    return "<Product Code='SP' Name='Special' Width='600' Height='400'><MainWindow>"
           "<Panel ID='page' Name='PAGE' Background=''>" + parameters + "</Panel></MainWindow></Product>";
}

juce::String control (const juce::String& id, const juce::String& type, const juce::String& parameterAttributes,
                      const juce::String& typeAttributes = {}, const juce::String& children = {})
{
    return "<Parameter ID='" + id + "' Type='" + type + "' " + parameterAttributes + ">"
         + "<" + type + " " + typeAttributes + ">" + children + "</" + type + "></Parameter>";
}

const juce::String place = "PosX='20' PosY='30' Width='300' Height='100'";

class SpecialControlTypeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedTmp = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});
        setenv ("TMPDIR", tmp.getFile().getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        mouse.reset();
        engine.reset();

        if (savedTmp.isEmpty())
            unsetenv ("TMPDIR");
        else
            setenv ("TMPDIR", savedTmp.toRawUTF8(), 1);
    }

    PluginUI& build (const juce::String& description)
    {
        mouse.reset();
        engine = std::make_unique<PluginUI>();
        engine->resourceLookup = TestSupport::lookupIn (resources);
        engine->onBuildProblem = [this] (const PluginUI::BuildProblem& p) { problems.add (p.describe()); };
        engine->setVisible (true);
        engine->ParseXmlUI (description);
        engine->onMidiMessage = [this] (const juce::MidiMessage& m) { midi.push_back (m); };
        return *engine;
    }

    template <typename ControlType = juce::Component>
    ControlType* find (const juce::String& id)
    {
        return dynamic_cast<ControlType*> (engine->getChildComponentByID (id));
    }

    WidgetTest::DesktopMouse& desktopMouse()
    {
        if (mouse == nullptr)
            mouse = std::make_unique<WidgetTest::DesktopMouse> (*engine);

        return *mouse;
    }

    TestSupport::TempFolder tmp;
    juce::String savedTmp;
    TestSupport::ResourceMap resources;
    std::unique_ptr<PluginUI> engine;
    std::unique_ptr<WidgetTest::DesktopMouse> mouse;
    juce::StringArray problems;
    std::vector<juce::MidiMessage> midi;
};
}

//==============================================================================
// Keyboard

TEST_F (SpecialControlTypeTest, KeyboardTakesItsRangeChannelColoursAndKeyWidth)
{
    struct Row
    {
        const char* attributes;
        int start, end, channel;
        bool scroll;
        juce::uint32 white;
        float keyWidth;
    };

    const Row rows[] = {
        { "",                                               60, 84, 1,  true,  0xFFD0D0D0, 20.0f },
        { "StartNote='36' EndNote='96' Channel='5' Scroll='false' WhiteColor='0xFFE0E0C0' VisibleNotes='10'",
                                                            36, 96, 5,  false, 0xFFE0E0C0, 30.0f },
        { "Channel='20'",                                   60, 84, 16, true,  0xFFD0D0D0, 20.0f },
        { "Channel='0'",                                    60, 84, 1,  true,  0xFFD0D0D0, 20.0f },
        // Out of the MIDI range, or given backwards.
        { "StartNote='-5' EndNote='300'",                   0, 127, 1,  true,  0xFFD0D0D0, 20.0f },
        { "StartNote='90' EndNote='70'",                    70, 90, 1,  true,  0xFFD0D0D0, 20.0f },
        // No visible notes: the width holds one key.
        { "VisibleNotes='0'",                               60, 84, 1,  true,  0xFFD0D0D0, 300.0f },
        { "VisibleNotes='-3'",                              60, 84, 1,  true,  0xFFD0D0D0, 300.0f },
        { "VisibleNotes='1000'",                            60, 84, 1,  true,  0xFFD0D0D0, 1.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.attributes);
        build (product (control ("kbd", "Keyboard", place, row.attributes)));

        auto* keyboard = find<MidiKeyboardWithOverlays> ("kbd");
        ASSERT_NE (keyboard, nullptr);
        EXPECT_EQ (engine->getComponentLists().keyboards.size(), 1);
        EXPECT_EQ (keyboard->getBounds(), juce::Rectangle<int> (20, 30, 300, 100));
        EXPECT_EQ (keyboard->getRangeStart(), row.start);
        EXPECT_EQ (keyboard->getRangeEnd(), row.end);
        EXPECT_EQ (keyboard->getMidiChannel(), row.channel);
        EXPECT_EQ (keyboard->getMidiChannelsToDisplay(), 1 << (row.channel - 1));
        // With keys five times wider than the width holds, the scroll-up button shows when scrolling is on.
        keyboard->setKeyWidth (keyboard->getKeyWidth() * 5.0f);
        EXPECT_EQ (keyboard->getChildComponent (1)->isVisible(), row.scroll && row.keyWidth >= 20.0f);
        keyboard->setKeyWidth (keyboard->getKeyWidth() / 5.0f);
        EXPECT_FLOAT_EQ (keyboard->getKeyWidth(), row.keyWidth);
        EXPECT_EQ (keyboard->getScrollButtonWidth(), juce::jmax (1, (int) (row.keyWidth / 2.0f)));
        EXPECT_FLOAT_EQ (keyboard->getBlackNoteLengthProportion(), 0.61f);
        EXPECT_EQ (keyboard->getLowestVisibleKey(), juce::jlimit (row.start, row.end, 60));

        const juce::Colour white (row.white);
        EXPECT_EQ (keyboard->findColour (juce::MidiKeyboardComponent::whiteNoteColourId), white);
        EXPECT_EQ (keyboard->findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId), white.darker (0.4f));
        EXPECT_EQ (keyboard->findColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId),
                   white.darker (0.4f).withAlpha ((juce::uint8) 0xBF));
        EXPECT_EQ (keyboard->findColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId), juce::Colours::transparentWhite);

        // Every form draws its keys over the whole width.
        const auto image = WidgetTest::render (*keyboard);
        EXPECT_EQ (image.getPixelAt (150, 97).getAlpha(), 255);
        EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("; ").toStdString();
    }
}

TEST_F (SpecialControlTypeTest, AClickOnAKeyReachesOnMidiMessageOnTheKeyboardsChannel)
{
    build (product (control ("kbd", "Keyboard", place, "Channel='3' Scroll='false'")));
    auto* keyboard = find<MidiKeyboardWithOverlays> ("kbd");
    ASSERT_NE (keyboard, nullptr);

    const auto key = engine->getLocalPoint (keyboard, keyboard->getRectangleForKey (64).getCentre());
    auto& m = desktopMouse();
    m.move (key);
    m.press (key);
    m.release (key);

    // A right click plays nothing.
    m.press (key, WidgetTest::rightButton);
    m.release (key);

    ASSERT_EQ (midi.size(), 2u);
    EXPECT_TRUE (midi[0].isNoteOn());
    EXPECT_EQ (midi[0].getChannel(), 3);
    EXPECT_EQ (midi[0].getNoteNumber(), 64);
    EXPECT_TRUE (midi[1].isNoteOff());
    EXPECT_EQ (midi[1].getChannel(), 3);
    EXPECT_EQ (midi[1].getNoteNumber(), 64);
}

//==============================================================================
// CustomWebBrowser

TEST_F (SpecialControlTypeTest, CustomWebBrowserWritesItsPageFromTheDescriptionsResources)
{
    const juce::String page ("<p>hello</p>");
    resources["page_html"] = juce::MemoryBlock (page.toRawUTF8(), page.getNumBytesAsUTF8());

    build (product (control ("web", "CustomWebBrowser", place, "src='pages/page.html'")
                  + control ("web_empty", "CustomWebBrowser", "PosX='0' PosY='0' Width='10' Height='10'")));

    auto* browser = find<OzmCustomWebBrowser> ("web");
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (20, 30, 300, 100));
    EXPECT_NE (find<OzmCustomWebBrowser> ("web_empty"), nullptr);
    EXPECT_EQ (engine->getComponentLists().webBrowsers.size(), 2);

    // One page file: the view without src loads nothing.
    const juce::File folder (OzmCustomWebBrowser::getTempPath());
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.html");
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].loadFileAsString(), page);
    EXPECT_TRUE (problems.isEmpty());
}

TEST_F (SpecialControlTypeTest, AWebPageThatIsNotThereIsReported)
{
    build (product (control ("web", "CustomWebBrowser", place, "src='missing.html'")));
    EXPECT_NE (find<OzmCustomWebBrowser> ("web"), nullptr);
    EXPECT_EQ (problems, juce::StringArray ("CustomWebBrowser 'web': missing resource 'missing.html'"));
}

//==============================================================================
// TextField

TEST_F (SpecialControlTypeTest, TextFieldTakesItsLabelWidthAndInputRestrictions)
{
    build (product (control ("txt_Code", "TextField", "Label='Code' Title='Product code' PosX='20' PosY='30' Width='200' Height='30'",
                             "LabelWidth='60' MaxLength='4' InputRestriction='0123456789'")
                  + control ("txt_Plain", "TextField", "PosX='20' PosY='80' Width='200' Height='30'")));

    auto* field = find<TextFieldWithLabel> ("txt_Code");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (20, 30, 260, 30));
    EXPECT_EQ (field->getTitle(), "Product code");
    EXPECT_EQ (field->label.getText(), "Code");
    EXPECT_EQ (field->label.getWidth(), 60);

    field->editor.insertTextAtCaret ("1a2b345");
    EXPECT_EQ (field->editor.getText(), "1234");

    auto* plain = find<TextFieldWithLabel> ("txt_Plain");
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->getBounds(), juce::Rectangle<int> (20, 80, 200, 30));
    plain->editor.insertTextAtCaret ("any text at all");
    EXPECT_EQ (plain->editor.getText(), "any text at all");
    EXPECT_EQ (engine->getComponentLists().textFields.size(), 2);
}

//==============================================================================
// Build problems

TEST_F (SpecialControlTypeTest, WhatCannotBeBuiltIsReportedOnceEach)
{
    build (product ("<Parameter ID='a' Type='Dial'/>"
                    "<Parameter ID='b' Type='TextField'/>"
                    "<Parameter ID='c' Type=''/>"
                    + control ("d", "SingleImgButton", place, "ButtonImage='nowhere.png'")
                    + control ("e", "TextField", place)
                    + control ("f", "Include", place, "File='missing.xml'")));

    EXPECT_EQ (problems, juce::StringArray ({ "Dial 'a': unknown type",
                                              "TextField 'b': no <TextField> element",
                                              "control 'c': unknown type",
                                              "SingleImgButton 'd': missing resource 'nowhere.png'",
                                              "Include 'f': missing resource 'missing.xml'" }));
}
