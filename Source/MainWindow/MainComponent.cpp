/*
 * Wires the installer's main page: it loads the controls from XML, sends their value changes
 * through a table of handlers, and shows what the model reports. A download goes from a tile or
 * the extra file list through askToDownload and startDownload to the model, whose reports come
 * back to jobChanged and jobEnded. The catalogue takes a similar route from startModel to
 * catalogueChanged, with pictures arriving one by one in pictureReady. Dialogs that may have to be
 * closed later are tracked by the ticket returned when they were opened.
 */
#include "MainWindow/MainComponent.h"

#include "Install/DownloadMessages.h"
#include "MainWindow/ExtraFileList.h"
#include "Platform/Platform.h"
#include "Resources/EmbeddedResources.h"
#include "Widgets/OzmCustomComboBox.h"

namespace
{
/** The logo's animation step: about 31 frames a second. */
constexpr double logoFrameInterval = 97.0 / 3.0;
}

MainComponent::MainComponent (InstallerModel& modelToShow)
    : model (modelToShow),
      logoVBlank (this, [this]
      {
          // The logo swings at its own pace, whatever the display's.
          if (const auto now = juce::Time::getMillisecondCounterHiRes(); now - lastLogoFrameTime >= logoFrameInterval)
          {
              // At 60 Hz the callbacks come about 16.7 ms apart, so every second one, after 33.3
              // ms, passes the 32.33 ms limit.
              lastLogoFrameTime = now;
              logo->repaint();
          }
      })
{
    setWantsKeyboardFocus (true);
    setSize (1024, 768);

    ui = std::make_unique<PluginUI>();
    addAndMakeVisible (*ui);
    // Depth 0 hides the tab strip; pages are switched in code through setCurrentTabIndex.
    ui->getTabbedComponent().setTabBarDepth (0);
    ui->ParseXmlUI (EmbeddedResources::text (EmbeddedResources::builtIn(), "Tarnwick.xml"));

    // Kept because catalogueChanged may put an offline notice in this label and needs the original
    // text to restore it.
    if (auto* title = ui->getLabel ("lbl_Title"))
        onlineTitleText = title->getText();

    logo = std::make_unique<COzmLogo>();
    logo->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logo->setBounds (5, 5, 180, 60);
    logo->logoColour = juce::Colour (0xff424040);
    logo->onClick = [site = model.getAddresses().site] (const juce::MouseEvent&) { Platform::openWebAddress (site); };
    logo->tiltAngle = 0.035f;

    // Both stay hidden until btn_ShowExtraFiles is switched on.
    for (auto* id : { "cmb_SelectExtraFile", "btn_DownloadExtraFile" })
        if (auto* control = ui->getChildComponentByID (id))
            control->setVisible (false);

    // Null when the XML has no such control or it is of another type, so the handlers and
    // catalogueChanged check it first.
    extraFileList = dynamic_cast<OzmCustomComboBox*> (ui->getChildComponentByID ("cmb_SelectExtraFile"));
    tileGrid.onTileClicked = [this] (const juce::String& componentID, const juce::String& caption)
    {
        askToDownload (componentID.getIntValue(), caption);
    };

    if (auto* mainPage = ui->getTabbedComponent().getTabContentComponent (0))
    {
        mainPage->addAndMakeVisible (*logo);
        mainPage->addChildComponent (tileGrid.getViewport());
    }

    // The setSize call above ran before ui existed, so the page's layout is caught up here.
    resized();

    dialog = std::make_unique<OzmDialogWindow> (false, true);
    dialog->setSize (400, 200);
    dialog->setTransform (juce::AffineTransform::scale (1.35f));
    dialog->setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xfa343032));
    ui->addChildComponent (*dialog);

    searchController = std::make_unique<SearchController> (SearchController::Context {
        *ui, dialog.get(), model.getCatalogue(), tileGrid.getTiles(), tileGrid.getViewport(), extraFileList,
        [this] { return isInstallSwitchOn(); },
        [this] (int index) { startDownload (index); } });

    const auto site = model.getAddresses().site;
    // Keyed by component ID; onValueChange below looks up the sender here and ignores IDs without
    // an entry. For the switches a value above zero means on.
    controlHandlers = {
        { "btn_About",               [site] (double) { Platform::openWebAddress (site); } },
        { "lbl_Help",                [this] (double) { Platform::openWebAddress (model.getAddresses().help()); } },
        { "lbl_Search",              [this] (double) { searchController->openSearchBox(); } },
        { "btn_SearchResults_close", [this] (double) { ui->getTabbedComponent().getTabbedButtonBar().setCurrentTabIndex (0); } },
        { "lbl_Title",               [this] (double) { posts.post ([this] { startModel(); }); } },
        { "btn_UseCustomPath",       [this] (double v) { if (v > 0) chooseDownloadFolder(); else downloadFolderChosen ({}); } },
        { "lbl_CustomPath",          [this] (double) { Platform::openFolder (juce::File (model.getDownloadFolder())); } },
        { "btn_ShowExtraFiles",      [this] (double v)
            {
                if (v == 0 && extraFileList != nullptr)
                    extraFileList->Hide();

                ui->ShowHideChildComponentList ({ "cmb_SelectExtraFile", "btn_DownloadExtraFile" }, v > 0);
            } },
        { "btn_DownloadExtraFile",   [this] (double)
            {
                // The prompt item has the ID -1 from ExtraFileList::fill, so pressing the button
                // with it selected does nothing.
                if (extraFileList == nullptr || extraFileList->selectedId < 0)
                    return;

                if (extraFileList->selectedText.isEmpty())
                    dialog->Open (OzmDialogWindow::Kind::selfClosing, "ERROR", "Please select a file from the list", nullptr);
                else
                    askToDownload (extraFileList->selectedId, extraFileList->selectedText);
            } },
    };

    ui->onValueChange = [this] (const juce::String&, const juce::String& componentID, double value)
    {
        if (const auto handler = controlHandlers.find (componentID); handler != controlHandlers.end())
            handler->second (value);
    };

    if (model.downloadsToChosenFolder())
    {
        // Without notification, since the handler for this switch would open the folder chooser.
        ui->Update ("btn_UseCustomPath", 1.0, juce::dontSendNotification);
        setText ("lbl_CustomPath", "Download to: " + model.getDownloadFolder());
    }

    // Picture steps and listener are in place before startModel is posted, so the first load
    // already finds both.
    model.setPictureSteps (TileGridView::preparePicture, TileGridView::restorePicture);
    model.addListener (this);
    posts.post ([this] { startModel(); });
}

