/*
 * Builds a plugin window from an XML description and links its controls to the host in both
 * directions. ParseXmlUI parses the text, buildFrom sizes the engine and adds the tab pages, and
 * buildParameter resolves the layout and hands a ControlSpec to ControlFactory. The controls end
 * up in the component lists, which Update searches by component ID to show a value, while the
 * listener methods pass user changes out through onValueChange and onMidiMessage. The engine must
 * be sized before its controls are built, since their positions are computed from its bounds. A
 * BuildBudget carries the control and web view counts, and problems met while building go to
 * onBuildProblem rather than stopping the build.
 */
#include "UIEngine/PluginUI.h"

#include "Resources/EmbeddedResources.h"
#include <cmath>
#include <limits>
#include <utility>

#include "UIEngine/ControlFactory.h"
#include "UIEngine/ControlTypes/ControlTypes.h"
#include "UIEngine/LayoutExpression.h"
#include "UIEngine/UIDescription.h"
#include "Common/SafeXml.h"
#include "Resources/DescriptionFiles.h"

namespace
{
// Coordinates and sizes of controls are kept within this range, so that the
// framework's own arithmetic on bounds (x + width and the like) cannot
// overflow, whatever numbers a description holds.
constexpr int coordinateLimit = 1 << 24;

// Negative sizes become 0: "width-700" in an engine 640 wide evaluates to -60 and gives an empty
// control. Callers keep the unlimited values for "last", because only the returned rectangle is
// limited.
juce::Rectangle<int> limitedBounds (int x, int y, int w, int h)
{
    return { juce::jlimit (-coordinateLimit, coordinateLimit, x),
             juce::jlimit (-coordinateLimit, coordinateLimit, y),
             juce::jlimit (0, PluginUI::maximumSide, w),
             juce::jlimit (0, PluginUI::maximumSide, h) };
}

// Converts a control value to the nearest item ID, so 2.6 selects item 3.
int toItemId (double value)
{
    // The limits lie within the int range and are exact even in single precision (2^31 - 128), so
    // the rounding cannot overflow; 1e12 becomes 2147483520.
    return juce::roundToInt (juce::jlimit (-2147483520.0, 2147483520.0, value));
}
}

//==============================================================================
PluginUI::OzmTabbedComponent::OzmTabbedComponent()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
}

// Names are compared exactly, case included. If several tabs share a name, the leftmost one is
// returned; an unknown name gives nullptr.
juce::Component* PluginUI::OzmTabbedComponent::getTabContentComponentByTabName (const juce::String& tabName)
{
    const auto names = getTabNames();

    for (int i = 0; i < names.size(); ++i)
        if (names[i] == tabName)
            return getTabContentComponent (i);

    return nullptr;
}

void PluginUI::OzmTabbedComponent::currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName)
{
    if (onCurrentTabChanged != nullptr)
        onCurrentTabChanged (newCurrentTabIndex, newCurrentTabName);
}

namespace
{
/** A tab button that measures its title once for each bar depth: the tab bar
    asks every button for its length whenever a tab is added. */
class MeasuredTabButton : public juce::TabBarButton
{
public:
    using juce::TabBarButton::TabBarButton;

    // The cached length is valid for one pair of depth and title, so renaming the tab or changing
    // the bar depth causes a new measurement.
    int getBestTabLength (int depth) override
    {
        if (depth != measuredDepth || getButtonText() != measuredText)
        {
            measuredLength = juce::TabBarButton::getBestTabLength (depth);
            measuredDepth = depth;
            measuredText = getButtonText();
        }

        return measuredLength;
    }

    void lookAndFeelChanged() override
    {
        // A new look-and-feel may use another font or spacing. Depth -1 matches no real bar depth,
        // and it is set before the base call so that a layout started from there measures afresh.
        measuredDepth = -1;
        juce::TabBarButton::lookAndFeelChanged();
    }

private:
    int measuredDepth = -1, measuredLength = 0;
    juce::String measuredText;
};
}

juce::TabBarButton* PluginUI::OzmTabbedComponent::createTabButton (const juce::String& tabName, int)
{
    // The tab bar takes ownership of the returned button.
    return new MeasuredTabButton (tabName, getTabbedButtonBar());
}

