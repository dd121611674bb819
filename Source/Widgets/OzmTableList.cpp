/*
 * Shows a table whose contents come from callbacks and whose edits, selection, sorting and row
 * moves go back out through callbacks. Text is pulled through getCellText: column 1 and read-only
 * columns are painted by paintCell, while the others get an editable label from
 * refreshComponentForCell. An edit, made in the cell or in the mobile editor, leaves through
 * onCellTextChanged. A row drag runs from mouseDown through a timer to beginRowDrag and ends in
 * mouseUp, with dragRow holding the row in between. Column ids count from 1 in the order of
 * addColumn, and columnSpecs keeps the same order.
 */
#include "Widgets/OzmTableList.h"

#include <limits>

#include "Widgets/ColourContrast.h"

namespace
{
float limitedFontHeight (float height) { return juce::jlimit (0.1f, 10000.0f, height); }
}

//==============================================================================
OzmTableList::EditableTextCustomComponent::EditableTextCustomComponent (OzmTableList& o)
    : owner (o)
{
}

// The cell component lies over its row and receives the click in the table's place, so it has to
// do the selecting itself.
void OzmTableList::EditableTextCustomComponent::mouseUp (const juce::MouseEvent& e)
{
    // The gesture was a scroll or a row drag, not a click.
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    if (owner.mobileStyle && e.getNumberOfClicks() >= 2)
        owner.ShowEditField (columnId, row, getText());
    else if (owner.selectionAllowed)
        owner.table.selectRowsBasedOnModifierKeys (row, e.mods, false);
}

// The label calls this after the user changed the text. The setText calls in this widget send no
// notification, so refreshing a cell does not report an edit.
void OzmTableList::EditableTextCustomComponent::textWasEdited()
{
    if (owner.onCellTextChanged != nullptr)
        owner.onCellTextChanged (columnId, row, getText());
}

void OzmTableList::EditableTextCustomComponent::editorShown (juce::TextEditor* editor)
{
    const auto background = owner.getBackground();
    const auto text = ColourContrast::getContrastingColour (background);

    editor->setColour (juce::TextEditor::textColourId, text);
    // The editor already holds the cell's text, and setColour alone affects only text entered
    // later.
    editor->applyColourToAllText (text);
    editor->setColour (juce::TextEditor::highlightedTextColourId, background);
    editor->setColour (juce::TextEditor::highlightColourId, background.contrasting (0.8f));
    editor->setColour (juce::TextEditor::backgroundColourId, background);
}

//==============================================================================
OzmTableList::OzmTableList()
{
    // Has to be installed before a column is added, as getColumnHeader casts the table's header to
    // this type.
    table.setHeader (std::make_unique<ColumnHeader>());
    table.setModel (this);
    addAndMakeVisible (table);

    // Presses and releases on the rows and cells come here too: they start
    // row drags and report pop-up-menu clicks.
    addMouseListener (this, true);

    cellFont.setHeight (14.0f);

    lookAndFeel.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xFFA0A0A0));
    // The table only refers to this object, so the destructor detaches it before the members go.
    table.setLookAndFeel (&lookAndFeel);

    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::black);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xFF202020));
    table.setOutlineThickness (2);
    table.getHeader().setPopupMenuActive (false);

    if (auto* viewport = table.getViewport())
    {
        viewport->setScrollBarsShown (true, false, true, false);
        viewport->setScrollBarThickness (10);
        // Dragging scrolls the rows with a mouse as well as by touch. beginRowDrag switches this
        // off for the length of a row drag and mouseUp switches it on again.
        viewport->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    }

    // Until the owner sets its own source, a cell shows its position: row 3 in column 2 reads
    // "3x2".
    getCellText = [] (int columnId, int row) { return juce::String (row) + "x" + juce::String (columnId); };
    onCellTextChanged = [] (int, int, juce::String) {};
}

OzmTableList::~OzmTableList()
{
    stopTimer();
    removeMouseListener (this);
    // The table is a member and outlives this body; without a model it can no longer ask a
    // half-destroyed object for rows.
    table.setModel (nullptr);
    table.setLookAndFeel (nullptr);
}

