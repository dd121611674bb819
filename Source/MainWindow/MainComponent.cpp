#include "MainWindow/MainComponent.h"
#include "Catalogue/KeptCatalogue.h"
#include "Install/DownloadCompletion.h"
#include "Platform/Platform.h"
#include "Widgets/OzmCustomComboBox.h"

#include <BinaryData.h>

namespace
{
constexpr int defaultServicePort = 8737;

juce::String withTrailingSlash (juce::String address)
{
    return address.endsWithChar ('/') ? address : address + "/";
}

juce::String temporaryFolderPath()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
}

/** The embedded UI description as text: its bytes up to its size or its first zero byte. */
juce::String embeddedDescription()
{
    int size = 0;
    auto* data = BinaryData::getNamedResource ("Tarnwick_xml", size);

    if (data == nullptr || size <= 0)
        return {};

    const auto length = (size_t) size;
    const auto* end = static_cast<const char*> (std::memchr (data, 0, length));
    return juce::String::fromUTF8 (data, (int) (end != nullptr ? end - data : (std::ptrdiff_t) length));
}
}

//==============================================================================
juce::String MainComponent::siteAddressSetting()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("TARNWICK_SITE_URL", {}).trim();

    if (fromEnvironment.isNotEmpty())
        return withTrailingSlash (fromEnvironment);

    return "http://127.0.0.1:" + juce::String (defaultServicePort) + "/";
}

juce::String MainComponent::helpDeskAddressSetting()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("TARNWICK_HELPDESK_URL", {}).trim();
    return fromEnvironment.isNotEmpty() ? withTrailingSlash (fromEnvironment) : siteAddressSetting();
}

//==============================================================================
MainComponent::MainComponent()
    : MainComponent (juce::JUCEApplicationBase::getCommandLineParameterArray())
{
}

MainComponent::MainComponent (const juce::StringArray& programArguments)
    : webSiteAddress (siteAddressSetting()),
      catalogueAddress (webSiteAddress + "xmldownloads.asp"),
      counterAddress (webSiteAddress + "?a=dl&b="),
      helpDeskAddress (helpDeskAddressSetting()),
      logoVBlank (this, [this] { logoFrame(); })
{
    if (programArguments.size() > 0 && programArguments[0].isNotEmpty())
        autoInstallName = programArguments[0];

    settingsFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                     + "/" + "Brindlemoor" + "/" + "Tarnwick" + "/";

    juce::PropertiesFile::Options options;
    options.applicationName = "Tarnwick";
    options.filenameSuffix = ".globals";
    options.folderName = settingsFolder;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    settings = std::make_unique<juce::PropertiesFile> (options);

    // Creates the folder and an empty settings file on a first start; a folder
    // that cannot be created leaves the settings unsaved, which is not an error.
    settings->save();

    addKeyListener (this);
    setWantsKeyboardFocus (true);
    addActionListener (this);

    setSize (1024, 768);

    ui = std::make_unique<PluginUI>();
    addAndMakeVisible (*ui);
    ui->getTabbedComponent().setTabBarDepth (0);
    ui->ParseXmlUI (embeddedDescription());

    MakeUI();

    if (auto* title = ui->getLabel ("lbl_Title"))
        onlineTitleText = title->getText();

    downloadFolder = temporaryFolderPath();
    settings->reload();

    const auto storedFolder = GetGlobalOption ("DownloadDestinationPath", {});

    if (storedFolder.isNotEmpty() && autoInstallName.isEmpty())
    {
        downloadFolder = storedFolder;
        ui->Update ("btn_UseCustomPath", 1.0, juce::dontSendNotification);
        setCustomPathText ("Download to: " + downloadFolder);
    }

    sendActionMessage ("Start");
}

MainComponent::~MainComponent()
{
    stopTimer();

    // Picture downloads that are waiting for the message-manager lock give up
    // now, before the tiles they would add to are gone.
    for (auto* imageDownloader : imageDownloaders)
        imageDownloader->signalThreadShouldExit();

    removeActionListener (this);
    removeKeyListener (this);
}

