#include "MainWindow/MainComponent.h"

#include "App/SettingsFile.h"
#include "Catalogue/KeptCatalogue.h"
#include "Install/DownloadCompletion.h"
#include "Install/DownloadFolders.h"
#include "Install/DownloadMessages.h"
#include "Platform/Platform.h"
#include "Resources/EmbeddedResources.h"
#include "Widgets/OzmCustomComboBox.h"

#include <iostream>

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

    const auto options = SettingsFile::optionsFor (settingsFolder);
    SettingsFile::screen (options.getDefaultFile());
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
    ui->ParseXmlUI (EmbeddedResources::text (EmbeddedResources::builtIn(), "Tarnwick.xml"));

    MakeUI();

    if (auto* title = ui->getLabel ("lbl_Title"))
        onlineTitleText = title->getText();

    downloadFolder = temporaryFolderPath();
    SettingsFile::screen (settings->getFile());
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

    // Pictures still on their way are dropped; their threads end by themselves.
    pictureQueue.clear();
    tileContainer.removeComponentListener (&tileContainerWatcher);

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

    // Pictures: fetched and decoded on the queue's workers, where the tile
    // picture without its caption and a compact copy of the picture are made.
    pictureQueue.prepare = [] (PictureQueue::Picture& picture)
    {
        picture.prepared = ClickableImage::composeTileBackground (picture.picture);
        picture.kept = ClickableImage::compactPicture (picture.picture);
        picture.picture = {};
    };
    // A picture kept from an earlier start comes back from its compact copy,
    // which is tile-sized: far less to decode and scale than the picture.
    pictureQueue.restore = [] (PictureQueue::Picture& picture)
    {
        picture.prepared = ClickableImage::composeTileBackground (picture.picture);
        picture.picture = {};
    };
    pictureQueue.cache = pictureCache;
    pictureQueue.onPicture = [this] (PictureQueue::Picture&& picture) { pictureArrived (std::move (picture)); };

    // Scrolling composes the tiles that come near the view and lets go of
    // those that leave it.
    tileContainerWatcher.onMove = [this] { updateTilePictures(); };
    tileContainer.addComponentListener (&tileContainerWatcher);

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

//==============================================================================
void MainComponent::Start()
{
    installedApps = InstalledAppScanner::scan (Platform::applicationFolders());

    if (dialog != nullptr)
        waitingTicket = dialog->Open (OzmDialogWindow::Kind::waiting, "Please wait.", "Downloading file list...", nullptr);

    FetchOnlineDatabase ([this] (const juce::String& status) { buildCatalogueView (status); });
}

void MainComponent::FetchOnlineDatabase (std::function<void (const juce::String&)> onStatus)
{
    auto replyHandler = [this, onStatus] (const juce::String& reply)
    {
        juce::Array<FileListStruct> entries;

        // Anything but a catalogue leaves the previous catalogue, tiles and list as they are.
        if (const auto status = Catalogue::parseReply (reply, entries); status != "OK")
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

            onStatus (status);
            return;
        }

        KeptCatalogue::save (keptCatalogueFile, reply, juce::Time::getCurrentTime());
        onlineCatalogueShown = true;
        setTitleText (onlineTitleText);
        replaceCatalogue (std::move (entries));
        onStatus ("OK");
    };

    textRequest = std::make_unique<AsyncHttpStringGet> (catalogueAddress, std::move (replyHandler), 2,
                                                         AsyncHttpStringGet::catalogueReplyLimit);
}

void MainComponent::replaceCatalogue (juce::Array<FileListStruct>&& entries)
{
    catalogue.clear();

    pictureQueue.clear();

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

        int ticket = 0;

        if (status.containsIgnoreCase ("KO"))
            ticket = dialog->Open (OzmDialogWindow::Kind::selfClosing, "ERROR!", "The information received from the server is invalid. Please try again later.", nullptr);
        else if (status.substring (0, 5) == "Error")
            ticket = dialog->Open (OzmDialogWindow::Kind::selfClosing, "ERROR!", "The server is temporarily unavailable, please try later.", nullptr);

        if (autoInstallName.isNotEmpty())
            endAutomaticInstall (1, "the catalogue could not be read (" + status + ")", ticket);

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
        dialog->Close (waitingTicket);

    if (autoInstallName.isNotEmpty() && automaticExitStatus < 0)
    {
        const auto index = Catalogue::findAutoInstallEntry (catalogue, autoInstallName, runsOnMac);

        if (index >= 0)
        {
            ui->Update ("btn_InstallAfterDownload", 1.0, juce::dontSendNotification);
            StartDownload (catalogue.getReference (index).index);
        }
        else
        {
            const auto ticket = dialog != nullptr ? dialog->Open (OzmDialogWindow::Kind::error, "PRODUCT NOT FOUND",
                                                                  "The catalogue has no installer for \"" + autoInstallName + "\".", nullptr)
                                                  : 0;
            endAutomaticInstall (1, "no installer for \"" + autoInstallName + "\" in the catalogue", ticket);
        }
    }
}