//==============================================================================
void OzmTableList::setRowHeight (int height)
{
    // At least 1, because getRowAt divides by the row height.
    table.setRowHeight (juce::jmax (height, 1));

    if (auto* viewport = table.getViewport())
        viewport->setSingleStepSizes (20, table.getRowHeight());

    table.updateContent();
    // Leaves 6 pixels of air: a height of 24 gives 18. Rows below 8 keep a font of 8.
    cellFont.setHeight (limitedFontHeight (height >= 8 ? (float) (height - 6) : 8.0f));
}

void OzmTableList::setMobileStyle (bool on)
{
    mobileStyle = on;

    if (on)
    {
        // Each call with true builds a new editor, which stays hidden until ShowEditField.
        // colourChanged and resized are called by hand because they pass over the editor while
        // there is none.
        mobileEditor = std::make_unique<MobileStyleTextEditor> (juce::String());
        addChildComponent (*mobileEditor);
        colourChanged();
        resized();
    }
    else
    {
        mobileEditor.reset();
    }
}

void OzmTableList::addColumn (const juce::String& title, int width, bool sortable, const juce::String& tooltip, bool columnReadOnly)
{
    // Ids start at 1, as the table header does not accept 0.
    const int id = ++columnCount;

    // The header cannot hold a column without width.
    const int w = juce::jmax (width, 1);
    // Without the resizable and draggable flags, columns keep their width and order.
    int flags = juce::TableHeaderComponent::visible;

    if (sortable)
        flags |= juce::TableHeaderComponent::sortable;

    getColumnHeader().appendColumn (title, id, w, flags);
    // Each added column puts exactly one entry here, so the entry for an id sits at index id - 1,
    // where findColumnSpec looks first.
    columnSpecs.add ({ id, tooltip, columnReadOnly });
}

OzmTableList::ColumnHeader& OzmTableList::getColumnHeader()
{
    // Holds because the constructor installs a ColumnHeader.
    return static_cast<ColumnHeader&> (table.getHeader());
}

void OzmTableList::ColumnHeader::appendColumn (const juce::String& title, int columnId, int width, int flags)
{
    // A value of 0 or more tells resized, while addColumn runs, that just one column is new; an
    // invisible one takes no width.
    appendedWidth = (flags & visible) != 0 ? width : 0;
    // Width, minimum and maximum are the same, which fixes the column's size.
    addColumn (title, columnId, width, width, width, flags);
    // Back to -1, so that any later resize lays out the whole header.
    appendedWidth = -1;
}

void OzmTableList::ColumnHeader::resized()
{
    const int numChildren = getNumChildComponents();

    // While a column is appended, the columns before it are where they were:
    // only the new one, the last child, is placed.
    if (appendedWidth >= 0 && numChildren > 0)
    {
        // Widths are held below 2^31 together, as the framework sums them in an int.
        const auto width = juce::jmin (appendedWidth, std::numeric_limits<int>::max() - columnsRight);
        // After columns of 100 and 50 pixels, a new one of 80 is placed at x 150 and columnsRight
        // moves on to 230.
        getChildComponent (numChildren - 1)->setBounds (columnsRight, 0, width, getHeight());
        columnsRight += width;
        return;
    }

    juce::TableHeaderComponent::resized();
    // The base class may have moved any column, so the right edge is read afresh for the next
    // append.
    columnsRight = numChildren > 0 ? getChildComponent (numChildren - 1)->getRight() : 0;
}