//==============================================================================
void MainComponent::MakeUI()
{
    logo = std::make_unique<COzmLogo>();
    logo->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logo->setBounds (5, 5, 180, 60);
    logo->logoColour = juce::Colour (0xff424040);
    logo->onClick = [this] (const juce::MouseEvent&) { Platform::openWebAddress (webSiteAddress); };
    logo->tiltAngle = 0.035f;

    if (auto* mainPage = getMainPage())
        mainPage->addAndMakeVisible (*logo);

    for (auto* id : { "cmb_SelectExtraFile", "btn_DownloadExtraFile" })
        if (auto* control = ui->getChildComponentByID (id))
            control->setVisible (false);

    extraFileList = dynamic_cast<OzmCustomComboBox*> (ui->getChildComponentByID ("cmb_SelectExtraFile"));

    ui->onValueChange = [this] (const juce::String& productCode, const juce::String& componentID, double value)
    {
        onControlValueChange (productCode, componentID, value);
    };

    tileViewport.setViewedComponent (&tileContainer, false);
    tileViewport.setScrollBarsShown (true, false, true, false);
    tileViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    tileViewport.setVisible (true);

    if (auto* mainPage = getMainPage())
        mainPage->addChildComponent (tileViewport);

    resized();

    dialog = std::make_unique<OzmDialogWindow> (false, true);
    dialog->setSize (400, 200);
    dialog->setTransform (juce::AffineTransform::scale (1.35f));
    dialog->setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xfa343032));
    ui->addChildComponent (*dialog);

    searchController = std::make_unique<SearchController> (SearchController::Context {
        *ui, dialog.get(), catalogue, tiles, tileViewport, extraFileList,
        [this] { return isInstallSwitchOn(); },
        [this] (int index) { StartDownload (index); } });
}

juce::Component* MainComponent::getMainPage() const
{
    if (ui == nullptr)
        return nullptr;

    return ui->getTabbedComponent().getTabContentComponent (0);
}

juce::String MainComponent::GetGlobalOption (const juce::String& key, const juce::String& defaultValue)
{
    const auto value = settings != nullptr ? settings->getValue (key) : juce::String();
    return value.isNotEmpty() ? value : defaultValue;
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void MainComponent::resized()
{
    if (ui != nullptr)
    {
        const auto scale = juce::jmin (getWidth() / 1024.0f, getHeight() / 768.0f);
        ui->setTransform (juce::AffineTransform::scale (scale));
        ui->setCentrePosition (juce::Point<int> ((int) (getWidth() / (2.0f * scale)),
                                                 (int) (getHeight() / (2.0f * scale))));
    }

    tileViewport.setBounds (10, 80, getWidth() - 20, getHeight() - 202);

    // No scroll-bar thickness is set on the viewport, so the container takes the
    // full width and the bar, when shown, lies over its right edge.
    tileContainer.setBounds (tileContainer.getX(), tileContainer.getY(), getWidth() - 20, tileContainer.getHeight());
}

bool MainComponent::keyPressed (const juce::KeyPress&, juce::Component*)
{
    return false;
}

void MainComponent::actionListenerCallback (const juce::String& message)
{
    if (message == "Start")
    {
        Start();
    }
    else if (message == "CloseDownloader")
    {
        if (downloader != nullptr)
            juce::Desktop::getInstance().getAnimator().fadeOut (downloader.get(), 200);
    }
    else if (message == "CloseDialog")
    {
        if (dialog != nullptr)
            dialog->Close();
    }
}

void MainComponent::logoFrame()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (now - lastLogoFrameTime >= logoFrameInterval)
    {
        lastLogoFrameTime = now;

        if (logo != nullptr)
            logo->repaint();
    }
}

void MainComponent::timerCallback()
{
    if (installerProcess == nullptr || installerProcess->isRunning())
        return;

    stopTimer();

    if (downloadFolder == temporaryFolderPath() && downloadedFilePath.isNotEmpty())
        juce::File (downloadedFilePath).deleteFile();

    if (autoInstallName.trim().isNotEmpty())
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
}

//==============================================================================
void MainComponent::Start()
{
    installedApps = InstalledAppScanner::scan (Platform::applicationFolders());

    if (dialog != nullptr)
        dialog->Open (4, "Please wait.", "Downloading file list...", nullptr);

    FetchOnlineDatabase ([this] (const juce::String& status) { buildCatalogueView (status); });
}