// Adds a page while telling resized() that this is a plain append. The flag covers just the addTab
// call, which lays out the component itself, and is restored on return.
void PluginUI::OzmTabbedComponent::appendTab (const juce::String& tabName, juce::Colour tabColour, juce::Component* content)
{
    const juce::ScopedValueSetter<bool> appendingTab (appending, true);
    // The false leaves ownership with the caller: the pages belong to lists.panels, and the
    // container must not delete them as well.
    addTab (tabName, tabColour, content, false);
}

void PluginUI::OzmTabbedComponent::resized()
{
    // Every page takes the same place, which does not depend on the number of
    // tabs (every other change of size or border lays out all pages): a page
    // appended to laid-out pages takes the first one's place.
    const int numTabs = getNumTabs();

    // The first tab has no laid-out page to copy from, so it goes through the full layout. With
    // ten pages appended in a row, that is one full layout and nine copies of its bounds.
    if (appending && numTabs > 1)
    {
        auto* first = getTabContentComponent (0);
        auto* newest = getTabContentComponent (numTabs - 1);

        if (first != nullptr && newest != nullptr)
        {
            newest->setBounds (first->getBounds());
            return;
        }
    }

    juce::TabbedComponent::resized();
}

//==============================================================================
PluginUI::ClickableLabel::ClickableLabel (const juce::String& componentName, const juce::String& labelText)
    : juce::Label (componentName, labelText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Replaces Label's own mouseUp, which can open the text editor on a click, so a click here leads
// only to the callback.
void PluginUI::ClickableLabel::mouseUp (const juce::MouseEvent& event)
{
    if (onMouseUp != nullptr)
        onMouseUp (event);
}

//==============================================================================
PluginUI::PluginUI()
    : resourceLookup (EmbeddedResources::builtIn())
{
    // The tabbed container must be the engine's first child: the current-page
    // lookup walks from the engine to it.
    addAndMakeVisible (tabs);
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);
    // onTabChange is looked up at the time of the change, so the owner may set or replace it after
    // construction.
    tabs.onCurrentTabChanged = [this] (int index, const juce::String& name)
    {
        if (onTabChange != nullptr)
            onTabChange (index, name);
    };

    lookAndFeel.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xFFA0A0A8));
    lookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colours::black);
    lookAndFeel.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xFA101010));
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFA101010));
    lookAndFeel.setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xFF2D0F02));
    lookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xFFE2DD20));
    lookAndFeel.setColour (juce::TooltipWindow::textColourId, juce::Colour (0xFF101010));
    setLookAndFeel (&lookAndFeel);

    tooltipWindow.setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (tooltipWindow);

    // Notes played on the shared keyboard state arrive in handleNoteOn and handleNoteOff. The
    // destructor must remove this listener before the object goes.
    keyboardState.addListener (this);

    setSize (width, height);
}

// Unhooks what refers to other members before those members are destroyed. A JUCE component must
// not still point to a look-and-feel when that is deleted, so the references are cleared here,
// while both ends exist.
PluginUI::~PluginUI()
{
    setLookAndFeel (nullptr);

    for (auto* slider : lists.sliders)
        slider->setLookAndFeel (nullptr);

    keyboardState.removeListener (this);
    // The bubble is a window on the desktop and not a child of the engine, so it is closed here
    // explicitly.
    bubbleMessage.reset();
    tooltipWindow.setLookAndFeel (nullptr);

    // The members go in reverse order of declaration: the tooltip window, then
    // the component lists from the last to the first (controls before the
    // panels they sit on), then the keyboard state, look-and-feel and tabs.
}

//==============================================================================
void PluginUI::ParseXmlUI (const juce::String& description)
{
    // Text that cannot be parsed, or whose root is not Product in some letter case, leaves the
    // engine exactly as it was, with no problem reported.
    const auto root = SafeXml::parse (description);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("Product"))
        return;

    buildFrom (*root);
}

