/*
 * Drives a running main component through its control handler: a test calls start, reports an
 * identifier with a value, and then checks what changed in the component, the dialog, the stored
 * settings or the recorded opener calls. Start has to come first, because the component, its
 * controls and the catalogue are used straight after it. Results that arrive later, such as opener
 * calls, downloads and animations, are awaited by pumping the message loop. The folder chooser is
 * never answered; its result is passed straight to downloadFolderChosen instead.
 */
#include "MainWindowFixture.h"
#include "DownloadedFiles.h"

// Every identifier the main component's control handler knows, reported as
// the engine reports it, against an in-process vendor service; the folder
// chooser's result handled without any dialog.

using namespace MainWindowTest;

namespace
{
class ControlHandler : public Fixture {};

/** Hides zenity and kdialog from the framework's file chooser while it
    decides whether to use them, so that no native dialog is started. */
struct NoNativeChooser
{
    // Declared before path, whose initialiser reads it. Members are destroyed in reverse order, so
    // the folder outlives the environment change that points to it.
    TestSupport::TempFolder empty;
    TestSupport::ScopedEnvironment path { { "PATH", empty.getFile().getFullPathName() } };
};
}

// Each step waits for the total number of opener calls so far, which fixes the order of the
// recorded list; indices 0 to 2 are read only after all three have arrived.
TEST_F (ControlHandler, AboutHelpAndTheLogoOpenTheirAddressesThroughThePlatformOpener)
{
    start();

    report ("btn_About", 0.0);
    ASSERT_TRUE (waitForOpenerCalls (1));
    report ("lbl_Help", 0.0);
    ASSERT_TRUE (waitForOpenerCalls (2));

    WidgetTest::click (*mc->getLogo(), { 20.0f, 20.0f });
    ASSERT_TRUE (waitForOpenerCalls (3));

    const auto calls = openerCalls();
    EXPECT_EQ (calls[0], juce::StringArray { server.url ("/") });
    EXPECT_EQ (calls[1], juce::StringArray { server.url ("/desk/help/") });
    EXPECT_EQ (calls[2], juce::StringArray { server.url ("/") });
}

TEST_F (ControlHandler, OtherIdentifiersAreIgnored)
{
    start();
    const auto tab = currentTab();

    // Two of these are real controls of the component, one is empty, and the others differ from a
    // known identifier only in letter case or a trailing space, so the handler has to match the
    // exact text.
    for (auto* id : { "btn_InstallAfterDownload", "btn_about", "LBL_HELP", "lbl_Search ", "", "cmb_SelectExtraFile" })
        report (id, 1.0);

    // The absence of a reaction cannot be awaited as a condition, so the loop runs for a fixed
    // time to let a late opener call or dialog show up.
    TestSupport::pumpFor (300);
    EXPECT_TRUE (openerCalls().isEmpty());
    EXPECT_EQ (mc->getSearch()->getSearchBox(), nullptr);
    EXPECT_FALSE (dialog().isVisible());
    EXPECT_EQ (currentTab(), tab);
}

TEST_F (ControlHandler, SearchOpensANewSearchBoxEachTimeAndCloseReturnsToTheFirstTab)
{
    start();

    report ("lbl_Search", 0.0);
    auto* first = mc->getSearch()->getSearchBox();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getParentComponent(), mc->getUI());
    EXPECT_TRUE (first->isVisible());

    report ("lbl_Search", 0.0);
    // The old pointer serves only as an address to look for among the children; it must not be
    // dereferenced once the second search has opened.
    EXPECT_EQ (mc->getUI()->getIndexOfChildComponent (first), -1) << "the previous search box is gone";
    EXPECT_NE (mc->getSearch()->getSearchBox(), nullptr);

    // Moves off the first tab beforehand, otherwise the check for tab 0 would hold even if closing
    // did nothing.
    mc->getUI()->getTabbedComponent().setCurrentTabIndex (1);
    report ("btn_SearchResults_close", 0.0);
    EXPECT_EQ (currentTab(), 0);
}

