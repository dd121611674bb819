/*
 * Paints a group box either with the stock look or with its own panel and title bar, choosing by
 * groupStyle on every repaint and placing the title through getTitleArea.
 */
#include "Widgets/OzmCustomGroupComponent.h"

namespace
{
constexpr int titleBarHeight = 20;
}

OzmCustomGroupComponent::OzmCustomGroupComponent (const juce::String& name, const juce::String& labelText)
    : juce::GroupComponent (name, labelText)
{
}

juce::Rectangle<int> OzmCustomGroupComponent::getTitleArea() const
{
    const int w = getWidth();

    // Centred text gets the full width, so its middle matches the frame's; the 10-pixel inset
    // would shift it right by 5.
    if (getTextLabelPosition().testFlags (juce::Justification::horizontallyCentred))
        return { 0, 0, w, titleBarHeight };

    return { 10, 0, juce::jmax (w - 10, 0), titleBarHeight };
}

void OzmCustomGroupComponent::paint (juce::Graphics& g)
{
    // groupStyle is a plain int, so values outside the enum also get the standard drawing.
    if (groupStyle != filled && groupStyle != framed)
    {
        juce::GroupComponent::paint (g);
        return;
    }

    const auto outline = findColour (juce::GroupComponent::outlineColourId);
    const auto textColour = findColour (juce::GroupComponent::textColourId);
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    g.setFont (15.0f);

    if (groupStyle == framed)
    {
        g.setColour (textColour.contrasting (0.65f));
        g.drawRoundedRectangle (0.0f, 0.0f, W, H, 10.0f, 2.0f);
        g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (W - 2.0f, 0.0f), juce::jmax (H - 2.0f, 0.0f), 5.0f, 2.0f);
    }
    else
    {
        g.setColour (outline);
        g.fillRoundedRectangle (0.0f, 0.0f, W, H, 10.0f);
        // Both branches must end with this colour set, because the title bar fill below uses it.
        g.setColour (textColour.contrasting (0.65f));
    }

    // Title bar: rounded at the top, square where it meets the body.
    juce::Path titleBar;
    titleBar.addRoundedRectangle (0.0f, 0.0f, W, (float) titleBarHeight, 10.0f);
    // Covers y 10 to 20, filling in the bar's rounded lower corners; these numbers depend on
    // titleBarHeight being 20.
    titleBar.addRectangle (0.0f, 10.0f, W, 10.0f);
    g.fillPath (titleBar);

    g.setColour (textColour.withAlpha (1.0f));
    g.drawFittedText (getText(), getTitleArea(), getTextLabelPosition(), 1);
}