void PluginUI::buildFrom (const juce::XmlElement& rootElement)
{
    const auto* root = &rootElement;

    // A budget that is already set is kept, so the counts carry on from whoever shares it;
    // otherwise this engine starts its own at its first build.
    if (budget == nullptr)
        budget = std::make_shared<BuildBudget>();

    productCode = root->getStringAttribute ("Code");
    productName = root->getStringAttribute ("Name");
    // A missing size falls back to 640 by 480. Values out of range are limited, so a negative
    // width gives 0.
    width  = juce::jlimit (0, maximumSide, UIDescription::readInt (*root, "Width", 640));
    height = juce::jlimit (0, maximumSide, UIDescription::readInt (*root, "Height", 480));

    // A missing or negative TabHeight keeps the bar depth the container already has.
    if (root->hasAttribute ("TabHeight"))
        if (const auto depth = UIDescription::readInt (root->getStringAttribute ("TabHeight")); depth >= 0)
            tabs.setTabBarDepth (juce::jmin (depth, maximumSide));

    tabs.setIndent (juce::jlimit (-maximumSide, maximumSide, UIDescription::readInt (*root, "Indent", 0)));
    // This must come before the panels are built, because layout expressions read getBounds(). At
    // x = 0 and width 640, "right-100" gives 540; at x = 20 it gives 560, since the keywords
    // include the engine's own offset.
    setBounds (getX(), getY(), width, height);

    auto* mainWindow = UIDescription::findChildIgnoringCase (*root, "MainWindow");

    if (mainWindow == nullptr)
        return;

    // Counts built pages rather than Panel elements. With two panels of which one is
    // AudioMidiSettings, a plugin builds one page and drops the tab bar, while the standalone
    // application builds two and keeps it.
    int panelsBuilt = 0;

    // Panel and Parameter tags are compared exactly (the framework's own tag
    // search ignores case).
    for (auto* panelElement : mainWindow->getChildIterator())
    {
        if (panelElement->getTagName() != "Panel")
            continue;

        if (panelElement->getStringAttribute ("SpecialFunction") == "AudioMidiSettings" && ! isStandaloneApplication())
            continue;

        buildPanel (*panelElement);
        ++panelsBuilt;
    }

    // A single page fills the container without a tab bar.
    if (panelsBuilt == 1)
        tabs.setTabBarDepth (0);
}

// Creates one page in a fixed order: the tab first, then the background picture, then the
// controls, which therefore lie in front of the picture.
void PluginUI::buildPanel (const juce::XmlElement& panelElement)
{
    const auto name = panelElement.getStringAttribute ("Name");

    // lists.panels owns the page; the tab container and the local pointer only refer to it.
    auto* panel = lists.panels.add (std::make_unique<juce::Component> (panelElement.getStringAttribute ("ID")));
    panel->setDescription ("Panel: " + name);
    tabs.appendTab (name, UIDescription::parseColour (panelElement.getStringAttribute ("Color", "0xFF202020")), panel);

    const auto background = panelElement.getStringAttribute ("Background", "0xFF000000");

    // A missing Background attribute yields a colour string, whereas one that is present but empty
    // skips the lookup altogether.
    if (background.isNotEmpty() && resourceLookup != nullptr)
    {
        int size = 0;
        // The name passed is a temporary string that lives until this statement ends, so the
        // lookup must not keep the pointer. Success means a non-null result together with a size
        // above 0.
        auto* data = resourceLookup (UIDescription::resourceName (background).toRawUTF8(), size);
        const auto panelID = panelElement.getStringAttribute ("ID");

        // A colour string builds no picture and is no problem; a name that
        // finds a file is decoded through the checked path.
        const bool namesFile = background.containsChar ('.') && ! background.startsWithIgnoreCase ("0x");
        juce::Image image;

        if (data != nullptr && size > 0)
        {
            if (namesFile)
                image = ControlFactory::checkedPicture (*this, background, data, (size_t) size, panelID, "Panel");
            else
                image = DescriptionFiles::decodePicture (data, (size_t) size).image;
        }
        else if (namesFile)
        {
            // Only a name that looks like a file is reported: "back.png" without data is a
            // problem, "0xFF202020" is not.
            reportBuildProblem ({ BuildProblem::Kind::missingResource, panelID, "Panel", background });
        }

        if (image.isValid())
        {
            auto* imageComponent = lists.backgroundImages.add (std::make_unique<juce::ImageComponent>());
            imageComponent->setImage (image);
            // The picture keeps its own pixel size in the top left corner; it is not stretched to
            // the page.
            imageComponent->setBounds (0, 0, image.getWidth(), image.getHeight());
            panel->addAndMakeVisible (imageComponent);
        }
    }

    for (auto* parameter : panelElement.getChildIterator())
        if (parameter->getTagName() == "Parameter")
            buildParameter (*parameter, *panel);
}

