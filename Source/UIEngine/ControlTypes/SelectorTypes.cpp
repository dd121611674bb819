#include "UIEngine/ControlTypes/ControlTypes.h"

#include "UIEngine/PluginUI.h"

namespace
{
struct SelectorTypes : ControlFactory
{
};
}

const ControlTypes::Table& ControlTypes::selectorTypes()
{
    static const Table table {
    };

    return table;
}
