/*
 * Drives one unattended install from the model's notifications. The first usable catalogue starts
 * a single download, and the end of that job, or an earlier failure, is turned into an exit
 * status. Both paths meet in end(), which records the status and starts a timer, and the timer
 * reports it through onEnd. An exitStatus of -1 means undecided, and started keeps a later
 * catalogue from starting a second download.
 */
#include "App/AutomaticInstall.h"

#include "Platform/Platform.h"

#include <iostream>

AutomaticInstall::AutomaticInstall (InstallerModel& modelToUse, juce::String nameToInstall, Window windowToUse)
    : model (modelToUse), productName (std::move (nameToInstall)), window (std::move (windowToUse))
{
    model.addListener (this);
}

AutomaticInstall::~AutomaticInstall()
{
    model.removeListener (this);
    stopTimer();
}

void AutomaticInstall::catalogueChanged (const CatalogueResult& result)
{
    if (exitStatus >= 0 || started)
        return;

    // A refused catalogue ends the install even when the kept one is shown:
    // nothing is installed from a list that could not be checked as current.
    if (result.isRefusal())
    {
        end (1, result.messageForUser().text, true);
        return;
    }

    if (! result.hasCatalogue())
    {
        end (1, "the catalogue could not be read (" + result.describe() + ")", true);
        return;
    }

    const auto index = Catalogue::findAutoInstallEntry (model.getCatalogue(), productName, Platform::isMacOS());

    if (index < 0)
    {
        if (window.showMessage != nullptr)
            window.showMessage ({ UserMessage::Kind::error, "PRODUCT NOT FOUND",
                                  "The catalogue has no installer for \"" + productName + "\"." });

        end (1, "no installer for \"" + productName + "\" in the catalogue", true);
        return;
    }

    // Set before the download starts, so a notification sent from inside startDownload already
    // finds it.
    started = true;

    if (window.showInstallSwitchOn != nullptr)
        window.showInstallSwitchOn();

    // The position found in the array is exchanged for the entry's own index, which is what the
    // model is given.
    model.startDownload (model.getCatalogue().getReference (index).index, [] { return true; });
}

void AutomaticInstall::jobEnded (const DownloadSession::Result& result)
{
    using Ending = DownloadSession::Result::Ending;

    switch (result.ending)
    {
        case Ending::installerEnded:
        case Ending::documentOpened:
            end (0, {}, false);
            break;

        // A file that was merely revealed counts as a failure, because nothing was installed.
        case Ending::revealed:
            end (1, "the file was downloaded but no installer was run", result.message.has_value());
            break;

        case Ending::failed:
        case Ending::noPackageInArchive:
            end (1, result.reason, result.message.has_value());
            break;
    }
}

void AutomaticInstall::end (int status, const juce::String& reason, bool waitForMessage)
{
    // The first outcome stands; later calls change neither the status nor the deadline.
    if (exitStatus >= 0)
        return;

    exitStatus = status;

    if (status != 0)
        std::cerr << "tarnwick: " << reason << std::endl;

    // A failure stays on screen until its message is closed, at most 30 seconds.
    waitsForMessage = waitForMessage && status != 0;
    deadline = juce::Time::getMillisecondCounterHiRes() + (status != 0 ? failureMessageMilliseconds : 0.0);
    // Even a success goes through the timer, so onEnd runs from the message loop about 100 ms
    // later and not inside the model's notification.
    startTimer (100);
}

void AutomaticInstall::timerCallback()
{
    const auto messageShowing = waitsForMessage && window.isShowingMessage != nullptr && window.isShowingMessage();

    if (messageShowing && juce::Time::getMillisecondCounterHiRes() < deadline)
        return;

    // Stopped first, so that onEnd is not called again by a later tick.
    stopTimer();

    if (onEnd != nullptr)
        onEnd (exitStatus);
}
