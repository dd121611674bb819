/*
 * Implements a combo box whose drop-down list is a viewport placed in the box's parent and
 * animated open and shut. Show computes the list's place and starts the animation; as the viewport
 * grows or scrolls, it calls back to create labels for just the entries in view. A click on a
 * label goes through pickItem, which updates the selection, closes a single-choice list and then
 * tells the owner. The opened and closed states are settled in changeListenerCallback once the
 * animation has ended, and while open the box listens to the parent's mouse events to close on
 * clicks elsewhere.
 */
#include "Widgets/OzmCustomComboBox.h"

#include <cmath>

namespace
{
constexpr float checkMarkCorner = 4.1f;

// JUCE arc angles run clockwise from twelve o'clock.
float angleOf (juce::Point<float> v)
{
    // Straight up (0, -1) gives 0 and right (1, 0) gives a quarter turn, since y grows downwards
    // on screen.
    return std::atan2 (v.x, -v.y);
}

juce::Point<float> normalised (juce::Point<float> v)
{
    const auto length = v.getDistanceFromOrigin();
    // A zero vector is returned as it is, which avoids a division by zero.
    return length > 0.0f ? v / length : v;
}

// Point where the lines p1 + t*d1 and p2 + s*d2 cross.
juce::Point<float> intersection (juce::Point<float> p1, juce::Point<float> d1,
                                 juce::Point<float> p2, juce::Point<float> d2)
{
    const auto denominator = d1.x * d2.y - d1.y * d2.x;

    // The denominator is the cross product of the directions; near zero the lines are parallel and
    // have no single crossing, so the first point stands in.
    if (std::abs (denominator) < 1.0e-6f)
        return p1;

    const auto t = ((p2.x - p1.x) * d2.y - (p2.y - p1.y) * d2.x) / denominator;
    return p1 + d1 * t;
}
} // namespace

//==============================================================================
OzmCustomComboBox::ClickableLabel::ClickableLabel (const juce::String& text, int id,
                                                   bool checkBox, bool noCheckMark)
    : juce::Label ({}, text),
      itemId (id),
      showCheckBox (checkBox),
      hideCheckMark (noCheckMark)
{
    // The path is built once, on the first entry created, and shared as the source for later ones,
    // since labels are made repeatedly while the list scrolls.
    static const juce::Path sharedCheckMark = createCheckMark();
    checkMark = sharedCheckMark;

    setEnabled (true);
    // The left margin of 24 leaves room for the mark, which paint puts at x 4 to 20.
    setBorderSize (juce::BorderSize<int> (0, 24, 0, 0));
}

// Builds one path from two closed outlines, a square of 30 units and a tick wound the opposite
// way. Under the non-zero rule the opposite windings cancel inside the tick, so reversing the
// direction of either outline would fill the hole.
juce::Path OzmCustomComboBox::ClickableLabel::createCheckMark()
{
    juce::Path p;

    // The rounded square, clockwise on screen.
    const float lo = 1.0f, hi = 31.0f, r = checkMarkCorner, k = r * 0.5523f;
    p.startNewSubPath (lo + r, lo);
    p.lineTo (hi - r, lo);
    p.cubicTo (hi - r + k, lo, hi, lo + r - k, hi, lo + r);
    p.lineTo (hi, hi - r);
    p.cubicTo (hi, hi - r + k, hi - r + k, hi, hi - r, hi);
    p.lineTo (lo + r, hi);
    p.cubicTo (lo + r - k, hi, lo, hi - r + k, lo, hi - r);
    p.lineTo (lo, lo + r);
    p.cubicTo (lo, lo + r - k, lo + r - k, lo, lo + r, lo);
    p.closeSubPath();

    // The tick: the outline of a 3-unit stroke with round ends, traced
    // anticlockwise on screen so that the non-zero rule cuts it out of the square.
    const juce::Point<float> a (7.5f, 15.9f), b (13.2f, 21.2f), c (24.5f, 10.5f);
    const float w = 1.5f;
    const auto d1 = normalised (b - a), d2 = normalised (c - b);
    const juce::Point<float> n1 (-d1.y, d1.x), n2 (-d2.y, d2.x);   // both point below the tick

    // The upper edges of the two strokes meet in a sharp inner corner here, while the outer side
    // of the bend below is rounded by an arc.
    const auto inner = intersection (a - n1 * w, d1, c - n2 * w, d2);

    p.startNewSubPath (a - n1 * w);
    const auto capA = angleOf (-n1);
    p.addCentredArc (a.x, a.y, w, w, 0.0f, capA, capA - juce::MathConstants<float>::pi);
    p.lineTo (b + n1 * w);

    auto joinFrom = angleOf (n1);
    const auto joinTo = angleOf (n2);
    // An arc runs anticlockwise only if its start angle is the larger one. Here n1 lies at about
    // -137 degrees and n2 at about 137, so the start is raised to 223 and the arc passes through
    // 180, the bottom of the bend.
    while (joinFrom < joinTo)
        joinFrom += juce::MathConstants<float>::twoPi;
    p.addCentredArc (b.x, b.y, w, w, 0.0f, joinFrom, joinTo);

    p.lineTo (c + n2 * w);
    const auto capC = angleOf (n2);
    p.addCentredArc (c.x, c.y, w, w, 0.0f, capC, capC - juce::MathConstants<float>::pi);
    p.lineTo (inner);
    p.closeSubPath();

    p.setUsingNonZeroWinding (true);
    return p;
}

