#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "Resources/DescriptionFiles.h"
#include "Widgets/MidiKeyboardWithOverlays.h"
#include "Widgets/OzmCustomComboBox.h"
#include "Widgets/OzmCustomWebBrowser.h"
#include "Widgets/OzmCustomGroupComponent.h"
#include "Widgets/OzmDropShadower.h"
#include "Widgets/OzmHtmlTextEdit.h"
#include "Widgets/MetersAndAnimation.h"
#include "Widgets/OzmImageSlideSelector.h"
#include "Widgets/OzmPadXY.h"
#include "Widgets/OzmRollerBox.h"
#include "Widgets/OzmSlideMenu.h"
#include "Widgets/OzmTableList.h"
#include "Widgets/OzmRealisticLED.h"
#include "Widgets/SingleFrameImgButton.h"
#include "Widgets/TextFieldWithLabel.h"

/**
    The user-interface engine: builds a whole interface from an XML UI
    description at run time and owns every control it creates.

    The engine holds a tabbed container with one page (panel) per Panel element
    of the description. Controls are found later by their component IDs, set
    with Update, shown and hidden with a fade, and report every user action
    through onValueChange.

    Everything here runs on the message thread.
*/
class PluginUI : public juce::Component,
                 public juce::Slider::Listener,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener,
                 public juce::MidiKeyboardState::Listener
{
public:
    //==============================================================================
    /** The engine's tabbed container, reporting tab changes through a callback. */
    class OzmTabbedComponent : public juce::TabbedComponent
    {
    public:
        OzmTabbedComponent();

        /** Called with the new tab's index and name when the current tab changes. */
        std::function<void (int newCurrentTabIndex, const juce::String& newCurrentTabName)> onCurrentTabChanged;

        /** Returns the content component of the first tab with exactly this name, or null. */
        juce::Component* getTabContentComponentByTabName (const juce::String& tabName);

        /** Adds a tab at the end. Only the new tab's page is placed; the pages
            before it keep their places, and each tab button measures its
            title once, so that n tabs are added in time linear in n rather
            than laying out every earlier tab again with each one. */
        void appendTab (const juce::String& tabName, juce::Colour tabColour, juce::Component* content);

        void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
        void resized() override;

    protected:
        juce::TabBarButton* createTabButton (const juce::String& tabName, int tabIndex) override;

    private:
        bool appending = false;
    };

    //==============================================================================
    /** A label that reports mouse releases and shows the pointing-hand cursor. */
    class ClickableLabel : public juce::Label
    {
    public:
        ClickableLabel (const juce::String& componentName, const juce::String& labelText);

        /** Called on every mouse release over the label, moved or not. */
        std::function<void (const juce::MouseEvent&)> onMouseUp;

        void mouseUp (const juce::MouseEvent& event) override;
    };

    //==============================================================================
    /** The owning lists of everything the engine builds, in the order in which
        lookups walk them. Destroyed from the last to the first, each from its
        last element to its first, so controls go before the panels they sit on. */
    struct ComponentLists
    {
        juce::OwnedArray<juce::Component> panels;                 //  1 Panel
        juce::OwnedArray<OzmCustomGroupComponent> groups;        //  2 Group
        juce::OwnedArray<juce::Slider> imageKnobs;                //  3 ImgKnob
        juce::OwnedArray<juce::Button> imageButtons;              //  4 ImgButton
        juce::OwnedArray<SingleFrameImgButton> singleImageButtons;     //  5 SingleImgButton
        juce::OwnedArray<juce::Slider> imageSliders;              //  6 ImgSlider
        juce::OwnedArray<juce::Slider> sliders;                   //  7 Slider, CustomSlider, CustomKnob
        juce::OwnedArray<juce::ComboBox> comboBoxes;              //  8 ComboBox
        juce::OwnedArray<OzmCustomComboBox> customComboBoxes;      //  9 CustomComboBox
        juce::OwnedArray<juce::Button> toggleButtons;             // 10 ToggleButton, RockerSwitch, SquareButton, SVGButton
        juce::OwnedArray<juce::Button> textButtons;               // 11 TextButton, RadioButton
        juce::OwnedArray<juce::Label> labels;                     // 12 Label and every attached label
        juce::OwnedArray<juce::ImageComponent> backgroundImages;  // 13 panel backgrounds
        juce::OwnedArray<OzmPadXY> xyPads;                        // 14 PadXY
        juce::OwnedArray<NeedleVuMeter> needleMeters;             // 15 NeedleVuMeter
        juce::OwnedArray<OzmHtmlTextEdit> htmlViews;                // 16 HtmlView
        juce::OwnedArray<OzmTableList> tableLists;                 // 17 TableList
        juce::OwnedArray<OzmImageSlideSelector> imageSlideSelectors; // 18 ImgSlideSelector
        juce::OwnedArray<TextFieldWithLabel> textFields;           // 19 TextField
        juce::OwnedArray<juce::TextEditor> textEditors;           // 20 TextEditor
        juce::OwnedArray<MidiKeyboardWithOverlays> keyboards;      // 21 Keyboard
        juce::OwnedArray<OzmVuMeter2> barMeters;                  // 22 vuMeter
        juce::OwnedArray<OzmVuMeter3> threeColourMeters;          // 23 vuMeter3
        juce::OwnedArray<ImgAnimation> imageAnimations;            // 24 ImgAnimation
        juce::OwnedArray<OzmSlideMenu> slideMenus;                // 25 SlideMenu
        juce::OwnedArray<OzmRealisticLED> leds;                // 26 LED
        juce::OwnedArray<OzmDropShadower> dropShadows;         // 27 drop shadows
        juce::OwnedArray<OzmRollerBox> rollerBoxes;               // 28 RollerBox
        juce::OwnedArray<PluginUI> includedEngines;               // 29 Include
        juce::OwnedArray<OzmCustomWebBrowser> webBrowsers;         // 30 CustomWebBrowser
    };

    /** Something a description asked for that the engine could not build. */
    struct BuildProblem
    {
        enum class Kind
        {
            unknownType,          ///< no control type of this name
            missingTypeElement,   ///< the type needs its type element and there is none
            missingResource,      ///< a file the description names is not among the resources
            unreadableResource,   ///< a named picture is there but cannot be decoded
            refusedInclude,       ///< a description that would include itself
            refusedPicture,       ///< a named picture is larger than the pictures decoded
            unreadableFont,       ///< a file named as a font is no font
            unreadableSvg,        ///< a named SVG document is refused or cannot be read
            unreadableInclude,    ///< an included description is no usable description
            includeLimit,         ///< an include beyond the depth or number of included files
            controlLimit,         ///< controls beyond the number one description may build
            tooManyWebViews       ///< a web view beyond maxWebViews in one description
        };

        Kind kind;
        juce::String controlID;   ///< the Parameter's ID (a panel's ID for its background)
        juce::String type;        ///< the Parameter's Type ("Panel" for a background)
        juce::String resource;    ///< the file name, for resource problems
        juce::String detail = {}; ///< why, where there is more to say than the kind

        /** One line for a person: "Dial 'knob': unknown type",
            "SingleImgButton 'btn': missing resource 'gone.png'". */
        juce::String describe() const;

        bool operator== (const BuildProblem& other) const noexcept
        {
            return kind == other.kind && controlID == other.controlID && type == other.type && resource == other.resource
                && detail == other.detail;
        }
    };

    /** The most web views one description builds, its included descriptions
        counted with it: each runs a browser in processes of its own. Further
        ones are reported (tooManyWebViews) and not created. */
    static constexpr int maxWebViews = 4;
    /** The widest and highest a description, or any control, is built. */
    static constexpr int maximumSide = 4096;

    /** The deepest chain of included descriptions. */
    static constexpr int maximumIncludeDepth = 8;

    /** The most descriptions included by one description, directly or through others. */
    static constexpr int maximumIncludedFiles = 64;

    /** The most controls one description builds, its included descriptions' counted in. */
    static constexpr int maximumControls = 10000;

    /** Looks up an embedded resource by name: returns its data and sets its size,
        or returns null with size 0. */
    using ResourceLookup = std::function<const char* (const char* resourceName, int& dataSize)>;

    //==============================================================================
    PluginUI();
    ~PluginUI() override;

    /** Parses a UI description and builds its panels and controls into this
        engine. Text that is not a usable description builds nothing; controls
        of unknown types, and what a missing resource would have given, are
        skipped and reported through onBuildProblem. */
    void ParseXmlUI (const juce::String& description);

    /** Finds a control on any panel: the first direct child of a panel (panels
        in order) whose component ID equals componentID exactly, or null. */
    juce::Component* getChildComponentByID (const juce::String& componentID);

    /** Searches the direct children of parent (the engine when null); if none
        matches and index is below parent's child count, goes on in parent's
        child at that index with index + 1. With (null, 0) this finds the
        controls of the page currently shown. */
    juce::Component* getChildComponentByID (const juce::String& componentID, juce::Component* parent, int index);

    /** Returns the first label with this component ID, looking into included
        engines when this engine has none; null if there is none. */
    juce::Label* getLabel (const juce::String& componentID);

    /** Sets the value of every control with this component ID, in this engine
        and in every included engine. Buttons turn on for values of 0.5 and
        above; combo boxes select the item ID nearest to the value. */
    void Update (const juce::String& componentID, double value, juce::NotificationType notification);

    /** Fades the listed controls of the current page in (show) or out (hide)
        over 200 ms; IDs that are not found are skipped. */
    void ShowHideChildComponentList (const juce::StringArray& componentIDs, bool show);

    /** Shows text in a bubble pointing at target for five seconds (or until the
        next click), replacing the bubble held in holder. */
    static void showBubbleMessage (juce::Component& target, const juce::String& text,
                                   std::unique_ptr<juce::BubbleMessageComponent>& holder);

    /** The engine's tabbed container (one tab per panel). */
    OzmTabbedComponent& getTabbedComponent() noexcept { return tabs; }

    /** The page component of every panel, in document order. */
    const juce::OwnedArray<juce::Component>& getPanels() const noexcept { return lists.panels; }

    /** Every list of built controls; construction functions append to them. */
    ComponentLists& getComponentLists() noexcept { return lists; }

    /** The bubble currently shown by a momentary control, or null. */
    juce::BubbleMessageComponent* getBubbleMessage() const noexcept { return bubbleMessage.get(); }

    /** The keyboard state shared by every on-screen keyboard of this engine. */
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    /** Reports a control's value through onValueChange (when set), with this
        engine's productCode. */
    void reportValueChange (const juce::String& componentID, double value);

    /** What a momentary control does when clicked: shows helpText in a bubble at
        the control when it is not empty, then reports the value 0.0. */
    void handleMomentaryClick (juce::Component& control, const juce::String& componentID, const juce::String& helpText);

    /** True when the program runs as a stand-alone application, which this
        program always does. */
    static bool isStandaloneApplication() noexcept { return true; }

    //==============================================================================
    void paint (juce::Graphics&) override {}
    void resized() override;
    void visibilityChanged() override;

    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void handleNoteOn (juce::MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) override;

    //==============================================================================
    /** The root Code of the description; first argument of every value callback. */
    juce::String productCode;

    /** The root Name of the description; an included engine's component ID. */
    juce::String productName;

    /** Where resources (images, fonts, pages, included descriptions) come from.
        Defaults to the program's embedded resources; included engines take the
        lookup of the engine that includes them. */
    ResourceLookup resourceLookup;

    /** Called when a control's value changes or a clickable control is clicked. */
    std::function<void (const juce::String& productCode, const juce::String& componentID, double value)> onValueChange;

    /** Called when the current tab of the tabbed container changes. */
    std::function<void (int tabIndex, const juce::String& tabName)> onTabChange;

    /** Called when a key of an on-screen keyboard goes down or up. */
    std::function<void (const juce::MidiMessage& message)> onMidiMessage;

    /** Called during ParseXmlUI for each thing the description asks for that
        could not be built, in document order; included engines report here too. */
    std::function<void (const BuildProblem& problem)> onBuildProblem;

    /** Counts one more web view for the description being built (its included
        descriptions share the count); false, counting nothing, once
        maxWebViews have been built. */
    bool claimWebView() noexcept;

    /** Reports a problem through onBuildProblem (when set). */
    void reportBuildProblem (const BuildProblem& problem);

private:
    friend class ControlFactory;

    /** What one description and everything it includes may still build, and
        the pictures decoded for them (by the address and size of their data,
        so that many controls showing one picture decode it once). */
    struct BuildBudget
    {
        int includedFiles = 0;
        int controls = 0;
        int webViews = 0;
        bool controlLimitReported = false;
        std::map<std::pair<const void*, size_t>, DescriptionFiles::Picture> pictures;
    };

    void buildFrom (const juce::XmlElement& root);
    void buildPanel (const juce::XmlElement& panelElement);
    void buildParameter (const juce::XmlElement& parameter, juce::Component& panel);

    int width = 640, height = 480;

    OzmTabbedComponent tabs;
    juce::LookAndFeel_V4 lookAndFeel;
    juce::MidiKeyboardState keyboardState;

    int lastX = 0, lastY = 0, lastWidth = 0, lastHeight = 0;

    // The control being built, named in the problems its resources cause.
    juce::String buildingID, buildingType;

    // Resource names of the descriptions through which this engine was
    // included, so that a description including itself is refused.
    juce::StringArray includeChain;

    // Shared by an engine and every engine it includes.
    std::shared_ptr<BuildBudget> budget;

    ComponentLists lists;

    juce::TooltipWindow tooltipWindow;
    std::unique_ptr<juce::BubbleMessageComponent> bubbleMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginUI)
};
