#include "MainWindow/TileGridView.h"

TileGridView::TileGridView()
{
    // Scrolling composes the tiles that come near the view and lets go of
    // those that leave it.
    watcher.onMove = [this] { updateTilePictures(); };
    container.addComponentListener (&watcher);

    viewport.setViewedComponent (&container, false);
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    viewport.setVisible (true);
}

TileGridView::~TileGridView()
{
    container.removeComponentListener (&watcher);
}

void TileGridView::setBounds (juce::Rectangle<int> area)
{
    viewport.setBounds (area);

    // No scroll-bar thickness is set on the viewport, so the container takes the
    // full width and the bar, when shown, lies over its right edge.
    container.setBounds (container.getX(), container.getY(), area.getWidth(), container.getHeight());
}

void TileGridView::clear()
{
    for (int i = tiles.size(); --i >= 0;)
        tiles.remove (i);
}

void TileGridView::preparePicture (PictureQueue::Picture& picture)
{
    picture.prepared = ClickableImage::composeTileBackground (picture.picture);
    picture.kept = ClickableImage::compactPicture (picture.picture);
    picture.picture = {};
}

void TileGridView::restorePicture (PictureQueue::Picture& picture)
{
    // The compact copy is tile-sized: far less to decode and scale than the picture.
    picture.prepared = ClickableImage::composeTileBackground (picture.picture);
    picture.picture = {};
}

void TileGridView::showPicture (const FileListStruct& entry, const PictureQueue::Picture& picture)
{
    const auto caption = ClickableImage::tileCaption (entry);

    // A changed picture from the server goes into the tile that shows the kept one.
    ClickableImage* tile = nullptr;

    if (picture.replacesKept)
        for (auto* existing : tiles)
            if (existing->getComponentID() == juce::String (entry.index))
                tile = existing;

    if (tile == nullptr)
        tile = addTile (entry, caption);

    tile->setCompactPicture (picture.kept);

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

ClickableImage* TileGridView::addTile (const FileListStruct& entry, const juce::String& caption)
{
    auto* tile = tiles.add (new ClickableImage());
    tile->setUpForEntry ({}, entry);
    tile->onClick = [this, caption] (const juce::String& componentID)
    {
        if (onTileClicked != nullptr)
            onTileClicked (componentID, caption);
    };

    container.addAndMakeVisible (tile);
    container.setSize (container.getWidth(), TileGrid::containerHeight (container.getHeight(), entry.tileIndex));
    return tile;
}

bool TileGridView::isNearTheView (const juce::Component& tile) const
{
    // The visible part of the tile area and one view height above and below it.
    const auto view = viewport.getViewArea();
    return tile.getBounds().intersects (view.expanded (0, juce::jmax (view.getHeight(), TileGrid::rowStep)));
}

void TileGridView::updateTilePictures()
{
    for (auto* tile : tiles)
    {
        if (isNearTheView (*tile))
            tile->composeFromCompactPicture();
        else
            tile->releaseTilePicture();
    }
}
