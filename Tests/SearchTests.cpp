#include "MainWindowFixture.h"
#include "DownloadedFiles.h"
#include "MainWindow/SearchResults.h"
#include "MainWindow/StackBlur.h"
#include "Widgets/OzmHtmlTextEdit.h"

// The search of the main window against an in-process vendor service: the
// search box, the tile search with its blurred cover, the extra-file search,
// the extended results with their links, and "NO RESULTS".

using namespace MainWindowTest;

namespace
{
class Search : public Fixture
{
protected:
    SearchController& search() { return *mc->getSearch(); }

    /** Opens the search box as a click on "Search" does and confirms a text in the given mode. */
    void searchFor (const juce::String& text, bool extended)
    {
        report ("lbl_Search", 0.0);
        auto* box = search().getSearchBox();
        ASSERT_NE (box, nullptr);
        search().getExtendedModeToggle()->setToggleState (extended, juce::dontSendNotification);
        box->getEditor().setText (text, false);
        box->ConfirmChange();
    }

    ClickableImage* tileTitled (const juce::String& title)
    {
        for (auto* tile : mc->getTiles())
            if (tile->getTitle().startsWith ("Click here to download " + title + " v."))
                return tile;
        return nullptr;
    }

    OzmHtmlTextEdit* resultsView()
    {
        return dynamic_cast<OzmHtmlTextEdit*> (mc->getUI()->getChildComponentByID ("text_SearchResults"));
    }

    juce::Component& mainPage() { return *mc->getUI()->getTabbedComponent().getTabContentComponent (0); }

    /** The tile's rectangle in the main page's coordinates, where it stands now. */
    juce::Rectangle<int> onPage (const ClickableImage& tile) { return mainPage().getLocalArea (&tile, tile.getLocalBounds()); }
};
}

TEST_F (Search, TheSearchBoxOffersTheLastTextAndModeAgain)
{
    start();
    report ("lbl_Search", 0.0);

    auto* box = search().getSearchBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getBounds(), mc->getUI()->getLocalBounds());
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId), juce::Colour (0xf02a2a2a));
    EXPECT_EQ (box->getTitleLabel().getText(), "Search Software installer or other files: ");
    EXPECT_EQ (box->getEditor().getWidth(), 560);
    EXPECT_EQ (box->getEditor().getHeight(), 36);
    EXPECT_EQ (box->getParentComponent(), mc->getUI());
    // Above every other child of the engine; only always-on-top ones (the
    // tooltip window) may lie over it.
    const auto& children = mc->getUI()->getChildren();
    for (int i = children.indexOf (box) + 1; i < children.size(); ++i)
        EXPECT_TRUE (children[i]->isAlwaysOnTop()) << "child " << i << " over the search box";

    auto* toggle = search().getExtendedModeToggle();
    ASSERT_NE (toggle, nullptr);
    EXPECT_EQ (toggle->getButtonText(), "Extended mode");
    EXPECT_EQ (toggle->getParentComponent(), box);
    EXPECT_EQ (toggle->getBounds(), juce::Rectangle<int> (512 - 100, 192 - 12, 200, 24));
    EXPECT_FALSE (toggle->getToggleState());

    // An empty text does nothing, but the mode is remembered.
    toggle->setToggleState (true, juce::dontSendNotification);
    box->getEditor().setText ({}, false);
    box->ConfirmChange();
    TestSupport::pumpFor (100);
    EXPECT_FALSE (dialog().isVisible());
    EXPECT_EQ (currentTab(), 0);
    EXPECT_TRUE (search().isExtendedSearch());

    // The next box shows the last text and mode.
    searchFor ("nothing like this", false);
    report ("lbl_Search", 0.0);
    EXPECT_EQ (search().getSearchBox()->getEditor().getText(), "nothing like this");
    EXPECT_FALSE (search().getExtendedModeToggle()->getToggleState());
    EXPECT_EQ (search().getLastSearchText(), "nothing like this");
}

