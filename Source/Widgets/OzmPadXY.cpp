#include "Widgets/OzmPadXY.h"

#include <cmath>

namespace
{
/** One axis of the pad. Worked out in 64 bits: margins come from a description. */
struct Axis
{
    juce::int64 size, margin, halfKnob;

    juce::int64 travel() const noexcept { return size - 3 * margin - halfKnob; }

    int knobFor (int mouse) const noexcept
    {
        const auto candidate = (juce::int64) mouse - halfKnob;

        if (candidate < margin || travel() <= 0)
            return (int) margin;

        return (int) juce::jmin (candidate, size - 2 * margin - halfKnob);
    }

    float valueFor (int knob, float minValue, float maxValue) const noexcept
    {
        if (travel() <= 0)
            return minValue;

        const auto t = (double) ((juce::int64) knob - margin) / (double) travel();
        const auto value = (double) minValue + ((double) maxValue - (double) minValue) * t;
        return std::isfinite ((float) value) ? (float) value : minValue;
    }

    int knobForValue (float value, float minValue, float maxValue) const noexcept
    {
        if (travel() <= 0 || ! (maxValue != minValue) || ! std::isfinite (value))
            return (int) margin;

        const auto t = juce::jlimit (0.0, 1.0, ((double) value - minValue) / ((double) maxValue - minValue));
        return (int) ((double) margin + t * (double) travel());
    }
};
}

OzmPadXY::OzmPadXY (const juce::Image& background, const juce::Image& knob, int mx, int my)
    : backgroundImage (background), knobImage (knob),
      knobSize (knob.isValid() ? knob.getWidth() : 0, knob.isValid() ? knob.getHeight() : 0),
      marginX (juce::jmax (0, mx)), marginY (juce::jmax (0, my))
{
    knobPosition = { marginX, marginY };
    repaint();
}

juce::Point<int> OzmPadXY::knobPositionForMouse (juce::Point<int> mouse) const noexcept
{
    const Axis x { getWidth(), marginX, knobSize.x / 2 };
    const Axis y { getHeight(), marginY, knobSize.y / 2 };
    return { x.knobFor (mouse.x), y.knobFor (mouse.y) };
}

juce::Point<float> OzmPadXY::valueForKnobPosition (juce::Point<int> position) const noexcept
{
    const Axis x { getWidth(), marginX, knobSize.x / 2 };
    const Axis y { getHeight(), marginY, knobSize.y / 2 };
    return { x.valueFor (position.x, minValue, maxValue), y.valueFor (position.y, minValue, maxValue) };
}

void OzmPadXY::setValue (float valueX, float valueY)
{
    // An undefined or infinite value shows (and keeps) the range's start.
    auto finiteOrMinimum = [this] (float v) { return std::isfinite (v) ? v : minValue; };
    valueXY = { finiteOrMinimum (valueX), finiteOrMinimum (valueY) };

    const Axis x { getWidth(), marginX, knobSize.x / 2 };
    const Axis y { getHeight(), marginY, knobSize.y / 2 };
    knobPosition = { x.knobForValue (valueX, minValue, maxValue), y.knobForValue (valueY, minValue, maxValue) };
    repaint();
}

//==============================================================================
void OzmPadXY::followMouse (const juce::MouseEvent& e, bool reportMouseEvent)
{
    knobPosition = knobPositionForMouse (e.getPosition());
    repaint();

    valueXY = valueForKnobPosition (knobPosition);

    if (onMove != nullptr)
        onMove (valueXY.x, valueXY.y);

    if (reportMouseEvent && onMouseEvent != nullptr)
        onMouseEvent (e);
}

void OzmPadXY::mouseDown (const juce::MouseEvent& e) { followMouse (e, true); }
void OzmPadXY::mouseDrag (const juce::MouseEvent& e) { followMouse (e, false); }
void OzmPadXY::mouseUp (const juce::MouseEvent& e)   { followMouse (e, true); }

void OzmPadXY::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);

    if (knobImage.isValid())
        g.drawImageAt (knobImage, knobPosition.x, knobPosition.y);
}
