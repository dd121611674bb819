#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The application object. It creates the one main window, whose content is
    the MainComponent, and destroys it again when the message loop ends.
*/
class TarnwickApplication : public juce::JUCEApplication
{
public:
    TarnwickApplication() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

    /** The window: fixed size, native title bar, minimise and close buttons. */
    class MainWindow : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& name);
        void closeButtonPressed() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    /** The window title for a UI description product name: "<name> v.1.0.2", or "Tarnwick v.1.0.2" without one. */
    static juce::String makeWindowTitle (const juce::String& productName, bool hasEngine);

private:
    std::unique_ptr<MainWindow> mainWindow;
};
