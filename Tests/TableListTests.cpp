// The table list: row heights and cell texts, clicks on cells and headers,
// the keyboard, the mobile editor, colours, and row drags and in-place editing
// in a window on the desktop, through its mouse input source.

#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "WidgetTestSupport.h"
#include "Widgets/OzmTableList.h"

namespace
{
// The longest a test waits, in milliseconds, for something the message loop delivers.
constexpr int waitMs = 3000;

// Every test gets a fresh list of five rows and three columns whose callbacks write one line each
// into `events`. Comparing that whole log checks order and arguments together, and an unexpected
// extra call fails too.
class TableListTest : public ::testing::Test
{
protected:
    TableListTest()
    {
        // The tests' fixed points rest on these sizes: a 24 pixel header and five rows of 30 end
        // at 174 of the 300 pixels, so a click at y 290 falls below the last row.
        list.setSize (400, 300);
        list.table.getHeader().setSize (400, 24);
        list.table.setHeaderHeight (24);
        list.setRowHeight (30);
        // The columns have the ids 1, 2 and 3 in this order. The flag after the width says whether
        // a header click sorts by the column, and the text after it is the tooltip of its cells.
        list.addColumn ("Name", 120, true, "the name", false);
        list.addColumn ("Value", 120, false, "the value", false);
        list.addColumn ("Notes", 120, true, {}, false);
        list.numRows = 5;
        list.table.updateContent();

        list.onDoubleClick  = [this] (int row) { events.add ("double " + juce::String (row)); };
        list.onRightClick   = [this] (int row) { events.add ("right " + juce::String (row)); };
        list.onDeleteKey    = [this] (int row) { events.add ("delete " + juce::String (row)); };
        list.onRowMoved     = [this] (int from, int to) { events.add ("moved " + juce::String (from) + " " + juce::String (to)); };
        list.onSortOrderChanged = [this] (int id, bool forwards) { events.add ("sort " + juce::String (id) + (forwards ? " up" : " down")); };
        list.onCellTextChanged  = [this] (int id, int row, juce::String text) { events.add ("text " + juce::String (id) + " " + juce::String (row) + " " + text); };
    }

    ~TableListTest() override
    {
        // The mouse was made over the list, so it goes first, while the list and the log its
        // callbacks write to still exist.
        mouse.reset();
    }

    /** Centre of a cell in the widget's coordinates. */
    juce::Point<float> cellCentre (int columnId, int row)
    {
        // With `true` the position is relative to the table's own corner and takes scrolling into
        // account; the next line turns it into the list's coordinates, which the mouse calls take.
        auto area = list.table.getCellPosition (columnId, row, true);
        return list.getLocalPoint (&list.table, area.getCentre()).toFloat();
    }

    // Made on the first click, so a test that makes its own mouse with another pointer setting
    // does not get a second one.
    WidgetTest::DesktopMouse& desktopMouse()
    {
        if (mouse == nullptr)
            mouse = std::make_unique<WidgetTest::DesktopMouse> (list);

        return *mouse;
    }

    void clickAt (juce::Point<float> pos, juce::ModifierKeys mods = WidgetTest::leftButton)
    {
        auto& m = desktopMouse();
        m.move (pos);
        m.press (pos, mods);
        m.release (pos);
    }

    // Two complete clicks at one point, close enough together for JUCE to count them as a double
    // click. The short pump then delivers what they posted before the caller checks anything.
    void doubleClickAt (juce::Point<float> pos)
    {
        clickAt (pos);
        clickAt (pos);
        TestSupport::pumpFor (50);
    }

    // Null when the cell has no component and also when it has one of another type. Look the cell
    // up again after a table update instead of keeping the pointer, as the update may replace the
    // component.
    OzmTableList::EditableTextCustomComponent* cell (int columnId, int row)
    {
        return dynamic_cast<OzmTableList::EditableTextCustomComponent*> (list.table.getCellComponent (columnId, row));
    }

    OzmTableList list;
    juce::StringArray events;
    std::unique_ptr<WidgetTest::DesktopMouse> mouse;
};
}

//==============================================================================
TEST_F (TableListTest, RowHeightSetsTheCellFontAndNeverFallsBelowOne)
{
    struct Row { int height; int rowHeight; float font; };
    // Heights below 1 become 1. The expected font is the height less 6 from 8 upwards (30 gives
    // 24, 8 gives 2) and a flat 8 below that, so 7 and 8 stand on the two sides of the jump.
    const Row rows[] = { { 0, 1, 8.0f }, { -5, 1, 8.0f }, { 7, 7, 8.0f }, { 8, 8, 2.0f }, { 30, 30, 24.0f } };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.height);
        list.setRowHeight (row.height);
        EXPECT_EQ (list.table.getRowHeight(), row.rowHeight);
        EXPECT_FLOAT_EQ (list.cellFont.getHeight(), row.font);
        // One step of the scroll bar moves the table by exactly one row.
        EXPECT_EQ (list.table.getViewport()->getVerticalScrollBar().getSingleStepSize(), (double) row.rowHeight);
    }
}

