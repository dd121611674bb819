#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include "Catalogue/Catalogue.h"
#include "MainWindow/TileGrid.h"

/**
    One product tile of the catalogue view: a ready-made tile picture that
    shows a light veil with "CLICK TO DOWNLOAD" while the mouse is over it, and
    reports a click (but not a drag, which scrolls the tile area) through
    onClick with its component ID, the entry's index.

    The tile picture itself is composed beforehand: the scaled product picture
    off the message thread (composeTileBackground), the caption where text may
    be drawn (drawCaption), or both at once by composeTilePicture.
*/
class ClickableImage : public juce::ImageComponent
{
public:
    ClickableImage();
    ~ClickableImage() override;

    /** Size of a tile and of its picture. */
    static constexpr int width = TileGrid::tileWidth, height = TileGrid::tileHeight;

    /** Gives the tile its picture, the grid cell of the entry's tileIndex, the
        pointing-hand cursor, the entry's index as component ID and the
        accessibility title "Click here to download " + caption. */
    void setUpForEntry (const juce::Image& tilePicture, const FileListStruct& entry);

    //==============================================================================
    /** A tile far out of view need not hold its composed picture (324 x 298
        ARGB pixels): it keeps the product picture as compactPicture made it
        and composes the tile picture again when it comes near the view. */

    /** Sets the compact product picture the tile picture can be composed from. */
    void setCompactPicture (juce::MemoryBlock compact);

    /** True while the tile holds a composed tile picture. */
    bool hasTilePicture() const;

    /** Composes the tile picture from the compact picture and the entry the
        tile was set up with, when it has none. Message thread only (it draws text). */
    void composeFromCompactPicture();

    /** Lets go of the composed tile picture; the compact picture stays. */
    void releaseTilePicture();

    /** The product picture fitted into the tile's picture area and compressed:
        JPEG when it is opaque, PNG otherwise; empty for a null picture. A few
        tens of kilobytes, where a composed tile takes about 380. Any thread. */
    static juce::MemoryBlock compactPicture (const juce::Image& productPicture);

    /** Shows or hides the hover look and repaints. */
    void setHover (bool shouldShowHover);

    /** Called with the component ID when the tile is clicked without dragging. */
    std::function<void (const juce::String& componentID)> onClick;

    /** True while the hover look is shown (the mouse is over the tile, or the search marks it). */
    bool hover = false;

    //==============================================================================
    /** The caption below the picture: title, " v.", version, " - ", size and,
        for installers, "\n(NOT INSTALLED)" or "\n(UPDATE AVAILABLE)". */
    static juce::String tileCaption (const FileListStruct& entry);

    /** Red for an installer that is not installed, green for one with an
        update, black otherwise. */
    static juce::Colour tileCaptionColour (const FileListStruct& entry);

    /** Composes a tile picture of width x height pixels: the product picture
        fitted into the top 243 rows, a light caption panel and the caption.
        A null or empty picture leaves the picture area transparent.
        Draws text: call it on the message thread or while holding the
        message-manager lock (see drawCaption). */
    static juce::Image composeTilePicture (const juce::Image& productPicture, const FileListStruct& entry);

    /** The tile picture without its caption: the product picture and the
        caption panel. Safe to call on any thread, several at once: it draws
        no text, only into a private software image. */
    static juce::Image composeTileBackground (const juce::Image& productPicture);

    /** Draws the caption onto a tile picture. The framework's font rendering
        loads glyphs into shared typefaces without a lock, so text is drawn
        only on the message thread or while holding the message-manager lock. */
    static void drawCaption (juce::Image& tilePicture, const FileListStruct& entry);

    //==============================================================================
    /** @internal */
    void mouseEnter (const juce::MouseEvent&) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;

private:
    FileListStruct entry;
    juce::MemoryBlock compact;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickableImage)
};
