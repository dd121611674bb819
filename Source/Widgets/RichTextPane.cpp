/*
 * Shows styled, read-only text that wraps, scrolls and can be selected and copied. appendText
 * stores text as runs of one font and colour, and layoutFrom cuts the runs into lines, each made
 * of fragments that point back into a run. Painting, hit testing and caret placement read those
 * lines and fragments, while positions in the text are character indexes counted across all runs.
 * The layout keeps at least one line, which the lookups rely on. Scrolling goes through
 * setViewPositionY, which clamps the position and moves the scroll bar and overlays with it;
 * updateScrollBar calls it when a new layout leaves the view too far down.
 */
#include "Widgets/RichTextPane.h"

#include <algorithm>
#include <cmath>

namespace
{
// Kept free at the right when the wrap width is worked out: a pane 300 wide with a left indent of
// 4 wraps at 294.
constexpr int rightEdgeSpace = 2;

// Line breaking treats just the plain space as a gap. A tab or a no-break space counts as part of
// a word here, although double-click selection stops at any whitespace.
bool isSpaceChar (char32_t c) noexcept   { return c == U' '; }

// The length is in characters and the source needs no terminator, so a piece from the middle of a
// run can be converted directly.
juce::String toJuceString (const char32_t* start, int length)
{
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (start)),
                         (size_t) length);
}

// One array element per code point makes a text index the same as an array index, which UTF-8
// would not give for characters outside ASCII.
std::u32string toUtf32 (const juce::String& text)
{
    std::u32string result;
    result.reserve ((size_t) text.length());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        result.push_back ((char32_t) p.getAndAdvance());

    return result;
}
}

//==============================================================================
RichTextPane::FontMetrics::FontMetrics (const juce::Font& f)
    : font (f), height (f.getHeight()), ascent (f.getAscent())
{
    // A negative width marks a character not measured yet. Zero could not serve, because a
    // character may really have no width.
    widths.fill (-1.0f);
}

float RichTextPane::FontMetrics::widthOf (const char32_t* text, int length)
{
    // Advances are added up without kerning, which is close enough for
    // breaking lines; characters are drawn with the font's own spacing.
    float total = 0;

    for (int i = 0; i < length; ++i)
    {
        const auto c = text[i];

        // The first 256 code points are measured once per font and then read from the table;
        // others are measured on each call, which keeps the table small.
        if (c < 256)
        {
            auto& w = widths[(size_t) c];

            if (w < 0)
                w = font.getStringWidthFloat (juce::String::charToString ((juce::juce_wchar) c));

            total += w;
        }
        else
        {
            total += font.getStringWidthFloat (juce::String::charToString ((juce::juce_wchar) c));
        }
    }

    return total;
}

// Returns the one shared entry for a font, creating it at first use. Runs keep a plain pointer to
// it, which stays valid as the vector grows because each entry is allocated on its own.
RichTextPane::FontMetrics& RichTextPane::metricsFor (const juce::Font& font)
{
    for (auto& m : fontMetrics)
        if (m->font == font)
            return *m;

    fontMetrics.push_back (std::make_unique<FontMetrics> (font));
    return *fontMetrics.back();
}

//==============================================================================
RichTextPane::RichTextPane()
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::NormalCursor);

    // Auto-hide is off and the bar is added hidden, so its visibility is decided by
    // updateScrollBar.
    scrollBar.setAutoHide (false);
    scrollBar.addListener (this);
    addChildComponent (scrollBar);

    // Even without text this creates one empty line, so the code that looks up a line can index
    // the result of findLine without checking for an empty list.
    layoutFrom (0);
}

RichTextPane::~RichTextPane()
{
    scrollBar.removeListener (this);
}

//==============================================================================
void RichTextPane::clear()
{
    // Runs point into fontMetrics, so both have to be emptied together; a run that outlived its
    // metrics would leave layoutFrom with a dangling pointer.
    runs.clear();
    fontMetrics.clear();
    totalChars = 0;
    caretPosition = 0;
    dragAnchor = 0;
    selection = {};

    // Overlays are held through weak pointers, so one that has been deleted elsewhere gives null
    // and is skipped. The others are detached, not deleted.
    for (auto& overlay : overlays)
        if (auto* c = overlay.component.getComponent())
            removeChildComponent (c);

    overlays.clear();
    layoutFrom (0);
    setViewPositionY (0);
    repaint();
}