TEST_F (TableListTest, CellsShowTheDefaultTextColumnOnePaintedTheOthersEditable)
{
    // The arguments are column, then row, but the default text puts the row first: column 1, row 4
    // gives "4x1".
    EXPECT_EQ (list.getCellText (1, 4), "4x1");

    // Column 1 is painted (the table keeps only an empty placeholder there); the others hold their text in a label.
    EXPECT_EQ (cell (1, 3), nullptr);
    ASSERT_NE (cell (2, 3), nullptr);
    EXPECT_EQ (cell (2, 3)->getText(), "3x2");
    EXPECT_EQ (cell (2, 3)->getTooltip(), "the value");
    EXPECT_EQ (cell (3, 3)->getTooltip(), "");
    EXPECT_TRUE (cell (2, 3)->isEditableOnDoubleClick());
    EXPECT_FALSE (cell (2, 3)->isEditableOnSingleClick());

    // On black, cell text is white; rows alternate between a lighter and the plain background.
    const auto image = WidgetTest::render (list);
    // The sample lies near the row's right end and top edge, where no cell text is drawn, so the
    // pixel is the row's background. Rows count from 0, so row 0 has the lighter shade.
    const auto even = list.getLocalPoint (&list.table, list.table.getRowPosition (0, true).getTopRight()) + juce::Point<int> (-5, 2);
    const auto odd  = list.getLocalPoint (&list.table, list.table.getRowPosition (1, true).getTopRight()) + juce::Point<int> (-5, 2);
    EXPECT_EQ (image.getPixelAt (odd.x, odd.y), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (even.x, even.y), juce::Colours::black.brighter (0.15f));
    EXPECT_EQ (cell (2, 1)->findColour (juce::Label::textColourId), juce::Colours::white);
}

TEST_F (TableListTest, ADoubleClickOnColumnOneReportsTheRowOnAnotherColumnItOpensTheEditor)
{
    doubleClickAt (cellCentre (1, 2));
    EXPECT_EQ (events, juce::StringArray ("double 2"));

    events.clear();
    doubleClickAt (cellCentre (2, 3));
    // The editable cell takes the double click for itself, so onDoubleClick stays silent here.
    EXPECT_TRUE (events.isEmpty());
    EXPECT_NE (cell (2, 3)->getCurrentTextEditor(), nullptr);
}

TEST_F (TableListTest, CellClicksSelectRowsAndReportTheSelection)
{
    juce::Array<int> selections;
    list.onSelectionChanged = [&] (int last) { selections.add (last); };

    clickAt (cellCentre (2, 1));
    // The first click lands on a cell with its own component, this one on the painted column; both
    // ways have to select the row.
    clickAt (cellCentre (1, 3));
    EXPECT_EQ (selections, (juce::Array<int> { 1, 3 }));
    EXPECT_TRUE (list.table.isRowSelected (3));

    // With selection switched off nothing stays selected and nothing is reported.
    list.table.deselectAllRows();
    // Cleared after the deselection, so that a report caused by it does not count against the
    // clicks below.
    selections.clear();
    list.selectionAllowed = false;
    clickAt (cellCentre (2, 1));
    clickAt (cellCentre (1, 2));
    EXPECT_EQ (list.table.getNumSelectedRows(), 0);
    EXPECT_TRUE (selections.isEmpty());
}

TEST_F (TableListTest, RightClicksReportTheSelectedRowOrMinusOne)
{
    // Below the last row nothing is selected.
    clickAt ({ 200.0f, 290.0f }, WidgetTest::rightButton);
    // On a row, the row is selected first.
    clickAt (cellCentre (2, 2), WidgetTest::rightButton);
    clickAt (cellCentre (1, 4), WidgetTest::rightButton);

    list.table.deselectAllRows();
    list.selectionAllowed = false;
    // The click is on row 1 but reports -1: the number comes from the selection, which stays empty
    // here, not from the row under the pointer.
    clickAt (cellCentre (1, 1), WidgetTest::rightButton);

    EXPECT_EQ (events.joinIntoString (","), "right -1,right 2,right 4,right -1");
}

TEST_F (TableListTest, TheDeleteKeyReportsTheLastSelectedRow)
{
    list.table.selectRow (3);
    // The key goes straight to the table, so the test does not depend on keyboard focus.
    list.table.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (events, juce::StringArray ("delete 3"));
}

