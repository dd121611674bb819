#pragma once

#include <functional>
#include <map>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Common/MessageThreadPost.h"
#include "Common/UserMessage.h"
#include "MainWindow/COzmLogo.h"
#include "MainWindow/DownloadProgressOverlay.h"
#include "MainWindow/OzmDialogWindow.h"
#include "MainWindow/SearchController.h"
#include "MainWindow/TileGridView.h"
#include "Model/InstallerModel.h"
#include "UIEngine/PluginUI.h"

class OzmCustomComboBox;

/**
    The main window's content: the interface built from the embedded UI
    description, with the logo, the product tiles, the in-window dialog, the
    search and the download overlay.

    It presents what the model reports (the catalogue, the pictures, the
    downloads) and turns what the user does into calls of the model, through
    one table from control IDs to handlers. Questions are asked here, before
    the model is called. Shortly after it is made it starts the model (the
    installed applications and the catalogue).
*/
class MainComponent  : public juce::Component,
                       private InstallerModel::Listener
{
public:
    /** Builds the interface over the model, which must outlive it. */
    explicit MainComponent (InstallerModel& model);
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Starts the download of catalogue entry `index` (after the user has
        confirmed it); a refusal is shown in the dialog. */
    void startDownload (int index);

    /** The folder chooser's result: a folder becomes the download folder, no
        folder (cancelled) switches back to the temporary folder. */
    void downloadFolderChosen (const juce::File& chosenFolder);

    /** Shows a message in the dialog; it is the one isShowingMessage() asks about. */
    void showMessage (const UserMessage& message);

    /** True while the last message shown for the model (by showMessage, a
        failed catalogue or a download's end) is on screen. */
    bool isShowingMessage() const;

    /** Sets the "RUN INSTALLER" switch. */
    void setInstallSwitch (bool on);
    bool isInstallSwitchOn() const;

    //==============================================================================
    InstallerModel& getModel() const noexcept                   { return model; }
    PluginUI* getUI() const noexcept                            { return ui.get(); }
    OzmDialogWindow* getDialog() const noexcept                 { return dialog.get(); }
    COzmLogo* getLogo() const noexcept                          { return logo.get(); }
    const juce::OwnedArray<ClickableImage>& getTiles() const    { return tileGrid.getTiles(); }
    juce::Component& getTileContainer() noexcept                { return tileGrid.getContainer(); }
    juce::Viewport& getTileViewport() noexcept                  { return tileGrid.getViewport(); }
    SearchController* getSearch() const noexcept                { return searchController.get(); }
    juce::FileChooser* getFolderChooser() const noexcept        { return folderChooser.get(); }
    DownloadProgressOverlay* getProgressOverlay() const noexcept { return progressOverlay.get(); }

private:
    void catalogueChanged (const CatalogueResult&) override;
    void pictureReady (const PictureQueue::Picture&) override;
    void jobChanged (const DownloadSnapshot&) override;
    void jobEnded (const DownloadSession::Result&) override;

    void startModel();
    void askToDownload (int index, const juce::String& caption);
    void askToStop();
    void chooseDownloadFolder();
    void setText (const juce::String& labelID, const juce::String& text);

    InstallerModel& model;
    std::map<juce::String, std::function<void (double value)>> controlHandlers;

    juce::VBlankAttachment logoVBlank;
    double lastLogoFrameTime = 0.0;
    std::unique_ptr<PluginUI> ui;
    std::unique_ptr<OzmDialogWindow> dialog;
    std::unique_ptr<COzmLogo> logo;
    TileGridView tileGrid;
    OzmCustomComboBox* extraFileList = nullptr;
    juce::String onlineTitleText;
    std::unique_ptr<SearchController> searchController;
    std::unique_ptr<juce::FileChooser> folderChooser;
    std::unique_ptr<DownloadProgressOverlay> progressOverlay;
    int waitingTicket = 0, messageTicket = 0, stopQuestionTicket = 0;

    // Last, so that it goes first: no post runs once the component is going.
    MessageThreadPost posts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