void OzmTableList::ShowEditField (int columnId, int row, const juce::String& text)
{
    if (mobileEditor == nullptr)
        return;

    auto& header = table.getHeader();
    // Column 1 serves as the row's name in the title, as in "Name - Column: ".
    const auto firstColumnText = getCellText != nullptr ? getCellText (1, row) : juce::String();
    const auto title = firstColumnText + " - " + header.getColumnName (columnId) + ": ";

    // An unknown column has no name and no width.
    mobileEditor->ShowHide (true, title, text, header.getColumnWidth (columnId) + 20, table.getRowHeight());

    // The column and row are copied into the handler, as it runs only when the user confirms, long
    // after this call has returned.
    mobileEditor->onConfirm = [this, columnId, row] (const juce::String& newText)
    {
        if (onCellTextChanged != nullptr)
            onCellTextChanged (columnId, row, newText);

        // The text is read back from the owner, so a value it changed or refused shows as the
        // owner has it. A row scrolled out of view may have no cell component, and then there is
        // nothing to update.
        if (auto* cell = dynamic_cast<EditableTextCustomComponent*> (table.getCellComponent (columnId, row)))
            cell->setText (getCellText != nullptr ? getCellText (columnId, row) : newText, juce::dontSendNotification);
    };
}

int OzmTableList::getRowAt (juce::Point<int> position)
{
    auto* viewport = table.getViewport();

    if (viewport == nullptr || table.getRowHeight() <= 0)
        return -1;

    const auto p = viewport->getLocalPoint (this, position);

    // Points on the header, outside the visible rows or to the right of the last column belong to
    // no row.
    if (! viewport->getLocalBounds().contains (p) || p.x >= table.getHeader().getTotalWidth())
        return -1;

    // With rows of 20 pixels and the view scrolled by 50, a point at y 15 lies at 65 in the
    // content, which is row 3.
    const int row = (p.y + viewport->getViewPositionY()) / table.getRowHeight();
    return juce::isPositiveAndBelow (row, numRows) ? row : -1;
}

juce::Colour OzmTableList::getBackground() const
{
    return table.findColour (juce::ListBox::backgroundColourId);
}

juce::Colour OzmTableList::getCellTextColour (bool rowSelected)
{
    const auto background = getBackground();
    // A selected row is filled with a strong contrast to the background, so the background colour
    // itself is readable on it.
    return rowSelected && selectionAllowed ? background : ColourContrast::getContrastingColour (background);
}

const OzmTableList::colExtraSpecsStruct* OzmTableList::findColumnSpec (int columnId) const
{
    // Columns are numbered from 1 in the order they are added.
    if (juce::isPositiveAndBelow (columnId - 1, columnSpecs.size()) && columnSpecs.getReference (columnId - 1).columnId == columnId)
        return &columnSpecs.getReference (columnId - 1);

    // Reached when the entry at index id - 1 does not match; an id that was never added ends with
    // null, which the callers test for. The pointer returned is valid until another column is
    // added.
    for (auto& extra : columnSpecs)
        if (extra.columnId == columnId)
            return &extra;

    return nullptr;
}

//==============================================================================
namespace
{
bool isInside (const juce::MouseEvent& e, const juce::Component* c)
{
    // The widget hears events of nested components, so the component first hit is what tells where
    // the press began.
    return c != nullptr && (e.originalComponent == c || c->isParentOf (e.originalComponent));
}
}

void OzmTableList::mouseDown (const juce::MouseEvent& e)
{
    // A delay of 0 or less turns row dragging off. The right button is kept for onRightClick.
    if (rowDragDelay <= 0 || isInside (e, mobileEditor.get()) || e.mods.isPopupMenu())
        return;

    auto* viewport = table.getViewport();
    const auto pos = e.getEventRelativeTo (this).getPosition();

    // Presses on the column header or the scroll bar area do not start a row drag.
    if (viewport == nullptr || ! viewport->getLocalBounds().contains (viewport->getLocalPoint (this, pos)))
        return;

    dragRow = getRowAt (pos);

    if (dragRow >= 0)
    {
        const auto rowArea = table.getRowPosition (dragRow, false);
        dragImageOffset = -(table.getLocalPoint (this, pos) - rowArea.getPosition());
    }

    // Holding the button for rowDragDelay milliseconds starts the drag; an earlier release stops
    // the timer. When no row was hit the timer still runs, and beginRowDrag then finds no row
    // component.
    startTimer (juce::jmax (rowDragDelay, 1));
}