TEST_F (TableListTest, ClicksOnASortableHeaderReportTheSortOrder)
{
    auto& header = list.table.getHeader();
    const auto headerPoint = [&] (int columnId)
    {
        // getColumnPosition counts visible columns only, hence the `true` when the id is turned
        // into an index.
        return list.getLocalPoint (&header, header.getColumnPosition (header.getIndexOfColumnId (columnId, true)).getCentre()).toFloat();
    };

    clickAt (headerPoint (1));
    // The header reports a new sort order later, through the message loop. Without this wait the
    // two clicks on column 1 could merge into a single report.
    TestSupport::pumpUntil ([&] { return events.size() >= 1; }, waitMs);
    clickAt (headerPoint (1));
    TestSupport::pumpUntil ([&] { return events.size() >= 2; }, waitMs);
    // Nothing will arrive for this click, so there is nothing to wait for; a wrong report would
    // show up in the final comparison.
    clickAt (headerPoint (2));   // not sortable
    clickAt (headerPoint (3));
    TestSupport::pumpUntil ([&] { return events.size() >= 3; }, waitMs);
    // Gives a surplus report time to arrive before the log is compared.
    TestSupport::pumpFor (50);

    EXPECT_EQ (events, juce::StringArray ({ "sort 1 up", "sort 1 down", "sort 3 up" }));
}

//==============================================================================
TEST_F (TableListTest, InMobileStyleADoubleClickOpensTheEditorTitledAndSizedForTheCell)
{
    list.setMobileStyle (true);
    list.table.updateContent();
    list.getCellText = [] (int columnId, int row) { return columnId == 1 ? "Row" + juce::String (row) : juce::String ("old"); };
    list.table.updateContent();
    list.table.repaint();
    ASSERT_NE (list.mobileEditor, nullptr);

    // Refresh the cells for the new texts.
    list.numRows = 0; list.table.updateContent();
    // Going down to no rows and back has the cells set up again in mobile style, not just
    // repainted.
    list.numRows = 5; list.table.updateContent();
    // In-place editing has to be off, or the double click would open the label's own editor
    // instead of the mobile one.
    EXPECT_FALSE (cell (3, 2)->isEditableOnDoubleClick());

    doubleClickAt (cellCentre (3, 2));

    auto& editor = *list.mobileEditor;
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return editor.isVisible(); }, waitMs));
    EXPECT_EQ (editor.getBounds(), list.table.getBounds());
    // The title joins the row's text in column 1, here "Row2", with the name of the edited column.
    EXPECT_EQ (editor.getTitleLabel().getText(), "Row2 - Notes: ");
    // The field is 20 pixels wider than the 120 pixel column and as high as the 30 pixel row.
    EXPECT_EQ (editor.getEditor().getWidth(), 140);
    EXPECT_EQ (editor.getEditor().getHeight(), 30);
    EXPECT_EQ (editor.getEditor().getText(), "old");

    editor.getEditor().setText ("new", false);
    // The change is reported before this call returns, so the log can be compared without running
    // the message loop.
    editor.ConfirmChange();
    EXPECT_EQ (events, juce::StringArray ("text 3 2 new"));

    // Leaving mobile style drops the editor, so the `editor` reference must not be used after this
    // line.
    list.setMobileStyle (false);
    EXPECT_EQ (list.mobileEditor, nullptr);
}

TEST_F (TableListTest, TheBackgroundColourReachesTheRowsAndTheMobileEditorWhenThereIsOne)
{
    const juce::Colour background (0xFF204080);

    // No mobile editor yet: the colour change must not need one.
    list.setColour (juce::ListBox::backgroundColourId, background);
    EXPECT_EQ (list.table.findColour (juce::ListBox::backgroundColourId), background);

    const auto image = WidgetTest::render (list);
    const auto odd = list.getLocalPoint (&list.table, list.table.getRowPosition (1, true).getTopRight()) + juce::Point<int> (-5, 2);
    EXPECT_EQ (image.getPixelAt (odd.x, odd.y), background);

    list.setMobileStyle (true);
    // The colour was set before this editor existed, so a new editor has to take over the current
    // background; the second colour change below checks an editor that is already there.
    EXPECT_EQ (list.mobileEditor->findColour (juce::Label::backgroundColourId), background.darker (0.75f).withAlpha ((juce::uint8) 0xF2));

    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::white);
    EXPECT_EQ (list.mobileEditor->findColour (juce::Label::backgroundColourId), juce::Colours::white.darker (0.75f).withAlpha ((juce::uint8) 0xF2));
}