void PluginUI::buildParameter (const juce::XmlElement& parameter, juce::Component& panel)
{
    // The restriction is tested before anything is counted or evaluated, so a Parameter left out
    // here uses none of the budget and does not move the "last" values for the next one.
    if (auto* restriction = UIDescription::findChildIgnoringCase (parameter, "Restriction"))
        if (! UIDescription::passesRestriction (restriction->getStringAttribute ("ShowIf"),
                                                restriction->getStringAttribute ("HideIf"),
                                                UIDescription::platformTags (isStandaloneApplication())))
            return;

    // One description builds a bounded number of controls, its included
    // descriptions' counted in; what lies beyond is named once.
    if (++budget->controls > maximumControls)
    {
        // exchange returns the old flag while setting it, so only the first Parameter over the
        // limit is reported. The flag sits in the budget, so engines sharing the budget also share
        // that single report.
        if (! std::exchange (budget->controlLimitReported, true))
            reportBuildProblem ({ BuildProblem::Kind::controlLimit, parameter.getStringAttribute ("ID"), parameter.getStringAttribute ("Type"), {},
                                  "more than " + juce::String (maximumControls) + " controls, the rest is not built" });
        return;
    }

    ControlFactory::ControlSpec param (parameter, panel);
    param.id          = parameter.getStringAttribute ("ID");
    param.label       = parameter.getStringAttribute ("Label");
    param.labelColour = parameter.getStringAttribute ("LabelColor", "0xFFFFFFFF");
    param.labelSize   = parameter.getStringAttribute ("LabelSize", "15");
    param.type        = parameter.getStringAttribute ("Type");
    param.title       = parameter.getStringAttribute ("Title");
    param.helpText    = parameter.getStringAttribute ("HelpText");

    // The order of these two steps sets the precedence: HelpText wins over Title, and Label is
    // used only when both are empty.
    if (param.title.isEmpty())
        param.title = param.label;

    if (param.helpText.isNotEmpty())
        param.title = param.helpText;

    using LayoutExpression::Axis;

    // Each result becomes the "last" value for the next Parameter: after an x of 5, "last+25"
    // gives 30, and the same expression in the next one gives 55.
    lastX      = LayoutExpression::evaluatePosition (parameter.getStringAttribute ("PosX", "5"),    Axis::horizontal, getBounds(), lastX);
    lastY      = LayoutExpression::evaluatePosition (parameter.getStringAttribute ("PosY", "5"),    Axis::vertical,   getBounds(), lastY);
    lastWidth  = LayoutExpression::evaluateSize     (parameter.getStringAttribute ("Width", "64"),  Axis::horizontal, getBounds(), lastWidth);
    lastHeight = LayoutExpression::evaluateSize     (parameter.getStringAttribute ("Height", "32"), Axis::vertical,   getBounds(), lastHeight);

    // Limiting happens on a copy, so later "last" expressions still build on the value as it was
    // evaluated.
    param.bounds = limitedBounds (lastX, lastY, lastWidth, lastHeight);

    // A Group frame takes its attributes from the Parameter itself and reads no
    // value range or shadow; every other type does.
    if (param.type != "Group")
    {
        param.min          = UIDescription::readDouble (parameter, "Min", 0.0);
        param.max          = UIDescription::readDouble (parameter, "Max", 1.0);
        param.step         = UIDescription::readDouble (parameter, "Step", 0.0);
        param.defaultValue = UIDescription::readDouble (parameter, "Default", 0.0);
        param.shadow       = parameter.getStringAttribute ("Shadow");
    }

    // These two name the Parameter at hand only while ControlFactory::build runs, and are empty
    // again afterwards.
    buildingID = param.id;
    buildingType = param.type;
    ControlFactory::build (*this, param);
    buildingID = {};
    buildingType = {};
}

//==============================================================================
juce::Component* PluginUI::getChildComponentByID (const juce::String& componentID)
{
    // Searches the direct children of all pages, shown or not, in page order. The first match
    // wins, and nested components are not entered.
    for (auto* panel : lists.panels)
        for (auto* child : panel->getChildren())
            if (child->getComponentID() == componentID)
                return child;

    return nullptr;
}