MainComponent::~MainComponent()
{
    // The model is held by reference only, so it must not keep a pointer to this component.
    model.removeListener (this);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void MainComponent::resized()
{
    if (ui != nullptr)
    {
        // The smaller ratio keeps the whole page in view: 1280 x 768 gives min (1.25, 1.0) = 1.0.
        const auto scale = juce::jmin (getWidth() / 1024.0f, getHeight() / 768.0f);
        ui->setTransform (juce::AffineTransform::scale (scale));
        // The centre is given in coordinates before scaling: a 1536 x 1152 window has scale 1.5
        // and centre 512, 384, which the transform moves to 768, 576, the middle of the window.
        ui->setCentrePosition (juce::Point<int> ((int) (getWidth() / (2.0f * scale)),
                                                 (int) (getHeight() / (2.0f * scale))));
    }

    tileGrid.setBounds ({ 10, 80, getWidth() - 20, getHeight() - 202 });
}

//==============================================================================
void MainComponent::startModel()
{
    waitingTicket = dialog->Open (OzmDialogWindow::Kind::waiting, "Please wait.", "Downloading file list...", nullptr);
    model.start();
}

void MainComponent::catalogueChanged (const CatalogueResult& result)
{
    // Anything but a catalogue leaves the tiles and the list as they are.
    if (! result.hasCatalogue())
    {
        showMessage (result.messageForUser());
        return;
    }

    tileGrid.clear();
    setText ("lbl_Title", result.keptShown ? result.offlineNotice() : onlineTitleText);

    if (extraFileList != nullptr)
        ExtraFileList::fill (*extraFileList, result.entries);

    dialog->Close (waitingTicket);

    // A refused catalogue: the kept one is shown, and why the site's is not.
    if (result.isRefusal())
        showMessage (result.messageForUser());
}

void MainComponent::pictureReady (const PictureQueue::Picture& picture)
{
    // The key serves as the entry's index in the catalogue and must lie within its range;
    // getReference does not check that in a release build.
    tileGrid.showPicture (model.getCatalogue().getReference (picture.key), picture);
}

//==============================================================================
void MainComponent::askToDownload (int index, const juce::String& caption)
{
    // The wording follows the switch at this moment; startDownload hands the model a function that
    // reads it anew, not the value seen here.
    const auto question = juce::String ("Click OK if you wish to download") + (isInstallSwitchOn() ? " and install" : "") + ":\n\n" + caption;

    dialog->Open (OzmDialogWindow::Kind::question, "Are you sure?", question,
                  [this, index] (bool ok)
                  {
                      if (ok)
                          startDownload (index);
                  });
}

void MainComponent::startDownload (int index)
{
    if (! model.canStartDownload())
    {
        dialog->Open (InstallerModel::messageFor (InstallerModel::StartRefusal::stillCompleting));
        return;
    }

    // The new download's overlay comes with its first report, from within the start.
    dialog->Close (stopQuestionTicket);
    // A null overlay is what makes jobChanged build one for the new job, so the old one goes
    // before the model starts.
    progressOverlay.reset();

    // The SafePointer makes the answer false once this component is gone, in place of reaching a
    // deleted object.
    model.startDownload (index, [safe = SafePointer<MainComponent> (this)]
    {
        return safe != nullptr && safe->isInstallSwitchOn();
    });
}

// The overlay is created by the first downloading report, receives each later snapshot, and closes
// on installing or finished. It remains allocated after closing, until startDownload resets it.
// Reports in another state that find no overlay are dropped.
void MainComponent::jobChanged (const DownloadSnapshot& snapshot)
{
    using State = DownloadSnapshot::State;

    if (snapshot.state == State::downloading && progressOverlay == nullptr)
    {
        progressOverlay = std::make_unique<DownloadProgressOverlay>();
        progressOverlay->onStopRequested = [this] { askToStop(); };
        progressOverlay->open (*ui);
    }

    if (progressOverlay == nullptr)
        return;

    progressOverlay->show (snapshot);

    if (snapshot.state != State::downloading)
        dialog->Close (stopQuestionTicket);

    if (snapshot.state == State::installing || snapshot.state == State::finished)
        progressOverlay->close();
}

void MainComponent::askToStop()
{
    // The line can be clicked when the download phase has already ended; nothing is asked then.
    if (auto* job = model.getLatestJob(); job == nullptr || job->getState() != DownloadSession::State::downloading)
        return;

    stopQuestionTicket = dialog->Open (DownloadMessages::stopQuestion(), [this] (bool ok)
    {
        if (ok)
            model.stopDownload();
    });
}

void MainComponent::jobEnded (const DownloadSession::Result& result)
{
    if (result.message.has_value())
        showMessage (*result.message);
}

//==============================================================================
void MainComponent::showMessage (const UserMessage& message)
{
    messageTicket = dialog->Open (message);
}

bool MainComponent::isShowingMessage() const
{
    return messageTicket != 0 && dialog->isShowingMessage (messageTicket);
}

void MainComponent::setInstallSwitch (bool on)
{
    ui->Update ("btn_InstallAfterDownload", on ? 1.0 : 0.0, juce::dontSendNotification);
}

bool MainComponent::isInstallSwitchOn() const
{
    if (auto* button = dynamic_cast<juce::Button*> (ui->getChildComponentByID ("btn_InstallAfterDownload")))
        return button->getToggleState();

    return false;
}

void MainComponent::chooseDownloadFolder()
{
    // Held as a member because the chooser must outlive this call while its asynchronous dialog is
    // open.
    folderChooser = std::make_unique<juce::FileChooser> ("Select Destination Directory",
                                                         juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                                         juce::String(), true, false, this);

    // Cancelling yields an empty file, which downloadFolderChosen handles like switching the
    // custom folder off.
    folderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [this] (const juce::FileChooser& chooser) { downloadFolderChosen (chooser.getResult()); });
}

void MainComponent::downloadFolderChosen (const juce::File& chosenFolder)
{
    model.chooseDownloadFolder (chosenFolder);

    if (chosenFolder != juce::File())
    {
        setText ("lbl_CustomPath", "Download to: " + model.getDownloadFolder());
        return;
    }

    // The switch may still be on after a cancelled dialog; it is turned off silently so that its
    // handler does not run again.
    if (auto* page = ui->getTabbedComponent().getTabContentComponent (0))
        if (auto* button = dynamic_cast<juce::Button*> (ui->getChildComponentByID ("btn_UseCustomPath", page, 0)))
            button->setToggleState (false, juce::dontSendNotification);

    setText ("lbl_CustomPath", "Destination: System Temporary Directory");
}

void MainComponent::setText (const juce::String& labelID, const juce::String& text)
{
    if (auto* label = ui->getLabel (labelID))
        label->setText (text, juce::dontSendNotification);
}
