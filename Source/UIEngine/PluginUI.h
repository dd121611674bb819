#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    The user-interface engine: builds a whole interface from an XML UI
    description at run time and owns every control it creates.

    (Placeholder: the engine is being written.)
*/
class PluginUI : public juce::Component
{
public:
    class OzmTabbedComponent : public juce::TabbedComponent
    {
    public:
        OzmTabbedComponent() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop) {}

        std::function<void (int, const juce::String&)> onCurrentTabChanged;

        juce::Component* getTabContentComponentByTabName (const juce::String& tabName);

        void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    };

    PluginUI();
    ~PluginUI() override;

    void ParseXmlUI (const juce::String& description);

    juce::Component* getChildComponentByID (const juce::String& componentID);
    juce::Component* getChildComponentByID (const juce::String& componentID, juce::Component* parent, int index);
    juce::Label* getLabel (const juce::String& componentID);
    void Update (const juce::String& componentID, double value, juce::NotificationType notification);
    void ShowHideChildComponentList (const juce::StringArray& componentIDs, bool show);

    OzmTabbedComponent& getTabbedComponent() noexcept { return tabs; }

    void resized() override;

    juce::String productCode, productName;

    std::function<void (const juce::String&, const juce::String&, double)> onValueChange;
    std::function<void (int, const juce::String&)> onTabChange;

private:
    OzmTabbedComponent tabs;
};
