#pragma once

#include <functional>
#include <juce_events/juce_events.h>

#include "Model/InstallerModel.h"

/**
    The automatic install: started with a product name, the program installs
    that product alone and quits.

    Once the catalogue has arrived it finds the product's installer (the first
    Mac installer whose title contains the name, ignoring case) and starts its
    download with the installer to be run. The outcome becomes the program's
    exit status: 0 once the installer has ended (or a document was opened), 1
    otherwise, with one line "tarnwick: <reason>" on standard error. A failure
    stays on screen until its message is closed, at most 30 seconds; then
    onEnd is called with the exit status.
*/
class AutomaticInstall  : private InstallerModel::Listener,
                          private juce::Timer
{
public:
    /** What the automatic install needs from the window. */
    struct Window
    {
        std::function<void (const UserMessage&)> showMessage;   ///< shows a message to the user
        std::function<bool()> isShowingMessage;                 ///< the last message shown is on screen
        std::function<void()> showInstallSwitchOn;              ///< the "RUN INSTALLER" switch is shown on
    };

    AutomaticInstall (InstallerModel& model, juce::String productName, Window window);
    ~AutomaticInstall() override;

    /** Called once, with the exit status, when the automatic install is over. */
    std::function<void (int exitStatus)> onEnd;

    /** The exit status, or -1 while the install goes on. */
    int getExitStatus() const noexcept               { return exitStatus; }

    const juce::String& getProductName() const noexcept  { return productName; }

    /** The longest a failure's message is waited for. */
    static constexpr double failureMessageMilliseconds = 30000.0;

private:
    void catalogueChanged (const CatalogueResult&) override;
    void jobEnded (const DownloadSession::Result&) override;
    void end (int status, const juce::String& reason, bool waitForMessage);
    void timerCallback() override;

    InstallerModel& model;
    const juce::String productName;
    const Window window;
    bool started = false;
    int exitStatus = -1;
    bool waitsForMessage = false;
    double deadline = 0.0;

    JUCE_DECLARE_NON_COPYABLE (AutomaticInstall)
};