void MainComponent::FetchOnlineDatabase (std::function<void (const juce::String&)> onStatus)
{
    auto replyHandler = [this, onStatus] (const juce::String& reply)
    {
        juce::Array<FileListStruct> entries;
        const auto isError = Catalogue::isErrorReply (reply);

        // Anything but a catalogue leaves the previous catalogue, tiles and list as they are.
        if (isError || ! Catalogue::parse (reply, entries))
        {
            // Without a catalogue from the site the last one that arrived is
            // shown, marked as such in the title line, rather than nothing.
            if (! onlineCatalogueShown)
                if (const auto kept = KeptCatalogue::load (keptCatalogueFile))
                    if (Catalogue::parse (kept->document, entries))
                    {
                        replaceCatalogue (std::move (entries));
                        setTitleText (KeptCatalogue::offlineNotice (kept->received));
                        onStatus ("OK");
                        return;
                    }

            onStatus (isError ? reply : juce::String ("KO"));
            return;
        }

        KeptCatalogue::save (keptCatalogueFile, reply, juce::Time::getCurrentTime());
        onlineCatalogueShown = true;
        setTitleText (onlineTitleText);
        replaceCatalogue (std::move (entries));
        onStatus ("OK");
    };

    textRequest = std::make_unique<AsyncHttpStringGet> (catalogueAddress, std::move (replyHandler), 2);
}

void MainComponent::replaceCatalogue (juce::Array<FileListStruct>&& entries)
{
    catalogue.clear();

    for (int i = imageDownloaders.size(); --i >= 0;)
        imageDownloaders.remove (i);

    for (int i = tiles.size(); --i >= 0;)
        tiles.remove (i);

    if (extraFileList != nullptr)
    {
        if (extraFileList->isListOpen())
            extraFileList->Hide();

        extraFileList->items.clear();
        extraFileList->selectedText = {};
        extraFileList->repaint();
        extraFileList->addItem (Catalogue::selectFileItemText, -1, juce::Colour (0xff808080));
    }

    catalogue = std::move (entries);
}

void MainComponent::setTitleText (const juce::String& text)
{
    if (auto* title = ui->getLabel ("lbl_Title"))
        title->setText (text, juce::dontSendNotification);
}

void MainComponent::buildCatalogueView (const juce::String& status)
{
    if (status != "OK")
    {
        if (dialog == nullptr)
            return;

        if (status.containsIgnoreCase ("KO"))
            dialog->Open (1, "ERROR!", "The information received from the server is invalid. Please try again later.", nullptr);
        else if (status.substring (0, 5) == "Error")
            dialog->Open (1, "ERROR!", "The server is temporarily unavailable, please try later.", nullptr);

        return;
    }

    const auto runsOnMac = Platform::isMacOS();
    int tileIndex = 0;

    for (auto& entry : catalogue)
    {
        if (Catalogue::isProduct (entry, runsOnMac))
        {
            if (entry.Installer)
                InstalledAppScanner::checkInstallation (entry, installedApps);

            entry.tileIndex = tileIndex++;
            DownloadImage (entry);
        }
        else
        {
            juce::String itemText;

            if (Catalogue::extraFileItemText (entry, runsOnMac, itemText) && extraFileList != nullptr)
                extraFileList->addItem (itemText, entry.index, juce::Colour());
        }
    }

    if (extraFileList != nullptr && ! extraFileList->items.isEmpty())
        extraFileList->setSelectedId (extraFileList->items.getFirst()->itemId);

    if (dialog != nullptr)
        dialog->Close();

    if (autoInstallName.isNotEmpty())
    {
        const auto index = Catalogue::findAutoInstallEntry (catalogue, autoInstallName, runsOnMac);

        if (index >= 0)
        {
            ui->Update ("btn_InstallAfterDownload", 1.0, juce::dontSendNotification);
            StartDownload (catalogue.getReference (index).index);
        }
    }
}

void MainComponent::DownloadImage (FileListStruct& entry)
{
    auto* imageDownloader = new AsyncImageDownloader ("AsyncImageDownloader___" + entry.ImageURL);
    imageDownloader->address = entry.ImageURL;
    imageDownloader->cache = pictureCache;

    // Runs on the picture's own thread: the picture is scaled into the tile
    // there. The caption (text, whose glyphs load into shared typefaces) and
    // adding the tile happen under the message-manager lock.
    imageDownloader->onImage = [this, entryCopy = entry] (const juce::Image& picture)
    {
        const auto caption = ClickableImage::tileCaption (entryCopy);
        auto tileImage = ClickableImage::composeTileBackground (picture);

        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

        if (! lock.lockWasGained())
            return;

        ClickableImage::drawCaption (tileImage, entryCopy);
        addTile (entryCopy, tileImage, caption);
    };

    imageDownloader->startThread();
    imageDownloaders.add (imageDownloader);
}

