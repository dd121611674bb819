/*
 * Builds the controls that show a value rather than take one: lamps, bar meters, needle meters and
 * picture animations, each from one XML element of an interface description. A builder makes the
 * widget, hands it to the engine's component list for its kind, gives it its identity and bounds,
 * and copies the element's attributes onto it. Builders that depend on a picture check it first
 * and add nothing without it. The table at the end pairs type names with the builders, which are
 * otherwise out of reach in their unnamed namespace.
 */
#include "UIEngine/ControlTypes/ControlTypes.h"

#include "UIEngine/PluginUI.h"
#include "Widgets/MetersAndAnimation.h"
#include "Widgets/OzmRealisticLED.h"

namespace
{
// The builders are static and hold nothing between calls, so the table can refer to them without
// an object.
struct MeterTypes : ControlFactory
{
    static void buildLED (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        // The assertion only speaks in debug builds, while the pointer is dereferenced below in
        // every build: callers must pass an element.
        jassert (typeElement != nullptr);

        auto& led = add (engine.getComponentLists().leds, std::make_unique<OzmRealisticLED>(), param);
        identify (led, param, true);
        place (led, param);
        // An absent Color still goes to the parser, as an empty text; buildVuMeter keeps the
        // meter's own colour in that case.
        led.ledColour = UIDescription::parseColour (typeElement->getStringAttribute ("Color"));
    }

    static void buildVuMeter (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto& meter = add (engine.getComponentLists().barMeters, std::make_unique<OzmVuMeter2> (0), param);
        identify (meter, param, true);
        place (meter, param);

        if (const auto colour = attributes.getStringAttribute ("Color"); colour.isNotEmpty())
            meter.backgroundColour = UIDescription::parseColour (colour);

        meter.setSpecs (UIDescription::readInt (attributes, "Green", 0),
                        UIDescription::readInt (attributes, "Yellow", 0),
                        UIDescription::readInt (attributes, "Red", 0));
        meter.dbMin = UIDescription::readDouble (attributes, "dbMin", 0.0);
        meter.dbMax = UIDescription::readDouble (attributes, "dbMax", 0.0);
        meter.linearScale = attributes.getBoolAttribute ("LinearScale", false);
        meter.topDown = attributes.getBoolAttribute ("Reversed", false);
        meter.peakHold = attributes.getBoolAttribute ("HoldPeak", false);
        meter.roundLamps = attributes.getBoolAttribute ("RoundedStyle", false);
        // HoldTime becomes a number of ticks at the meter's present updateRate. Changing the rate
        // later would leave a count worked out for the old one.
        meter.peakHoldTicks = MeterScale::holdTicksFor (UIDescription::readDouble (attributes, "HoldTime", 0.0), meter.updateRate);
    }

    // Unlike buildVuMeter, this one applies its settings before placing the meter. Its defaults
    // differ too: with no attributes the range is -64 to 6, yellowLimit is -12, redLimit is 0, and
    // peaks are held with a HoldTime of 3.
    static void buildVuMeter3 (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto& meter = add (engine.getComponentLists().threeColourMeters, std::make_unique<OzmVuMeter3> (0), param);
        identify (meter, param, true);

        meter.orientation = UIDescription::readInt (attributes, "Orientation", 0);
        meter.linearScale = attributes.getBoolAttribute ("LinearScale", false);
        meter.bottomLimit = UIDescription::readDouble (attributes, "dbMin", -64.0);
        meter.topLimit = UIDescription::readDouble (attributes, "dbMax", 6.0);
        meter.redLimit = UIDescription::readDouble (attributes, "RedLevel", 0.0);
        meter.yellowLimit = UIDescription::readDouble (attributes, "YellowLevel", -12.0);
        meter.peakHold = attributes.getBoolAttribute ("HoldPeak", true);
        meter.peakHoldTicks = MeterScale::holdTicksFor (UIDescription::readDouble (attributes, "HoldTime", 3.0), meter.updateRate);
        meter.redColour = UIDescription::parseColour (attributes.getStringAttribute ("ColorRed", "0xFFFF0000"));
        meter.yellowColour = UIDescription::parseColour (attributes.getStringAttribute ("ColorYellow", "0xFFFFFF00"));
        meter.greenColour = UIDescription::parseColour (attributes.getStringAttribute ("ColorGreen", "0xFF008000"));
        meter.backgroundColour = UIDescription::parseColour (attributes.getStringAttribute ("ColorBackground", "0xFF555555"));
        meter.smoothZones = attributes.getBoolAttribute ("DrawGradients", true);
        meter.drawOutline = attributes.getBoolAttribute ("DrawOutline", true);

        // Placing the meter renders its bar with the settings above.
        place (meter, param);
        // JUCE reports a resize only when the size really changes, so this explicit call renders
        // the bar even if placing did not.
        meter.renderMeterImage();

        addDropShadow (engine, meter, param, juce::Path());
        attachLabel (engine, meter, param, labelOnLeft (attributes.getStringAttribute ("LabelPosition", "Top")));
    }

    static void buildNeedleVuMeter (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        const auto needle = resourceImage (engine, attributes.getStringAttribute ("NeedleImage"));

        // Leaving before add keeps needleMeters free of a meter without a needle. The background
        // picture is not checked and reaches the constructor as it is.
        if (! needle.isValid())
            return;

        auto meter = std::make_unique<NeedleVuMeter> (resourceImage (engine, attributes.getStringAttribute ("BackgroundImage")),
                                                      needle, UIDescription::readInt (attributes, "Frames", 0));
        // The pointer is given away here, so the meter is reached only through the returned
        // reference from now on.
        auto& added = add (engine.getComponentLists().needleMeters, std::move (meter), param);
        identify (added, param, true);
        place (added, param);
        // Gives the needle a defined start at zero; param.defaultValue plays no part in it.
        added.setValue (0.0);
    }

    // Takes the same path as buildNeedleVuMeter, but with a single strip picture, which has to be
    // valid for anything to be added.
    static void buildImgAnimation (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        const auto strip = resourceImage (engine, attributes.getStringAttribute ("AnimationImage"));

        if (! strip.isValid())
            return;

        auto animation = std::make_unique<ImgAnimation> (strip, UIDescription::readInt (attributes, "Frames", 0));
        auto& added = add (engine.getComponentLists().imageAnimations, std::move (animation), param);
        identify (added, param, true);
        place (added, param);
        added.setValue (0.0f);
    }
};
}

const ControlTypes::Table& ControlTypes::meterTypes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each row is flagged true and each builder here reads its type element; buildGroup,
    // which ignores that argument, is entered with false.
    static const Table table {
        { "LED",           MeterTypes::buildLED,           true },
        { "vuMeter",       MeterTypes::buildVuMeter,       true },
        { "vuMeter3",      MeterTypes::buildVuMeter3,      true },
        { "NeedleVuMeter", MeterTypes::buildNeedleVuMeter, true },
        { "ImgAnimation",  MeterTypes::buildImgAnimation,  true },
    };

    return table;
}
