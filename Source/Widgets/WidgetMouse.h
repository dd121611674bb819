#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Mouse rules that several widgets share. */
namespace WidgetMouse
{
    /** True for a click that asks for a pop-up menu: the right button, or any
        button with the Control key held.
    */
    bool isPopupMenuClick (const juce::ModifierKeys& mods) noexcept;
}
