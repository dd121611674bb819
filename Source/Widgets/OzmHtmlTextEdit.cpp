/*
 * Turns markup into text runs, overlaid pictures and link ranges, and answers the mouse over them.
 * appendHtml has the parser produce all three and feeds them to the view; the mouse handlers go
 * the other way, from a point to a character index to a link. Style state lives in the parser, so
 * the editor's font is copied from it after each change. The editor either sits directly in this
 * component or, in the mobile style, inside the viewport under a drag cover, and resized lays out
 * both arrangements.
 */
#include "Widgets/OzmHtmlTextEdit.h"

#include "Platform/Platform.h"
#include "Widgets/ColourContrast.h"

namespace
{
constexpr int tooltipHeight = 25;
}

OzmHtmlTextEdit::OzmHtmlTextEdit()
{
    editor = std::make_unique<RichTextPane>();
    editor->setScrollbarsShown (false);
    editor->setLineSpacing (1.1f);
    editor->setIndents (5, 20);
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);

    // Selected text stays readable: the highlight contrasts with the
    // background and the selected text with the highlight.
    const auto highlight = ColourContrast::getContrastingColour (findColour (juce::TextEditor::backgroundColourId));
    editor->setColour (juce::TextEditor::highlightColourId, highlight);
    editor->setColour (juce::TextEditor::highlightedTextColourId, ColourContrast::getContrastingColour (highlight));

    addAndMakeVisible (*editor);

    onWebLinkClicked = [] (const juce::String& url) { Platform::openWebAddress (url); };

    Reset (true);
    showLinkTooltip = true;
    mobileStyle = false;
    resized();

    // Moves and clicks over the text, the pictures and the drag cover come here too.
    editor->addMouseListener (this, true);
}

OzmHtmlTextEdit::~OzmHtmlTextEdit()
{
    // The pictures and the cover lie over the editor and the viewport may be showing it, so all
    // are detached while it still exists.
    editor->removeMouseListener (this);
    imageComponents.clear();
    viewport.setViewedComponent (nullptr, false);
    dragCover.reset();
}

//==============================================================================
void OzmHtmlTextEdit::setMobileStyle (bool mobile)
{
    mobileStyle = mobile;

    if (mobile)
    {
        // A transparent cover takes the mouse over the text, so that nothing
        // is selected and drags reach the viewport.
        dragCover = std::make_unique<juce::Component>();
        editor->addAndMakeVisible (*dragCover);

        // The false leaves ownership of the editor with the unique_ptr; the viewport only shows
        // it.
        viewport.setViewedComponent (editor.get(), false);
        viewport.setScrollBarsShown (false, false, true, false);
        viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
        addAndMakeVisible (viewport);
    }
    else
    {
        dragCover.reset();

        if (viewport.getViewedComponent() == editor.get())
        {
            viewport.setViewedComponent (nullptr, false);
            removeChildComponent (&viewport);
            addAndMakeVisible (*editor);
        }
    }

    resized();
}

void OzmHtmlTextEdit::setVerticalScrollBar (bool show)
{
    editor->setScrollbarsShown (show && ! mobileStyle);
    viewport.setScrollBarsShown (show && mobileStyle, false, true, false);
}

void OzmHtmlTextEdit::Reset (bool resetStyle)
{
    // Link ranges are character indices into the text, so they have to go together with it. The
    // font is read after parser.reset, which may change it.
    links.clearQuick();
    editor->clear();
    imageComponents.clear();
    parser.reset (resetStyle);
    editor->setFont (parser.currentFont);
    editor->setCaretPosition (0);
}

void OzmHtmlTextEdit::doSetFont()
{
    parser.applyFont();
    editor->setFont (parser.currentFont);
}

void OzmHtmlTextEdit::parseInlineStyle (const juce::String& css, bool saveFirst)
{
    parser.parseInlineStyle (css, saveFirst);
    editor->setFont (parser.currentFont);
}

void OzmHtmlTextEdit::appendHtml (const juce::String& html)
{
    const auto result = parser.parse (html);

    // Pictures are placed once the text before them is laid out.
    size_t nextPicture = 0;

    for (auto& run : result.runs)
    {
        // A picture goes in before the first run that starts at or after its index, so its top is
        // measured from the text already appended. With runs at 0 and 12 and a picture at 12, the
        // first run is added, then the picture, then the second run. The loop expects pictures in
        // ascending textIndex.
        while (nextPicture < result.pictures.size() && result.pictures[nextPicture].textIndex <= run.start)
            placePicture (result.pictures[nextPicture++]);

        editor->appendText (run.text, run.font, run.colour);
    }

    while (nextPicture < result.pictures.size())
        placePicture (result.pictures[nextPicture++]);

    // linkIndexAt compares these ranges with indices into the whole text, so they must count from
    // the last Reset and not from the start of this markup.
    links.addArray (result.links);
    editor->setFont (parser.currentFont);
    editor->setCaretPosition (editor->getTotalNumChars());

    // The text area never shrinks below the view, but does shrink back when
    // shorter content replaces longer content.
    textHeight = juce::jmax (getHeight(), editor->getContentHeight());

    if (mobileStyle)
        resized();
}