TEST_F (Search, TickingExtendedModeLeavesTheTypingInTheSearchLine)
{
    start();
    report ("lbl_Search", 0.0);
    auto* box = search().getSearchBox();
    auto* toggle = search().getExtendedModeToggle();
    ASSERT_NE (box, nullptr);
    ASSERT_NE (toggle, nullptr);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return box->getEditor().hasKeyboardFocus (false); }, waitMs));

    // A real click through the window: press and release on the check box.
    auto* peer = mc->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = mc->getLocalPoint (toggle, toggle->getLocalBounds().getCentre()).toFloat();
    auto time = juce::Time::currentTimeMillis();
    juce::Desktop::setMousePosition (mc->localPointToGlobal (at).roundToInt());
    for (auto mods : { WidgetTest::leftButton, juce::ModifierKeys() })
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, ++time);
    TestSupport::pumpFor (100);

    EXPECT_TRUE (toggle->getToggleState());
    // The box never takes the focus, so the line holds it; on a loaded X
    // server the window's own focus events may arrive late, so the line is
    // given time to show it (a box that took the focus would keep it).
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return box->getEditor().hasKeyboardFocus (false); }, waitMs));

    // Return in the line confirms the search in extended mode.
    for (auto c : juce::String ("delta"))
        box->getEditor().keyPressed (juce::KeyPress ((int) c, {}, c));
    box->getEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return currentTab() == 1; }, waitMs));
    EXPECT_TRUE (search().isExtendedSearch());
    EXPECT_EQ (search().getLastSearchText(), "delta");
    ASSERT_NE (resultsView(), nullptr);
    EXPECT_EQ (resultsView()->getLinks().size(), 1);
}

TEST_F (Search, ATileSearchScrollsHoversAndCoversEverythingButTheTileForAWhile)
{
    start();

    // Every tile's title begins with "Click here to download": the first tile is found.
    searchFor ("download", false);
    auto* first = tileTitled ("Alpha Synth");
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->hover);
    EXPECT_EQ (mc->getTileViewport().getViewPositionY(), 0);

    auto* mask = search().getCoverMask();
    ASSERT_NE (mask, nullptr);
    EXPECT_EQ (mask->getParentComponent(), &mainPage());
    EXPECT_EQ (mask->covered, &mainPage());
    EXPECT_EQ (mask->getBounds(), mainPage().getLocalBounds());
    EXPECT_EQ (mask->holes.getBounds(), onPage (*first));
    EXPECT_EQ (mask->image.getBounds(), mainPage().getLocalBounds());
    EXPECT_TRUE (mask->isVisible());

    // The hole lets clicks through to the tile; elsewhere the mask takes them.
    const auto holeCentre = onPage (*first).getCentre();
    EXPECT_EQ (mainPage().getComponentAt (holeCentre), first);
    EXPECT_EQ (mainPage().getComponentAt (juce::Point<int> (700, 20)), mask);

    // Fades in, holds for 1.5 s, then fades out and hides.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return mask->getAlpha() == 1.0f; }, 1000));
    TestSupport::pumpFor (1000);
    EXPECT_TRUE (mask->isVisible());
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! mask->isVisible(); }, 3000));

    // The hover look stays until the mouse leaves the tile.
    EXPECT_TRUE (first->hover);
}

TEST_F (Search, TheCoverIsABlurredPictureOfThePage)
{
    start();
    searchFor ("Gamma", false);
    auto* mask = search().getCoverMask();
    ASSERT_NE (mask, nullptr);

    // The picture of the page, moved 2 pixels to the left and blurred: a
    // sharp edge of the page becomes a ramp a few pixels wide.
    juce::Image sharp (juce::Image::ARGB, mainPage().getWidth(), mainPage().getHeight(), true);
    {
        juce::Graphics g (sharp);
        g.setOrigin ({ -2, 0 });
        mask->setVisible (false);
        mainPage().paintEntireComponent (g, true);
        mask->setVisible (true);
    }

    auto expected = sharp.createCopy();
    StackBlur::blurRadius4 (expected);

    int differences = 0;
    for (int y = 80; y < sharp.getHeight(); y += 7)
        for (int x = 0; x < sharp.getWidth(); x += 7)
            if (! WidgetTest::near (mask->image.getPixelAt (x, y), expected.getPixelAt (x, y), 2))
                ++differences;

    // Below the spinning logo the page has not changed since the search.
    EXPECT_EQ (differences, 0);
    EXPECT_TRUE (WidgetTest::near (mask->image.getPixelAt (100, 150), expected.getPixelAt (100, 150), 0));
    EXPECT_NE (mask->image.getPixelAt (100, 150).getAlpha(), 0) << "the first tile is painted into the picture";
}

