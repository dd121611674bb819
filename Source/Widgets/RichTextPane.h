#pragma once

#include <array>
#include <memory>
#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    A read-only, multi-line, word-wrapped text display made of runs that each
    keep their own font and colour.

    It takes the place of a read-only juce::TextEditor where a lot of styled
    text is appended: text is added in whole runs and laid out once, so
    appending costs time in proportion to the appended text only, however
    long the content already is. The last line is laid out again when text is
    added after it; a change of width lays out everything once.

    The pane offers the parts of the juce::TextEditor interface that a
    read-only view needs (caret, selection, indents, line spacing, scroll bar,
    font for new text) and uses the same colour identifiers:
    juce::TextEditor::backgroundColourId, highlightColourId,
    highlightedTextColourId and outlineColourId. The mouse selects text and
    Ctrl+C (Cmd+C) copies it.

    Other components can be laid over the text (pictures): they are children
    of the pane, placed in text coordinates, and scroll with the text.
*/
class RichTextPane : public juce::Component,
                     private juce::ScrollBar::Listener
{
public:
    RichTextPane();
    ~RichTextPane() override;

    //==============================================================================
    /** Removes all text and every laid-over component (without deleting them). */
    void clear();

    /** Appends text in the given font and colour. */
    void appendText (const juce::String& text, const juce::Font& font, juce::Colour colour);

    /** Returns all the text. */
    juce::String getText() const;

    /** Returns the text in a range of character indices. */
    juce::String getTextInRange (juce::Range<int> range) const;

    /** Returns the number of characters. */
    int getTotalNumChars() const noexcept         { return totalChars; }

    //==============================================================================
    /** Sets the font that empty lines take their height from (the font of new text). */
    void setFont (const juce::Font& font);
    const juce::Font& getFont() const noexcept     { return currentFont; }

    void setIndents (int leftIndent, int topIndent);
    int getLeftIndent() const noexcept             { return leftIndent; }
    int getTopIndent() const noexcept              { return topIndent; }

    /** Line height is the tallest font of the line times this factor (default 1). */
    void setLineSpacing (float spacing);
    float getLineSpacing() const noexcept          { return lineSpacing; }

    /** Shows a vertical scroll bar when the text is taller than the pane. */
    void setScrollbarsShown (bool shouldBeShown);
    bool areScrollbarsShown() const noexcept       { return scrollbarsShown; }

    //==============================================================================
    /** Moves the caret, clears the selection and scrolls the caret into view. */
    void setCaretPosition (int newIndex);
    int getCaretPosition() const noexcept          { return caretPosition; }
    void moveCaretToTop (bool selecting);
    void moveCaretToEnd (bool selecting);

    void setHighlightedRegion (juce::Range<int> region);
    juce::Range<int> getHighlightedRegion() const noexcept    { return selection; }
    juce::String getHighlightedText() const                    { return getTextInRange (selection); }

    //==============================================================================
    /** The caret index nearest to a point in the pane's coordinates. */
    int getTextIndexAt (juce::Point<int> position) const;

    /** The index of the character drawn under a point in the pane's
        coordinates, or -1 when the point is not over a character. */
    int getCharacterIndexAt (juce::Point<int> position) const;

    /** The box of a character in the pane's coordinates (scrolling included). */
    juce::Rectangle<int> getCharacterBounds (int index) const;

    /** The caret's box for an index, in text coordinates (indents included, no scrolling). */
    juce::Rectangle<int> getCaretRectangleFor (int index) const;

    /** Top indent plus the height of all laid-out lines; a text that ends
        with a line break has an empty line after it. */
    int getContentHeight() const;

    /** The height of the text area: the content height, but never less than
        the pane's own height. */
    int getTextHeight() const                      { return juce::jmax (getHeight(), getContentHeight()); }

    /** The vertical scroll position in pixels. */
    int getViewPositionY() const noexcept          { return scrollY; }
    void setViewPositionY (int y);

    //==============================================================================
    /** Lays a component over the text at a position in text coordinates. The
        component becomes a visible child of the pane that lets the mouse
        through; the caller keeps owning it. */
    void addOverlay (juce::Component& component, juce::Rectangle<int> boundsInText);

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** @internal */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** @internal */
    bool keyPressed (const juce::KeyPress&) override;

private:
    /** Measures of one font, kept so that laying out text does not ask the
        typeface for every word. */
    struct FontMetrics
    {
        explicit FontMetrics (const juce::Font&);
        float widthOf (const char32_t* text, int length);

        juce::Font font;
        float height = 0, ascent = 0;
        std::array<float, 256> widths;      // advance of each of the first 256 code points; < 0 until measured
    };

    struct Run
    {
        std::u32string chars;
        juce::Font font;
        juce::Colour colour;
        int start = 0;
        FontMetrics* metrics = nullptr;
    };

    struct Fragment
    {
        int run = 0;
        int begin = 0, end = 0;     // code point offsets within the run
        float x = 0, width = 0;
    };

    struct Line
    {
        int firstFragment = 0, numFragments = 0;
        int startRun = 0, startOffset = 0;
        int startIndex = 0, endIndex = 0;
        float y = 0, height = 0, ascent = 0;
    };

    struct Overlay
    {
        juce::Component::SafePointer<juce::Component> component;
        juce::Rectangle<int> boundsInText;
    };

    void layoutFrom (size_t lineIndex);
    float wrapWidth() const;
    int findLine (float textY) const;
    juce::String fragmentText (const Fragment&) const;
    std::vector<float> fragmentOffsets (const Fragment&) const;
    void updateScrollBar();
    void positionOverlays();
    void scrollToShow (int index);
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    FontMetrics& metricsFor (const juce::Font&);

    std::vector<std::unique_ptr<FontMetrics>> fontMetrics;
    std::vector<Run> runs;
    std::vector<Fragment> fragments;
    std::vector<Line> lines;
    std::vector<Overlay> overlays;
    juce::ScrollBar scrollBar { true };

    juce::Font currentFont { 18.0f };
    int totalChars = 0;
    int leftIndent = 4, topIndent = 4;
    float lineSpacing = 1.0f;
    bool scrollbarsShown = true;
    int scrollY = 0;
    int caretPosition = 0;
    int dragAnchor = 0;
    juce::Range<int> selection;
    float laidOutWidth = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RichTextPane)
};