// Searches one chain of components instead of the whole tree. A null parent means the engine, and
// an index out of range, such as -1, limits the search to the parent's direct children.
juce::Component* PluginUI::getChildComponentByID (const juce::String& componentID, juce::Component* parent, int index)
{
    auto* current = parent != nullptr ? parent : this;

    for (;;)
    {
        for (auto* child : current->getChildren())
            if (child->getComponentID() == componentID)
                return child;

        if (index < 0 || index >= current->getNumChildComponents())
            return nullptr;

        // The index grows with the depth. Starting from the engine with 0, the walk takes its
        // child 0 (the tab container), then child 1 of that (the current page, after the tab bar),
        // then child 2 of the page, and so on.
        current = current->getChildComponent (index);
        ++index;
    }
}

// The engine's own labels take precedence over those of included engines, which are searched depth
// first.
juce::Label* PluginUI::getLabel (const juce::String& componentID)
{
    for (auto* label : lists.labels)
        if (label->getComponentID() == componentID)
            return label;

    for (auto* included : lists.includedEngines)
        if (auto* label = included->getLabel (componentID))
            return label;

    return nullptr;
}

// Shows a value on all controls with the given ID, here and in included engines. One number serves
// all types: a switch reads it as on from 0.5, a list as an item ID, a slider as it stands.
void PluginUI::Update (const juce::String& componentID, double value, juce::NotificationType notification)
{
    // Nothing sensible can be shown for an infinite or undefined value.
    if (! std::isfinite (value))
        return;

    const bool on = value >= 0.5;
    const int itemId = toItemId (value);

    // For controls that hold a float: a value beyond its range goes to its end.
    const auto floatValue = (float) juce::jlimit ((double) std::numeric_limits<float>::lowest(),
                                                  (double) std::numeric_limits<float>::max(), value);

    // Applies set to every control of the list whose component ID matches.
    auto setEach = [&componentID] (auto& list, auto&& set)
    {
        // The loop does not stop at the first match, so controls sharing an ID stay in step.
        for (auto* control : list)
            if (control->getComponentID() == componentID)
                set (*control);
    };

    auto setButton = [&] (juce::Button& button) { button.setToggleState (on, notification); };
    auto setSlider = [&] (juce::Slider& slider) { slider.setValue (value, notification); };

    // One setter per list, in the order the lists are walked; a type family
    // puts its setter on its list's line (a list whose widget is still to
    // come keeps its place with a comment).

    setEach (lists.imageButtons, setButton);      // buttons

    setEach (lists.toggleButtons, setButton);     // buttons

    setEach (lists.textButtons, setButton);       // buttons

    setEach (lists.imageKnobs, setSlider);        // sliders

    setEach (lists.imageSliders, setSlider);      // sliders

    setEach (lists.sliders, setSlider);           // sliders

    setEach (lists.comboBoxes, [&] (juce::ComboBox& box) { box.setSelectedId (itemId, notification); });   // lists and text

    // Unlike the standard combo box above, this setter takes no notification type, so the caller's
    // choice does not reach it.
    setEach (lists.customComboBoxes, [&] (OzmCustomComboBox& box) { box.setSelectedId (itemId); });        // lists and text

    setEach (lists.needleMeters, [&] (NeedleVuMeter& meter) { meter.setValue (value); });             // meters

    setEach (lists.imageSlideSelectors, [&] (OzmImageSlideSelector& selector)    // selectors
    {
        // Jumping only when the page differs keeps repeated updates with the same value from
        // moving the selector again.
        if (const auto page = selector.pageForValue (value); page != selector.selectedIndex)
            selector.jumpToPage (page);
    });

    setEach (lists.imageAnimations, [&] (ImgAnimation& animation) { animation.setValue (floatValue); });   // meters

    setEach (lists.barMeters, [&] (OzmVuMeter2& meter) { meter.setValue (value); });                // meters

    setEach (lists.threeColourMeters, [&] (OzmVuMeter3& meter) { meter.setValue (value); });        // meters

    setEach (lists.leds, [&] (OzmRealisticLED& led)                               // meters
    {
        // Brightness is a plain field, so the repaint has to be asked for. A value of 1.7 shows as
        // fully lit.
        led.brightness = (float) juce::jlimit (0.0, 1.0, value);
        led.repaint();
    });

    // setSelectedId takes no notification type here, so the callback is made by hand, after the
    // selection and only if the caller wants one.
    setEach (lists.rollerBoxes, [&] (OzmRollerBox& box)                            // selectors
    {
        // A value naming no item leaves the box as it is.
        if (box.setSelectedId (itemId) && notification != juce::dontSendNotification && box.onSelect != nullptr)
            box.onSelect (itemId);
    });

    // A slide menu opens for values of 0.5 and above and closes without a
    // choice below; nothing else opens it.
    setEach (lists.slideMenus, [&] (OzmSlideMenu& menu)                            // selectors
    {
        // A menu counts as open while it is visible and nothing has been chosen (-1). Repeating a
        // value of 1 therefore leaves an open menu alone, and repeating 0 leaves a closed one
        // alone.
        const bool open = menu.isVisible() && menu.selectedIndex == -1;

        if (on && ! open)
            menu.showMenu();
        else if (! on && open)
            menu.closeMenu();
    });

    // A pad is set one axis at a time, through the IDs its axes report under.
    for (auto* pad : lists.xyPads)                                                  // selectors
    {
        // An axis without an ID property reads as an empty string, which an empty componentID
        // would match by mistake.
        if (componentID.isEmpty())
            break;

        const auto& properties = pad->getProperties();

        if (properties[ControlTypes::padParameterX].toString() == componentID)
            pad->setValue (floatValue, pad->valueXY.y);

        // This is not an else branch: if both axes report under the same ID, both are set. The
        // other axis is passed back as it stands.
        if (properties[ControlTypes::padParameterY].toString() == componentID)
            pad->setValue (pad->valueXY.x, floatValue);
    }

    // Table lists, text fields, keyboards and web views hold no value for Update to set.

    for (auto* included : lists.includedEngines)
        included->Update (componentID, value, notification);
}

