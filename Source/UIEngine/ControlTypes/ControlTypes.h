#pragma once

#include <vector>

#include "UIEngine/ControlFactory.h"

/**
    The control-type tables, one per family of controls, each in its own file.

    A new type is one construction function and one row in its family's table;
    the construction functions use the shared steps of ControlFactory. A type
    name appears in one table only. A type's value setter for PluginUI::Update
    goes on its list's line there.
*/
namespace ControlTypes
{
    using Table = std::vector<ControlFactory::TypeEntry>;

    /** TextButton, SingleImgButton, ImgButton, SquareButton, SVGButton,
        ToggleButton, RadioButton, RockerSwitch (ButtonTypes.cpp). */
    const Table& buttonTypes();

    /** Slider, ImgKnob, ImgSlider, CustomSlider, CustomKnob (SliderTypes.cpp). */
    const Table& sliderTypes();

    /** Label, ComboBox, CustomComboBox, TextEditor, HtmlView, TableList,
        TextField (ListAndTextTypes.cpp). */
    const Table& listAndTextTypes();

    /** LED, vuMeter, vuMeter3, NeedleVuMeter, ImgAnimation (MeterTypes.cpp). */
    const Table& meterTypes();

    /** SlideMenu, RollerBox, ImgSlideSelector, PadXY (SelectorTypes.cpp). */
    const Table& selectorTypes();

    /** The component properties in which an XY pad keeps the IDs its two
        axes report under (and are set through by PluginUI::Update). */
    constexpr const char* padParameterX = "ParameterID_X";
    constexpr const char* padParameterY = "ParameterID_Y";

    /** Include, Group, Keyboard, CustomWebBrowser (SpecialTypes.cpp). */
    const Table& specialTypes();
}
