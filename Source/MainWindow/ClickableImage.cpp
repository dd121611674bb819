/*
 * Composes, shows and discards the picture of one catalogue tile and turns mouse events into hover
 * and click. Composition runs in two steps, background first and caption on top, and the entry
 * passed to setUpForEntry supplies position, ID and caption. A tile can switch between a full
 * picture and none: releaseTilePicture drops it and composeFromCompactPicture rebuilds it from the
 * compressed copy and the stored entry, so a rebuild relies on both having been set.
 */
#include "MainWindow/ClickableImage.h"
#include "Network/PictureData.h"
#include "Network/PngEncoder.h"

namespace
{
    const juce::Colour veilColour (0x80fffefd);
    const juce::Colour veilTextColour (0xff202020);
    const juce::Colour captionPanelColour (0xf0fffefd);
    const juce::Colour notInstalledColour (0xffff0000);
    const juce::Colour updateColour (0xff008000);
    const juce::Colour plainCaptionColour (0xff000000);

    // With a tile 324 pixels wide this makes a 4:3 picture area; the caption panel begins five
    // rows lower, at 248.
    constexpr int pictureAreaHeight = 243;

    // An empty installed version is what marks an installer as not installed; an entry that is no
    // installer is never marked.
    bool isMarkedNotInstalled (const FileListStruct& entry)
    {
        return entry.Installer && entry.installedVersion.isEmpty();
    }

    bool isMarkedForUpdate (const FileListStruct& entry)
    {
        return entry.Installer && entry.updateAvailable;
    }
}

ClickableImage::ClickableImage()
{
    setImagePlacement (juce::RectanglePlacement::centred);
}

ClickableImage::~ClickableImage() = default;

void ClickableImage::setUpForEntry (const juce::Image& tilePicture, const FileListStruct& tileEntry)
{
    // Stored first because the lines below, and a later composeFromCompactPicture, read the stored
    // copy and not the argument.
    entry = tileEntry;
    setImage (tilePicture);
    setBounds (TileGrid::tileBounds (entry.tileIndex));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setComponentID (juce::String (entry.index));
    setTitle ("Click here to download " + tileCaption (entry));
}

void ClickableImage::setCompactPicture (juce::MemoryBlock compactPicture)
{
    compact = std::move (compactPicture);
}

bool ClickableImage::hasTilePicture() const
{
    return getImage().isValid();
}

void ClickableImage::composeFromCompactPicture()
{
    if (hasTilePicture())
        return;

    const auto picture = PictureData::decode (compact.getData(), compact.getSize());
    auto tile = composeTileBackground (picture);
    drawCaption (tile, entry);
    setImage (tile);
}

void ClickableImage::releaseTilePicture()
{
    if (hasTilePicture())
        setImage (juce::Image());
}

// An 800 x 400 picture is scaled by min (324 / 800, 243 / 400) = 0.405 to 324 x 162. Composing
// later from this copy fits it at scale 1, in the same place where the original would have gone.
juce::MemoryBlock ClickableImage::compactPicture (const juce::Image& productPicture)
{
    if (! productPicture.isValid() || productPicture.getWidth() < 1 || productPicture.getHeight() < 1)
        return {};

    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) pictureAreaHeight);
    const auto fitted = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                            .appliedTo (productPicture.getBounds().toFloat(), area);

    // Rounding could bring a very flat picture to zero rows: 1000 x 1 fits as 324 x 0.324, which
    // jmax raises to one row.
    juce::Image small (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (fitted.getWidth())),
                       juce::jmax (1, juce::roundToInt (fitted.getHeight())), true, juce::SoftwareImageType());

    {
        juce::Graphics g (small);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (productPicture,
                                juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                    .getTransformToFit (productPicture.getBounds().toFloat(), small.getBounds().toFloat()));
    }

    // JPEG has no alpha channel, so a single pixel that is not fully opaque decides for PNG; both
    // loops stop at the first one found.
    bool opaque = true;

    {
        const juce::Image::BitmapData pixels (small, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < small.getHeight() && opaque; ++y)
            for (int x = 0; x < small.getWidth() && opaque; ++x)
                opaque = pixels.getPixelColour (x, y).getAlpha() == 255;
    }

    // Encoded fast: this copy lives in memory only, and the framework's
    // thorough PNG writer took most of the time of preparing a tile.
    if (! opaque)
        return PngEncoder::encode (small, 1);

    juce::MemoryOutputStream out;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);
    jpeg.writeImageToStream (small, out);
    return out.getMemoryBlock();
}

