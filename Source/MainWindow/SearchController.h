#pragma once

#include <functional>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Catalogue/Catalogue.h"
#include "MainWindow/ClickableImage.h"
#include "MainWindow/CoverMaskComponent.h"
#include "Widgets/MobileStyleTextEditor.h"

class PluginUI;
class OzmDialogWindow;
class OzmCustomComboBox;

/**
    The search of the main window.

    openSearchBox() slides in a search box with an "Extended mode" check box.
    The confirmed text is looked for in one of two ways:
    - normal mode scrolls the tile view to the first tile whose title contains
      the text, shows it in its hover look and, for 1.5 seconds, covers the
      rest of the main page with a blurred picture of it; with no such tile the
      extra-file list is searched, and opened with the match selected;
    - extended mode lists every matching catalogue file as links on the
      "SEARCH RESULTS" page; a click on a link asks for confirmation and
      starts the download.
    When nothing matches, the dialog says so.

    Everything here runs on the message thread. The controller owns the search
    box, its check box, the latest cover mask and the timer that ends the
    mask's hold; the rest belongs to the main component, which must outlive
    the controller.
*/
class SearchController : private juce::Timer
{
public:
    /** What the search works on: the main component's interface, catalogue,
        tiles and dialog, and what it does with a confirmed download. */
    struct Context
    {
        PluginUI& ui;
        OzmDialogWindow* dialog = nullptr;
        const juce::Array<FileListStruct>& catalogue;
        const juce::OwnedArray<ClickableImage>& tiles;
        juce::Viewport& tileViewport;
        OzmCustomComboBox* extraFileList = nullptr;
        std::function<bool()> isInstallSwitchOn;
        std::function<void (int catalogueIndex)> startDownload;
    };

    explicit SearchController (Context context);
    ~SearchController() override;

    /** Shows a new search box (replacing the previous one) over the interface,
        offering the latest search text and mode again. */
    void openSearchBox();

    /** Runs a search for a confirmed text, in the mode the check box shows. */
    void search (const juce::String& text);

    /** Handles a clicked results link: a valid download link asks for
        confirmation; in every case the first page is shown again. */
    void linkClicked (const juce::String& target);

    //==============================================================================
    MobileStyleTextEditor* getSearchBox() const noexcept        { return searchBox.get(); }
    juce::ToggleButton* getExtendedModeToggle() const noexcept  { return extendedModeToggle.get(); }
    CoverMaskComponent* getCoverMask() const noexcept           { return coverMask.get(); }
    const juce::String& getLastSearchText() const noexcept      { return lastSearchText; }
    bool isExtendedSearch() const noexcept                      { return extendedSearch; }

    /** The texts the search shows. */
    static constexpr const char* searchPrompt = "Search Software installer or other files: ";
    static constexpr const char* noResultsTitle = "NO RESULTS";
    static constexpr const char* noResultsText = "There are no files matching your search keywords.";

    /** How long a tile search's cover mask stays before it fades out. */
    static constexpr int coverHoldMilliseconds = 1500;
    static constexpr int coverFadeMilliseconds = 150;

private:
    void showResultList (const juce::String& text);
    bool searchTiles (const juce::String& text);
    bool searchExtraFiles (const juce::String& text);
    void coverAllBut (juce::Component& page, const ClickableImage& tile);
    void showNoResults();
    void showFirstPage();

    /** The hold of the latest cover mask has passed: it fades out and hides. */
    void timerCallback() override;

    Context context;

    std::unique_ptr<MobileStyleTextEditor> searchBox;
    std::unique_ptr<juce::ToggleButton> extendedModeToggle;
    std::unique_ptr<CoverMaskComponent> coverMask;
    juce::String lastSearchText;
    bool extendedSearch = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchController)
};
