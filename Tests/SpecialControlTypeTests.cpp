// How the engine builds the on-screen keyboard, the embedded web view, the
// table list and the labelled text field from a UI description, and what
// reaches its callbacks when they are used.

#include <vector>
#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "OwnTemporaryDirectory.h"
#include "TestResources.h"
#include "WidgetTestSupport.h"
#include "UIEngine/PluginUI.h"

namespace
{
// Puts the controls into a single panel of one main window. The text is spliced in as it stands,
// so it must already be well-formed XML.
juce::String product (const juce::String& parameters)
{
    return "<Product Code='SP' Name='Special' Width='600' Height='400'><MainWindow>"
           "<Panel ID='page' Name='PAGE' Background=''>" + parameters + "</Panel></MainWindow></Product>";
}

// Attributes go to two places: the shared ones, such as position, on Parameter, and the type's own
// on a nested element named after the type. Values are wrapped in single quotes, so they must not
// contain one.
juce::String control (const juce::String& id, const juce::String& type, const juce::String& parameterAttributes,
                      const juce::String& typeAttributes = {}, const juce::String& children = {})
{
    return "<Parameter ID='" + id + "' Type='" + type + "' " + parameterAttributes + ">"
         + "<" + type + " " + typeAttributes + ">" + children + "</" + type + "></Parameter>";
}

// Ends without a space, so anything appended has to begin with one, as for tbl_set.
const juce::String place = "PosX='20' PosY='30' Width='300' Height='100'";

// A test builds an engine from a description, finds controls by ID and reads what the callbacks
// recorded. The recorded lists are not emptied by another build, so they add up over a test that
// builds more than once.
class SpecialControlTypeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The mouse was made for this engine, so it goes first. Both go while tmp and the lists
        // the callbacks write to still exist.
        mouse.reset();
        engine.reset();
    }

    PluginUI& build (const juce::String& description)
    {
        // A mouse from an earlier build belongs to the engine about to be replaced; desktopMouse
        // makes a new one when next asked.
        mouse.reset();
        engine = std::make_unique<PluginUI>();
        // The lookup and the problem handler have to be set before ParseXmlUI, or pages would not
        // be found and build problems would go unrecorded.
        engine->resourceLookup = TestSupport::lookupIn (resources);
        engine->setVisible (true);
        engine->onBuildProblem = [this] (const PluginUI::BuildProblem& problem) { problems.add (problem.describe()); };
        engine->ParseXmlUI (description);
        // Attached after parsing, so midi and values leave out anything sent while the controls
        // are being built.
        engine->onMidiMessage = [this] (const juce::MidiMessage& m) { midi.push_back (m); };
        engine->onValueChange = [this] (const juce::String&, const juce::String& id, double value)
        {
            values.add (id + "=" + juce::String (value));
        };
        return *engine;
    }

    template <typename ControlType = juce::Component>
    ControlType* find (const juce::String& id)
    {
        // Null stands for a control of another type as well as for a missing one, so tests assert
        // on the result before using it.
        return dynamic_cast<ControlType*> (engine->getChildComponentByID (id));
    }

    WidgetTest::DesktopMouse& desktopMouse()
    {
        // Made on first use and then kept, so a press and its release come from the same mouse. It
        // needs the engine, so build has to come first.
        if (mouse == nullptr)
            mouse = std::make_unique<WidgetTest::DesktopMouse> (*engine);

        return *mouse;
    }

    /** Page files of web views go below the temporary folder: a fresh one per test. */
    TestSupport::OwnTemporaryDirectory tmp;
    TestSupport::ResourceMap resources;
    std::unique_ptr<PluginUI> engine;
    std::unique_ptr<WidgetTest::DesktopMouse> mouse;
    std::vector<juce::MidiMessage> midi;
    juce::StringArray values;
    juce::StringArray problems;
};