void OzmCustomComboBox::ClickableLabel::mouseEnter (const juce::MouseEvent&)
{
    setColour (juce::Label::backgroundColourId, findColour (juce::Label::textColourId).contrasting (0.6f));
}

void OzmCustomComboBox::ClickableLabel::mouseExit (const juce::MouseEvent&)
{
    setColour (juce::Label::backgroundColourId, juce::Colour());
}

void OzmCustomComboBox::ClickableLabel::mouseUp (const juce::MouseEvent& e)
{
    // A release after a drag ends a scroll of the list and must not count as a choice. Separators
    // have no callback and stop here as well.
    if (e.mouseWasDraggedSinceMouseDown() || onClick == nullptr)
        return;

    // The owner may delete this entry from inside the callback.
    auto callback = onClick;
    callback (itemId);
}

void OzmCustomComboBox::ClickableLabel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = getHeight();
    const auto textColour = findColour (juce::Label::textColourId);

    if (isSeparator)
    {
        g.setColour (textColour.darker (0.4f));
        g.drawLine (0.0f, (float) h / 2.0f, w - 5.0f, (float) h / 2.0f, 2.0f);
        return;
    }

    juce::Label::paint (g);

    if (hideCheckMark)
        return;

    const juce::Rectangle<float> markArea (4.0f, (float) ((h - 16) / 2), 16.0f, 16.0f);
    g.setColour (textColour);

    // A chosen entry shows the filled mark in single-choice lists too; the empty outline appears
    // only where showCheckBox is set.
    if (selected)
        g.fillPath (checkMark, checkMark.getTransformToScaleToFit (markArea, true));
    else if (showCheckBox)
        g.drawRoundedRectangle (markArea, 3.0f, 0.75f);
}

//==============================================================================
void OzmCustomComboBox::ViewportWithOverlay::visibleAreaChanged (const juce::Rectangle<int>&)
{
    if (onVisibleAreaChanged != nullptr)
        onVisibleAreaChanged();
}

void OzmCustomComboBox::ViewportWithOverlay::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ComboBox::backgroundColourId));
}

void OzmCustomComboBox::ViewportWithOverlay::paintOverChildren (juce::Graphics& g)
{
    const auto outline = findColour (juce::ComboBox::outlineColourId);

    if (outline.getARGB() != 0)
    {
        g.setColour (outline);
        g.drawRect (getLocalBounds(), 1);
    }
}

