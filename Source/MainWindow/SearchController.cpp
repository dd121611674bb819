#include "MainWindow/SearchController.h"
#include "MainWindow/SearchResults.h"
#include "MainWindow/StackBlur.h"
#include "MainWindow/OzmDialogWindow.h"
#include "Platform/Platform.h"
#include "UIEngine/PluginUI.h"
#include "Widgets/OzmCustomComboBox.h"
#include "Widgets/OzmHtmlTextEdit.h"

namespace
{
const juce::Colour searchBoxDimming (0xf02a2a2a);
}

SearchController::SearchController (Context c)
    : context (std::move (c))
{
}

SearchController::~SearchController()
{
    stopTimer();
}

//==============================================================================
void SearchController::openSearchBox()
{
    auto& ui = context.ui;

    searchBox = std::make_unique<MobileStyleTextEditor> (juce::String());
    searchBox->setBounds (0, 0, ui.getWidth(), ui.getHeight());
    searchBox->setColour (juce::Label::backgroundColourId, searchBoxDimming);

    extendedModeToggle = std::make_unique<juce::ToggleButton> ("Extended mode");
    extendedModeToggle->setToggleState (extendedSearch, juce::dontSendNotification);
    // Ticking the box leaves the keyboard focus in the search line, so that
    // typing goes on there and Return still confirms the search.
    extendedModeToggle->setWantsKeyboardFocus (false);
    extendedModeToggle->setMouseClickGrabsKeyboardFocus (false);
    searchBox->addAndMakeVisible (*extendedModeToggle);
    extendedModeToggle->setSize (200, 24);
    extendedModeToggle->setCentrePosition (searchBox->proportionOfWidth (0.5f), searchBox->proportionOfHeight (0.25f));

    searchBox->ShowHide (true, searchPrompt, lastSearchText, 560, 36);
    searchBox->onConfirm = [this] (const juce::String& text) { search (text); };

    ui.addChildComponent (*searchBox);
    searchBox->toFront (false);
}

void SearchController::search (const juce::String& text)
{
    lastSearchText = text;
    extendedSearch = extendedModeToggle != nullptr && extendedModeToggle->getToggleState();

    if (text.isEmpty())
        return;

    if (extendedSearch)
    {
        showResultList (text);
        return;
    }

    if (! searchTiles (text) && ! searchExtraFiles (text))
        showNoResults();
}

//==============================================================================
void SearchController::showResultList (const juce::String& text)
{
    const auto matches = SearchResults::findMatches (context.catalogue, text, Platform::isMacOS());

    if (matches.isEmpty())
    {
        showNoResults();
        return;
    }

    auto& ui = context.ui;
    auto* view = dynamic_cast<OzmHtmlTextEdit*> (ui.getChildComponentByID ("text_SearchResults"));

    if (view != nullptr)
    {
        view->Reset (true);
        view->appendHtml (SearchResults::buildMarkup (context.catalogue, matches));
        view->editor->setCaretPosition (0);
        view->onLinkClicked = [this] (const juce::String& target) { linkClicked (target); };
    }

    const auto& panels = ui.getPanels();

    for (int i = 0; i < panels.size(); ++i)
    {
        if (panels[i]->getName() == "panel_search_results")
        {
            ui.getTabbedComponent().getTabbedButtonBar().setCurrentTabIndex (i);
            break;
        }
    }
}

void SearchController::linkClicked (const juce::String& target)
{
    const auto index = SearchResults::downloadIndexFromLink (target, context.catalogue.size());

    if (index >= 0 && context.dialog != nullptr)
    {
        const auto& entry = context.catalogue.getReference (index);
        const auto installs = Platform::isMacOS() && entry.Installer && entry.Mac
                              && context.isInstallSwitchOn != nullptr && context.isInstallSwitchOn();

        context.dialog->Open (3, "Are you sure?",
                              juce::String ("Click OK if you wish to download") + (installs ? " and install" : "")
                                  + ":\n\n" + entry.title + " - " + entry.SizeString,
                              [startDownload = context.startDownload, index] (bool ok)
                              {
                                  if (ok && startDownload != nullptr)
                                      startDownload (index);
                              });
    }

    showFirstPage();
}

