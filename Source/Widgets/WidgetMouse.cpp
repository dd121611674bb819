/*
 * Tells pop-up requests from plain clicks; the primary-click test is built on the other two, so
 * changing either changes it too.
 */
#include "Widgets/WidgetMouse.h"

namespace WidgetMouse
{
bool isPopupMenuClick (const juce::ModifierKeys& mods) noexcept
{
    return mods.isPopupMenu() || mods.isRightButtonDown() || mods.isCtrlDown();
}

bool isReleasedOver (const juce::MouseEvent& release, const juce::Component& component) noexcept
{
    // The event's position is relative to the component that received it, so it is converted
    // first.
    const auto position = component.getLocalPoint (release.eventComponent, release.position);
    return component.getLocalBounds().toFloat().contains (position);
}

bool isPrimaryClickRelease (const juce::MouseEvent& release, const juce::Component& component) noexcept
{
    return release.mods.isLeftButtonDown()
        && ! isPopupMenuClick (release.mods)
        && ! release.mouseWasDraggedSinceMouseDown()
        && isReleasedOver (release, component);
}
}
