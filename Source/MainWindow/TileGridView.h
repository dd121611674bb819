#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Catalogue/Catalogue.h"
#include "MainWindow/ClickableImage.h"
#include "MainWindow/TileGrid.h"
#include "Network/PictureQueue.h"

/**
    The product tiles in a scrolling view: one tile per product picture that
    arrives, placed on the grid by its tile index. Only the tiles near the
    view keep their composed picture; the others keep a compact copy and are
    composed again when they come near.
*/
class TileGridView
{
public:
    TileGridView();
    ~TileGridView();

    /** The view to add to a page; place it with setBounds. */
    juce::Viewport& getViewport() noexcept                    { return viewport; }
    juce::Component& getContainer() noexcept                  { return container; }
    const juce::OwnedArray<ClickableImage>& getTiles() const  { return tiles; }

    /** Places the view; the tiles take its full width. */
    void setBounds (juce::Rectangle<int> area);

    /** Removes every tile. */
    void clear();

    /** Shows an entry's picture: in a new tile, or in the tile that shows the
        kept picture it replaces. */
    void showPicture (const FileListStruct& entry, const PictureQueue::Picture& picture);

    /** A tile was clicked, with its component ID (the entry's index) and caption. */
    std::function<void (const juce::String& componentID, const juce::String& caption)> onTileClicked;

    /** The picture steps of the picture queue's workers: the tile picture
        without its caption and a compact copy, made from a new picture
        (prepare) or from a compact copy kept at an earlier start (restore). */
    static void preparePicture (PictureQueue::Picture& picture);
    static void restorePicture (PictureQueue::Picture& picture);

private:
    ClickableImage* addTile (const FileListStruct& entry, const juce::String& caption);
    bool isNearTheView (const juce::Component& tile) const;
    void updateTilePictures();

    /** Tells the grid when the container moves (the view scrolls). */
    struct ContainerWatcher  : public juce::ComponentListener
    {
        std::function<void()> onMove;
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool) override
        {
            if (wasMoved && onMove != nullptr)
                onMove();
        }
    };

    juce::Component container;
    juce::Viewport viewport;
    ContainerWatcher watcher;
    juce::OwnedArray<ClickableImage> tiles;

    JUCE_DECLARE_NON_COPYABLE (TileGridView)
};