void SearchController::showFirstPage()
{
    context.ui.getTabbedComponent().getTabbedButtonBar().setCurrentTabIndex (0);
}

void SearchController::showNoResults()
{
    if (context.dialog != nullptr)
        context.dialog->Open (1, noResultsTitle, noResultsText, nullptr);
}

//==============================================================================
bool SearchController::searchTiles (const juce::String& text)
{
    // Tiles are added as their pictures arrive, in any order: the first in
    // reading order (row by row, left to right) is the one found.
    ClickableImage* found = nullptr;

    const auto comesBefore = [] (const ClickableImage& a, const ClickableImage& b)
    {
        return a.getY() != b.getY() ? a.getY() < b.getY() : a.getX() < b.getX();
    };

    for (auto* tile : context.tiles)
        if (tile->getTitle().containsIgnoreCase (text) && (found == nullptr || comesBefore (*tile, *found)))
            found = tile;

    if (found == nullptr)
        return false;

    context.tileViewport.setViewPosition (0, found->getY());
    found->setHover (true);

    if (auto* page = context.ui.getTabbedComponent().getTabContentComponent (0))
        coverAllBut (*page, *found);

    return true;
}

void SearchController::coverAllBut (juce::Component& page, const ClickableImage& tile)
{
    // The previous mask goes first, so that it is not part of the new picture.
    coverMask.reset();
    coverMask = std::make_unique<CoverMaskComponent> (&page);
    coverMask->setBounds (page.getLocalBounds());
    coverMask->holes.add (page.getLocalArea (&tile, tile.getLocalBounds()));
    page.addChildComponent (*coverMask);

    juce::Image snapshot (juce::Image::ARGB, juce::jmax (1, page.getWidth()), juce::jmax (1, page.getHeight()), true);

    {
        juce::Graphics g (snapshot);
        g.setOrigin ({ -2, 0 });
        page.paintEntireComponent (g, true);
    }

    StackBlur::blurRadius4 (snapshot);
    coverMask->image = snapshot;

    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.fadeIn (coverMask.get(), coverFadeMilliseconds);

    // Each tile search starts the hold afresh, so a mask always gets its full
    // time. The timer belongs to the controller: when the window closes during
    // the hold, nothing is left pending that could reach the mask.
    startTimer (coverHoldMilliseconds);
}

void SearchController::timerCallback()
{
    stopTimer();

    if (coverMask == nullptr)
        return;

    if (coverMask->isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut (coverMask.get(), coverFadeMilliseconds);

    coverMask->setVisible (false);
}

bool SearchController::searchExtraFiles (const juce::String& text)
{
    auto* list = context.extraFileList;

    if (list == nullptr)
        return false;

    const OzmCustomComboBox::Item* match = nullptr;

    for (auto* item : list->items)
    {
        const auto itemText = item->getText();

        if (itemText.isEmpty())
            break;

        if (itemText.containsIgnoreCase (text))
        {
            match = item;
            break;
        }
    }

    if (match == nullptr)
        return false;

    const auto matchedText = match->getText();

    // Switching the extra files on shows the list and its button (through the
    // control handler).
    context.ui.Update ("btn_ShowExtraFiles", 1.0, juce::sendNotification);

    for (auto* item : list->items)
        if (item->getText() == matchedText)
            list->setSelectedId (item->itemId);

    list->Show();

    // The open list takes the keyboard focus from the search line, which is
    // about to fade out; otherwise the focus would pass to some other control
    // of the page and close the list again.
    list->setWantsKeyboardFocus (true);
    list->grabKeyboardFocus();
    return true;
}
