#pragma once

#include <functional>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Widgets/HtmlMarkupParser.h"
#include "Widgets/RichTextPane.h"

/**
    Shows a small subset of HTML as styled, read-only text with clickable
    links and inline pictures.

    appendHtml() renders markup after the present content; Reset() empties the
    view. Over a link the mouse cursor becomes a pointing hand and a web link
    shows its address in a small box; a click opens a web link in the browser
    and hands any other link to onLinkClicked.

    Supported markup: br, i/em, b/strong, u, a href, font (size, color, face),
    small, big, ul, ol, li, h1 to h4, p and span (with a style attribute), pre,
    img (src, width), comments, and the entities nbsp, amp, quot, lt, gt,
    laquo, raquo and decimal character references. Unknown tags and entities
    are ignored.

    Pictures are looked up as embedded resources by name (the file name with
    "." turned into "_" and "-" removed) through the parser's lookupResource,
    then as files below the working directory.

    In the mobile style the content scrolls by dragging and text cannot be
    selected.
*/
class OzmHtmlTextEdit : public juce::Component
{
public:
    using HyperLink = HtmlMarkupParser::HyperLink;

    OzmHtmlTextEdit();
    ~OzmHtmlTextEdit() override;

    //==============================================================================
    /** Holds the rendered text; the owner may move its caret and set its
        juce::TextEditor::backgroundColourId. */
    std::unique_ptr<RichTextPane> editor;

    /** Called with the address of a clicked link that does not start with "http". */
    std::function<void (const juce::String& url)> onLinkClicked;

    /** Called with the address of a clicked link that starts with "http".
        By default it opens the address in the browser. */
    std::function<void (const juce::String& url)> onWebLinkClicked;

    /** Whether hovering a web link shows its address in a box. */
    bool showLinkTooltip = true;

    /** Reads the markup; its lookupResource finds pictures and typefaces
        (default: the program's embedded resources). */
    HtmlMarkupParser parser;

    //==============================================================================
    /** Switches the touch style on or off: content scrolls by dragging and
        nothing is selected. */
    void setMobileStyle (bool mobile);
    bool isMobileStyle() const noexcept                    { return mobileStyle; }

    /** Shows or hides the vertical scroll bar. */
    void setVerticalScrollBar (bool show);

    /** Empties the view; with resetStyle the default style is restored too,
        otherwise the current style carries over to the next appendHtml. */
    void Reset (bool resetStyle);

    /** Renders markup after the present content. */
    void appendHtml (const juce::String& html);

    /** Applies the current face, height and style bits to text added from now on. */
    void doSetFont();

    /** Applies the declarations of a style attribute to the current style. */
    void parseInlineStyle (const juce::String& css, bool saveFirst);

    //==============================================================================
    /** The links of the content, in the order of their closing tags. */
    const juce::Array<HyperLink>& getLinks() const noexcept          { return links; }

    /** The picture components laid over the text. */
    const juce::OwnedArray<juce::ImageComponent>& getImageComponents() const noexcept { return imageComponents; }

    /** Height of the text area after the last appendHtml. */
    int getTextHeight() const noexcept                     { return textHeight; }

    /** Characters rendered since the last Reset. */
    int getInsertPosition() const noexcept                 { return parser.insertPosition; }

    /** The link colour (yellow by default). */
    void setLinkColour (juce::Colour colour)               { parser.linkColour = colour; }

    /** The address box while it is shown, in this component's coordinates. */
    bool isTooltipVisible() const noexcept                 { return tooltipVisible; }
    juce::String getTooltipText() const                    { return tooltipText; }
    juce::Rectangle<int> getTooltipBounds() const;

    juce::Viewport& getViewport() noexcept                 { return viewport; }
    juce::Component* getDragCover() const noexcept         { return dragCover.get(); }

    //==============================================================================
    /** @internal */
    void mouseMove (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    int linkIndexAt (const juce::MouseEvent&) const;
    void setLinkCursor (bool overLink);
    void placePicture (const HtmlMarkupParser::Picture&);

    bool mobileStyle = false;
    juce::Viewport viewport;
    std::unique_ptr<juce::Component> dragCover;

    int textHeight = 0;
    juce::Array<HyperLink> links;
    juce::OwnedArray<juce::ImageComponent> imageComponents;

    bool tooltipVisible = false;
    juce::String tooltipText;
    juce::Point<int> tooltipPosition;
    int tooltipWidth = 100;
    juce::Font tooltipFont { "Arial", 14.0f, juce::Font::plain };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmHtmlTextEdit)
};
