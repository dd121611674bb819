#include "Widgets/OzmRealisticLED.h"

OzmRealisticLED::OzmRealisticLED()
{
    ledPath.setUsingNonZeroWinding (true);
    highlightPath.setUsingNonZeroWinding (true);
}

float OzmRealisticLED::getClampedBrightness() const noexcept
{
    // Values outside 0…1 would give a negative or oversized blur radius.
    return juce::jlimit (0.0f, 1.0f, brightness);
}

int OzmRealisticLED::getGlowRadius() const noexcept
{
    return juce::jmin (maxGlowRadius, (int) ((float) getWidth() * 0.25f * getClampedBrightness()));
}

juce::Colour OzmRealisticLED::getLampColour() const noexcept
{
    return ledColour.withBrightness (getClampedBrightness());
}

void OzmRealisticLED::resized()
{
    const auto w = (float) getWidth();

    ledPath.clear();
    ledPath.addEllipse (0.2f * w, 0.2f * w, 0.6f * w, 0.6f * w);

    highlightPath = ledPath;
    highlightPath.applyTransform (juce::AffineTransform::scale (0.4f).translated (0.25f * w, 0.25f * w));
}

void OzmRealisticLED::paint (juce::Graphics& g)
{
    const auto c = getLampColour();

    if (const auto glowRadius = getGlowRadius(); glowRadius > 0)
        juce::DropShadow (c, glowRadius, {}).drawForPath (g, ledPath);

    g.setColour (c);
    g.fillPath (ledPath);

    juce::DropShadow (c.brighter (0.75f), 1, {}).drawForPath (g, highlightPath);

    g.setColour (c.darker (0.9f));
    g.strokePath (ledPath, juce::PathStrokeType (2.0f));
}