//==============================================================================
OzmCustomComboBox::ListPlacement OzmCustomComboBox::computeListPlacement (juce::Rectangle<int> box,
                                                                          juce::Rectangle<int> parent,
                                                                          int entryWidth, int entryHeight,
                                                                          int numItems, bool openBelow)
{
    ListPlacement result;

    const int top = box.getY();
    const int bottom = box.getBottom();
    const int parentHeight = parent.getHeight();
    // Counted in 64 bits: many entries of a large height would overflow.
    const int listHeight = (int) juce::jmin ((juce::int64) juce::jmax (0, numItems) * juce::jmax (0, entryHeight),
                                             (juce::int64) (1 << 30));
    const int roomBelow = parentHeight - bottom;

    int y, height;

    if (roomBelow > top || listHeight < roomBelow || openBelow)
    {
        y = bottom;
        height = juce::jmin (bottom + listHeight, parentHeight) - bottom;
        result.startEdge = bottom;
        result.above = false;
    }
    else
    {
        height = juce::jmin (listHeight, top);
        y = juce::jmax (0, top - listHeight);
        result.startEdge = top;
        result.above = true;
    }

    height = juce::jmax (0, height);

    // A list that does not fit to the right of the box ends at the box's left
    // edge, but never starts left of the parent, where nobody could see it.
    int x = box.getX();

    // In a parent 400 wide, a box at x 350 with entries 100 wide would reach 450, so the list
    // moves to x 250.
    if (x + entryWidth > parent.getWidth())
        x = juce::jmax (0, x - entryWidth);

    result.finalBounds = { x, y, entryWidth, height };
    result.needsScrollBar = listHeight > height;
    return result;
}

float OzmCustomComboBox::entryFontHeight (int entryHeight)
{
    // Leaves 10 pixels of space in the entry, so a height of 30 gives a font of 20; entries under
    // 11 get a tiny positive height instead of zero or less.
    return entryHeight < 11 ? 0.1f : (float) juce::jmin (entryHeight - 10, 10000);
}

bool OzmCustomComboBox::movedBeyondThreshold (juce::Point<int> down, juce::Point<int> up, int threshold)
{
    // Either axis alone is enough, and a movement equal to the threshold still counts as a click.
    return std::abs (up.x - down.x) > threshold || std::abs (up.y - down.y) > threshold;
}

//==============================================================================
OzmCustomComboBox::OzmCustomComboBox (int animationTimeMs, bool shouldDrawArrow,
                                      bool isMenuMode, bool avoidDragConflict)
    : animationTime (animationTimeMs),
      drawArrow (shouldDrawArrow),
      menuMode (isMenuMode),
      noDragConflict (avoidDragConflict)
{
    listViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    // The bars stay hidden but vertical scrolling remains allowed, so the list can be scrolled
    // without them.
    listViewport.setScrollBarsShown (false, false, true, false);

    listViewport.onVisibleAreaChanged = [this] { updateEntriesInView(); };

    juce::Desktop::getInstance().addFocusChangeListener (this);
    animator.addChangeListener (this);
}

OzmCustomComboBox::~OzmCustomComboBox()
{
    // Listeners go first, so that stopping the animation cannot call back into a box being
    // destroyed.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    animator.removeChangeListener (this);
    animator.cancelAllAnimations (false);
    stopListeningToParent();

    if (auto* parent = listViewport.getParentComponent())
        parent->removeChildComponent (&listViewport);

    // The callback is removed before the viewport lets go of its content, as that change of the
    // visible area would otherwise run updateEntriesInView. The holder is a member, so the
    // viewport must not delete it.
    listViewport.onVisibleAreaChanged = nullptr;
    listViewport.setViewedComponent (nullptr, false);
    entriesInView.clear();
}

void OzmCustomComboBox::addItem (const juce::String& text, int itemId, juce::Colour colour)
{
    auto* item = items.add (new Item());
    item->text = text;
    item->itemId = itemId;
    item->isSeparator = (text == "-");
    // The default text colour is read now and stored with the item, so a later colour change on
    // the box does not reach items already added.
    item->colour = colour.getARGB() == 0 ? findColour (juce::ComboBox::textColourId) : colour;
}

void OzmCustomComboBox::setSelectedId (int itemId)
{
    // Separators are never selected, whatever identifier they carry.
    if (multiSelection)
    {
        selectedId = -1;
        selectedIds.clearQuick();

        for (auto* item : items)
        {
            if (item->itemId == itemId && ! item->isSeparator)
                item->selected = ! item->selected;

            if (item->selected)
                selectedIds.add (item->itemId);
        }
    }
    else
    {
        selectedId = itemId;

        for (auto* item : items)
        {
            item->selected = (item->itemId == itemId && ! item->isSeparator);

            if (item->selected)
                selectedText = item->text;
        }
    }

    // The entries in view show the new state; none is made or removed here,
    // as this may run from inside an entry's own click.
    for (auto& [index, entry] : entriesInView)
    {
        const bool wasSelected = entry->selected;

        // An entry kept alive by a held mouse button may have an index beyond the current items,
        // so the index is checked before use.
        if (juce::isPositiveAndBelow (index, items.size()))
            entry->selected = items.getUnchecked (index)->selected;

        if (wasSelected != entry->selected)
            entry->repaint();
    }

    repaint();
}

