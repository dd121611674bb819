#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A soft shadow under one control: a component of its own, placed in the
    control's parent just behind the control and larger than it by the blur
    radius on every side, that paints a juce::DropShadow of the control's outline.

    The shadower keeps itself in place: it follows the control's moves and size
    changes, shows and hides with it, and paints nothing once the control is
    gone. The blur costs time in proportion to its area times its radius, so
    the radius is held to maxRadius and to the control's longer side (at least
    minimumRadiusLimit), and the offset to maxOffset on each axis: a shadow
    asked for with radius 5,000 is painted with radius 32. It never takes mouse clicks, so a click on its margin reaches whatever
    lies below. It does not own the control; the control does not own it.
*/
class OzmDropShadower : public juce::Component,
                        private juce::ComponentListener
{
public:
    /** Puts a shadow under target.

        @param target  the control; it must already have a parent
        @param colour  shadow colour
        @param radius  blur radius in pixels (negative counts as 0; held to
                       limitRadius for the control's present size)
        @param offset  displacement of the shadow from the control (held to
                       maxOffset on each axis)
        @param path    the control's outline in its own coordinates; when empty,
                       the control's bounding rectangle is used
    */
    OzmDropShadower (juce::Component& target, juce::Colour colour, int radius,
                     juce::Point<int> offset, juce::Path path);
    ~OzmDropShadower() override;

    /** The bounds, in the parent's coordinates, of a shadow for a control with the
        given bounds: grown by the radius on every side and moved by the offset.
    */
    static juce::Rectangle<int> getShadowBoundsFor (juce::Rectangle<int> targetBounds, int radius,
                                                   juce::Point<int> offset);

    /** The largest blur radius painted, whatever the control's size. */
    static constexpr int maxRadius = 32;

    /** A small control may still have a shadow of this radius. */
    static constexpr int minimumRadiusLimit = 4;

    /** The largest displacement of a shadow from its control, on each axis. */
    static constexpr int maxOffset = 256;

    /** The radius painted for a requested radius under a control of this size:
        at least 0, at most maxRadius and at most the control's longer side (or
        minimumRadiusLimit, when that is larger). */
    static int limitRadius (int requestedRadius, juce::Rectangle<int> targetBounds) noexcept;

    /** The offset held to maxOffset on each axis. */
    static juce::Point<int> limitOffset (juce::Point<int> offset) noexcept;

    /** The control the shadow belongs to, or null once it has been deleted. */
    juce::Component* getTarget() const noexcept { return target.getComponent(); }

    //==============================================================================
    void paint (juce::Graphics& g) override;

    //==============================================================================
    juce::Colour shadowColour;
    int shadowRadius = 0;
    juce::Point<int> shadowOffset;
    juce::Path shadowPath;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    void updateBounds();
    void updatePath();
    void updateParent();

    juce::Component::SafePointer<juce::Component> target;
    juce::Path targetOutline;
    int requestedRadius = 0;
    bool outlineIsTargetBounds = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmDropShadower)
};