void RichTextPane::appendText (const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    if (text.isEmpty())
        return;

    auto chars = toUtf32 (text);
    // Taken before the characters may be moved into a new run, since the moved-from string no
    // longer has a dependable size.
    const auto length = (int) chars.size();

    // Text in the same style extends the last run instead of starting another. Run numbers and
    // offsets held by earlier lines stay valid, and a word that arrives in two pieces is measured
    // as one.
    if (! runs.empty() && runs.back().colour == colour && runs.back().font == font)
        runs.back().chars += chars;
    else
        runs.push_back ({ std::move (chars), font, colour, totalChars, &metricsFor (font) });

    // Increased after the run is stored, because a new run takes the old total as its start index.
    totalChars += length;

    // Only the last line can change when text is added after it.
    layoutFrom (lines.empty() ? 0 : lines.size() - 1);
    updateScrollBar();
    repaint();
}

juce::String RichTextPane::getText() const
{
    return getTextInRange ({ 0, totalChars });
}

juce::String RichTextPane::getTextInRange (juce::Range<int> range) const
{
    // Clipping first lets callers pass ranges that reach past the text; what lies outside is
    // dropped.
    range = range.getIntersectionWith ({ 0, totalChars });

    if (range.isEmpty())
        return {};

    juce::MemoryOutputStream text;

    for (auto& run : runs)
    {
        const juce::Range<int> runRange (run.start, run.start + (int) run.chars.size());
        const auto part = runRange.getIntersectionWith (range);

        // The overlap is in text indexes and is turned into an offset within the run. For a run
        // starting at 10 with 5 characters and a range of 12 to 20, the overlap is 12 to 15, so 3
        // characters are copied from offset 2.
        if (! part.isEmpty())
            text << toJuceString (run.chars.data() + (part.getStart() - run.start), part.getLength());
    }

    return text.toUTF8();
}

//==============================================================================
void RichTextPane::setFont (const juce::Font& font)
{
    currentFont = font;

    // The empty line at the end takes its height from this font.
    if (! lines.empty() && lines.back().startIndex == totalChars)
    {
        layoutFrom (lines.size() - 1);
        updateScrollBar();
    }
}

void RichTextPane::setIndents (int newLeftIndent, int newTopIndent)
{
    leftIndent = newLeftIndent;
    topIndent = newTopIndent;
    layoutFrom (0);
    updateScrollBar();
    repaint();
}

void RichTextPane::setLineSpacing (float spacing)
{
    // The lower limit keeps line heights above zero, so that line positions keep rising and the
    // binary search in findLine works.
    lineSpacing = juce::jmax (0.1f, spacing);
    layoutFrom (0);
    updateScrollBar();
    repaint();
}

void RichTextPane::setScrollbarsShown (bool shouldBeShown)
{
    scrollbarsShown = shouldBeShown;
    updateScrollBar();
}

//==============================================================================
void RichTextPane::setCaretPosition (int newIndex)
{
    caretPosition = juce::jlimit (0, totalChars, newIndex);
    // Moving the anchor along makes a later Shift-click extend the selection from this caret
    // position.
    dragAnchor = caretPosition;
    selection = juce::Range<int>::emptyRange (caretPosition);
    scrollToShow (caretPosition);
    repaint();
}

void RichTextPane::moveCaretToTop (bool selecting)
{
    if (selecting)
        setHighlightedRegion ({ 0, selection.getEnd() });
    else
        setCaretPosition (0);
}

void RichTextPane::moveCaretToEnd (bool selecting)
{
    if (selecting)
        setHighlightedRegion ({ selection.getStart(), totalChars });
    else
        setCaretPosition (totalChars);
}

