/*
 * Paints a component's outline as a blurred or plain shadow from a sibling placed directly behind
 * it. The constructor puts bounds, path, visibility and parent in place and then registers as a
 * listener; after that the target's callbacks repeat just the steps a change calls for. Bounds and
 * path are both derived from shadowRadius and shadowOffset, so the two must agree or the shadow is
 * drawn out of line with the target.
 */
#include "Widgets/OzmDropShadower.h"

// Emptiness is read from targetOutline because path has been moved from by then; this relies on
// targetOutline being declared before outlineIsTargetBounds.
OzmDropShadower::OzmDropShadower (juce::Component& targetComponent, juce::Colour colour, int radius,
                                  juce::Point<int> offset, juce::Path path)
    : shadowColour (colour),
      shadowRadius (limitRadius (radius, targetComponent.getBounds())),
      shadowOffset (limitOffset (offset)),
      target (&targetComponent),
      targetOutline (std::move (path)),
      requestedRadius (juce::jmax (0, radius)),
      outlineIsTargetBounds (targetOutline.isEmpty())
{
    // The shadow is decoration only: clicks on its margin belong to whatever
    // lies below it.
    setInterceptsMouseClicks (false, false);

    updateBounds();
    updatePath();
    setVisible (targetComponent.isVisible());
    updateParent();

    targetComponent.addComponentListener (this);
}

OzmDropShadower::~OzmDropShadower()
{
    if (auto* t = target.getComponent())
        t->removeComponentListener (this);
}

int OzmDropShadower::limitRadius (int radius, juce::Rectangle<int> targetBounds) noexcept
{
    const auto longerSide = juce::jmax (targetBounds.getWidth(), targetBounds.getHeight());
    // A 20 by 10 target asked for radius 50 gets 20; a 2 by 2 one gets 4.
    return juce::jlimit (0, juce::jmin (maxRadius, juce::jmax (minimumRadiusLimit, longerSide)), radius);
}

juce::Point<int> OzmDropShadower::limitOffset (juce::Point<int> offset) noexcept
{
    return { juce::jlimit (-maxOffset, maxOffset, offset.x), juce::jlimit (-maxOffset, maxOffset, offset.y) };
}

juce::Rectangle<int> OzmDropShadower::getShadowBoundsFor (juce::Rectangle<int> targetBounds, int radius,
                                                         juce::Point<int> offset)
{
    // With radius 10 and offset (3, 4), a target at (100, 50) of 80 by 20 gives (93, 44) and 100
    // by 40.
    return { targetBounds.getX() + offset.x - radius,
             targetBounds.getY() + offset.y - radius,
             juce::jmax (0, targetBounds.getWidth() + 2 * radius),
             juce::jmax (0, targetBounds.getHeight() + 2 * radius) };
}

void OzmDropShadower::updateBounds()
{
    if (auto* t = target.getComponent())
        setBounds (getShadowBoundsFor (t->getBounds(), shadowRadius, shadowOffset));
}

void OzmDropShadower::updatePath()
{
    auto* t = target.getComponent();

    if (t == nullptr)
        return;

    shadowPath = targetOutline;

    if (outlineIsTargetBounds)
    {
        shadowPath.clear();
        shadowPath.addRectangle (t->getLocalBounds());
    }

    // The target's corner lies at radius minus offset in here: (7, 6) for radius 10 and offset (3,
    // 4). The offset is added back while painting, which puts the outline at (10, 10) with an even
    // margin for the blur.
    shadowPath.applyTransform (juce::AffineTransform::translation ((float) (shadowRadius - shadowOffset.x),
                                                                   (float) (shadowRadius - shadowOffset.y)));
    repaint();
}

void OzmDropShadower::updateParent()
{
    auto* t = target.getComponent();

    if (t == nullptr)
        return;

    auto* parent = t->getParentComponent();

    if (parent == nullptr)
    {
        if (auto* oldParent = getParentComponent())
            oldParent->removeChildComponent (this);

        return;
    }

    if (getParentComponent() != parent)
        parent->addChildComponent (this);

    // The control lies above its shadow.
    toBehind (t);
}

//==============================================================================
void OzmDropShadower::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // A size change may change the radius allowed, and with it where the
    // outline lies in the shadow.
    const auto radius = limitRadius (requestedRadius, c.getBounds());
    // The new radius is stored before updateBounds and updatePath, as both read it. A plain move
    // leaves the path alone.
    const bool radiusChanged = radius != shadowRadius;
    shadowRadius = radius;

    updateBounds();

    if (radiusChanged || (wasResized && outlineIsTargetBounds))
        updatePath();
}

void OzmDropShadower::componentVisibilityChanged (juce::Component& c)
{
    setVisible (c.isVisible());
}

void OzmDropShadower::componentParentHierarchyChanged (juce::Component& c)
{
    // Only a change of the control's own parent moves the shadow.
    if (c.getParentComponent() != getParentComponent())
    {
        updateParent();
        updateBounds();
    }
}

void OzmDropShadower::componentBeingDeleted (juce::Component& c)
{
    c.removeComponentListener (this);
    // Clearing target makes later updates and paint return early and keeps the destructor from
    // using the deleted component.
    target = nullptr;
    setVisible (false);
}

//==============================================================================
void OzmDropShadower::paint (juce::Graphics& g)
{
    auto* t = target.getComponent();

    if (t == nullptr || ! t->isVisible() || shadowPath.isEmpty())
        return;

    if (shadowRadius > 0)
    {
        // drawForPath applies the offset itself, so the path must not carry it already.
        juce::DropShadow (shadowColour, shadowRadius, shadowOffset).drawForPath (g, shadowPath);
    }
    else
    {
        // Without blur the shadow is the outline itself, displaced.
        g.setColour (shadowColour);
        g.fillPath (shadowPath, juce::AffineTransform::translation ((float) shadowOffset.x, (float) shadowOffset.y));
    }
}
