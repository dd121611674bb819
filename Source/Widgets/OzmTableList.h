#pragma once

#include <functional>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Widgets/MobileStyleTextEditor.h"

/**
    A table whose cell texts come from a callback.

    Column 1 is painted text; the other columns are text cells edited in place
    on a double-click, or in mobile style through a MobileStyleTextEditor over
    the table. Rows can be selected, sorted by a click on a sortable column's
    header, deleted with the Delete key and moved by a long press followed by a
    drag (when rowDragDelay is above 0). Every user action is reported through
    a callback, called only when set.

    Set numRows and call table.updateContent() when the rows change.
    Runs on the message thread.
*/
class OzmTableList : public juce::Component,
                     public juce::TableListBoxModel,
                     public juce::DragAndDropContainer,
                     public juce::DragAndDropTarget,
                     private juce::Timer
{
public:
    /** What the list keeps for each column besides the header's own data. */
    struct colExtraSpecsStruct
    {
        int columnId = 0;
        juce::String tooltip;
        bool readOnly = false;
    };

    //==============================================================================
    /** The text cell of an editable column. */
    class EditableTextCustomComponent : public juce::Label
    {
    public:
        explicit EditableTextCustomComponent (OzmTableList& owner);

        void mouseUp (const juce::MouseEvent&) override;
        void textWasEdited() override;
        void editorShown (juce::TextEditor*) override;

        OzmTableList& owner;
        int row = -1;
        int columnId = 0;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableTextCustomComponent)
    };

    //==============================================================================
    OzmTableList();
    ~OzmTableList() override;

    /** Row height (at least 1); the cell font follows it: height - 6, at least 8. */
    void setRowHeight (int height);

    /** Switches mobile style on (cells are edited through a full-size editor
        over the table) or off. */
    void setMobileStyle (bool on);

    /** Adds a column with the next ID (1, 2, ...): fixed width, visible, and
        sortable when asked; not resizable, not draggable. */
    void addColumn (const juce::String& title, int width, bool sortable, const juce::String& tooltip, bool readOnly);

    /** Opens the mobile editor for a cell, titled with column 1's text of the
        row, " - ", the column's title and ": "; a confirmed text is reported
        through onCellTextChanged. Does nothing outside mobile style. */
    void ShowEditField (int columnId, int row, const juce::String& text);

    /** True while a press on the table waits for rowDragDelay to pass. */
    bool isWaitingForLongPress() const noexcept { return isTimerRunning(); }

    /** What a long press does once rowDragDelay has passed: unless the viewport
        is scrolling by drag, deselects every row and starts dragging the
        pressed row (the mouse button must still be held). Does nothing when no
        row was pressed. */
    void beginRowDrag();

    /** The row under a point in this widget's coordinates, or -1 beside the rows. */
    int getRowAt (juce::Point<int> position);

    /** Text colour of cells on the list's present background: black or white by
        the brightness rule, or the background itself on a selected row. */
    juce::Colour getCellTextColour (bool rowSelected);

    //==============================================================================
    juce::TableListBox table;
    std::unique_ptr<MobileStyleTextEditor> mobileEditor;

    std::function<juce::String (int columnId, int row)> getCellText;
    std::function<void (int columnId, int row, juce::String text)> onCellTextChanged;
    std::function<void (int lastRowSelected)> onSelectionChanged;
    std::function<void (int row)> onDoubleClick;
    std::function<void (int row)> onRightClick;
    std::function<void (int lastRowSelected)> onDeleteKey;
    std::function<void (int columnId, bool forwards)> onSortOrderChanged;
    std::function<void (int fromRow, int toRow)> onRowMoved;

    juce::Font cellFont;
    int numRows = 0;
    bool selectionAllowed = true;
    bool mobileStyle = false;
    bool readOnly = false;
    int columnCount = 0;
    juce::Array<colExtraSpecsStruct> columnSpecs;
    int rowDragDelay = 0;
    int dragRow = -1;
    juce::Point<int> dragImageOffset;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;
    void colourChanged() override;

    int getNumRows() override;
    void selectedRowsChanged (int lastRowSelected) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void deleteKeyPressed (int lastRowSelected) override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDropped (const SourceDetails&) override {}

private:
    /** The table's header. Adding a column places that column alone after the
        ones before it, where the framework's header lays out every column
        again, so that a table of n columns is built in n steps, not n squared. */
    class ColumnHeader : public juce::TableHeaderComponent
    {
    public:
        void appendColumn (const juce::String& title, int columnId, int width, int flags);
        void resized() override;

    private:
        int appendedWidth = -1;   // the width of the column being appended, or -1
        int columnsRight = 0;     // right edge of the last column placed
    };

    ColumnHeader& getColumnHeader();

    void timerCallback() override;
    juce::Colour getBackground() const;
    const colExtraSpecsStruct* findColumnSpec (int columnId) const;

    juce::LookAndFeel_V4 lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmTableList)
};