void OzmTableList::timerCallback()
{
    beginRowDrag();
}

void OzmTableList::beginRowDrag()
{
    // The timer serves as a single delay, so it must not fire again.
    stopTimer();

    auto* viewport = table.getViewport();

    // The press has already turned into scrolling, which takes precedence over the drag.
    if (viewport == nullptr || viewport->isCurrentlyScrollingOnDrag())
        return;

    auto* rowComponent = table.getComponentForRowNumber (dragRow);

    if (rowComponent == nullptr)
        return;

    // Otherwise the same movement would scroll the list while it carries the row.
    viewport->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    table.deselectAllRows();

    auto picture = rowComponent->createComponentSnapshot (rowComponent->getLocalBounds());

    {
        // The inner block ends the drawing before the picture is handed to startDragging.
        juce::Graphics g (picture);
        g.setColour (ColourContrast::getContrastingColour (getBackground()));
        g.drawRect (picture.getBounds(), 1);
    }

    startDragging ("Row_" + juce::String (dragRow), this, juce::ScaledImage (picture), true, &dragImageOffset);
}

void OzmTableList::mouseDrag (const juce::MouseEvent& e)
{
    if (! isDragAndDropActive())
        return;

    if (auto* viewport = table.getViewport())
    {
        const auto p = viewport->getLocalPoint (this, e.getEventRelativeTo (this).getPosition());
        // Scrolls when the pointer is within 10 pixels of an edge, at a speed of at most 20, so
        // that a row can be dropped beyond the visible part.
        viewport->autoScroll (p.x, p.y, 10, 20);
    }
}

void OzmTableList::mouseUp (const juce::MouseEvent& e)
{
    if (isInside (e, mobileEditor.get()))
        return;

    // A release before the delay has passed must not start a drag afterwards.
    stopTimer();

    // Restored at each release that reaches this point, whether or not a drag had switched it off.
    if (auto* viewport = table.getViewport())
        viewport->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);

    if (isDragAndDropActive() && dragRow >= 0 && onRowMoved != nullptr)
    {
        const auto from = dragRow;
        // Reset before the handler runs, so that a handler which rebuilds the list finds no drag
        // row left over. The target is -1 when the row was dropped outside the rows.
        dragRow = -1;
        onRowMoved (from, getRowAt (e.getEventRelativeTo (this).getPosition()));
        return;
    }

    dragRow = -1;

    if (e.mods.isPopupMenu() && ! e.mouseWasDraggedSinceMouseDown() && onRightClick != nullptr)
    {
        const auto last = table.getLastRowSelected();
        // The last selected row may have been deselected since, and then -1 is reported.
        onRightClick (table.isRowSelected (last) ? last : -1);
    }
}

void OzmTableList::resized()
{
    table.setBounds (getLocalBounds());

    if (mobileEditor != nullptr)
        mobileEditor->setBounds (table.getBounds());
}

void OzmTableList::colourChanged()
{
    // A background given to the widget is the one its table paints its rows with.
    if (isColourSpecified (juce::ListBox::backgroundColourId))
        table.setColour (juce::ListBox::backgroundColourId, findColour (juce::ListBox::backgroundColourId));

    // The backdrop is a darker shade of the table's background at alpha 0xF2, 242 of 255, so the
    // rows barely show through.
    if (mobileEditor != nullptr)
        mobileEditor->setColour (juce::Label::backgroundColourId, getBackground().darker (0.75f).withAlpha ((juce::uint8) 0xF2));

    table.repaint();
}

//==============================================================================
int OzmTableList::getNumRows()
{
    // The table remembers the count it last read, so after changing numRows its updateContent has
    // to be called.
    return numRows;
}