void MainComponent::addTile (const FileListStruct& entry, const juce::Image& tileImage, const juce::String& caption)
{
    // A kept picture that the server has since changed arrives a second time:
    // the tile shows the new one.
    for (auto* existing : tiles)
        if (existing->getComponentID() == juce::String (entry.index))
        {
            existing->setImage (tileImage);
            return;
        }

    auto* tile = tiles.add (new ClickableImage());
    tile->setUpForEntry (tileImage, entry);
    tile->onClick = [this, caption] (const juce::String& componentID) { tileClicked (componentID, caption); };

    tileContainer.addAndMakeVisible (tile);

    tileContainer.setSize (tileContainer.getWidth(), Catalogue::tileContainerHeight (tileContainer.getHeight(), entry.tileIndex));
}

void MainComponent::tileClicked (const juce::String& componentID, const juce::String& caption)
{
    const auto installAfter = isInstallSwitchOn();
    const auto index = componentID.getIntValue();

    if (dialog == nullptr)
        return;

    dialog->Open (3, "Are you sure?",
                  juce::String ("Click OK if you wish to download") + (installAfter ? " and install" : "") + ":\n\n" + caption,
                  [this, index] (bool ok)
                  {
                      if (ok)
                          StartDownload (index);
                  });
}

bool MainComponent::isInstallSwitchOn()
{
    if (ui == nullptr)
        return false;

    if (auto* button = dynamic_cast<juce::Button*> (ui->getChildComponentByID ("btn_InstallAfterDownload")))
        return button->getToggleState();

    return false;
}

//==============================================================================
void MainComponent::onControlValueChange (const juce::String&, const juce::String& componentID, double value)
{
    if (componentID == "btn_About")
    {
        Platform::openWebAddress (webSiteAddress);
    }
    else if (componentID == "lbl_Help")
    {
        Platform::openWebAddress (helpDeskAddress + "help/");
    }
    else if (componentID == "lbl_Search")
    {
        if (searchController != nullptr)
            searchController->openSearchBox();
    }
    else if (componentID == "btn_SearchResults_close")
    {
        if (auto* bar = &ui->getTabbedComponent().getTabbedButtonBar())
            bar->setCurrentTabIndex (0);
    }
    else if (componentID == "lbl_Title")
    {
        sendActionMessage ("Start");
    }
    else if (componentID == "btn_UseCustomPath")
    {
        if (value > 0)
            chooseDownloadFolder();
        else
            useTemporaryFolder();
    }
    else if (componentID == "lbl_CustomPath")
    {
        Platform::openFolder (juce::File (downloadFolder));
    }
    else if (componentID == "btn_ShowExtraFiles")
    {
        if (value == 0 && extraFileList != nullptr)
            extraFileList->Hide();

        ui->ShowHideChildComponentList ({ "cmb_SelectExtraFile", "btn_DownloadExtraFile" }, value > 0);
    }
    else if (componentID == "btn_DownloadExtraFile")
    {
        if (extraFileList == nullptr)
            return;

        const auto selectedId = extraFileList->selectedId;
        const auto selectedText = extraFileList->selectedText;

        if (selectedId < 0)
            return;

        if (selectedText.isEmpty())
        {
            dialog->Open (1, "ERROR", "Please select a file from the list", nullptr);
            return;
        }

        dialog->Open (3, "Are you sure?",
                      juce::String ("Click OK if you wish to download") + (isInstallSwitchOn() ? " and install" : "") + ":\n\n" + selectedText,
                      [this, selectedId] (bool ok)
                      {
                          if (ok)
                              StartDownload (selectedId);
                      });
    }
}

void MainComponent::chooseDownloadFolder()
{
    folderChooser = std::make_unique<juce::FileChooser> ("Select Destination Directory",
                                                         juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                                         juce::String(), true, false, this);

    folderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [this] (const juce::FileChooser& chooser) { downloadFolderChosen (chooser.getResult()); });
}

void MainComponent::downloadFolderChosen (const juce::File& chosenFolder)
{
    if (chosenFolder == juce::File())
    {
        if (auto* page = getMainPage())
            if (auto* button = dynamic_cast<juce::Button*> (ui->getChildComponentByID ("btn_UseCustomPath", page, 0)))
                button->setToggleState (false, juce::dontSendNotification);

        useTemporaryFolder();
        return;
    }

    // One final separator, also for a folder whose path already ends with one (the root).
    downloadFolder = withTrailingSlash (chosenFolder.getFullPathName());
    settings->setValue ("DownloadDestinationPath", downloadFolder);
    setCustomPathText ("Download to: " + downloadFolder);
}

void MainComponent::useTemporaryFolder()
{
    downloadFolder = temporaryFolderPath();
    setCustomPathText ("Destination: System Temporary Directory");
}

void MainComponent::setCustomPathText (const juce::String& text)
{
    if (auto* label = ui->getLabel ("lbl_CustomPath"))
        label->setText (text, juce::dontSendNotification);
}