void PluginUI::ShowHideChildComponentList (const juce::StringArray& componentIDs, bool show)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (auto& id : componentIDs)
    {
        // Starting at index 0 follows the chain through the current page, so controls sitting
        // directly on a page that is not showing are not found and are skipped.
        auto* control = getChildComponentByID (id, nullptr, 0);

        if (control == nullptr)
            continue;

        if (show)
        {
            // A control already visible at full opacity is left alone, since fading it in again
            // would make it blink.
            if (! control->isVisible() || control->getAlpha() != 1.0f)
            {
                // Opacity goes to 0 before the control becomes visible, so it does not flash at
                // full strength before the 200 ms fade.
                control->setAlpha (0.0f);
                control->setVisible (true);
                animator.animateComponent (control, control->getBounds(), 1.0f, 200, false, 1.0, 1.0);
            }
        }
        else
        {
            // The true makes the animator fade a snapshot in the control's place. It has to start
            // before the control is hidden below, while there is still something on screen to
            // copy.
            if (control->isShowing())
                animator.animateComponent (control, control->getBounds(), 0.0f, 200, true, 1.0, 1.0);

            control->setVisible (false);
        }
    }
}

void PluginUI::showBubbleMessage (juce::Component& target, const juce::String& text,
                                  std::unique_ptr<juce::BubbleMessageComponent>& holder)
{
    // The caller's holder owns the bubble, so a new message replaces the one still on show.
    holder = std::make_unique<juce::BubbleMessageComponent>();
    auto& bubble = *holder;

    bubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xE6E7E7E7));
    bubble.setColour (juce::BubbleComponent::outlineColourId, juce::Colours::black);
    bubble.setTitle (text);
    bubble.setAlwaysOnTop (true);
    // On the desktop the bubble can reach beyond the edges of the plugin window.
    bubble.addToDesktop (0);

    juce::AttributedString attributedText;
    attributedText.append (text, juce::Font (16.0f), juce::Colours::black);
    attributedText.setJustification (juce::Justification::centred);

    // The bubble hides after 5 seconds or on a mouse click. The final false stops it from deleting
    // itself, which would leave the holder with a dangling pointer.
    bubble.showAt (&target, attributedText, 5000, true, false);
}

