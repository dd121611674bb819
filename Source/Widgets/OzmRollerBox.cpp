#include "Widgets/OzmRollerBox.h"

#include <cmath>

namespace
{
// The cycle symbol's geometry, in its 1024-unit design square.
constexpr float centre = 512.0f;
constexpr float innerRadius = 256.0f;
constexpr float outerRadius = 1024.0f / 3.0f;
constexpr float headCornerX = 896.0f;          // the right angle of the upper arrow's head
constexpr float headCornerY = 1408.0f / 3.0f;
constexpr float headLeg = 256.0f;
constexpr int outerArcPoints = 50;
constexpr int innerArcPoints = 49;

juce::Point<float> onRing (float radius, float angle)
{
    // Angles count anticlockwise from the right, as on paper; y grows downwards.
    return { centre + radius * std::cos (angle), centre - radius * std::sin (angle) };
}

/** The angle at which a ring of this radius meets the head's long edge, the
    line x + y = headCornerX + headCornerY - headLeg. */
float angleAtHeadEdge (float radius)
{
    const auto offset = headCornerX + headCornerY - headLeg - 2.0f * centre;
    return std::acos (offset / (radius * juce::MathConstants<float>::sqrt2)) - juce::MathConstants<float>::pi * 0.25f;
}

/** The upper arrow: a band from the left over the top, ending in a right-angled
    head at the right side. */
juce::Array<juce::Point<float>> upperArrow()
{
    juce::Array<juce::Point<float>> points;
    const auto pi = juce::MathConstants<float>::pi;

    const auto outerEnd = angleAtHeadEdge (outerRadius);

    for (int i = 0; i < outerArcPoints; ++i)
        points.add (onRing (outerRadius, pi + (outerEnd - pi) * (float) i / (float) (outerArcPoints - 1)));

    points.add ({ headCornerX, headCornerY - headLeg });
    points.add ({ headCornerX, headCornerY });
    points.add ({ headCornerX - headLeg, headCornerY });

    const auto innerEnd = angleAtHeadEdge (innerRadius);

    for (int i = 0; i < innerArcPoints; ++i)
        points.add (onRing (innerRadius, innerEnd + (pi - innerEnd) * (float) i / (float) (innerArcPoints - 1)));

    return points;
}

void addPolygon (juce::Path& path, const juce::Array<juce::Point<float>>& points)
{
    path.startNewSubPath (points.getFirst());

    for (int i = 1; i < points.size(); ++i)
        path.lineTo (points.getUnchecked (i));

    path.closeSubPath();
}
}

//==============================================================================
OzmRollerBox::OzmRollerBox()
    : cycleIcon (createCycleIcon())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Path OzmRollerBox::createCycleIcon()
{
    const auto upper = upperArrow();

    // The lower arrow is the upper one turned half round the centre.
    juce::Array<juce::Point<float>> lower;

    for (auto p : upper)
        lower.add ({ 2.0f * centre - p.x, 2.0f * centre - p.y });

    juce::Path path;
    path.setUsingNonZeroWinding (true);
    addPolygon (path, upper);
    addPolygon (path, lower);
    return path;
}

juce::Rectangle<float> OzmRollerBox::getIconArea (int height) noexcept
{
    const auto side = 0.75f * (float) height;
    return { 4.0f, ((float) height - side) * 0.5f, side, side };
}

void OzmRollerBox::addItem (const juce::String& text, int id, juce::var value)
{
    items.add ({ text, id, std::move (value) });
}

bool OzmRollerBox::setSelectedId (int id)
{
    bool found = false;

    for (int i = 0; i < items.size(); ++i)
    {
        if (items.getReference (i).id == id)
        {
            selectedIndex = i;
            found = true;
        }
    }

    repaint();
    return found;
}

int OzmRollerBox::getSelectedId() const noexcept
{
    return juce::isPositiveAndBelow (selectedIndex, items.size()) ? items.getReference (selectedIndex).id : 0;
}

//==============================================================================
void OzmRollerBox::mouseDown (const juce::MouseEvent&)
{
    clickPending = true;
}

void OzmRollerBox::mouseDrag (const juce::MouseEvent& e)
{
    if (std::abs (e.getDistanceFromDragStartX()) > dragTolerance
        || std::abs (e.getDistanceFromDragStartY()) > dragTolerance)
        clickPending = false;
}

void OzmRollerBox::mouseUp (const juce::MouseEvent&)
{
    if (! clickPending)
        return;

    clickPending = false;
    selectedIndex = selectedIndex + 1 < items.size() ? selectedIndex + 1 : 0;

    if (onSelect != nullptr)
        onSelect (getSelectedId());

    repaint();
}

void OzmRollerBox::paint (juce::Graphics& g)
{
    const auto h = getHeight();
    const auto w = getWidth();

    g.fillAll (backgroundColour);

    g.setColour (textColour.darker (0.4f));
    const auto iconArea = getIconArea (h);
    const auto iconBounds = cycleIcon.getBounds();

    if (iconArea.getWidth() > 0.0f && iconBounds.getWidth() > 0.0f && iconBounds.getHeight() > 0.0f)
        g.fillPath (cycleIcon, cycleIcon.getTransformToScaleToFit (iconArea, true, juce::Justification::centred));
    else
        g.fillPath (cycleIcon);

    const auto text = juce::isPositiveAndBelow (selectedIndex, items.size()) ? items.getReference (selectedIndex).text
                                                                              : juce::String();
    g.setColour (textColour);
    g.setFont (juce::jlimit (0.1f, 10000.0f, 0.75f * (float) h));
    g.drawFittedText (text, juce::Rectangle<int> (h, 0, juce::jmax (w - h, 0), h), juce::Justification::centred, 1);
}