// Leaves dragAnchor and the scroll position alone, so that several Shift-clicks in a row all
// select from the same anchor.
void RichTextPane::setHighlightedRegion (juce::Range<int> region)
{
    selection = region.getIntersectionWith ({ 0, totalChars });
    caretPosition = selection.getEnd();
    repaint();
}

//==============================================================================
float RichTextPane::wrapWidth() const
{
    // At least 1, so that layout also works before the component has been given a size.
    return (float) juce::jmax (1, getWidth() - leftIndent - rightEdgeSpace);
}

// Lays out again from the given line to the end of the text and leaves the lines before it
// untouched. A line holds the run and offset where it starts, its text index and its y, which is
// all that is needed to resume there; this is why appending text costs one line of rework and not
// the whole document.
void RichTextPane::layoutFrom (size_t lineIndex)
{
    const auto width = wrapWidth();
    laidOutWidth = width;

    Line line;

    if (lineIndex < lines.size())
        line = lines[lineIndex];
    else
        lineIndex = lines.size();

    if (lineIndex == 0)
        line = Line();

    // The starting line was copied above, so it can be dropped here with all later lines.
    // Fragments are stored in line order, so cutting at its first fragment removes just those of
    // the dropped lines.
    lines.resize (lineIndex);
    fragments.resize ((size_t) line.firstFragment);

    line.numFragments = 0;
    line.height = line.ascent = 0;
    line.endIndex = line.startIndex;

    float x = 0;
    auto closeLine = [&] (int nextRun, int nextOffset)
    {
        if (line.height <= 0)
        {
            line.height = currentFont.getHeight() * lineSpacing;
            line.ascent = currentFont.getAscent();
        }

        lines.push_back (line);

        Line next;
        next.firstFragment = (int) fragments.size();
        // The next line may start at the very end of a run, as after a final line break. The main
        // loop then finds nothing left in that run and goes on to the next one, and if the run is
        // extended later the offset is already right.
        next.startRun = nextRun;
        next.startOffset = nextOffset;
        next.startIndex = next.endIndex = line.endIndex;
        next.y = line.y + line.height;
        line = next;
        x = 0;
    };

    auto addToLine = [&] (int runIndex, int begin, int end, float w)
    {
        auto& run = runs[(size_t) runIndex];

        if (line.numFragments > 0)
        {
            auto& last = fragments.back();

            // Neighbouring pieces of one run are joined, so "ab cd" in one style becomes a single
            // fragment from 0 to 5 and is drawn in one go with the font's own spacing. Height and
            // ascent need no update, as the font is the same.
            if (last.run == runIndex && last.end == begin)
            {
                last.end = end;
                last.width += w;
                x += w;
                line.endIndex = run.start + end;
                return;
            }
        }

        fragments.push_back ({ runIndex, begin, end, x, w });
        ++line.numFragments;
        x += w;
        line.endIndex = run.start + end;
        // Spacing scales the height but not the ascent, so the extra room falls below the text: a
        // font height of 14 with spacing 1.5 gives a line of 21 with the glyphs at its top. The
        // tallest font on the line decides.
        line.height = juce::jmax (line.height, run.metrics->height * lineSpacing);
        line.ascent = juce::jmax (line.ascent, run.metrics->ascent);
    };

    for (int r = line.startRun; r < (int) runs.size(); ++r)
    {
        auto& run = runs[(size_t) r];
        const auto& chars = run.chars;
        const auto length = (int) chars.size();
        int pos = (r == line.startRun) ? line.startOffset : 0;

        while (pos < length)
        {
            const auto c = chars[(size_t) pos];

            // The line break belongs to the line it ends, with no width, so that each character of
            // the text lies in some fragment and indexes stay continuous.
            if (c == U'\n')
            {
                addToLine (r, pos, pos + 1, 0.0f);
                ++pos;
                closeLine (r, pos);
                continue;
            }

            int end = pos + 1;
            const bool spaces = isSpaceChar (c);

            // Collects a stretch of only spaces or only other characters. It stops at the end of
            // the run, so a word written in two styles is measured as two pieces and can wrap
            // between them.
            while (end < length && chars[(size_t) end] != U'\n' && isSpaceChar (chars[(size_t) end]) == spaces)
                ++end;

            const auto tokenWidth = run.metrics->widthOf (chars.data() + pos, end - pos);

            // Spaces may hang over the right edge; words move to the next line.
            if (spaces || x + tokenWidth <= width)
            {
                addToLine (r, pos, end, tokenWidth);
                pos = end;
                continue;
            }

            // Something is already on this line, so it is closed and the same word is tried again
            // at x = 0. The position has not moved, so nothing is lost.
            if (x > 0)
            {
                closeLine (r, pos);
                continue;
            }

            // A word wider than a whole line is broken between characters.
            int fitted = pos;
            float fittedWidth = 0;

            while (fitted < end)
            {
                const auto w = fittedWidth + run.metrics->widthOf (chars.data() + fitted, 1);

                // The first character is accepted even if it is too wide, otherwise the loop would
                // never advance in a very narrow pane. With a width of 50 and characters of 20,
                // two fit (40) and the third (60) goes to the next line.
                if (w > width && fitted > pos)
                    break;

                fittedWidth = w;
                ++fitted;
            }

            addToLine (r, pos, fitted, fittedWidth);
            pos = fitted;

            if (pos < length)
                closeLine (r, pos);
        }
    }

    // The line after the last character is always there, empty or not.
    if (line.height <= 0)
    {
        line.height = currentFont.getHeight() * lineSpacing;
        line.ascent = currentFont.getAscent();
    }

    lines.push_back (line);
    positionOverlays();
}

