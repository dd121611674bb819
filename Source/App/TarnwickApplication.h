#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AutomaticInstall;
class InstallerModel;

/**
    The application object. It owns the model and the one main window, whose
    content is the MainComponent over the model; started with a product name
    it also runs the automatic install, which ends the program. Everything is
    destroyed again when the message loop ends: the window first, the model last.
*/
class TarnwickApplication : public juce::JUCEApplication
{
public:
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

    TarnwickApplication();
    ~TarnwickApplication() override;

private:
    std::unique_ptr<InstallerModel> model;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<AutomaticInstall> automaticInstall;
};