void ClickableImage::setHover (bool shouldShowHover)
{
    hover = shouldShowHover;
    repaint();
}

void ClickableImage::mouseEnter (const juce::MouseEvent&)
{
    setHover (true);
}

void ClickableImage::mouseExit (const juce::MouseEvent&)
{
    setHover (false);
}

void ClickableImage::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown() && onClick != nullptr)
        onClick (getComponentID());
}

// Runs after the image itself has been painted, so the half-transparent veil lies over the picture
// and the stored image stays unchanged.
void ClickableImage::paintOverChildren (juce::Graphics& g)
{
    if (! hover)
        return;

    g.fillAll (veilColour);
    g.setColour (veilTextColour);
    g.setFont (juce::Font (40.0f, juce::Font::bold));
    g.drawFittedText ("CLICK TO\nDOWNLOAD", getLocalBounds(), juce::Justification::centred, 2);
}

//==============================================================================
juce::String ClickableImage::tileCaption (const FileListStruct& entry)
{
    // An installer with no installed version and updateAvailable set gets both extra lines, while
    // tileCaptionColour tests the missing installation first and returns red.
    juce::String caption;
    caption << entry.title << " v." << entry.VersionString << " - " << entry.SizeString;

    if (isMarkedNotInstalled (entry))
        caption << "\n(NOT INSTALLED)";

    if (isMarkedForUpdate (entry))
        caption << "\n(UPDATE AVAILABLE)";

    return caption;
}

juce::Colour ClickableImage::tileCaptionColour (const FileListStruct& entry)
{
    if (isMarkedNotInstalled (entry))
        return notInstalledColour;

    if (isMarkedForUpdate (entry))
        return updateColour;

    return plainCaptionColour;
}

juce::Image ClickableImage::composeTilePicture (const juce::Image& productPicture, const FileListStruct& entry)
{
    auto tile = composeTileBackground (productPicture);
    drawCaption (tile, entry);
    return tile;
}

juce::Image ClickableImage::composeTileBackground (const juce::Image& productPicture)
{
    // A software image: its pixels live in this thread's memory, and drawing
    // into it needs neither the message thread nor a graphics context of the desktop.
    juce::Image tile (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (tile);

    if (productPicture.isValid() && productPicture.getWidth() >= 1 && productPicture.getHeight() >= 1)
    {
        const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) pictureAreaHeight);
        // The fit also enlarges: a 162 x 100 picture is doubled to 324 x 200 and centred, leaving
        // 21.5 transparent rows above and below.
        const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                   .getTransformToFit (productPicture.getBounds().toFloat(), area);

        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (productPicture, placement);
    }

    g.setColour (captionPanelColour);
    // The panel spans columns 3 to 321 and rows 248 to 298, down to the tile's lower edge.
    g.fillRoundedRectangle (3.0f, 248.0f, 318.0f, 50.0f, 5.0f);

    return tile;
}

void ClickableImage::drawCaption (juce::Image& tile, const FileListStruct& entry)
{
    juce::Graphics g (tile);
    g.setColour (tileCaptionColour (entry));
    g.setFont (juce::Font (16.0f, juce::Font::plain));
    // 264 is the baseline of the first line, 16 pixels below the panel's top; further lines follow
    // beneath it.
    g.drawMultiLineText (tileCaption (entry), 10, 264, width, juce::Justification::centred, 0.0f);
}
