#include "Widgets/OzmImageSlideSelector.h"

#include <cmath>

OzmImageSlideSelector::OzmImageSlideSelector (const juce::Image& stripImage, int pages)
{
    if (! stripImage.isValid())
        return;

    // A strip of no pages, or of more pages than it has pixels across, would
    // leave pages without width to divide by.
    pageCount = juce::jlimit (1, stripImage.getWidth(), pages);
    pageWidth = stripImage.getWidth() / pageCount;
    pageHeight = stripImage.getHeight();
    setSize (pageWidth, pageHeight);

    strip.setImage (stripImage, juce::RectanglePlacement::doNotResize);
    strip.setBounds (0, 0, stripImage.getWidth(), stripImage.getHeight());
    setViewedComponent (&strip, false);
    setScrollBarsShown (false, false, true, true);
    setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    addMouseListener (this, true);
}

OzmImageSlideSelector::~OzmImageSlideSelector()
{
    stopTimer();
    animator.cancelAllAnimations (false);
    removeMouseListener (this);
    setViewedComponent (nullptr, false);
}

//==============================================================================
void OzmImageSlideSelector::jumpToPage (int page)
{
    selectedIndex = juce::jlimit (0, pageCount - 1, page);
    dragged = false;
    targetOffset = selectedIndex * pageWidth;
    startTimer (50);
}

void OzmImageSlideSelector::stepTo (int page)
{
    jumpToPage (page);

    if (onSelect != nullptr)
        onSelect (selectedIndex);
}

double OzmImageSlideSelector::valueForPage (int page) const noexcept
{
    if (pageCount < 2)
        return minValue;

    const auto index = (double) juce::jlimit (0, pageCount - 1, page);
    const auto value = minValue + (maxValue - minValue) * index / (double) (pageCount - 1);

    if (std::isfinite (value))
        return value;

    // Ends so far apart that their difference overflows: the same point
    // between them, written so that two finite ends give a finite value.
    const auto t = index / (double) (pageCount - 1);
    return minValue * (1.0 - t) + maxValue * t;
}

int OzmImageSlideSelector::pageForValue (double value) const noexcept
{
    if (pageCount < 2 || ! (maxValue != minValue))
        return 0;

    const auto lastPage = (double) (pageCount - 1);
    auto index = lastPage * (value - minValue) / (maxValue - minValue);

    if (! std::isfinite (index))
        index = lastPage * ((value * 0.5 - minValue * 0.5) / (maxValue * 0.5 - minValue * 0.5));

    // Also false for an undefined index.
    if (! (index > 0.0))
        return 0;

    return (int) juce::jmin (index, lastPage);
}

//==============================================================================
void OzmImageSlideSelector::mouseDown (const juce::MouseEvent&)
{
    if (animator.isAnimating())
        animator.cancelAllAnimations (false);
}

void OzmImageSlideSelector::mouseDrag (const juce::MouseEvent&)
{
    dragged = true;
}

void OzmImageSlideSelector::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
    {
        dragged = true;
        startTimer (300);
        return;
    }

    const auto x = e.getEventRelativeTo (this).x;
    const bool doubleClick = e.getNumberOfClicks() >= 2;

    if (x < edgeZone && selectedIndex > 0)
    {
        if (doubleClick)
            jumpToPage (0);
        else
            stepTo (selectedIndex - 1);
    }
    else if (x > getWidth() - edgeZone && selectedIndex < pageCount - 1)
    {
        if (doubleClick)
            jumpToPage (pageCount - 1);
        else
            stepTo (selectedIndex + 1);
    }
    else if (onClick != nullptr)
    {
        onClick (selectedIndex);
    }
    else
    {
        dragged = true;
        startTimer (300);
    }
}

void OzmImageSlideSelector::paintOverChildren (juce::Graphics& g)
{
    if (! showArrows)
        return;

    const auto width = (float) getWidth();
    const auto middle = (float) getHeight() * 0.5f;
    const auto headWidth = 0.25f * (float) getHeight();

    g.setColour (arrowColour);

    if (selectedIndex < pageCount - 1)
        g.drawArrow ({ width - (float) edgeZone, middle, width, middle }, 0.0f, headWidth, (float) edgeZone);

    if (selectedIndex > 0)
        g.drawArrow ({ (float) edgeZone, middle, 0.0f, middle }, 0.0f, headWidth, (float) edgeZone);
}

void OzmImageSlideSelector::resized()
{
    juce::Viewport::resized();
    strip.setComponentID (getComponentID());
}

void OzmImageSlideSelector::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    // Nearest page, halves to even (the default rounding mode).
    const auto page = pageWidth > 0 ? (int) std::nearbyint ((double) newVisibleArea.getX() / (double) pageWidth) : 0;

    if (page != selectedIndex)
    {
        selectedIndex = page;

        if (dragged && onSelect != nullptr)
        {
            dragged = false;
            onSelect (page);
        }
    }

    stopTimer();

    if (! isCurrentlyScrollingOnDrag())
        startTimer (300);
}

void OzmImageSlideSelector::timerCallback()
{
    stopTimer();

    if (animator.isAnimating())
        return;

    targetOffset = pageWidth * selectedIndex;
    animator.animateComponent (&strip, { -targetOffset, 0, strip.getWidth(), strip.getHeight() },
                               1.0f, 500, false, 2.0, 0.0);
}