TEST_F (Search, ATileInTheLastRowScrollsAsFarAsPossibleAndTheHoleStaysOverIt)
{
    // Ten products: four rows, more than the view shows.
    for (int i = 4; i <= 10; ++i)
        items.insert (items.begin() + 2, Item { "Product " + juce::String (i), "Product" + juce::String (i) + ".pkg", "Installer=\"1\" Mac=\"1\"" });

    start();
    ASSERT_EQ (mc->getTiles().size(), 10);

    auto* last = tileTitled ("Gamma Keys");
    ASSERT_NE (last, nullptr);
    ASSERT_EQ (last->getY(), 3 * 318) << "the last row";

    searchFor ("gamma keys", false);

    auto& viewport = mc->getTileViewport();
    const auto furthest = mc->getTileContainer().getHeight() - viewport.getViewHeight();
    ASSERT_LT (furthest, last->getY());
    EXPECT_EQ (viewport.getViewPositionY(), furthest);

    auto* mask = search().getCoverMask();
    ASSERT_NE (mask, nullptr);
    EXPECT_EQ (mask->holes.getBounds(), onPage (*last));
    EXPECT_TRUE (last->hover);
    EXPECT_EQ (mainPage().getComponentAt (onPage (*last).getCentre()), last);
}

TEST_F (Search, ASecondSearchReplacesTheMaskWhichKeepsItsOwnHold)
{
    start();
    searchFor ("Alpha", false);
    juce::Component::SafePointer<CoverMaskComponent> firstMask (search().getCoverMask());
    ASSERT_NE (firstMask.getComponent(), nullptr);

    TestSupport::pumpFor (700);
    searchFor ("Beta", false);
    auto* secondMask = search().getCoverMask();
    EXPECT_EQ (firstMask.getComponent(), nullptr) << "the first mask is gone";
    ASSERT_NE (secondMask, nullptr);
    EXPECT_EQ (secondMask->holes.getBounds(), onPage (*tileTitled ("Beta Drums")));

    // The first search's hold has ended; the second mask keeps its own.
    TestSupport::pumpFor (1100);
    EXPECT_TRUE (secondMask->isVisible());
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! secondMask->isVisible(); }, 2000));
}

TEST_F (Search, ClosingTheWindowDuringTheHoldIsClean)
{
    start();
    searchFor ("Beta", false);
    ASSERT_NE (search().getCoverMask(), nullptr);

    mc->removeFromDesktop();
    mc.reset();

    // The hold's timer fires with its mask gone.
    TestSupport::pumpFor (1800);
    SUCCEED();
}

TEST_F (Search, ATextOnlyInTheExtraFileListOpensTheListWithTheMatchSelected)
{
    start();
    auto* list = extraFileList();
    ASSERT_NE (list, nullptr);
    ASSERT_FALSE (button ("btn_ShowExtraFiles")->getToggleState());

    searchFor ("user manual", false);
    EXPECT_EQ (search().getCoverMask(), nullptr);
    EXPECT_TRUE (button ("btn_ShowExtraFiles")->getToggleState());
    EXPECT_TRUE (list->isVisible());
    EXPECT_TRUE (mc->getUI()->getChildComponentByID ("btn_DownloadExtraFile")->isVisible());
    EXPECT_EQ (list->selectedId, indexOf ("Alpha Synth User Manual"));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return list->isListOpen(); }, waitMs));

    // "select" matches the first entry, "-- Select file to download --".
    list->Hide();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! list->isListOpen(); }, waitMs));
    searchFor ("select", false);
    EXPECT_EQ (list->selectedId, -1);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return list->isListOpen(); }, waitMs));
}

TEST_F (Search, TheListOpenedByASearchStaysOpenAfterTheSearchBoxFades)
{
    start();
    auto* list = extraFileList();
    ASSERT_NE (list, nullptr);

    // Typed and confirmed with Return, as a user does.
    report ("lbl_Search", 0.0);
    auto* box = search().getSearchBox();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return box->getEditor().hasKeyboardFocus (false); }, waitMs));

    for (auto c : juce::String ("pack"))
        box->getEditor().keyPressed (juce::KeyPress ((int) c, {}, c));

    box->getEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! box->isVisible(); }, waitMs));
    EXPECT_EQ (list->selectedId, indexOf ("Delta Sound Pack"));

    // Well after every fade, and after the focus has settled, the list is still open.
    TestSupport::pumpFor (1000);
    EXPECT_TRUE (list->isListOpen());
    EXPECT_GT (list->getListViewport().getHeight(), 0);

    // The window losing the focus and getting it back leaves it open too.
    mc->getPeer()->handleFocusLoss();
    mc->getPeer()->handleFocusGain();
    TestSupport::pumpFor (300);
    EXPECT_TRUE (list->isListOpen());
}