void PluginUI::reportValueChange (const juce::String& componentID, double value)
{
    if (onValueChange != nullptr)
        onValueChange (productCode, componentID, value);
}

// Reserves one web view from the budget and must be asked before creating one; on false the caller
// has to do without. The count goes up at once and is not lowered here.
bool PluginUI::claimWebView() noexcept
{
    // This may be called before buildFrom has set up a budget, so one is created on demand;
    // buildFrom then keeps it along with its count.
    if (budget == nullptr)
        budget = std::make_shared<BuildBudget>();

    if (budget->webViews >= maxWebViews)
        return false;

    ++budget->webViews;
    return true;
}

void PluginUI::reportBuildProblem (const BuildProblem& problem)
{
    if (onBuildProblem != nullptr)
        onBuildProblem (problem);
}

// Turns a problem into one line that starts with the control: type "Slider" and ID "gain" of an
// unknown type give "Slider 'gain': unknown type".
juce::String PluginUI::BuildProblem::describe() const
{
    const auto control = type + " '" + controlID + "': ";

    switch (kind)
    {
        case Kind::unknownType:        return control + "unknown type";
        case Kind::missingTypeElement: return control + "no <" + type + "> element";
        case Kind::missingResource:    return control + "missing resource '" + resource + "'";
        case Kind::unreadableResource: return control + "unreadable picture '" + resource + "'";
        case Kind::refusedInclude:     return control + "'" + resource + "' would include itself";
        case Kind::tooManyWebViews:    return control + "more than " + juce::String (maxWebViews) + " web views";
        case Kind::refusedPicture:     return control + "picture '" + resource + "' refused: " + detail;
        case Kind::unreadableFont:     return control + "'" + resource + "' is no font";
        case Kind::unreadableSvg:      return control + "SVG '" + resource + "' not loaded: " + detail;
        case Kind::unreadableInclude:  return control + "included description '" + resource + "' not built: " + detail;
        case Kind::includeLimit:       return control + "'" + resource + "' not included: " + detail;
        case Kind::controlLimit:       return control + detail;
    }

    // Reached only for a kind the switch does not list. Without a default case, compilers can warn
    // when a new kind is added and not handled.
    return control + "not built";
}

void PluginUI::handleMomentaryClick (juce::Component& control, const juce::String& componentID, const juce::String& helpText)
{
    if (helpText.isNotEmpty())
        showBubbleMessage (control, helpText, bubbleMessage);

    // A momentary button has no state to report, so the click itself is the message and the value
    // is always 0.
    reportValueChange (componentID, 0.0);
}

//==============================================================================
void PluginUI::resized()
{
    // A hidden engine skips the layout; visibilityChanged calls this again when it is shown.
    if (isVisible())
        tabs.setBounds (getLocalBounds());
}

void PluginUI::visibilityChanged()
{
    // An engine sized while it was still hidden (an included one is built
    // before it is placed) lays out its container once it is shown.
    resized();
}

void PluginUI::sliderValueChanged (juce::Slider* slider)
{
    reportValueChange (slider->getComponentID(), slider->getValue());
}

void PluginUI::buttonClicked (juce::Button* button)
{
    // The 1 and 0 sent here fall on either side of the 0.5 threshold in Update, so a reported
    // state can be passed back unchanged.
    reportValueChange (button->getComponentID(), button->getToggleState() ? 1.0 : 0.0);
}

void PluginUI::comboBoxChanged (juce::ComboBox* comboBox)
{
    // The value is the item ID, not its index in the list; JUCE uses 0 for no selection.
    reportValueChange (comboBox->getComponentID(), comboBox->getSelectedId());
}

// JUCE calls this on whichever thread changes the keyboard state, so the onMidiMessage receiver
// must not assume the message thread.
void PluginUI::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (onMidiMessage != nullptr)
        onMidiMessage (juce::MidiMessage::noteOn (midiChannel, midiNoteNumber, velocity));
}

void PluginUI::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    // The release velocity is passed on as well, so the receiver gets a true note-off and not a
    // note-on with velocity 0.
    if (onMidiMessage != nullptr)
        onMidiMessage (juce::MidiMessage::noteOff (midiChannel, midiNoteNumber, velocity));
}
