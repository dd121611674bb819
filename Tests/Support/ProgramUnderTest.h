#pragma once

// The program's model and its main component put together as the application
// does it, for the tests of the window: the component's own getters, and the
// model's under the names the tests use. With a product name the automatic
// install runs too.

#include <memory>

#include "App/AutomaticInstall.h"
#include "MainWindow/MainComponent.h"
#include "Model/InstallerModel.h"

namespace TestSupport
{
/** Holds the model, so that it is made before the component and goes after it. */
struct ModelHolder
{
    explicit ModelHolder (bool useStoredFolder) : heldModel (useStoredFolder) {}
    InstallerModel heldModel;
};

class ProgramUnderTest  : private ModelHolder,
                          public MainComponent
{
public:
    explicit ProgramUnderTest (const juce::StringArray& arguments = {})
        : ModelHolder (arguments.isEmpty() || arguments[0].isEmpty()),
          MainComponent (heldModel)
    {
        if (arguments.isEmpty() || arguments[0].isEmpty())
            return;

        automaticInstall = std::make_unique<AutomaticInstall> (heldModel, arguments[0], AutomaticInstall::Window {
            [this] (const UserMessage& message) { showMessage (message); },
            [this] { return isShowingMessage(); },
            [this] { setInstallSwitch (true); } });

        automaticInstall->onEnd = [this] (int exitStatus)
        {
            if (onAutomaticInstallEnd != nullptr)
                onAutomaticInstallEnd (exitStatus);
        };
    }

    ~ProgramUnderTest() override
    {
        automaticInstall.reset();
    }

    /** Called with the exit status when the automatic install is over. */
    std::function<void (int exitStatus)> onAutomaticInstallEnd;

    const juce::Array<FileListStruct>& getCatalogue() const  { return heldModel.getCatalogue(); }
    const juce::String& getDownloadFolder() const            { return heldModel.getDownloadFolder(); }
    DownloadSession* getSession() const                      { return heldModel.getLatestJob(); }
    const juce::OwnedArray<DownloadSession>& getSessions() const { return heldModel.getJobs(); }
    OzmFileDownloaderWithResume* getDownloader() const       { return getSession() != nullptr ? getSession()->getDownloader() : nullptr; }
    juce::String getDownloadedFilePath() const               { return getSession() != nullptr ? getSession()->getDeliveredFile().getFullPathName() : juce::String(); }
    juce::PropertiesFile* getSettings() const                { return &heldModel.getSettings(); }
    const juce::String& getSettingsFolder() const            { return heldModel.getSettingsFolder(); }
    const juce::Array<AppInfo>& getInstalledApps() const     { return heldModel.getInstalledApps(); }
    const PictureQueue& getPictureQueue() const              { return heldModel.getPictureQueue(); }
    juce::String GetGlobalOption (const juce::String& key, const juce::String& defaultValue) const { return heldModel.getSetting (key, defaultValue); }
    void StartDownload (int index)                           { startDownload (index); }
    AutomaticInstall* getAutomaticInstall() const            { return automaticInstall.get(); }
    juce::String getAutoInstallName() const                  { return automaticInstall != nullptr ? automaticInstall->getProductName() : juce::String(); }

private:
    std::unique_ptr<AutomaticInstall> automaticInstall;
};
}