TEST_F (ControlHandler, TheTitleFetchesTheCatalogueAgain)
{
    start();
    // Taken after start, so that only a request made in answer to the title can raise the count
    // above it.
    const int before = catalogueRequests;

    report ("lbl_Title", 0.0);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return catalogueRequests > before; }, waitMs));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! dialog().isVisible() && mc->getTiles().size() == 3; }, waitMs));
}

TEST_F (ControlHandler, CancellingTheFolderChooserSwitchesBackToTheTemporaryFolder)
{
    start();
    auto* customPath = button ("btn_UseCustomPath");
    ASSERT_NE (customPath, nullptr);

    {
        const NoNativeChooser noNative;
        // Set without a notification, so the handler hears of the switch only through the report
        // on the next line and runs once.
        customPath->setToggleState (true, juce::dontSendNotification);
        report ("btn_UseCustomPath", 1.0);
    }

    auto* chooser = mc->getFolderChooser();
    ASSERT_NE (chooser, nullptr);

    // An empty file is what the framework's chooser gives on cancel. The handler then has to undo
    // everything the switch implied: toggle, label, folder and stored path.
    mc->downloadFolderChosen ({});
    EXPECT_FALSE (customPath->getToggleState());
    EXPECT_EQ (labelText ("lbl_CustomPath"), "Destination: System Temporary Directory");
    EXPECT_EQ (mc->getDownloadFolder(), tmp.getFile().getFullPathName());
    EXPECT_EQ (mc->getSettings()->getValue ("DownloadDestinationPath"), "");

    // Each request makes a new chooser.
    {
        const NoNativeChooser noNative;
        report ("btn_UseCustomPath", 1.0);
    }
    EXPECT_NE (mc->getFolderChooser(), nullptr);
}

TEST_F (ControlHandler, AChosenFolderIsShownStoredAndReceivesTheDownload)
{
    start();
    TestSupport::TempFolder chosen;
    const auto path = chosen.getFile().getFullPathName();

    mc->downloadFolderChosen (chosen.getFile());
    EXPECT_EQ (mc->getDownloadFolder(), path + "/");
    EXPECT_EQ (labelText ("lbl_CustomPath"), "Download to: " + path + "/");
    EXPECT_EQ (mc->getSettings()->getValue ("DownloadDestinationPath"), path + "/");

    // The file arrives in the folder; no doubled separator anywhere.
    button ("btn_InstallAfterDownload")->setToggleState (false, juce::dontSendNotification);
    mc->StartDownload (indexOf ("Beta Drums"));
    const auto arrived = chosen.getFile().getChildFile ("BetaDrums.pkg");
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return arrived.existsAsFile(); }, waitMs));
    EXPECT_EQ (arrived.loadFileAsString(), "content of BetaDrums.pkg");
    EXPECT_FALSE (mc->getDownloadedFilePath().contains ("//")) << mc->getDownloadedFilePath();
    EXPECT_EQ (juce::File (mc->getDownloadedFilePath()), arrived);

    // With the install switch off the file is shown in the file browser.
    ASSERT_TRUE (waitForOpenerCalls (1));
    // The opener receives the folder, without the trailing separator that the download folder
    // carries, and not the path of the file itself.
    EXPECT_EQ (openerCalls()[0], juce::StringArray { path });

    // The root folder gets one separator too.
    mc->downloadFolderChosen (juce::File ("/"));
    EXPECT_EQ (mc->getDownloadFolder(), "/");
    EXPECT_EQ (labelText ("lbl_CustomPath"), "Download to: /");

    // Switched off: the temporary folder again, the stored folder kept for the next start.
    mc->downloadFolderChosen (chosen.getFile());
    report ("btn_UseCustomPath", 0.0);
    EXPECT_EQ (mc->getDownloadFolder(), tmp.getFile().getFullPathName());
    EXPECT_EQ (labelText ("lbl_CustomPath"), "Destination: System Temporary Directory");
    EXPECT_EQ (mc->getSettings()->getValue ("DownloadDestinationPath"), path + "/");
}