// Takes any visible juce::Button among the direct children for a scroll button. Hidden ones do not
// count, since a keyboard may own its buttons without showing them.
bool scrollButtonShown (juce::Component& keyboard)
{
    for (auto* child : keyboard.getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr && child->isVisible())
            return true;

    return false;
}
}

//==============================================================================
// Keyboard

TEST_F (SpecialControlTypeTest, KeyboardTakesItsRangeChannelColoursAndKeyWidthAndAlwaysDraws)
{
    // Attributes and what the keyboard must make of them. The key width is the 300 pixels shared
    // among the visible notes, but at least 1: 10 notes give 30, while 1000 would give 0.3 and get
    // 1.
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
        // Keys narrower than a pixel, and scroll buttons that would have no width.
        { "VisibleNotes='1000'",                            60, 84, 1,  true,  0xFFD0D0D0, 1.0f },
    };

    for (const auto& row : rows)
    {
        // All rows run through the same lines, so the trace tells which attributes failed. A
        // failing ASSERT ends the whole test, leaving later rows unchecked.
        SCOPED_TRACE (row.attributes);
        build (product (control ("kbd", "Keyboard", place, row.attributes)));

        auto* keyboard = find<MidiKeyboardWithOverlays> ("kbd");
        ASSERT_NE (keyboard, nullptr);
        // Each row has a new engine, so the list holds this row's keyboard alone.
        ASSERT_EQ (engine->getComponentLists().keyboards.size(), 1);
        EXPECT_EQ (engine->getComponentLists().keyboards[0], keyboard);
        EXPECT_EQ (keyboard->getBounds(), juce::Rectangle<int> (20, 30, 300, 100));
        EXPECT_EQ (keyboard->getRangeStart(), row.start);
        EXPECT_EQ (keyboard->getRangeEnd(), row.end);
        EXPECT_EQ (keyboard->getMidiChannel(), row.channel);
        // Channels count from 1 and mask bits from 0: channel 5 is bit 4, or 16, and Channel='20',
        // held to 16, is bit 15, or 32768.
        EXPECT_EQ (keyboard->getMidiChannelsToDisplay(), 1 << (row.channel - 1));
        EXPECT_FLOAT_EQ (keyboard->getKeyWidth(), row.keyWidth);
        // Half a key, rounded down: 30 gives 15, while 1 gives 0.5, which the cast makes 0 and
        // jmax raises to 1.
        EXPECT_EQ (keyboard->getScrollButtonWidth(), juce::jmax (1, (int) (row.keyWidth / 2.0f)));
        EXPECT_FLOAT_EQ (keyboard->getBlackNoteLengthProportion(), 0.61f);
        // A keyboard that cannot scroll shows its range from the start.
        EXPECT_EQ (keyboard->getLowestVisibleKey(), row.scroll ? juce::jlimit (row.start, row.end, 60) : row.start);

        // Keys as wide as the keyboard: the scroll buttons show when scrolling is on.
        keyboard->setKeyWidth (300.0f);
        EXPECT_EQ (scrollButtonShown (*keyboard), row.scroll);
        // Back to the row's own width, with which the picture below is drawn.
        keyboard->setKeyWidth (row.keyWidth);

        const juce::Colour white (row.white);
        EXPECT_EQ (keyboard->findColour (juce::MidiKeyboardComponent::whiteNoteColourId), white);
        EXPECT_EQ (keyboard->findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId), white.darker (0.4f));
        // Derived from WhiteColor like the key-down colour, so both follow a change of it. 0xBF is
        // 191 of 255, about three quarters opaque.
        EXPECT_EQ (keyboard->findColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId),
                   white.darker (0.4f).withAlpha ((juce::uint8) 0xBF));
        EXPECT_EQ (keyboard->findColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId), juce::Colours::transparentWhite);

        // Every form draws keys: the white-key colour is found along the lower edge.
        const auto image = WidgetTest::render (*keyboard);
        // At y 95 of 100 the search runs below the black keys, which end at 0.61 of the height,
        // about 61.
        bool whiteKeyFound = false;

        for (int x = 0; x < image.getWidth() && ! whiteKeyFound; ++x)
            whiteKeyFound = WidgetTest::near (image.getPixelAt (x, 95), white, 12);

        EXPECT_TRUE (whiteKeyFound);
    }
}

