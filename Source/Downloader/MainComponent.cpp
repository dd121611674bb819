/*
 * Hosts one PluginUI on a black background and loads it from the embedded Tarnwick_xml text when
 * that resource exists.
 */
#include "Downloader/MainComponent.h"
#include <BinaryData.h>

MainComponent::MainComponent()
{
    setSize (1024, 768);
    ui = std::make_unique<PluginUI>();
    addAndMakeVisible (*ui);

    int size = 0;
    // The lookup sets size as it returns the data.
    if (auto* data = BinaryData::getNamedResource ("Tarnwick_xml", size))
        ui->ParseXmlUI (juce::String (juce::CharPointer_UTF8 (data), (size_t) size));
}

MainComponent::~MainComponent() = default;

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void MainComponent::resized()
{
}