void MainComponent::DownloadImage (FileListStruct& entry)
{
    // The picture is fetched and decoded by the queue, at most a few at a
    // time and in catalogue order; the tile is made when it arrives.
    pictureQueue.add (entry.index, entry.ImageURL);
}

void MainComponent::pictureArrived (PictureQueue::Picture&& picture)
{
    // Nothing came back (unreachable, not http, too large): no tile.
    if (! picture.received || ! juce::isPositiveAndBelow (picture.key, catalogue.size()))
        return;

    const auto& entry = catalogue.getReference (picture.key);
    const auto caption = ClickableImage::tileCaption (entry);

    // A changed picture from the server goes into the tile that shows the
    // kept one.
    ClickableImage* tile = nullptr;

    if (picture.replacesKept)
        for (auto* existing : tiles)
            if (existing->getComponentID() == juce::String (entry.index))
                tile = existing;

    if (tile == nullptr)
        tile = addTile (entry, {}, caption);

    tile->setCompactPicture (std::move (picture.kept));

    // A tile near the view is shown at once, with the picture composed on the
    // worker; one further away keeps only its compact picture for now.
    if (isNearTheView (*tile))
    {
        auto tileImage = picture.prepared.isValid() ? picture.prepared : ClickableImage::composeTileBackground ({});
        ClickableImage::drawCaption (tileImage, entry);
        tile->setImage (tileImage);
    }
    else
    {
        tile->releaseTilePicture();
    }
}

bool MainComponent::isNearTheView (const juce::Component& tile) const
{
    // The visible part of the tile area and one view height above and below it.
    const auto view = tileViewport.getViewArea();
    return tile.getBounds().intersects (view.expanded (0, juce::jmax (view.getHeight(), Catalogue::tileRowStep)));
}

void MainComponent::updateTilePictures()
{
    for (auto* tile : tiles)
    {
        if (isNearTheView (*tile))
            tile->composeFromCompactPicture();
        else
            tile->releaseTilePicture();
    }
}

ClickableImage* MainComponent::addTile (const FileListStruct& entry, const juce::Image& tileImage, const juce::String& caption)
{
    auto* tile = tiles.add (new ClickableImage());
    tile->setUpForEntry (tileImage, entry);
    tile->onClick = [this, caption] (const juce::String& componentID) { tileClicked (componentID, caption); };

    tileContainer.addAndMakeVisible (tile);

    tileContainer.setSize (tileContainer.getWidth(), Catalogue::tileContainerHeight (tileContainer.getHeight(), entry.tileIndex));
    return tile;
}

