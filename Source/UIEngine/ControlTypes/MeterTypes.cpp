#include "UIEngine/ControlTypes/ControlTypes.h"

#include "UIEngine/PluginUI.h"

namespace
{
struct MeterTypes : ControlFactory
{
};
}

const ControlTypes::Table& ControlTypes::meterTypes()
{
    static const Table table {
    };

    return table;
}
