#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include "UIEngine/PluginUI.h"
#include "Catalogue/Catalogue.h"
#include "Catalogue/KeptCatalogue.h"
#include "Catalogue/PictureCache.h"
#include "Catalogue/InstalledAppScanner.h"
#include "MainWindow/ClickableImage.h"
#include "MainWindow/COzmLogo.h"
#include "MainWindow/CoverMaskComponent.h"
#include "MainWindow/DownloadProgressOverlay.h"
#include "MainWindow/OzmDialogWindow.h"
#include "MainWindow/SearchController.h"
#include "Network/AsyncHttpStringGet.h"
#include "Network/PictureQueue.h"
#include "Install/DownloadSession.h"

class OzmCustomComboBox;

/**
    The main window's content and the controller of the whole downloader.

    It owns the settings file, the UI engine with the embedded UI description,
    the in-window dialog, the logo, the product tiles, the catalogue and every
    background worker. At start it scans the installed applications, fetches
    the catalogue and shows one tile per product; a confirmed click downloads
    the product's installer and opens it. Started with a product name it
    installs that product by itself and quits when the installer has ended.
*/
class MainComponent : public juce::Component,
                      public juce::ActionListener,
                      public juce::ActionBroadcaster,
                      public juce::Timer,
                      public juce::KeyListener
{
public:
    using FileListStruct = ::FileListStruct;
    using AppInfo = ::AppInfo;
    using ClickableImage = ::ClickableImage;

    /** Builds everything with the program's own arguments and posts "Start". */
    MainComponent();

    /** Builds everything with the given program arguments (those after the program path). */
    explicit MainComponent (const juce::StringArray& programArguments);

    ~MainComponent() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void actionListenerCallback (const juce::String& message) override;
    /** Ends the automatic-install mode once its failure dialog has closed. */
    void timerCallback() override;

    /** The stored setting when it is not empty, otherwise the default. */
    juce::String GetGlobalOption (const juce::String& key, const juce::String& defaultValue);

    /** Scans the installed applications, shows the waiting dialog and fetches the catalogue. */
    void Start();

    /** Fetches the catalogue in the background; onStatus receives "OK", "KO" or an "Error..." text. */
    void FetchOnlineDatabase (std::function<void (const juce::String&)> onStatus);

    /** Queues the picture download of one product tile; the tile appears
        once its picture has arrived (or turned out to be no picture). */
    void DownloadImage (FileListStruct& entry);

    /** Starts the download of catalogue entry `index`; returns at once. A
        download still running is replaced (it ends quietly, keeping its
        partial file); while the previous one is being unpacked nothing starts
        and a dialog says why. */
    void StartDownload (int index);

    //==============================================================================
    PluginUI* getUI() const noexcept                         { return ui.get(); }
    OzmDialogWindow* getDialog() const noexcept              { return dialog.get(); }
    const juce::Array<FileListStruct>& getCatalogue() const  { return catalogue; }
    const juce::OwnedArray<ClickableImage>& getTiles() const { return tiles; }
    juce::Component& getTileContainer() noexcept             { return tileContainer; }
    juce::Viewport& getTileViewport() noexcept               { return tileViewport; }
    COzmLogo* getLogo() const noexcept                       { return logo.get(); }
    const PictureQueue& getPictureQueue() const noexcept     { return pictureQueue; }
    /** The latest download, or null before the first. */
    DownloadSession* getSession() const noexcept             { return sessions.getLast(); }
    /** Every download that is not over: the latest and those whose installers still run. */
    const juce::OwnedArray<DownloadSession>& getSessions() const noexcept { return sessions; }
    OzmFileDownloaderWithResume* getDownloader() const       { return sessions.isEmpty() ? nullptr : sessions.getLast()->getDownloader(); }
    /** The overlay of the latest download, or null while none was shown. */
    DownloadProgressOverlay* getProgressOverlay() const noexcept  { return progressOverlay.get(); }
    const juce::String& getDownloadFolder() const noexcept   { return downloadFolder; }
    juce::String getDownloadedFilePath() const               { return sessions.isEmpty() ? juce::String() : sessions.getLast()->getDeliveredFile().getFullPathName(); }
    const juce::String& getAutoInstallName() const noexcept  { return autoInstallName; }
    const juce::String& getSettingsFolder() const noexcept   { return settingsFolder; }
    const juce::Array<AppInfo>& getInstalledApps() const     { return installedApps; }
    juce::PropertiesFile* getSettings() const noexcept       { return settings.get(); }
    SearchController* getSearch() const noexcept             { return searchController.get(); }
    juce::FileChooser* getFolderChooser() const noexcept     { return folderChooser.get(); }

    /** Handles the folder chooser's result: a folder becomes the download
        folder (stored in the settings), no folder (cancelled) switches back to
        the system temporary directory. */
    void downloadFolderChosen (const juce::File& chosenFolder);

    /** Called when the automatic-install mode ends, with the program's exit
        status (0 once the installer has ended, 1 after a failure), just before
        the application is asked to quit. */
    std::function<void (int exitStatus)> onAutomaticInstallEnd;

    /** The vendor's web site (ending with "/"): $TARNWICK_SITE_URL or the bundled local service. */
    static juce::String siteAddressSetting();

    /** The help desk (ending with "/"): $TARNWICK_HELPDESK_URL or the web site. */
    static juce::String helpDeskAddressSetting();

private:
    void MakeUI();
    void logoFrame();
    void buildCatalogueView (const juce::String& status);
    void replaceCatalogue (juce::Array<FileListStruct>&& entries);
    void setTitleText (const juce::String& text);
    void onControlValueChange (const juce::String& productCode, const juce::String& componentID, double value);
    void pictureArrived (PictureQueue::Picture&& picture);
    ClickableImage* addTile (const FileListStruct& entry, const juce::Image& tileImage, const juce::String& caption);
    bool isNearTheView (const juce::Component& tile) const;
    void updateTilePictures();
    void tileClicked (const juce::String& componentID, const juce::String& caption);
    void sessionChanged (DownloadSession* session, const DownloadSnapshot& snapshot);
    void askToStop (DownloadSession* session);
    void sessionFinished (DownloadSession* session, const DownloadSession::Result& result);
    void removeFinishedSessions();
    void endAutomaticInstall (int exitStatus, const juce::String& reason, int dialogTicket);
    bool isInstallSwitchOn();
    void chooseDownloadFolder();
    void useTemporaryFolder();
    void setCustomPathText (const juce::String& text);
    juce::Component* getMainPage() const;

    //==============================================================================
    // Members in the order of their construction; destroyed in reverse order, so
    // tiles go before their picture downloads and every worker before the interface.
    juce::String webSiteAddress;
    juce::String catalogueAddress;
    juce::String counterAddress;
    juce::String helpDeskAddress;
    juce::VBlankAttachment logoVBlank;
    double logoFrameInterval = 97.0 / 3.0;
    double lastLogoFrameTime = 0.0;
    juce::String settingsFolder;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<PluginUI> ui;
    std::unique_ptr<OzmDialogWindow> dialog;
    std::unique_ptr<COzmLogo> logo;
    juce::Component tileContainer;
    juce::Viewport tileViewport;

    /** Tells the main component when the tile container moves (the view scrolls) or grows. */
    struct TileContainerWatcher  : public juce::ComponentListener
    {
        std::function<void()> onMove;
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool) override
        {
            if (wasMoved && onMove != nullptr)
                onMove();
        }
    };

    TileContainerWatcher tileContainerWatcher;
    OzmCustomComboBox* extraFileList = nullptr;
    juce::Array<FileListStruct> catalogue;
    juce::File keptCatalogueFile { KeptCatalogue::defaultFile() };
    std::shared_ptr<PictureCache> pictureCache { std::make_shared<PictureCache> (PictureCache::defaultFolder()) };
    bool onlineCatalogueShown = false;      // the catalogue shown came from the site in this session
    juce::String onlineTitleText;           // the title line when the catalogue is current
    std::unique_ptr<AsyncHttpStringGet> textRequest;
    juce::OwnedArray<DownloadSession> sessions;
    std::unique_ptr<DownloadProgressOverlay> progressOverlay;     // the latest download's
    int stopQuestionTicket = 0;
    PictureQueue pictureQueue;
    juce::OwnedArray<ClickableImage> tiles;
    std::unique_ptr<SearchController> searchController;
    std::unique_ptr<juce::FileChooser> folderChooser;
    juce::String downloadFolder;
    juce::String autoInstallName;
    int waitingTicket = 0;
    int automaticExitStatus = -1;       // >= 0 once the automatic mode has ended
    int automaticExitTicket = 0;        // the failure dialog the automatic mode waits for
    double automaticExitDeadline = 0.0;
    juce::Array<AppInfo> installedApps;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
