#pragma once

#include <functional>
#include <memory>
#include <juce_data_structures/juce_data_structures.h>

#include "Catalogue/Catalogue.h"
#include "Catalogue/InstalledAppScanner.h"
#include "Common/MessageThreadPost.h"
#include "Common/UserMessage.h"
#include "Install/DownloadSession.h"
#include "Install/DownloadSnapshot.h"
#include "Model/CatalogueSource.h"
#include "Model/SiteAddresses.h"
#include "Network/AsyncHttpStringGet.h"
#include "Network/PictureQueue.h"

class PictureCache;

/**
    What the downloader does, without a window: the settings, the vendor's
    addresses, the installed applications, the catalogue (from the site, else
    the kept one), the product pictures, the download folder, the download
    counter and the download jobs.

    It reports through Listener, every call on the message thread, and never
    shows anything: the interface asks the user first and then calls in
    (startDownload, stopDownload, chooseDownloadFolder, ...).

    Create, use and destroy it on the message thread.
*/
class InstallerModel
{
public:
    /** Where the model keeps its files; the defaults are the program's own. */
    struct Places
    {
        juce::File settingsFolder;      ///< Brindlemoor/Tarnwick in the user's application-data folder
        juce::File keptCatalogue;       ///< the last catalogue received
        juce::File pictureCache;        ///< the pictures kept between starts

        static Places standard();
    };

    /** Builds the model: reads the environment and the settings (creating
        an empty settings file on a first start). With useStoredFolder off
        (the automatic install) downloads go to the temporary folder whatever
        the settings say. Starts nothing. */
    explicit InstallerModel (bool useStoredFolder = true, Places places = Places::standard());
    ~InstallerModel();

    //==============================================================================
    /** What the model reports, on the message thread. */
    struct Listener
    {
        virtual ~Listener() = default;

        /** A fetch of the catalogue has ended: with a catalogue (whose entries
            getCatalogue() now holds and whose product pictures are on their way)
            or with why there is none (the catalogue shown before stays). */
        virtual void catalogueChanged (const CatalogueResult&) {}

        /** A product picture has arrived (its key is the entry's index). */
        virtual void pictureReady (const PictureQueue::Picture&) {}

        /** The latest download has moved on. */
        virtual void jobChanged (const DownloadSnapshot&) {}

        /** A download has ended, with what the user must be told, if anything. */
        virtual void jobEnded (const DownloadSession::Result&) {}
    };

    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

    //==============================================================================
    /** Scans the installed applications and fetches the catalogue. */
    void start();

    /** Fetches the catalogue again. */
    void refreshCatalogue();

    /** The steps run on a picture's worker thread after it was decoded
        (prepare) or restored from what prepare kept of it (restore); see
        PictureQueue. Set them before start(). */
    void setPictureSteps (std::function<void (PictureQueue::Picture&)> prepare,
                          std::function<void (PictureQueue::Picture&)> restore);

    /** Why startDownload did not start. */
    enum class StartRefusal
    {
        none,               ///< started
        stillCompleting     ///< the previous download is being unpacked
    };

    /** False while the latest download is being completed (unpacked): no
        other download may start then. */
    bool canStartDownload() const;

    /** Starts the download of catalogue entry `entryIndex` and tells the
        download counter. A download still running is replaced (it ends
        quietly, keeping its partial file); while the previous one is being
        completed nothing starts. The new download's first report (it is
        downloading) comes from within this call. runInstaller is asked when the file is
        complete whether its installer is to be run. */
    StartRefusal startDownload (int entryIndex, std::function<bool()> runInstaller);

    /** Stops the latest download, keeping its partial file; it ends as interrupted. */
    void stopDownload();

    /** The message for a refused start. */
    static UserMessage messageFor (StartRefusal refusal);

    //==============================================================================
    /** Downloads go to this folder from now on; stored in the settings. A
        null file switches to the temporary folder instead. */
    void chooseDownloadFolder (const juce::File& folder);

    /** Downloads go to the system's temporary folder (the user's private
        folder inside it); the stored choice stays for the next start. */
    void useTemporaryFolder();

    /** The download folder's path: a chosen one ends with a separator. */
    const juce::String& getDownloadFolder() const noexcept   { return downloadFolder; }

    /** True while downloads go to a folder the user chose. */
    bool downloadsToChosenFolder() const;

    //==============================================================================
    const juce::Array<FileListStruct>& getCatalogue() const noexcept { return catalogue; }
    const juce::Array<AppInfo>& getInstalledApps() const noexcept    { return installedApps; }
    const SiteAddresses& getAddresses() const noexcept               { return addresses; }
    const PictureQueue& getPictureQueue() const noexcept             { return pictureQueue; }

    /** The latest download, or null before the first. */
    DownloadSession* getLatestJob() const noexcept                   { return jobs.getLast(); }

    /** Every download that is not over: the latest and those whose installers still run. */
    const juce::OwnedArray<DownloadSession>& getJobs() const noexcept { return jobs; }

    /** The settings file. */
    juce::PropertiesFile& getSettings() const noexcept               { return *settings; }

    /** The settings folder (ending with a separator). */
    const juce::String& getSettingsFolder() const noexcept           { return settingsFolder; }

    /** The stored setting when it is not empty, otherwise the default. */
    juce::String getSetting (const juce::String& key, const juce::String& defaultValue = {}) const;

    /** The address of the counter request last started, empty before the first. */
    const juce::String& getCounterAddress() const noexcept           { return counterAddress; }

    /** The key the download folder is stored under. */
    static constexpr const char* downloadFolderKey = "DownloadDestinationPath";

    /** The key the highest Serial of a signed catalogue accepted so far is stored under. */
    static constexpr const char* highestSerialKey = "HighestCatalogueSerial";

    /** The keys catalogues are checked against (off: none are). */
    const TrustedKeys& getTrustedKeys() const noexcept               { return trustedKeys; }

private:
    void catalogueArrived (const CatalogueResult& result);
    void pictureArrived (PictureQueue::Picture&& picture);
    void removeFinishedJobs();

    const SiteAddresses addresses;
    const Places places;
    juce::String settingsFolder;
    std::unique_ptr<juce::PropertiesFile> settings;
    juce::String downloadFolder;
    juce::Array<AppInfo> installedApps;
    juce::Array<FileListStruct> catalogue;
    juce::String counterAddress;
    TrustedKeys trustedKeys;

    juce::ListenerList<Listener> listeners;

    // Destroyed in reverse order: the requests and jobs before what they report to.
    CatalogueSource catalogueSource;
    std::unique_ptr<AsyncHttpStringGet> counterRequest;
    std::shared_ptr<PictureCache> pictureCache;
    PictureQueue pictureQueue;
    juce::OwnedArray<DownloadSession> jobs;

    JUCE_DECLARE_NON_COPYABLE (InstallerModel)
};