void OzmTableList::selectedRowsChanged (int lastRowSelected)
{
    // Clicks on painted cells reach the table itself, which selects the row:
    // with selection switched off that selection is undone and not reported.
    if (! selectionAllowed)
    {
        // Deselecting calls this method again; the count is 0 by then, which ends the recursion.
        if (table.getNumSelectedRows() > 0)
            table.deselectAllRows();

        return;
    }

    if (onSelectionChanged != nullptr)
        onSelectionChanged (lastRowSelected);
}

void OzmTableList::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    if (onSortOrderChanged != nullptr)
        onSortOrderChanged (newSortColumnId, isForwards);
}

void OzmTableList::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    const auto background = getBackground();

    if (rowIsSelected && selectionAllowed)
        g.fillAll (background.contrasting (0.85f));
    else
        g.fillAll (rowNumber % 2 == 0 ? background.brighter (0.15f) : background);
}

void OzmTableList::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    // The table may still paint a row that went away when numRows shrank, before its content is
    // updated.
    if (getCellText == nullptr || ! juce::isPositiveAndBelow (rowNumber, numRows))
        return;

    // Editable cells show their text in their own component; painting it
    // beneath as well would draw it twice, a few pixels apart.
    const auto* extra = findColumnSpec (columnId);

    // The same test as in refreshComponentForCell, reversed. The two must change together, or a
    // cell's text would be drawn twice or not at all.
    if (columnId != 1 && ! (extra != nullptr && extra->readOnly))
        return;

    // Asked for at each paint, so the owner's callback should be quick.
    const auto text = getCellText (columnId, rowNumber);

    if (text.isEmpty())
        return;

    g.setColour (getCellTextColour (rowIsSelected));
    g.setFont (cellFont);
    g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

juce::Component* OzmTableList::refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                                        juce::Component* existing)
{
    const auto* extra = findColumnSpec (columnId);

    if (columnId == 1 || (extra != nullptr && extra->readOnly))
    {
        // The table hands over the old component and expects it either returned or deleted.
        delete existing;
        return nullptr;
    }

    auto* cell = dynamic_cast<EditableTextCustomComponent*> (existing);

    if (cell == nullptr)
    {
        delete existing;
        cell = new EditableTextCustomComponent (*this);
    }

    // A double click edits in place, except in mobile style, where the cell's mouseUp opens the
    // large editor. The last false keeps an edit when the cell loses the focus.
    cell->setEditable (false, ! mobileStyle, false);
    cell->setFont (juce::Font (limitedFontHeight ((float) (table.getRowHeight() - 6))));
    cell->setColour (juce::Label::textColourId, getCellTextColour (isRowSelected));
    // The table refreshes its cells whenever its content or header changes
    // (a header update arrives asynchronously after columns are added or
    // sorted). Setting a label's text closes its editor, so a cell that is
    // being edited for the same row keeps its text until the edit ends.
    const bool editingThisCell = cell->isBeingEdited() && cell->row == rowNumber && cell->columnId == columnId;

    // Cells are reused for other rows while scrolling, so their position is written at each
    // refresh, and only after the editing test has compared the old one.
    cell->row = rowNumber;
    cell->columnId = columnId;

    if (! editingThisCell)
        cell->setText (getCellText != nullptr ? getCellText (columnId, rowNumber) : juce::String(), juce::dontSendNotification);

    // A tooltip for the single cell wins over the one given for its column.
    auto tooltip = getCellTooltip (rowNumber, columnId);

    if (tooltip.isEmpty() && extra != nullptr)
        tooltip = extra->tooltip;

    cell->setTooltip (tooltip);
    // In a read-only table the cells let clicks through to the row beneath, so neither an edit nor
    // the cell's own mouseUp can start.
    cell->setInterceptsMouseClicks (! readOnly, ! readOnly);
    return cell;
}

void OzmTableList::cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&)
{
    // Limited to column 1, since a double click in an editable column already opens an editor.
    if (columnId == 1 && onDoubleClick != nullptr)
        onDoubleClick (rowNumber);
}

void OzmTableList::deleteKeyPressed (int lastRowSelected)
{
    if (onDeleteKey != nullptr)
        onDeleteKey (lastRowSelected);
}