int RichTextPane::getContentHeight() const
{
    if (lines.empty())
        return topIndent;

    return topIndent + (int) std::ceil (lines.back().y + lines.back().height);
}

int RichTextPane::findLine (float textY) const
{
    auto it = std::upper_bound (lines.begin(), lines.end(), textY,
                                [] (float y, const Line& l) { return y < l.y; });
    return juce::jmax (0, (int) std::distance (lines.begin(), it) - 1);
}

juce::String RichTextPane::fragmentText (const Fragment& f) const
{
    auto& run = runs[(size_t) f.run];
    return toJuceString (run.chars.data() + f.begin, f.end - f.begin);
}

std::vector<float> RichTextPane::fragmentOffsets (const Fragment& f) const
{
    // x of every character boundary of the fragment, relative to its start.
    const auto count = f.end - f.begin;
    std::vector<float> offsets ((size_t) count + 1, 0.0f);

    juce::Array<int> glyphs;
    juce::Array<float> xOffsets;
    runs[(size_t) f.run].font.getGlyphPositions (fragmentText (f), glyphs, xOffsets);

    // Returns one more entry than there are characters, so the end boundary can be looked up too.
    // If the font reports fewer positions than that, the last one is repeated.
    for (int i = 0; i <= count; ++i)
        offsets[(size_t) i] = xOffsets.isEmpty() ? 0.0f : xOffsets[juce::jmin (i, xOffsets.size() - 1)];

    // A line break has no width.
    if (count > 0 && runs[(size_t) f.run].chars[(size_t) f.end - 1] == U'\n')
        offsets[(size_t) count] = offsets[(size_t) count - 1];

    return offsets;
}

// Gives the caret position nearest to a point, and so has an answer for any point: above the text
// it is 0, below it the end.
int RichTextPane::getTextIndexAt (juce::Point<int> position) const
{
    const auto textY = (float) (position.y + scrollY - topIndent);
    const auto textX = (float) (position.x - leftIndent);

    if (textY < 0)
        return 0;

    auto& line = lines[(size_t) findLine (textY)];

    if (textY >= line.y + line.height)
        return totalChars;

    for (int i = 0; i < line.numFragments; ++i)
    {
        auto& f = fragments[(size_t) (line.firstFragment + i)];
        const auto offsets = fragmentOffsets (f);

        for (int c = 0; c < f.end - f.begin; ++c)
        {
            // The middle of a character decides the side: for one spanning 10 to 18, an x of 13
            // gives the index before it and 15 the index after it.
            const auto mid = f.x + (offsets[(size_t) c] + offsets[(size_t) c + 1]) * 0.5f;

            if (textX < mid)
                return runs[(size_t) f.run].start + f.begin + c;
        }
    }

    // Past the end of the line: before its line break, if it has one.
    if (line.endIndex > line.startIndex && line.endIndex <= totalChars)
    {
        auto text = getTextInRange ({ line.endIndex - 1, line.endIndex });

        if (text == "\n")
            return line.endIndex - 1;
    }

    return line.endIndex;
}

