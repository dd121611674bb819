#include "UIEngine/ControlTypes/ControlTypes.h"

#include "UIEngine/PluginUI.h"

namespace
{
struct SliderTypes : ControlFactory
{
};
}

const ControlTypes::Table& ControlTypes::sliderTypes()
{
    static const Table table {
    };

    return table;
}
