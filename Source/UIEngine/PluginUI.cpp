#include "UIEngine/PluginUI.h"

juce::Component* PluginUI::OzmTabbedComponent::getTabContentComponentByTabName (const juce::String& tabName)
{
    for (int i = 0; i < getNumTabs(); ++i)
        if (getTabNames()[i] == tabName)
            return getTabContentComponent (i);

    return nullptr;
}

void PluginUI::OzmTabbedComponent::currentTabChanged (int index, const juce::String& name)
{
    if (onCurrentTabChanged)
        onCurrentTabChanged (index, name);
}

PluginUI::PluginUI()
{
    addAndMakeVisible (tabs);
    setSize (640, 480);
}

PluginUI::~PluginUI() = default;

void PluginUI::ParseXmlUI (const juce::String& description)
{
    if (auto xml = juce::parseXML (description))
    {
        productCode = xml->getStringAttribute ("Code");
        productName = xml->getStringAttribute ("Name");
        setSize (xml->getIntAttribute ("Width", 640), xml->getIntAttribute ("Height", 480));
    }
}

juce::Component* PluginUI::getChildComponentByID (const juce::String&) { return nullptr; }
juce::Component* PluginUI::getChildComponentByID (const juce::String&, juce::Component*, int) { return nullptr; }
juce::Label* PluginUI::getLabel (const juce::String&) { return nullptr; }
void PluginUI::Update (const juce::String&, double, juce::NotificationType) {}
void PluginUI::ShowHideChildComponentList (const juce::StringArray&, bool) {}

void PluginUI::resized()
{
    tabs.setBounds (getLocalBounds());
}