TEST_F (SpecialControlTypeTest, KeyboardClicksReachOnMidiMessageOnTheKeyboardsChannel)
{
    // With scrolling off the view starts at note 60, so note 64, clicked below, is on screen
    // without moving the keyboard.
    build (product (control ("kbd", "Keyboard", place, "Channel='3' Scroll='false'")));
    auto* keyboard = find<MidiKeyboardWithOverlays> ("kbd");
    ASSERT_NE (keyboard, nullptr);

    // The key's rectangle is in the keyboard's coordinates, but the mouse works on the engine, so
    // the point is converted.
    const auto key = engine->getLocalPoint (keyboard, keyboard->getRectangleForKey (64).getCentre());
    auto& m = desktopMouse();
    m.move (key);
    m.press (key);
    m.release (key);

    // A right click plays nothing, and Update sets nothing on a keyboard.
    m.press (key, WidgetTest::rightButton);
    m.release (key);
    engine->Update ("kbd", 1.0, juce::sendNotification);

    // The left click accounts for both messages; a third would have come from the right click or
    // from Update.
    ASSERT_EQ (midi.size(), 2u);
    EXPECT_TRUE (midi[0].isNoteOn());
    EXPECT_EQ (midi[0].getChannel(), 3);
    EXPECT_EQ (midi[0].getNoteNumber(), 64);
    EXPECT_TRUE (midi[1].isNoteOff());
    EXPECT_EQ (midi[1].getChannel(), 3);
    EXPECT_EQ (midi[1].getNoteNumber(), 64);
    EXPECT_TRUE (values.isEmpty());
}

//==============================================================================
// CustomWebBrowser

TEST_F (SpecialControlTypeTest, CustomWebBrowserWritesItsPageFromTheDescriptionsResources)
{
    const juce::String page ("<p>hello</p>");
    // The source pages/page.html is found under page_html: the folder is dropped and the dot
    // becomes an underscore.
    resources["page_html"] = juce::MemoryBlock (page.toRawUTF8(), page.getNumBytesAsUTF8());

    build (product (control ("web", "CustomWebBrowser", place, "src='pages/page.html'")));

    auto* browser = find<OzmCustomWebBrowser> ("web");
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (20, 30, 300, 100));
    ASSERT_EQ (engine->getComponentLists().webBrowsers.size(), 1);
    EXPECT_EQ (engine->getComponentLists().webBrowsers[0], browser);

    const juce::File folder (OzmCustomWebBrowser::getTempPath());
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.html");
    // The temporary folder is new for this test, so the one file there is the one this build
    // wrote.
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0], browser->getPageFile());

    // The page as written, after the policy that confines it.
    const auto written = files[0].loadFileAsString();
    EXPECT_TRUE (written.startsWith ("<meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\"")) << written;
    EXPECT_TRUE (written.endsWith (page)) << written;
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("; ");
}

TEST_F (SpecialControlTypeTest, AWebPageThatIsNotThereIsReportedAndShownEmpty)
{
    build (product (control ("web", "CustomWebBrowser", place, "src='missing.html'")));
    // With resources empty the lookup fails. That costs one reported problem, not the control,
    // which must still be there.
    ASSERT_NE (find<OzmCustomWebBrowser> ("web"), nullptr);
    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].contains ("missing.html")) << problems[0];
}

//==============================================================================
// TextField