void OzmCustomComboBox::setFont (const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

int OzmCustomComboBox::getEntryHeight() const noexcept
{
    return itemHeight > 0 ? itemHeight : getHeight();
}

int OzmCustomComboBox::getEntryWidth() const noexcept
{
    return itemWidth > 0 ? itemWidth : getWidth();
}

// Prepares the closed list and starts it growing. The viewport begins with no height at the box's
// edge, and isOpen is not set until changeListenerCallback finds the animation finished.
void OzmCustomComboBox::Show()
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    const int h = getEntryHeight();
    const int w = getEntryWidth();
    const int n = items.size();

    // The holder is as tall as all the entries (within what a component can
    // measure); the entries themselves are made as they come into view.
    entriesInView.clear();
    listHolder.setSize (w, (int) juce::jmin ((juce::int64) n * juce::jmax (0, h), (juce::int64) (1 << 30)));

    const auto placement = computeListPlacement (getBounds(), parent->getLocalBounds(),
                                                 w, h, n, forceOpenBelow);
    openedAbove = placement.above;

    const int allowance = placement.needsScrollBar ? listViewport.getScrollBarThickness() : 0;
    // Set before the viewport receives its content and size, because either change can already
    // create entries, and they take this width.
    entryWidthInView = w - allowance;

    listViewport.setScrollBarsShown (false, false, true, false);
    listViewport.setViewedComponent (&listHolder, false);
    listViewport.setBounds (getX(), placement.startEdge, getWidth(), 0);

    int firstSelected = -1;

    for (int i = 0; i < n && firstSelected < 0; ++i)
        if (items.getUnchecked (i)->selected)
            firstSelected = i;

    // Scrolls to the first selected entry, or to the top if there is none; the sixth entry of
    // height 40 gives position 200. The product is formed in 64 bits before being limited to the
    // holder's height.
    listViewport.setViewPosition (0, (int) juce::jmin ((juce::int64) juce::jmax (0, firstSelected) * h, (juce::int64) listHolder.getHeight()));

    parent->addAndMakeVisible (listViewport);
    // Called directly as well, since a list of no height may not report a change of its visible
    // area.
    updateEntriesInView();
    listViewport.toFront (false);
    animateListTo (placement.finalBounds);
}

// Keeps labels only for the rows on screen, so a long list costs no more than a short one. It runs
// on each change of the visible area, and Show empties the map first to build the labels afresh.
void OzmCustomComboBox::updateEntriesInView()
{
    const int h = getEntryHeight();
    const int n = items.size();

    if (listViewport.getViewedComponent() != &listHolder || h <= 0 || n == 0)
    {
        entriesInView.clear();
        return;
    }

    // The entries that touch the visible part of the list (at least the first
    // in view while the list is still closed), and no others.
    const auto area = listViewport.getViewArea();
    const int first = juce::jlimit (0, n - 1, area.getY() / h);
    // The bottom edge is exclusive, hence the minus one. A view from y 95 to 195 with entries of
    // 30 gives first 3 and last 6. For a closed list at y 200 with entries of 40 the last would be
    // 4, and the lower limit raises it to 5, the first.
    const int last  = juce::jlimit (first, n - 1, (area.getBottom() - 1) / h);

    // An entry held by the mouse (a drag that scrolls the list) stays until
    // it is let go, so that the drag is not cut off.
    for (auto it = entriesInView.begin(); it != entriesInView.end();)
    {
        if ((it->first < first || it->first > last || it->first >= n) && ! it->second->isMouseButtonDown())
            it = entriesInView.erase (it);
        else
            ++it;
    }

    const juce::Font entryFont (entryFontHeight (h), juce::Font::plain);

    for (int i = first; i <= last; ++i)
    {
        // Indexing the map creates an empty slot for a row without a label, which the null test
        // below then fills.
        auto& entry = entriesInView[i];

        if (entry == nullptr)
        {
            entry = std::make_unique<ClickableLabel> (juce::String(), 0, multiSelection, menuMode);
            entry->setFont (entryFont);
            listHolder.addAndMakeVisible (*entry);
        }

        // Existing labels are refreshed too, so changes in the items show up at the next update.
        updateEntry (*entry, i);
        entry->setBounds (0, i * h, entryWidthInView, h);
    }
}

