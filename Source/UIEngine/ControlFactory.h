#pragma once

#include <functional>
#include <memory>
#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>

#include "UIEngine/UIDescription.h"

class PluginUI;

/**
    Builds the controls of a UI description into an engine.

    Each control type has one construction function; build() picks it by the
    type name. The construction steps that all types share (add, identify,
    place, listen, momentary click, drop shadow, attached label, embedded font)
    are separate functions so that every type applies them in its own order.
*/
class ControlFactory
{
public:
    /** The attributes common to every Parameter element, read and evaluated
        before the control's type is looked at. */
    struct ControlSpec
    {
        ControlSpec (const juce::XmlElement& parameterElement, juce::Component& panelComponent)
            : parameter (parameterElement), panel (panelComponent) {}

        const juce::XmlElement& parameter;   ///< the Parameter element
        juce::Component& panel;              ///< the page the control goes on

        juce::String id, type, label, labelColour, labelSize, title, helpText;
        juce::Rectangle<int> bounds;         ///< evaluated PosX, PosY, Width, Height
        double min = 0.0, max = 1.0, step = 0.0, defaultValue = 0.0;
        juce::String shadow;

        /** The type element: the first child whose tag equals the type name, ignoring case; or null. */
        juce::XmlElement* getTypeElement() const;
    };

    /** A construction function: builds one control of its type into the engine. */
    using Builder = void (*) (PluginUI& engine, const ControlSpec& param, const juce::XmlElement* typeElement);

    /** One row of the type table. */
    struct TypeEntry
    {
        const char* typeName;   ///< the Type attribute, compared case-sensitively
        Builder build;
        bool needsTypeElement;  ///< without a type element such a control is not built
    };

    /** Builds the control the Parameter describes. Returns false (and builds
        nothing) for an unknown type or a missing required type element. */
    static bool build (PluginUI& engine, const ControlSpec& param);

    /** The construction function for a type name, or null for an unknown type. */
    static const TypeEntry* findType (const juce::String& typeName);

    /** The name of every type the factory can build. */
    static juce::StringArray getTypeNames();

    /** The on-screen keyboard, embedded web view, table list and text field (SpecialControlTypes.cpp). */
    static const std::vector<TypeEntry>& specialControlTypes();

    /** Reports, through the engine's onBuildProblem, a file the control names that is not there. */
    static void reportMissingResource (PluginUI& engine, const ControlSpec& param, const juce::String& fileName);

    //==============================================================================
    // Control types
    static void buildLabel (PluginUI&, const ControlSpec&, const juce::XmlElement* typeElement);
    static void buildTextButton (PluginUI&, const ControlSpec&, const juce::XmlElement* typeElement);
    static void buildInclude (PluginUI&, const ControlSpec&, const juce::XmlElement* typeElement);
    static void buildSingleImgButton (PluginUI&, const ControlSpec&, const juce::XmlElement* typeElement);
    static void buildRockerSwitch (PluginUI&, const ControlSpec&, const juce::XmlElement* typeElement);
    static void buildCustomComboBox (PluginUI&, const ControlSpec&, const juce::XmlElement* typeElement);
    static void buildHtmlView (PluginUI&, const ControlSpec&, const juce::XmlElement* typeElement);

    //==============================================================================
    // Shared construction steps

    /** Add: appends the control to its list, makes it visible and adds it to the panel. */
    template <class ListType, class ControlType>
    static ControlType& add (juce::OwnedArray<ListType>& list, std::unique_ptr<ControlType> control, const ControlSpec& param)
    {
        auto& c = *control;
        list.add (control.release());
        param.panel.addAndMakeVisible (c);
        return c;
    }

    /** Identify: sets the component ID; with withNameAndTitle also the
        component name (Label) and the accessibility title (title text). */
    static void identify (juce::Component& control, const ControlSpec& param, bool withNameAndTitle);

    /** Place: sets the evaluated bounds. */
    static void place (juce::Component& control, const ControlSpec& param);

    /** Listen: makes the engine the control's listener. */
    static void listen (PluginUI& engine, juce::Button& button);
    static void listen (PluginUI& engine, juce::Slider& slider);
    static void listen (PluginUI& engine, juce::ComboBox& comboBox);

    /** Momentary click: a click handler that shows HelpText in a bubble at the
        control (when not empty) and reports ID with the value 0.0. */
    static std::function<void()> momentaryClick (PluginUI& engine, juce::Component& control, const ControlSpec& param);

    /** Drop shadow: when Shadow is not empty, a shadow of the given outline
        under the control, kept in the drop-shadow list. */
    static void addDropShadow (PluginUI& engine, juce::Component& control, const ControlSpec& param, const juce::Path& outline);

    /** Attached label: when Label is not empty, a caption label with the ID
        "label_for_" + ID, attached above the control (onLeft false) or to its
        left. Returns the label, or null when Label is empty. */
    static juce::Label* attachLabel (PluginUI& engine, juce::Component& control, const ControlSpec& param, bool onLeft);

    /** The side of an attached label: left unless LabelPosition is exactly "Top". */
    static bool labelOnLeft (const juce::String& labelPosition) { return labelPosition != "Top"; }

    /** Embedded font: the typeface of the embedded font named by fontFace when
        it exists, else the default font; its height max(h - 4, 8) * 0.75. */
    static juce::Font controlFont (PluginUI& engine, const juce::String& fontFace, int controlHeight);
};
