/*
 * Builds the controls a user drags to change a value: knobs and sliders drawn from pictures, a
 * plain JUCE slider, and a slider and knob that draw themselves. Each builder picks the widget's
 * style or constructor options from the XML element, adds it to one of the engine's component
 * lists, and runs the shared slider set-up before applying the remaining attributes. The picture
 * controls have lists of their own, while the others share the sliders list. Shadows and labels
 * differ from type to type, and the table at the end makes the builders available by type name.
 */
#include "UIEngine/ControlTypes/ControlTypes.h"

#include <cmath>

#include "UIEngine/PluginUI.h"
#include "Widgets/KnobsAndSliders.h"

namespace
{
struct SliderTypes : ControlFactory
{
    // Without a valid KnobImage nothing is added. Frames falls back to 1 here, and Action must
    // read exactly "Reversed", capital included, to turn the direction round.
    static void buildImgKnob (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        const auto image = resourceImage (engine, attributes.getStringAttribute ("KnobImage"));

        if (! image.isValid())
            return;

        auto knob = std::make_unique<ImgRotaryKnob> (image, UIDescription::readInt (attributes, "Frames", 1),
                                                     attributes.getStringAttribute ("Action") == "Reversed",
                                                     attributes.getBoolAttribute ("MobileStyle", false));
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

        auto& added = add (engine.getComponentLists().imageKnobs, std::move (knob), param);
        identify (added, param, true);
        place (added, param);
        standardSliderSetUp (engine, added, param);

        // The attribute can only switch the knob off; when false or absent, the enabled state is
        // left as the earlier steps set it.
        if (attributes.getBoolAttribute ("Disabled", false))
            added.setEnabled (false);

        if (attributes.getBoolAttribute ("Endless", false))
        {
            // The parameters are copied, changed in one field and written back, so the start and
            // end angles stay as they were.
            auto rotary = added.getRotaryParameters();
            rotary.stopAtEnd = false;
            added.setRotaryParameters (rotary);
        }
    }

    // Only the thumb picture is required. The background is passed on unchecked, so a slider can
    // be built without a valid one.
    static void buildImgSlider (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        const auto thumb = resourceImage (engine, attributes.getStringAttribute ("SliderImage"));

        if (! thumb.isValid())
            return;

        auto slider = std::make_unique<ImgVerticalSlider> (thumb, attributes.getBoolAttribute ("MobileStyle", false));
        slider->setSliderStyle (juce::Slider::LinearVertical);
        slider->setBackgroundImage (resourceImage (engine, attributes.getStringAttribute ("SliderBackground")));

        auto& added = add (engine.getComponentLists().imageSliders, std::move (slider), param);
        identify (added, param, true);
        place (added, param);
        standardSliderSetUp (engine, added, param);

        // The slider draws the shadow under its thumb itself.
        if (param.shadow.isNotEmpty())
        {
            const auto shadow = UIDescription::parseShadow (param.shadow);
            // The alpha from the description is replaced by full opacity: a half-transparent black
            // reaches the thumb as solid black.
            added.setThumbShadow (shadow.colour.withAlpha (1.0f), shadow.radius, shadow.offset);
        }
    }

    // Orientation chooses between three styles, and any text other than "Vertical" or "IncDec", or
    // none, gives a horizontal slider. SkewFactor bends the scale: with 0.5, a value a quarter of
    // the way up the range sits at the middle of the track, since 0.25 to the power 0.5 is 0.5.
    static void buildSlider (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        const auto orientation = attributes.getStringAttribute ("Orientation");
        const bool vertical = orientation == "Vertical";

        auto& slider = add (engine.getComponentLists().sliders, std::make_unique<juce::Slider>(), param);
        identify (slider, param, true);

        if (orientation == "IncDec")
            slider.setSliderStyle (juce::Slider::IncDecButtons);
        else
            slider.setSliderStyle (vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);

        standardSliderSetUp (engine, slider, param);

        // Written as a negation so that a step that is not a number also counts as no step, along
        // with zero and negative ones.
        if (! (param.step > 0.0))
            slider.setNumDecimalPlacesToDisplay (3);

        // The skew must be positive: the slider raises positions to its power.
        if (const auto skew = UIDescription::readDouble (attributes, "SkewFactor", 1.0); skew > 0.0 && std::isfinite (skew))
            slider.setSkewFactor (skew, false);

        // Colours set on the component itself take precedence over those of its LookAndFeel, so
        // assigning one below does not undo them.
        slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::trackColourId, juce::Colours::darkgrey);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colours::darkgrey);
        // The slider does not own the LookAndFeel, which therefore has to outlive it.
        slider.setLookAndFeel (&engineLookAndFeel (engine));

        const auto readOnly = attributes.getBoolAttribute ("TextBoxReadOnly", false);
        const auto& b = param.bounds;