//==============================================================================
void MainComponent::StartDownload (int index)
{
    const auto entry = juce::isPositiveAndBelow (index, catalogue.size()) ? catalogue[index] : FileListStruct();

    textRequest = std::make_unique<AsyncHttpStringGet> (counterAddress + entry.DIDN, [] (const juce::String&) {}, 2);

    const juce::URL address (entry.FileURL);
    const auto fileName = DownloadCompletion::fileNameFromAddress (entry.FileURL);

    // A name that would leave the download folder (empty, "." or "..") is refused.
    downloadedFilePath = fileName.isNotEmpty() ? juce::File (downloadFolder).getChildFile (fileName).getFullPathName() : juce::String();

    downloader = std::make_unique<OzmFileDownloaderWithResume> (address,
                                                                juce::File (downloadedFilePath.isNotEmpty() ? downloadedFilePath
                                                                                                            : downloadFolder),
                                                                [this] (const juce::String& status) { downloadStatus (status); });
    downloader->setExpectedDigest (publishedDigestOf (entry.SHA256, entry.title));
    downloader->setBounds (ui->getLocalBounds());

    downloader->getProgressLabel().onClick = [this] (const juce::MouseEvent&)
    {
        dialog->Open (3, "Stop download?", "Click OK if you wish to stop this download now.",
                      [this] (bool ok)
                      {
                          if (ok && downloader != nullptr)
                              downloader->StopTransfer();
                      });
    };

    ui->addAndMakeVisible (*downloader);
    downloader->toFront (false);
    downloader->setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().animateComponent (downloader.get(), downloader->getBounds(),
                                                                 1.0f, 200, false, 1.0, 1.0);

    if (fileName.isEmpty())
    {
        downloadStatus (DownloadCompletion::invalidFileNameStatus);
        return;
    }

    downloader->StartTransfer ("Downloading " + entry.title + " - ");
}

void MainComponent::downloadStatus (const juce::String& status)
{
    sendActionMessage ("CloseDownloader");

    if (status == "OK")
    {
        DownloadCompleted();
        return;
    }

    if (dialog == nullptr)
        return;

    if (status == "ABORTED")
        dialog->Open (1, "DOWNLOAD INTERRUPTED",
                      "You have paused this download. To resume, just click the download button again.", nullptr);
    else if (status == "TIMEOUT")
        dialog->Open (1, "DOWNLOAD TIMEOUT",
                      "The server stopped responding. Make sure your computer is still connected to the Internet then click the download button again to continue downloading.",
                      nullptr);
    else if (status.startsWith ("ERROR"))
        dialog->Open (2, "DOWNLOAD ERROR",
                      "There was a problem while downloading the file or writing it to your disk drive.\n\n" + status, nullptr);
}

void MainComponent::DownloadCompleted()
{
    sendActionMessage ("CloseDialog");

    bool installAfter = false;

    {
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

        if (! lock.lockWasGained())
            return;

        if (auto* page = getMainPage())
            if (auto* button = dynamic_cast<juce::Button*> (ui->getChildComponentByID ("btn_InstallAfterDownload", page, 0)))
                installAfter = button->getToggleState();
    }

    const juce::File file (downloadedFilePath);

    if (! installAfter)
    {
        Platform::revealInFileBrowser (file);
        return;
    }

    if (DownloadCompletion::endsWithPkg (downloadedFilePath))
    {
        openInstallerPackage (file);
        return;
    }

    if (! DownloadCompletion::endsWithZip (downloadedFilePath))
    {
        if (file.existsAsFile())
            Platform::openDocument (file);

        if (autoInstallName.isNotEmpty())
            juce::MessageManager::callAsync ([] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });

        return;
    }

    const auto folder = DownloadCompletion::unpackingFolderFor (file);

    if (DownloadCompletion::unpackArchive (file, folder).failed())
        return;

    file.deleteFile();

    const auto package = DownloadCompletion::findFirstTopLevelPackage (folder);

    if (package != juce::File())
        openInstallerPackage (package);
    else
        Platform::revealInFileBrowser (folder);
}

void MainComponent::openInstallerPackage (const juce::File& package)
{
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return;

    installerProcess = Platform::openInstallerPackage (package);

    // An opener that could not even be started never ends: the automatic
    // mode would wait for ever, so it quits now, leaving the package in place.
    if (installerProcess == nullptr && autoInstallName.trim().isNotEmpty())
    {
        juce::MessageManager::callAsync ([]
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    startTimer (1000);
}