// Unlike getTextIndexAt, this accepts only a point that is on a character and returns -1 for the
// margins and the space after a line.
int RichTextPane::getCharacterIndexAt (juce::Point<int> position) const
{
    const auto textY = (float) (position.y + scrollY - topIndent);
    const auto textX = (float) (position.x - leftIndent);

    if (textY < 0 || textX < 0)
        return -1;

    auto& line = lines[(size_t) findLine (textY)];

    if (textY >= line.y + line.height)
        return -1;

    for (int i = 0; i < line.numFragments; ++i)
    {
        auto& f = fragments[(size_t) (line.firstFragment + i)];

        if (textX < f.x || textX >= f.x + f.width)
            continue;

        const auto offsets = fragmentOffsets (f);

        for (int c = 0; c < f.end - f.begin; ++c)
            if (textX < f.x + offsets[(size_t) c + 1])
                return runs[(size_t) f.run].start + f.begin + c;
    }

    return -1;
}

// The result includes the indents but not the scroll offset, so callers must subtract scrollY to
// get a position in the component. An index where a wrapped line ends and the next begins is
// placed at the start of the next line.
juce::Rectangle<int> RichTextPane::getCaretRectangleFor (int index) const
{
    index = juce::jlimit (0, totalChars, index);

    // The caret is on the last line that starts at or before it.
    auto it = std::upper_bound (lines.begin(), lines.end(), index,
                                [] (int i, const Line& l) { return i < l.startIndex; });
    auto& line = *(it == lines.begin() ? it : std::prev (it));

    float x = 0;

    for (int i = 0; i < line.numFragments; ++i)
    {
        auto& f = fragments[(size_t) (line.firstFragment + i)];
        const auto fragmentStart = runs[(size_t) f.run].start + f.begin;
        const auto fragmentEnd = runs[(size_t) f.run].start + f.end;

        if (index >= fragmentStart && index <= fragmentEnd)
        {
            x = f.x + fragmentOffsets (f)[(size_t) (index - fragmentStart)];
            break;
        }

        x = f.x + f.width;
    }

    return juce::Rectangle<float> (x + (float) leftIndent, line.y + (float) topIndent, 2.0f, line.height)
               .toNearestInt();
}

juce::Rectangle<int> RichTextPane::getCharacterBounds (int index) const
{
    if (index < 0 || index >= totalChars)
        return {};

    const auto start = getCaretRectangleFor (index);
    auto end = getCaretRectangleFor (index + 1);

    // The following caret position is on another line for the last character of a line, so its x
    // says nothing about the width; a width of 1 is used instead.
    if (end.getY() != start.getY())
        end = start.withX (start.getX() + 1);

    return juce::Rectangle<int> (start.getX(), start.getY() - scrollY,
                                 juce::jmax (1, end.getX() - start.getX()), start.getHeight());
}

//==============================================================================
void RichTextPane::updateScrollBar()
{
    const auto contentHeight = getContentHeight();
    const bool needed = scrollbarsShown && contentHeight > getHeight();

    // No notification is sent, because the bar is being told of a change here and must not report
    // it back through scrollBarMoved.
    scrollBar.setRangeLimits (0.0, (double) juce::jmax (contentHeight, getHeight()), juce::dontSendNotification);
    scrollBar.setCurrentRange ((double) scrollY, (double) getHeight(), juce::dontSendNotification);
    scrollBar.setVisible (needed);

    // Shorter content or a taller pane can leave the view past the end. A negative target is fine,
    // since setViewPositionY clamps it to 0.
    if (scrollY > juce::jmax (0, contentHeight - getHeight()))
        setViewPositionY (contentHeight - getHeight());
}