TEST_F (Search, NothingFoundSaysSoInBothModes)
{
    start();

    for (bool extended : { false, true })
    {
        searchFor ("no such product", extended);
        ASSERT_TRUE (dialog().isVisible()) << "extended " << extended;
        EXPECT_EQ (dialog().kind, 1);
        EXPECT_EQ (dialog().title, "NO RESULTS");
        EXPECT_EQ (dialog().text, "There are no files matching your search keywords.");
        EXPECT_EQ (currentTab(), 0);
        dialog().Close();
    }

    // A Windows installer is not listed on macOS.
    searchFor ("for windows", true);
    EXPECT_TRUE (dialog().isVisible());
    EXPECT_EQ (dialog().title, "NO RESULTS");
}

TEST_F (Search, ExtendedResultsAreListedOnTheSecondTab)
{
    start();
    searchFor ("a", true);

    EXPECT_EQ (currentTab(), 1);
    auto* view = resultsView();
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->editor->getCaretPosition(), 0);

    // Every entry with an "a" but the Windows installer, in catalogue order.
    juce::StringArray targets;
    for (auto& link : view->getLinks())
        targets.add (link.url);

    juce::StringArray expected;
    for (auto* title : { "Alpha Synth", "Beta Drums", "Gamma Keys", "Alpha Synth User Manual", "Gamma Keys Linux Tools", "Delta Sound Pack" })
        expected.add ("#Download=" + juce::String (indexOf (title)));
    EXPECT_EQ (targets, expected);

    const auto text = view->editor->getText();
    EXPECT_TRUE (text.startsWith ("SEARCH RESULTS")) << text;
    EXPECT_TRUE (text.contains ("Gamma Keys Linux Tools (4 MB)\n")) << text;
    EXPECT_TRUE (text.contains ("Gamma Keys Linux Tools (4 MB)\n - Installer version 0.9 for Linux\n")) << text;
    EXPECT_FALSE (text.contains ("Windows")) << text;

    // A second search replaces the results.
    searchFor ("delta", true);
    EXPECT_EQ (resultsView()->getLinks().size(), 1);
}

TEST_F (Search, ALinkAsksAndDownloadsOtherTargetsReturnToTheFirstTab)
{
    start();
    searchFor ("alpha", true);
    auto* view = resultsView();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (static_cast<bool> (view->onLinkClicked));

    // Targets that are not a download of an entry just return to the first tab.
    for (auto* target : { "#Download=99", "#Download=-1", "#Download=1x", "#Download=", "elsewhere", "#download=0" })
    {
        mc->getUI()->getTabbedComponent().setCurrentTabIndex (1);
        view->onLinkClicked (target);
        EXPECT_EQ (currentTab(), 0) << target;
        EXPECT_FALSE (dialog().isVisible()) << target;
    }

    // The first entry: "and install" for a Mac installer with the switch on.
    mc->getUI()->getTabbedComponent().setCurrentTabIndex (1);
    view->onLinkClicked ("#Download=0");
    EXPECT_EQ (currentTab(), 0);
    ASSERT_TRUE (dialog().isVisible());
    EXPECT_EQ (dialog().kind, 3);
    EXPECT_EQ (dialog().title, "Are you sure?");
    EXPECT_EQ (dialog().text, "Click OK if you wish to download and install:\n\nAlpha Synth - 1 MB");

    // A manual is never installed; with the switch off nothing is.
    const auto manual = indexOf ("Alpha Synth User Manual");
    view->onLinkClicked ("#Download=" + juce::String (manual));
    EXPECT_EQ (dialog().text, "Click OK if you wish to download:\n\nAlpha Synth User Manual - 2 MB");
    button ("btn_InstallAfterDownload")->setToggleState (false, juce::dontSendNotification);
    view->onLinkClicked ("#Download=0");
    EXPECT_EQ (dialog().text, "Click OK if you wish to download:\n\nAlpha Synth - 1 MB");

    // OK downloads the entry.
    pressReturnInDialog();
    juce::File arrived;
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { arrived = TestSupport::downloadedFile (tmp.getFile(), "AlphaSynth.pkg");
                                               return arrived.existsAsFile(); }, waitMs));
    EXPECT_EQ (arrived.loadFileAsString(), "content of AlphaSynth.pkg");
}