TEST_F (SpecialControlTypeTest, TextFieldTakesItsLabelWidthAndInputRestrictions)
{
    build (product (control ("txt_Code", "TextField", "Label='Code' Title='Product code' PosX='20' PosY='30' Width='200' Height='30'",
                             "LabelWidth='60' MaxLength='4' InputRestriction='0123456789'")
                  + control ("txt_Plain", "TextField", "PosX='20' PosY='80' Width='200' Height='30'", "LabelWidth='-40'")));

    auto* field = find<TextFieldWithLabel> ("txt_Code");
    ASSERT_NE (field, nullptr);
    // Width is the editor's alone and the label is added to it: 60 + 200 = 260, with the editor
    // starting at 60.
    EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (20, 30, 260, 30));
    EXPECT_EQ (field->getTitle(), "Product code");
    EXPECT_EQ (field->label.getText(), "Code");
    EXPECT_EQ (field->label.getWidth(), 60);
    EXPECT_EQ (field->editor.getBounds(), juce::Rectangle<int> (60, 0, 200, 30));

    // Letters are removed before the length is cut: 1a2b345 becomes 12345 and then 1234. Cutting
    // first would leave 1a2b, and so only 12.
    field->editor.insertTextAtCaret ("1a2b345");
    EXPECT_EQ (field->editor.getText(), "1234");

    // A negative label width gives no label room; any text is taken.
    auto* plain = find<TextFieldWithLabel> ("txt_Plain");
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->getBounds(), juce::Rectangle<int> (20, 80, 200, 30));
    EXPECT_EQ (plain->editor.getBounds(), juce::Rectangle<int> (0, 0, 200, 30));
    plain->editor.insertTextAtCaret ("any text at all");
    EXPECT_EQ (plain->editor.getText(), "any text at all");

    const auto& fields = engine->getComponentLists().textFields;
    ASSERT_EQ (fields.size(), 2);
    EXPECT_EQ (fields[0], field);
    EXPECT_TRUE (values.isEmpty());
}

//==============================================================================
// TableList

namespace
{
/** How many rows the table lets be selected together, by the selection calls a click makes. */
int rowsSelectedTogether (OzmTableList& list)
{
    list.numRows = 5;
    // The table must take up the new row count first, since it cannot select rows it does not know
    // of.
    list.table.updateContent();
    list.table.selectRowsBasedOnModifierKeys (1, {}, false);
    list.table.selectRowsBasedOnModifierKeys (2, juce::ModifierKeys::commandModifier, false);
    const auto count = list.table.getNumSelectedRows();
    // Later checks of the painted row and of Update rely on nothing being selected. numRows stays
    // at 5.
    list.table.deselectAllRows();
    return count;
}
}