void RichTextPane::setViewPositionY (int y)
{
    y = juce::jlimit (0, juce::jmax (0, getContentHeight() - getHeight()), y);

    if (y != scrollY)
    {
        scrollY = y;
        scrollBar.setCurrentRangeStart ((double) scrollY, juce::dontSendNotification);
        positionOverlays();
        repaint();
    }
}

void RichTextPane::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    setViewPositionY (juce::roundToInt (newRangeStart));
}

void RichTextPane::scrollToShow (int index)
{
    const auto caret = getCaretRectangleFor (index);

    if (caret.getY() < scrollY)
        setViewPositionY (caret.getY() - topIndent);
    else if (caret.getBottom() > scrollY + getHeight())
        setViewPositionY (caret.getBottom() - getHeight());
}

// The bounds count from the top of the content and are shifted just by scrolling. The component
// passes mouse clicks through, so the text under it can still be selected, and the scroll bar is
// kept in front of it.
void RichTextPane::addOverlay (juce::Component& component, juce::Rectangle<int> boundsInText)
{
    component.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (component);
    overlays.push_back ({ &component, boundsInText });
    scrollBar.toFront (false);
    positionOverlays();
}

void RichTextPane::positionOverlays()
{
    for (auto& overlay : overlays)
        if (auto* c = overlay.component.getComponent())
            c->setBounds (overlay.boundsInText.translated (0, -scrollY));
}

//==============================================================================
void RichTextPane::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::TextEditor::backgroundColourId));

    const auto clip = g.getClipBounds();
    const auto firstY = (float) (clip.getY() + scrollY - topIndent);
    const auto lastY = (float) (clip.getBottom() + scrollY - topIndent);
    const auto highlight = findColour (juce::TextEditor::highlightColourId);
    const auto highlightedText = findColour (juce::TextEditor::highlightedTextColourId);

    for (auto l = (size_t) findLine (firstY); l < lines.size() && lines[l].y <= lastY; ++l)
    {
        auto& line = lines[l];
        // All fragments of a line share one baseline, set by the largest ascent, so different font
        // sizes stand on the same level.
        const auto baseline = (float) (topIndent - scrollY) + line.y + line.ascent;

        for (int i = 0; i < line.numFragments; ++i)
        {
            auto& f = fragments[(size_t) (line.firstFragment + i)];
            auto& run = runs[(size_t) f.run];
            const auto x = (float) leftIndent + f.x;

            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (run.font, fragmentText (f).trimCharactersAtEnd ("\n"), x, baseline);

            g.setColour (run.colour);
            glyphs.draw (g);

            const juce::Range<int> range (run.start + f.begin, run.start + f.end);
            const auto selected = range.getIntersectionWith (selection);

            // Selected text is painted over the normal text: the clip is narrowed to the
            // selection, the highlight covers the glyphs already drawn, and they are drawn again
            // in the highlighted colour. This also works when a selection edge cuts through a
            // glyph.
            if (! selected.isEmpty())
            {
                const auto offsets = fragmentOffsets (f);
                const auto left = x + offsets[(size_t) (selected.getStart() - range.getStart())];
                const auto right = x + offsets[(size_t) (selected.getEnd() - range.getStart())];
                // The minimum width of 3 makes a selected line break visible, as on an empty line,
                // where left and right are equal.
                const juce::Rectangle<float> area (left, (float) (topIndent - scrollY) + line.y,
                                                   juce::jmax (right - left, 3.0f), line.height);

                juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (area.getSmallestIntegerContainer());
                g.setColour (highlight);
                g.fillRect (area);
                g.setColour (highlightedText);
                glyphs.draw (g);
            }
        }
    }
}

void RichTextPane::paintOverChildren (juce::Graphics& g)
{
    const auto outline = findColour (juce::TextEditor::outlineColourId);

    if (! outline.isTransparent())
    {
        g.setColour (outline);
        g.drawRect (getLocalBounds());
    }
}