//==============================================================================
TEST_F (TableListTest, InPlaceEditingSurvivesTableRefreshesColoursTheEditorAndReportsTheNewText)
{
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::white);
    list.numRows = 0; list.table.updateContent();
    // The cells are set up again under the white background before one of them is edited.
    list.numRows = 5; list.table.updateContent();

    doubleClickAt (cellCentre (2, 1));
    auto* editor = cell (2, 1)->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colours::white);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colours::black);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), juce::Colours::white.contrasting (0.8f));

    // The table refreshes its cells when its content or its header changes
    // (the header's own update arrives later); the open editor and its text stay.
    editor->setText ("edited", false);
    list.table.updateContent();
    // This logs "sort 3 up", which is why the final comparison expects it ahead of the text
    // change.
    list.table.getHeader().setSortColumnId (3, true);
    TestSupport::pumpFor (50);
    // Compares pointers: the same editor must still be open, not a new one holding the same text.
    ASSERT_EQ (cell (2, 1)->getCurrentTextEditor(), editor);
    EXPECT_EQ (editor->getText(), "edited");

    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The label closes its editor through the message loop, so the report is checked only once the
    // editor is gone.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return cell (2, 1)->getCurrentTextEditor() == nullptr; }, waitMs));
    EXPECT_EQ (events.joinIntoString (","), "sort 3 up,text 2 1 edited");
}

TEST_F (TableListTest, AReadOnlyTableIgnoresClicksOnItsCells)
{
    list.readOnly = true;
    // The cells are set up again so that they take in the read-only flag.
    list.numRows = 0; list.table.updateContent();
    list.numRows = 5; list.table.updateContent();

    doubleClickAt (cellCentre (2, 1));
    EXPECT_EQ (cell (2, 1)->getCurrentTextEditor(), nullptr);
}

TEST_F (TableListTest, ALongPressThenADragMovesARow)
{
    // A delay above zero turns row dragging on. The test calls beginRowDrag() itself, so it never
    // waits for the 100 milliseconds to pass.
    list.rowDragDelay = 100;
    WidgetTest::DesktopMouse m (list, WidgetTest::DesktopMouse::Pointer::parked);

    // A press on a row waits for the long press; its time is up here at once.
    const auto from = cellCentre (1, 1);
    m.press (from);
    EXPECT_TRUE (list.isWaitingForLongPress());
    EXPECT_EQ (list.dragRow, 1);
    list.beginRowDrag();
    EXPECT_FALSE (list.isWaitingForLongPress());
    ASSERT_TRUE (list.isDragAndDropActive());
    EXPECT_EQ (list.getCurrentDragDescription().toString(), "Row_1");
    // A press that turns into a drag must not select its row as a click would.
    EXPECT_EQ (list.table.getNumSelectedRows(), 0);

    // Row 1's centre is 60 pixels above row 3's, so the pointer makes seven moves 10 pixels apart,
    // the first at the press itself, as a hand would drag.
    for (int y = (int) from.y; y <= (int) cellCentre (1, 3).y; y += 10)
        m.drag ({ from.x, (float) y });

    m.release (cellCentre (1, 3));
    // The drag ends some time after the release, and the next press must not come while it is
    // still active.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! list.isDragAndDropActive(); }, waitMs));

    // Released beside the rows: -1.
    m.press (cellCentre (2, 4));
    list.beginRowDrag();
    ASSERT_TRUE (list.isDragAndDropActive());
    m.drag ({ 200.0f, 280.0f });
    m.release ({ 200.0f, 290.0f });
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! list.isDragAndDropActive(); }, waitMs));

    // A press beside the rows starts no drag.
    m.press ({ 200.0f, 290.0f });
    // Even when called directly, this does nothing unless the press was on a row, so the log below
    // has no third entry.
    list.beginRowDrag();
    EXPECT_FALSE (list.isDragAndDropActive());
    m.release ({ 200.0f, 290.0f });

    EXPECT_EQ (events.joinIntoString (","), "moved 1 3,moved 4 -1");
}

TEST_F (TableListTest, TheLongPressWaitsForTheDelayAndEndsWithTheRelease)
{
    WidgetTest::DesktopMouse m (list, WidgetTest::DesktopMouse::Pointer::parked);

    // Without a drag delay a press waits for nothing and a drag moves no row.
    m.press (cellCentre (1, 1));
    // The fixture leaves rowDragDelay at its default, which means that rows cannot be dragged.
    EXPECT_FALSE (list.isWaitingForLongPress());
    m.drag (cellCentre (1, 3));
    m.release (cellCentre (1, 3));
    EXPECT_FALSE (list.isDragAndDropActive());

    // With one, a release before the delay has passed ends the wait.
    list.rowDragDelay = 10000;
    m.press (cellCentre (1, 2));
    EXPECT_TRUE (list.isWaitingForLongPress());
    m.release (cellCentre (1, 2));
    EXPECT_FALSE (list.isWaitingForLongPress());
    EXPECT_FALSE (list.isDragAndDropActive());

    EXPECT_TRUE (events.isEmpty());
}
