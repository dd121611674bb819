#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Mouse rules that several widgets share. */
namespace WidgetMouse
{
    /** True for a click that asks for a pop-up menu: the right button, or any
        button with the Control key held.
    */
    bool isPopupMenuClick (const juce::ModifierKeys& mods) noexcept;

    /** True for a release that completes a plain click on the component: the
        primary button (not a pop-up-menu click), released over the component,
        without the press having become a drag.
    */
    bool isPrimaryClickRelease (const juce::MouseEvent& release, const juce::Component& component) noexcept;

    /** True when a release happens over the component (a press dragged away
        and released elsewhere is not). */
    bool isReleasedOver (const juce::MouseEvent& release, const juce::Component& component) noexcept;
}
