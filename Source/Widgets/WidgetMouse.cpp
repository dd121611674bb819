#include "Widgets/WidgetMouse.h"

namespace WidgetMouse
{
bool isPopupMenuClick (const juce::ModifierKeys& mods) noexcept
{
    return mods.isPopupMenu() || mods.isRightButtonDown() || mods.isCtrlDown();
}
}
