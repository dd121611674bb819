#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "UIEngine/PluginUI.h"

/** The main window's content and the controller of the whole downloader. (Placeholder.) */
class MainComponent : public juce::Component
{
public:
    MainComponent();
    ~MainComponent() override;

    PluginUI* getUI() const noexcept { return ui.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<PluginUI> ui;
};