TEST_F (ControlHandler, TheDestinationLabelOpensTheDownloadFolder)
{
    start();
    report ("lbl_CustomPath", 0.0);
    ASSERT_TRUE (waitForOpenerCalls (1));
    EXPECT_EQ (openerCalls()[0], juce::StringArray { tmp.getFile().getFullPathName() });
}

TEST_F (ControlHandler, ShowExtraFilesShowsAndHidesTheListAndClosesItWhenOpen)
{
    start();
    auto* list = extraFileList();
    auto* downloadButton = mc->getUI()->getChildComponentByID ("btn_DownloadExtraFile");
    ASSERT_NE (list, nullptr);
    ASSERT_NE (downloadButton, nullptr);
    EXPECT_FALSE (list->isVisible());

    report ("btn_ShowExtraFiles", 1.0);
    EXPECT_TRUE (list->isVisible());
    EXPECT_TRUE (downloadButton->isVisible());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return list->getAlpha() == 1.0f; }, waitMs));

    // The list counts as open once it has grown out of the box.
    list->Show();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return list->isListOpen(); }, waitMs));

    // Hiding takes effect at once, but closing the list may take time, hence the direct checks
    // first and the wait last.
    report ("btn_ShowExtraFiles", 0.0);
    EXPECT_FALSE (list->isVisible());
    EXPECT_FALSE (downloadButton->isVisible());
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! list->isListOpen(); }, waitMs));
}

TEST_F (ControlHandler, DownloadExtraFileAsksWithTheInstallSwitchAndDownloadsOnOk)
{
    start();
    auto* list = extraFileList();
    ASSERT_NE (list, nullptr);
    report ("btn_ShowExtraFiles", 1.0);

    // The first entry ("-- Select file to download --") does nothing.
    ASSERT_EQ (list->items[0]->getText(), "-- Select file to download --");
    list->setSelectedId (-1);
    report ("btn_DownloadExtraFile", 0.0);
    TestSupport::pumpFor (100);
    EXPECT_FALSE (dialog().isVisible());

    const auto manual = indexOf ("Alpha Synth User Manual");
    list->setSelectedId (manual);
    const auto itemText = list->selectedText;
    ASSERT_TRUE (itemText.contains ("Alpha Synth User Manual")) << itemText;

    struct Case { bool installSwitch; const char* expectedStart; };
    for (const auto& c : { Case { true, "Click OK if you wish to download and install:\n\n" },
                           Case { false, "Click OK if you wish to download:\n\n" } })
    {
        button ("btn_InstallAfterDownload")->setToggleState (c.installSwitch, juce::dontSendNotification);
        report ("btn_DownloadExtraFile", 0.0);
        // The second pass reports while the first question is still open, so its text has to be
        // replaced. The switch is left off, which decides what OK does below.
        ASSERT_TRUE (dialog().isVisible());
        EXPECT_EQ (dialog().kind, 3);
        EXPECT_EQ (dialog().title, "Are you sure?");
        EXPECT_EQ (dialog().text, juce::String (c.expectedStart) + itemText);
    }

    // OK downloads the entry (with the switch off: shown in the file browser).
    pressReturnInDialog();
    // Into a folder of its own in the private download folder.
    juce::File arrived;
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { arrived = TestSupport::downloadedFile (tmp.getFile(), "AlphaSynthManual.pdf");
                                               return arrived.existsAsFile(); }, waitMs));
    EXPECT_EQ (arrived.loadFileAsString(), "content of AlphaSynthManual.pdf");

    // A selected entry without text cannot be downloaded.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! dialog().isVisible(); }, waitMs));
    // Clears only the text and leaves the selected ID alone, which shows that the handler judges
    // the selection by its text. The wait before it keeps an earlier dialog from being taken for
    // the error.
    list->selectedText = {};
    report ("btn_DownloadExtraFile", 0.0);
    ASSERT_TRUE (dialog().isVisible());
    EXPECT_EQ (dialog().kind, 1);
    EXPECT_EQ (dialog().title, "ERROR");
    EXPECT_EQ (dialog().text, "Please select a file from the list");
}