// Copies an item's current state into a label. The click handler captures the box and passes on
// the label's identifier, so picking does not depend on the label surviving the call.
void OzmCustomComboBox::updateEntry (ClickableLabel& entry, int index)
{
    const auto& item = *items.getUnchecked (index);

    entry.itemId = item.itemId;
    entry.selected = item.selected;
    entry.isSeparator = item.isSeparator;
    entry.setText (item.text, juce::dontSendNotification);
    entry.setColour (juce::Label::textColourId, item.colour);

    if (item.isSeparator)
        entry.onClick = nullptr;
    else
        entry.onClick = [this] (int id) { pickItem (id); };
}

OzmCustomComboBox::ClickableLabel* OzmCustomComboBox::getEntryComponent (int index) const
{
    const auto found = entriesInView.find (index);
    return found != entriesInView.end() ? found->second.get() : nullptr;
}

// Shrinks the list to the edge of the box it opened from. The viewport stays in the parent and
// isOpen stays set until the animation has ended, when changeListenerCallback removes it.
void OzmCustomComboBox::Hide()
{
    if (listViewport.getParentComponent() == nullptr)
        return;

    // A box that is no longer on screen cannot animate its list away: the list
    // goes at once rather than being left behind over the parent.
    if (! isShowing())
    {
        closeAtOnce();
        return;
    }

    listViewport.setScrollBarsShown (false, false, true, false);
    const int edge = openedAbove ? getY() : getBottom();
    animateListTo ({ getX(), edge, getWidth(), 0 });
}

void OzmCustomComboBox::animateListTo (juce::Rectangle<int> bounds)
{
    // No proxy image is used: the real viewport is resized step by step, which is what makes
    // entries appear as it grows. Start and end speeds of zero ease the movement at both ends.
    animator.animateComponent (&listViewport, bounds, 1.0f, animationTime, false, 0.0, 0.0);
}

// Ends the list without animation and restores the closed state. The animation is cancelled first,
// so that it cannot resize the viewport after it has left the parent.
void OzmCustomComboBox::closeAtOnce()
{
    animator.cancelAnimation (&listViewport, false);

    if (auto* parent = listViewport.getParentComponent())
        parent->removeChildComponent (&listViewport);

    listViewport.setSize (listViewport.getWidth(), 0);
    stopListeningToParent();
    isOpen = false;
}

void OzmCustomComboBox::stopListeningToParent()
{
    // The parent is held through a pointer that becomes null when the component is deleted, so a
    // parent that has gone is skipped.
    if (auto* parent = listenedParent.getComponent())
        parent->removeMouseListener (this);

    listenedParent = nullptr;
}

int OzmCustomComboBox::getItemIndexAt (juce::Point<int> pointInParent) const
{
    if (listViewport.getParentComponent() == nullptr)
        return -1;

    const auto local = pointInParent - listViewport.getPosition();

    if (! listViewport.getLocalBounds().contains (local))
        return -1;

    const int h = getEntryHeight();

    if (h <= 0)
        return -1;

    // Adding the scroll position turns the point into list coordinates: 50 pixels down a list
    // scrolled by 95, with entries of 30, is 145 and gives index 4. The space below the last entry
    // gives -1.
    const int index = (local.y + listViewport.getViewPositionY()) / h;
    return juce::isPositiveAndBelow (index, items.size()) ? index : -1;
}

bool OzmCustomComboBox::isInsideList (const juce::Component* c) const
{
    // Everything in the list frame counts: the entries, the holder, and the
    // frame's scroll bar, so that scrolling does not close the list.
    return c != nullptr && (c == &listViewport || listViewport.isParentOf (c));
}

// A multiple-choice list stays open so that more entries can be toggled; a single-choice list
// starts closing before the owner hears of the change.
void OzmCustomComboBox::pickItem (int itemId)
{
    setSelectedId (itemId);

    if (! multiSelection)
        Hide();

    repaint();

    // Last: the owner may refill or delete the box from here.
    if (onChange != nullptr)
        onChange();
}

