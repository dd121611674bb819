#pragma once

#include <functional>
#include <memory>
#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>

#include "UIEngine/UIDescription.h"

class PluginUI;

/**
    Builds the controls of a UI description into an engine.

    Each control type has one construction function and one row in the type
    table of its family (UIEngine/ControlTypes/: buttons, sliders, lists and
    text, meters, selectors, special); build() looks the type name up across
    the family tables. The construction steps that all types share (add,
    identify, place, listen, momentary click, drop shadow, attached label,
    embedded font, embedded resources) are public functions here so that every
    type applies them in its own order.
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
        nothing) for an unknown type or a missing required type element, which
        it reports through the engine's onBuildProblem. */
    static bool build (PluginUI& engine, const ControlSpec& param);

    /** The table row of a type name, or null for an unknown type. */
    static const TypeEntry* findType (const juce::String& typeName);

    /** Every family's type table, in the order findType() searches them. */
    static const std::vector<const std::vector<TypeEntry>*>& familyTables();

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

    /** Attached label that some types always make: as attachLabel(), but also
        with an empty Label (the label then has no text). */
    static juce::Label& attachLabelAlways (PluginUI& engine, juce::Component& control, const ControlSpec& param, bool onLeft);

    /** Standard slider set-up, after the slider is placed: double-click (and
        Alt-click) returns to Default; range Min..Max with interval Step; value
        Default without notification; a full-range drag over the larger of the
        control's width and height, at least 128 pixels; the engine listens.
        A range whose Max is not above Min holds the one value Min: the slider
        is then disabled. */
    static void standardSliderSetUp (PluginUI& engine, juce::Slider& slider, const ControlSpec& param);

    /** Latch rule: a latching button starts in the state Default > 0 (without
        notification) and reports through the engine as its listener; any
        other button gets the momentary click handler as its onClick. */
    static void applyLatchRule (PluginUI& engine, juce::Button& button, const ControlSpec& param, bool latching);

    /** The engine's look-and-feel, which several types give their controls. */
    static juce::LookAndFeel& engineLookAndFeel (PluginUI& engine);

    /** The side of an attached label: left unless LabelPosition is exactly "Top". */
    static bool labelOnLeft (const juce::String& labelPosition) { return labelPosition != "Top"; }

    /** Embedded font: the typeface of the embedded font named by fontFace when
        it exists, else the default font; its height max(h - 4, 8) * 0.75.
        A fontFace that names a font file ("Face.ttf") and finds nothing is
        reported as missing; a bare family name ("Verdana") is not. */
    static juce::Font controlFont (PluginUI& engine, const juce::String& fontFace, int controlHeight);

    /** Reports through the engine's onBuildProblem that the control being
        built names a file that is not among the resources. */
    static void reportMissingResource (PluginUI& engine, const juce::String& fileName);

    /** Embedded resource: the data of the resource a description's file name
        names (see UIDescription::resourceName), or null with size 0. A file
        name that is not empty and finds nothing is reported as missing. */
    static const char* resourceData (PluginUI& engine, const juce::String& fileName, int& size);

    /** The embedded resource as text: UTF-8 up to its first zero byte; empty when missing. */
    static juce::String resourceText (PluginUI& engine, const juce::String& fileName);

    /** The embedded resource decoded as a picture through the checked path
        (header first, size limit, the program's own decoders); invalid when
        missing, undecodable or too large (each reported). */
    static juce::Image resourceImage (PluginUI& engine, const juce::String& fileName);

    /** Decodes a picture's data through the checked path; a picture that is
        too large or undecodable is reported for the control (or panel) named. */
    static juce::Image checkedPicture (PluginUI& engine, const juce::String& fileName, const char* data, size_t size,
                                       const juce::String& controlID, const juce::String& type);

    /** Included engine: a new engine built from the embedded description the
        file name names (see UIDescription::includeResourceName), taking the engine's resource lookup and forwarding
        its callbacks to the engine's. Null when the resource is missing or the
        description is already being included (directly or through others);
        both are reported. */
    static std::unique_ptr<PluginUI> createIncludedEngine (PluginUI& engine, const juce::String& fileName);
};