void OzmHtmlTextEdit::placePicture (const HtmlMarkupParser::Picture& picture)
{
    auto* component = imageComponents.add (std::make_unique<juce::ImageComponent> (picture.src));
    component->setImage (picture.image, juce::RectanglePlacement::centred);

    // The picture stands at the line where the text goes on; the line breaks
    // that follow it make room below.
    const auto top = editor->getCaretRectangleFor (editor->getTotalNumChars()).getY();
    editor->addOverlay (*component, { editor->getLeftIndent(), top, picture.width, picture.height });
}

//==============================================================================
int OzmHtmlTextEdit::linkIndexAt (const juce::MouseEvent& e) const
{
    // The event may come from a child such as the drag cover, so its position is converted to the
    // editor's coordinates first.
    const auto index = editor->getCharacterIndexAt (e.getEventRelativeTo (editor.get()).getPosition());

    if (index < 0)
        return -1;

    for (int i = 0; i < links.size(); ++i)
        if (links.getReference (i).range.contains (index))
            return i;

    return -1;
}

void OzmHtmlTextEdit::setLinkCursor (bool overLink)
{
    const auto newCursor = overLink ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
    editor->setMouseCursor (newCursor);

    if (dragCover != nullptr)
        dragCover->setMouseCursor (newCursor);
}

void OzmHtmlTextEdit::mouseMove (const juce::MouseEvent& e)
{
    // The old hover state is dropped before the new position is tested, so moving off a link, or
    // from one to another, does not leave the old box behind.
    if (editor->getMouseCursor() != juce::MouseCursor::NormalCursor || tooltipVisible)
    {
        setLinkCursor (false);
        tooltipVisible = false;
        repaint();
    }

    const auto linkIndex = linkIndexAt (e);

    if (linkIndex < 0)
        return;

    setLinkCursor (true);
    const auto& url = links.getReference (linkIndex).url;

    if (url.startsWithIgnoreCase ("http") && showLinkTooltip)
    {
        tooltipVisible = true;
        tooltipText = url;
        // Rounded up so the address is not cut short, plus 10 pixels of margin: a width of 120.3
        // gives 131.
        tooltipWidth = (int) std::ceil (tooltipFont.getStringWidthFloat (url)) + 10;
        tooltipPosition = e.getEventRelativeTo (this).getPosition() + juce::Point<int> (15, 15);
        repaint();
    }
}

void OzmHtmlTextEdit::mouseUp (const juce::MouseEvent& e)
{
    // A drag that scrolls or selects is not a click on the link it ends over.
    if (e.mouseWasDraggedSinceMouseDown() || e.mods.isPopupMenu())
        return;

    const auto linkIndex = linkIndexAt (e);

    if (linkIndex < 0)
        return;

    // A copy, not a reference: the callback may call Reset, which empties links while the address
    // is still in use.
    const auto url = links.getReference (linkIndex).url;

    if (url.startsWithIgnoreCase ("http"))
    {
        if (onWebLinkClicked != nullptr)
            onWebLinkClicked (url);
    }
    else if (onLinkClicked != nullptr)
    {
        onLinkClicked (url);
    }
}

juce::Rectangle<int> OzmHtmlTextEdit::getTooltipBounds() const
{
    // Keeps the box from running past the right and bottom edges: at x 250 in a width of 300, a
    // box 131 wide moves to 169.
    auto x = tooltipPosition.x < 0 ? 0 : juce::jmin (tooltipPosition.x, getWidth() - tooltipWidth);
    auto y = tooltipPosition.y < 0 ? 0 : juce::jmin (tooltipPosition.y, getHeight() - tooltipHeight);
    return { x, y, tooltipWidth, tooltipHeight };
}

void OzmHtmlTextEdit::paintOverChildren (juce::Graphics& g)
{
    if (! tooltipVisible)
        return;

    const auto box = getTooltipBounds();
    tooltipPosition = box.getPosition();

    g.setColour (juce::Colours::beige);
    g.fillRoundedRectangle (box.toFloat(), 5.0f);
    g.setColour (juce::Colours::black);
    g.setFont (tooltipFont);
    g.drawText (tooltipText, box, juce::Justification::centred, true);
}

void OzmHtmlTextEdit::resized()
{
    // The bar's thickness is taken off in both styles, shown or not, so the editor has the same
    // width in either.
    const auto width = getWidth() - viewport.getScrollBarThickness();

    if (mobileStyle)
    {
        // The whole text is laid out at the new width, then the editor is
        // made as tall as the text so that the viewport scrolls it.
        editor->setSize (width, juce::jmax (editor->getHeight(), getHeight()));
        textHeight = juce::jmax (getHeight(), editor->getContentHeight());
        editor->setBounds (0, 0, width, textHeight);
    }
    else
    {
        editor->setBounds (0, 0, width, getHeight());
    }

    if (dragCover != nullptr)
    {
        // The cover copies the editor's size, so it is set after it, and is raised above pictures
        // added since; the false keeps it from taking keyboard focus.
        dragCover->setBounds (editor->getLocalBounds());
        dragCover->toFront (false);
        viewport.setBounds (getLocalBounds());
    }
}