//==============================================================================
void OzmCustomComboBox::mouseUp (const juce::MouseEvent& e)
{
    // Handles the box's own clicks and, while the list is open, clicks anywhere in the parent,
    // which arrive through the mouse listener. Since isOpen stays set during the closing
    // animation, a click on the box then does not open the list again.
    if (e.eventComponent == this && ! isOpen)
    {
        if (noDragConflict && e.mouseWasDraggedSinceMouseDown()
            && movedBeyondThreshold (e.getMouseDownPosition(), e.getPosition(), dragThreshold))
            return;

        Show();
        return;
    }

    // Releases inside the list are left to the labels and the scroll bar.
    if (isInsideList (e.eventComponent))
        return;

    Hide();
}

void OzmCustomComboBox::paint (juce::Graphics& g)
{
    if (menuMode)
        return;

    // With several entries chosen there is no single text to show, so the component's title takes
    // its place.
    if (multiSelection)
        selectedText = getTitle();

    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (findColour (juce::Label::backgroundColourId));
    g.setColour (findColour (juce::ComboBox::outlineColourId));
    g.drawRect (getLocalBounds(), 1);
    g.setColour (findColour (juce::ComboBox::textColourId));

    if (drawArrow)
    {
        // The arrow is an open V centred 20 pixels from the right edge; in a box 200 wide it runs
        // from x 173 through 180 to 187.
        const int m = h / 2;
        juce::Path arrow;
        arrow.startNewSubPath ((float) (w - 27), (float) (m - 2));
        arrow.lineTo ((float) (w - 20), (float) (m + 3));
        arrow.lineTo ((float) (w - 13), (float) (m - 2));
        g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // A box 30 high gives (30 - 8) * 0.75 = 16.5, and one of 16 or less gives 6.
    g.setFont (font.withHeight ((float) juce::jmax (h - 8, 8) * 0.75f));
    g.drawFittedText (selectedText, 2, 2, w - 4, h - 4, juce::Justification::centredLeft, 1);
}

// The list is a child of the box's parent and not of the box, so colours set on the box have to be
// copied to it.
void OzmCustomComboBox::colourChanged()
{
    for (auto id : { juce::ComboBox::backgroundColourId, juce::ComboBox::textColourId })
        listHolder.setColour (id, findColour (id));

    for (auto id : { juce::ComboBox::textColourId, juce::ComboBox::outlineColourId, juce::ComboBox::backgroundColourId })
        listViewport.setColour (id, findColour (id));
}

void OzmCustomComboBox::visibilityChanged()
{
    // A hidden box takes its list with it.
    if (! isVisible() && listViewport.getParentComponent() != nullptr)
        closeAtOnce();
}

bool OzmCustomComboBox::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key == juce::KeyPress (juce::KeyPress::escapeKey) && isOpen && isShowing())
        Hide();

    return true;
}

void OzmCustomComboBox::globalFocusChanged (juce::Component* focused)
{
    // Focus falling back to an enclosing component (the window, when a focused
    // overlay goes away or the window gets the focus back) is no move to
    // another control: the list stays open.
    if (focused != nullptr && focused->isParentOf (this))
        return;

    // A null focus counts as leaving the box and closes the list. The animator asked here is the
    // desktop's shared one, not the box's own, so focus changes during such an animation are
    // ignored.
    if (isShowing() && isOpen && focused != this && ! isInsideList (focused)
        && ! juce::Desktop::getInstance().getAnimator().isAnimating())
        Hide();
}

// Completes what Show and Hide began. The final height tells which of the two it was: none means
// closed, anything else means open.
void OzmCustomComboBox::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (animator.isAnimating())
        return;

    auto* parent = listViewport.getParentComponent();

    if (parent == nullptr)
        return;

    if (listViewport.getHeight() == 0 || listViewport.getWidth() < 1)
    {
        // Closed. This also finishes when the box was hidden meanwhile, so no
        // empty list frame and no mouse listener is left behind in the parent.
        closeAtOnce();
        return;
    }

    // The listener is added only when the parent differs from the one already listened to, so
    // showing the list again does not register it twice. The true argument includes clicks on
    // components nested in the parent.
    if (listenedParent.getComponent() != parent)
    {
        stopListeningToParent();
        parent->addMouseListener (this, true);
        listenedParent = parent;
    }

    // The scroll bar becomes available only now, so it does not flicker in while the list is still
    // growing.
    listViewport.setScrollBarsShown (true, false, true, false);
    isOpen = true;
}