void RichTextPane::resized()
{
    const auto thickness = getLookAndFeel().getDefaultScrollbarWidth();
    scrollBar.setBounds (getWidth() - thickness, 0, thickness, getHeight());

    // Line breaks depend on the width alone, so a change of height skips the new layout and just
    // updates the scroll range.
    if (! juce::approximatelyEqual (wrapWidth(), laidOutWidth))
        layoutFrom (0);

    updateScrollBar();
}

//==============================================================================
void RichTextPane::mouseDown (const juce::MouseEvent& e)
{
    // A right-click leaves the selection as it is, so that it is still there for a context menu.
    if (e.mods.isPopupMenu())
        return;

    const auto index = getTextIndexAt (e.getPosition());

    if (e.mods.isShiftDown())
    {
        // The range is ordered whichever side was clicked: with the anchor at 10, a click at 4
        // selects 4 to 10.
        setHighlightedRegion (juce::Range<int>::between (dragAnchor, index));
    }
    else
    {
        dragAnchor = index;
        caretPosition = index;
        selection = juce::Range<int>::emptyRange (index);
        repaint();
    }
}

void RichTextPane::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    const auto index = getTextIndexAt (e.getPosition());
    selection = juce::Range<int>::between (dragAnchor, index);
    caretPosition = index;

    // Dragging beyond the top or bottom edge scrolls by 10 pixels with each drag event, up to the
    // ends of the content.
    if (e.y < 0)
        setViewPositionY (scrollY - 10);
    else if (e.y > getHeight())
        setViewPositionY (scrollY + 10);

    repaint();
}

void RichTextPane::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Selects the word under the mouse, within its line.
    const auto index = getCharacterIndexAt (e.getPosition());

    if (index < 0)
        return;

    auto& line = lines[(size_t) findLine ((float) (e.y + scrollY - topIndent))];
    const auto text = toUtf32 (getTextInRange ({ line.startIndex, line.endIndex }));
    auto start = index - line.startIndex, end = start;
    const auto length = (int) text.size();

    // Both ends start at the clicked character and move out to the nearest whitespace. On a space
    // right after a word the end stays put and the start moves back, so that word is selected.
    while (start > 0 && ! juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) text[(size_t) start - 1]))
        --start;

    while (end < length && ! juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) text[(size_t) end]))
        ++end;

    setHighlightedRegion ({ line.startIndex + start, line.startIndex + end });
}

void RichTextPane::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (getContentHeight() <= getHeight())
    {
        // Nothing to scroll here: an enclosing viewport may take the wheel.
        Component::mouseWheelMove (e, wheel);
        return;
    }

    // A positive wheel delta moves towards the top: 0.5 scrolls up by 128 pixels.
    setViewPositionY (scrollY - juce::roundToInt (wheel.deltaY * 256.0f));
}

bool RichTextPane::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0))
    {
        if (! selection.isEmpty())
            juce::SystemClipboard::copyTextToClipboard (getHighlightedText());

        // The copy shortcut counts as handled even with nothing selected, so it is not passed on
        // to a parent component.
        return true;
    }

    if (key == juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0))
    {
        setHighlightedRegion ({ 0, totalChars });
        return true;
    }

    // The navigation keys scroll the view and leave the caret and selection alone. Their targets
    // may lie outside the content, as the one for the End key does, because setViewPositionY
    // clamps them.
    if (key == juce::KeyPress::homeKey)  { setViewPositionY (0); return true; }
    if (key == juce::KeyPress::endKey)   { setViewPositionY (getContentHeight()); return true; }
    if (key == juce::KeyPress::pageUpKey)   { setViewPositionY (scrollY - getHeight()); return true; }
    if (key == juce::KeyPress::pageDownKey) { setViewPositionY (scrollY + getHeight()); return true; }
    if (key == juce::KeyPress::upKey)    { setViewPositionY (scrollY - 20); return true; }
    if (key == juce::KeyPress::downKey)  { setViewPositionY (scrollY + 20); return true; }

    return false;
}