TEST_F (SpecialControlTypeTest, TableListTakesItsAttributesAndColumns)
{
    build (product (control ("tbl_default", "TableList", place)
                  + control ("tbl_set", "TableList", place + " Title='Files'",
                             "HeaderHeight='24' RowHeight='30' AllowSelection='multi' MobileStyle='true' "
                             "BackgroundColor='0xFF204060' ReadOnly='true' RowDragDelay='300'",
                             "<Column Title='Name' Width='120' Sortable='true' ToolTip='the name'/>"
                             "<Column Title='Size' Width='80'/>"
                             "<Column Title='Kind' Width='0' ReadOnly='true'/>"
                             "<column Title='not a column'/>")
                  + control ("tbl_single", "TableList", place, "AllowSelection='SINGLE' RowHeight='0' RowDragDelay='-5'")));

    // Supplies JUCE's own row height for comparison, so the number is not fixed here.
    const juce::TableListBox defaultTable;

    auto* plain = find<OzmTableList> ("tbl_default");
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->getBounds(), juce::Rectangle<int> (20, 30, 300, 100));
    EXPECT_EQ (plain->table.getHeaderHeight(), 0);
    EXPECT_EQ (plain->table.getRowHeight(), defaultTable.getRowHeight());
    EXPECT_FLOAT_EQ (plain->cellFont.getHeight(), 14.0f);
    EXPECT_FALSE (plain->selectionAllowed);
    EXPECT_EQ (rowsSelectedTogether (*plain), 0);
    // The editor is made only when MobileStyle asks for it, as tbl_set does.
    EXPECT_EQ (plain->mobileEditor, nullptr);
    EXPECT_EQ (plain->table.findColour (juce::ListBox::backgroundColourId), juce::Colours::black);
    EXPECT_FALSE (plain->readOnly);
    EXPECT_EQ (plain->rowDragDelay, 0);
    EXPECT_EQ (plain->columnCount, 0);

    auto* set = find<OzmTableList> ("tbl_set");
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->getTitle(), "Files");
    EXPECT_EQ (set->table.getHeaderHeight(), 24);
    EXPECT_EQ (set->table.getRowHeight(), 30);
    EXPECT_FLOAT_EQ (set->cellFont.getHeight(), 24.0f);
    EXPECT_TRUE (set->selectionAllowed);
    EXPECT_EQ (rowsSelectedTogether (*set), 2);
    ASSERT_NE (set->mobileEditor, nullptr);
    EXPECT_TRUE (set->readOnly);
    EXPECT_EQ (set->rowDragDelay, 300);

    // The background reaches the inner table, whose rows are painted with it,
    // and the mobile editor's dimming follows it.
    const juce::Colour background (0xFF204060);
    EXPECT_EQ (set->table.findColour (juce::ListBox::backgroundColourId), background);
    EXPECT_EQ (set->mobileEditor->findColour (juce::Label::backgroundColourId), background.darker (0.75f).withAlpha ((juce::uint8) 0xF2));
    set->numRows = 3;
    set->table.updateContent();
    const auto image = WidgetTest::render (*set);
    // The columns take 120 + 80 + 1 = 201 of the 300 pixels, so a point 15 in from the row's right
    // edge lies beyond the cells and shows bare background.
    const auto oddRow = set->getLocalPoint (&set->table, set->table.getRowPosition (1, true).getTopRight()) + juce::Point<int> (-15, 2);
    EXPECT_EQ (image.getPixelAt (oddRow.x, oddRow.y), background);

    auto& header = set->table.getHeader();
    // Four elements give three columns: element names are matched by case, so the lower-case one
    // is left out. The value SINGLE, by contrast, is accepted in capitals.
    ASSERT_EQ (set->columnCount, 3);
    ASSERT_EQ (header.getNumColumns (true), 3);
    // Column IDs start at 1 but columnSpecs is indexed from 0, so column 3 is columnSpecs[2].
    EXPECT_EQ (header.getColumnName (1), "Name");
    EXPECT_EQ (header.getColumnWidth (1), 120);
    EXPECT_EQ (header.getColumnWidth (2), 80);
    EXPECT_EQ (header.getColumnWidth (3), 1);   // a column needs some width
    EXPECT_EQ (set->columnSpecs[0].tooltip, "the name");
    // The list's own ReadOnly='true' is not copied into its columns.
    EXPECT_FALSE (set->columnSpecs[1].readOnly);
    EXPECT_TRUE (set->columnSpecs[2].readOnly);

    auto* single = find<OzmTableList> ("tbl_single");
    ASSERT_NE (single, nullptr);
    EXPECT_TRUE (single->selectionAllowed);
    EXPECT_EQ (rowsSelectedTogether (*single), 1);
    // A RowHeight of 0 counts as not given, and a negative RowDragDelay becomes 0.
    EXPECT_EQ (single->table.getRowHeight(), defaultTable.getRowHeight());
    EXPECT_EQ (single->rowDragDelay, 0);

    const auto& lists = engine->getComponentLists().tableLists;
    ASSERT_EQ (lists.size(), 3);
    EXPECT_EQ (lists[0], plain);

    // Update sets nothing on a table.
    engine->Update ("tbl_set", 1.0, juce::sendNotification);
    // Row 1 exists and rowsSelectedTogether left nothing selected, so a selection made by Update
    // would show here.
    EXPECT_EQ (set->table.getNumSelectedRows(), 0);
    EXPECT_TRUE (values.isEmpty());
}
