#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    A horizontally paged picture strip: one picture holding pageCount pages side
    by side, shown one page at a time. The user swipes it, or clicks within 20
    pixels of an edge to step one page (a double-click there jumps to the first
    or the last page); after every scroll it snaps to the nearest page.

    The strip's page count is at least 1 and at most the picture's width, so
    every page is at least one pixel wide. A selector built from an invalid
    picture has no size and shows nothing.

    Message thread only.
*/
class OzmImageSlideSelector : public juce::Viewport,
                              public juce::Timer
{
public:
    OzmImageSlideSelector (const juce::Image& stripImage, int pageCount);
    ~OzmImageSlideSelector() override;

    /** Moves to page p (held within the pages) and snaps there; no callback. */
    void jumpToPage (int page);

    /** The value of a page on the minValue..maxValue range: minValue for the
        first page, maxValue for the last; minValue when there is one page. */
    double valueForPage (int page) const noexcept;

    /** The page of a value on the minValue..maxValue range, truncated and held
        within the pages; the first page when the range is empty. */
    int pageForValue (double value) const noexcept;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;
    void timerCallback() override;

    //==============================================================================
    /** Receives the page index after the user changed the page. */
    std::function<void (int page)> onSelect;

    /** Receives the current page on a plain click in the middle. */
    std::function<void (int page)> onClick;

    int targetOffset = 0;
    int selectedIndex = 0;
    int pageCount = 1;
    int pageWidth = 0, pageHeight = 0;
    bool dragged = true;
    bool showArrows = false;
    double minValue = 0.0, maxValue = 1.0;
    juce::Colour arrowColour { 0xFFFFFFFF };

    juce::ImageComponent strip;
    juce::ComponentAnimator animator;

    /** Width of the zones at either edge where a click steps a page. */
    static constexpr int edgeZone = 20;

private:
    void stepTo (int page);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmImageSlideSelector)
};