void MainComponent::tileClicked (const juce::String& componentID, const juce::String& caption)
{
    const auto installAfter = isInstallSwitchOn();
    const auto index = componentID.getIntValue();

    if (dialog == nullptr)
        return;

    dialog->Open (OzmDialogWindow::Kind::question, "Are you sure?",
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
            dialog->Open (OzmDialogWindow::Kind::selfClosing, "ERROR", "Please select a file from the list", nullptr);
            return;
        }

        dialog->Open (OzmDialogWindow::Kind::question, "Are you sure?",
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
    if (auto* latest = sessions.getLast(); latest != nullptr && latest->isCompleting())
    {
        if (dialog != nullptr)
            dialog->Open (DownloadMessages::stillCompleting());

        return;
    }

    // A download still running is replaced: it ends quietly and keeps its
    // partial file. Sessions whose installers still run stay and are watched.
    if (auto* latest = sessions.getLast(); latest != nullptr && latest->getState() == DownloadSession::State::downloading)
        sessions.removeObject (latest);

    if (dialog != nullptr)
        dialog->Close (stopQuestionTicket);

    progressOverlay.reset();

    removeFinishedSessions();

    const auto entry = juce::isPositiveAndBelow (index, catalogue.size()) ? catalogue[index] : FileListStruct();

    textRequest = std::make_unique<AsyncHttpStringGet> (counterAddress + entry.DIDN, [] (const juce::String&) {}, 2);

    // The temporary folder is shared with every user: downloads go to this
    // user's private folder inside it.
    const auto inTemporaryFolder = juce::File (downloadFolder) == juce::File (temporaryFolderPath());
    const auto folder = inTemporaryFolder ? DownloadFolders::privateDownloadFolder() : juce::File (downloadFolder);

    // A name that would leave the download folder or replace a hidden file is refused.
    const auto fileName = DownloadCompletion::fileNameFromAddress (entry.FileURL);
    const auto destination = fileName.isNotEmpty() && folder != juce::File() ? folder.getChildFile (fileName) : juce::File();

    DownloadSession::Context context;
    context.runInstallerSwitch = [this] { return isInstallSwitchOn(); };
    context.folderUnavailable = folder == juce::File();
    context.expectedDigest = publishedDigestOf (entry.SHA256, entry.title);
    auto* session = sessions.add (new DownloadSession (entry, destination, inTemporaryFolder, std::move (context)));

    session->onChanged = [this, session] (const DownloadSnapshot& snapshot) { sessionChanged (session, snapshot); };
    session->onFinished = [this, session] (const DownloadSession::Result& result) { sessionFinished (session, result); };
    session->start();
}

void MainComponent::sessionChanged (DownloadSession* session, const DownloadSnapshot& snapshot)
{
    if (session != sessions.getLast())
        return;

    using State = DownloadSession::State;

    if (snapshot.state == State::downloading && progressOverlay == nullptr && ui != nullptr)
    {
        progressOverlay = std::make_unique<DownloadProgressOverlay>();
        progressOverlay->onStopRequested = [this, session] { askToStop (session); };
        progressOverlay->open (*ui);
    }

    if (progressOverlay == nullptr)
        return;

    progressOverlay->show (snapshot);

    if (snapshot.state != State::downloading && dialog != nullptr)
        dialog->Close (stopQuestionTicket);

    if (snapshot.state == State::installing || snapshot.state == State::finished)
        progressOverlay->close();
}

void MainComponent::askToStop (DownloadSession* session)
{
    if (dialog == nullptr || session != sessions.getLast() || session->getState() != DownloadSession::State::downloading)
        return;

    stopQuestionTicket = dialog->Open (DownloadMessages::stopQuestion(), [this, session] (bool ok)
    {
        if (ok && sessions.contains (session))
            session->stop();
    });
}

void MainComponent::sessionFinished (DownloadSession*, const DownloadSession::Result& result)
{
    const auto ticket = result.message.has_value() && dialog != nullptr ? dialog->Open (*result.message) : 0;

    if (autoInstallName.isEmpty())
        return;

    using Ending = DownloadSession::Result::Ending;

    switch (result.ending)
    {
        case Ending::installerEnded:
        case Ending::documentOpened:
            endAutomaticInstall (0, {}, 0);
            break;

        case Ending::revealed:
            endAutomaticInstall (1, "the file was downloaded but no installer was run", ticket);
            break;

        case Ending::failed:
        case Ending::noPackageInArchive:
            endAutomaticInstall (1, result.reason, ticket);
            break;
    }
}

void MainComponent::removeFinishedSessions()
{
    for (int i = sessions.size(); --i >= 0;)
        if (sessions.getUnchecked (i)->getState() == DownloadSession::State::finished)
            sessions.remove (i);
}

void MainComponent::endAutomaticInstall (int exitStatus, const juce::String& reason, int dialogTicket)
{
    if (automaticExitStatus >= 0)
        return;

    automaticExitStatus = exitStatus;

    if (exitStatus != 0)
        std::cerr << "tarnwick: " << reason << std::endl;

    // A failure stays on screen until its dialog is closed, at most 30 seconds.
    automaticExitTicket = dialogTicket;
    automaticExitDeadline = juce::Time::getMillisecondCounterHiRes() + (exitStatus != 0 ? 30000.0 : 0.0);
    startTimer (100);
}

void MainComponent::timerCallback()
{
    if (automaticExitStatus < 0)
    {
        stopTimer();
        return;
    }

    const auto dialogShowing = dialog != nullptr && dialog->isShowingMessage (automaticExitTicket);

    if (dialogShowing && juce::Time::getMillisecondCounterHiRes() < automaticExitDeadline)
        return;

    stopTimer();

    if (onAutomaticInstallEnd != nullptr)
        onAutomaticInstallEnd (automaticExitStatus);

    if (auto* app = juce::JUCEApplicationBase::getInstance())
    {
        app->setApplicationReturnValue (automaticExitStatus);
        app->systemRequestedQuit();
    }
}