        // A vertical slider takes the whole bounds and has no text box, so LabelWidth and
        // TextBoxWidth are not read for it. IncDec is not vertical and goes on to the layout
        // below.
        if (vertical)
        {
            slider.setBounds (b);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, readOnly, b.getWidth(), 30);
            attachLabelAlways (engine, slider, param, false);
            return;
        }

        // The label keeps LabelWidth free at the left; a label wider than the
        // control leaves the slider no width rather than a negative one.
        const auto labelWidth = juce::jlimit (0, b.getWidth(), UIDescription::readInt (attributes, "LabelWidth", 200));
        // With bounds at x 10 and 300 wide, the default LabelWidth of 200 puts the slider at x 210
        // with a width of 100. A LabelWidth of 400 is limited to 300, leaving the slider at x 310
        // with a width of 0.
        slider.setBounds (b.getX() + labelWidth, b.getY(), b.getWidth() - labelWidth, b.getHeight());
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, readOnly,
                                juce::jmax (0, UIDescription::readInt (attributes, "TextBoxWidth", 50)), b.getHeight());
        // The label goes to the left unless ShowLabel is exactly "Top"; an absent attribute
        // therefore means left.
        attachLabelAlways (engine, slider, param, attributes.getStringAttribute ("ShowLabel") != "Top");
    }

    static void buildCustomSlider (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto slider = std::make_unique<OzmCustomSlider> (param.bounds.getWidth(), param.bounds.getHeight(),
                                                         attributes.getBoolAttribute ("MobileStyle", false));
        auto& added = add (engine.getComponentLists().sliders, std::move (slider), param);
        // The constructor was given the width and height, so only the position is set here; this
        // call leaves the size alone.
        added.setTopLeftPosition (param.bounds.getPosition());
        identify (added, param, true);
        standardSliderSetUp (engine, added, param);

        if (const auto colour = attributes.getStringAttribute ("Color"); colour.isNotEmpty())
            added.knobColour = UIDescription::parseColour (colour);

        // A negative CornerSize is raised to 0, which means square corners.
        added.cornerSize = (float) juce::jmax (0.0, UIDescription::readDouble (attributes, "CornerSize", 6.0));

        addDropShadow (engine, added, param, juce::Path());
        attachLabel (engine, added, param, labelOnLeft (attributes.getStringAttribute ("LabelPosition", "Top")));
    }

    static void buildCustomKnob (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement)
    {
        jassert (typeElement != nullptr);
        auto& attributes = *typeElement;

        auto knob = std::make_unique<OzmCustomKnob> (param.id, (float) UIDescription::readDouble (attributes, "RadiusReduction", 4.0),
                                                     attributes.getBoolAttribute ("MobileStyle", false));
        auto& added = add (engine.getComponentLists().sliders, std::move (knob), param);
        place (added, param);
        identify (added, param, true);
        standardSliderSetUp (engine, added, param);

        // The knob's colours are kept under existing slider colour IDs: the outline uses the text
        // box outline's ID and the notch the thumb's. Code that looks up these colours must use
        // the same pairs.
        const std::pair<const char*, int> colours[] = { { "BackgroundColor", juce::Slider::backgroundColourId },
                                                        { "OutlineColor",    juce::Slider::textBoxOutlineColourId },
                                                        { "NotchColor",      juce::Slider::thumbColourId } };

        // Attributes left out keep the knob's present colours. The knob is a LookAndFeel as well
        // as a Component, and the qualified call names the LookAndFeel's setColour as the one to
        // store them.
        for (auto& [attribute, colourId] : colours)
            if (const auto text = attributes.getStringAttribute (attribute); text.isNotEmpty())
                added.juce::LookAndFeel_V4::setColour (colourId, UIDescription::parseColour (text));

        // The false leaves the text box editable; it spans the control's width and is 20 pixels
        // high.
        if (attributes.getBoolAttribute ("ShowTextBox", false))
            added.setTextBoxStyle (juce::Slider::TextBoxBelow, false, param.bounds.getWidth(), 20);

        added.caption = attributes.getStringAttribute ("InnerLabel");

        // The shadow is given the knob's own shape, where buildCustomSlider passes an empty path.
        addDropShadow (engine, added, param, added.getKnobShape());
        attachLabel (engine, added, param, labelOnLeft (attributes.getStringAttribute ("LabelPosition", "Top")));
    }
};
}

const ControlTypes::Table& ControlTypes::sliderTypes()
{
    // Created once, on the first call, and returned by reference without copying. A new slider
    // type needs a row here as well as its builder.
    static const Table table {
        { "Slider",       SliderTypes::buildSlider,       true },
        { "ImgKnob",      SliderTypes::buildImgKnob,      true },
        { "ImgSlider",    SliderTypes::buildImgSlider,    true },
        { "CustomSlider", SliderTypes::buildCustomSlider, true },
        { "CustomKnob",   SliderTypes::buildCustomKnob,   true },
    };

    return table;
}
