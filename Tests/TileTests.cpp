/*
 * Follows a catalogue entry on its way to a tile on the screen: its caption and colour, the
 * composed 324 x 298 image, the component that shows it, and its place in the grid. Composing can
 * be done in one call, or split into a background made on worker threads and a caption drawn
 * afterwards on the message thread. The helpers supply one fixed entry and single-coloured
 * pictures, so the expected pixels can be worked out by hand. The component tests call the mouse
 * handlers directly with made-up events and read the result from snapshots, so no window is
 * opened.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "MainWindow/ClickableImage.h"
#include "MainWindow/TileGrid.h"

namespace
{
juce::Image solidPicture (int width, int height, juce::Colour colour)
{
    // The image is created uncleared, so its pixels are undefined until the clear below fills
    // them.
    juce::Image picture (juce::Image::RGB, width, height, false);
    picture.clear (picture.getBounds(), colour);
    return picture;
}

// The index (12) and the tile index (4) differ on purpose: the first becomes the component id and
// the second decides the position, so a mix-up of the two shows.
FileListStruct productEntry (bool installer, const juce::String& installedVersion, bool updateAvailable)
{
    FileListStruct entry;
    entry.index = 12;
    entry.tileIndex = 4;
    entry.title = "Levelor";
    entry.VersionString = "2.1";
    entry.SizeString = "48 MB";
    entry.Installer = installer;
    entry.installedVersion = installedVersion;
    entry.updateAvailable = updateAvailable;
    return entry;
}

// Allows each channel, alpha included, to be off by 8, so a blue of 247 still passes for 255 but a
// half-transparent edge pixel does not.
bool isNearly (juce::Colour actual, juce::Colour expected)
{
    const auto close = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 8; };
    return close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
        && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue());
}

bool isTransparent (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() == 0;
}

/** Counts the caption pixels close to a colour. */
int countCaptionPixels (const juce::Image& tile, const std::function<bool (juce::Colour)>& predicate)
{
    int count = 0;

    // The picture area ends at row 243, so starting at 248 keeps picture pixels out of the count
    // and leaves the last 50 rows.
    for (int y = 248; y < tile.getHeight(); ++y)
        for (int x = 0; x < tile.getWidth(); ++x)
            if (predicate (tile.getPixelAt (x, y)))
                ++count;

    return count;
}

// The current position and the mouse-down position are the same, so only the flag tells a drag
// from a click.
juce::MouseEvent mouseEventFor (juce::Component& target, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 20.0f }, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, { 20.0f, 20.0f }, now, 1, dragged);
}
}

//==============================================================================
TEST (TileCaption, TextAndColour)
{
    struct Case
    {
        const char* name;
        FileListStruct entry;
        juce::String caption;
        juce::Colour colour;
    };

    // Version and size stay at their defaults, which shows that the caption keeps its " v." and "
    // - " separators around empty values.
    FileListStruct bare;
    bare.title = "Manual";

    // The first and fourth entries both have no installed version; the installer flag alone
    // decides whether "(NOT INSTALLED)" appears.
    const Case cases[] {
        { "installer not installed", productEntry (true, {}, false),
          "Levelor v.2.1 - 48 MB\n(NOT INSTALLED)", juce::Colour (0xffff0000) },
        { "installer with an update", productEntry (true, "1.9", true),
          "Levelor v.2.1 - 48 MB\n(UPDATE AVAILABLE)", juce::Colour (0xff008000) },
        { "installer up to date", productEntry (true, "2.1", false), "Levelor v.2.1 - 48 MB", juce::Colour (0xff000000) },
        { "not an installer", productEntry (false, {}, false), "Levelor v.2.1 - 48 MB", juce::Colour (0xff000000) },
        { "no version and size", bare, "Manual v. - ", juce::Colour (0xff000000) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (ClickableImage::tileCaption (c.entry), c.caption);
        EXPECT_EQ (ClickableImage::tileCaptionColour (c.entry), c.colour);
    }
}

TEST (TilePicture, LargePictureIsScaledDownToFillThePictureArea)
{
    // 648 x 486 is exactly twice the 324 x 243 picture area, so halving it fills the area with no
    // gap at any side.
    const auto tile = ClickableImage::composeTilePicture (solidPicture (648, 486, juce::Colours::blue),
                                                          productEntry (false, {}, false));

    ASSERT_EQ (tile.getBounds(), juce::Rectangle<int> (0, 0, 324, 298));
    EXPECT_TRUE (tile.hasAlphaChannel());

    // Corners may be softened a little by the resampling filter.
    for (auto [x, y] : { std::pair { 0, 0 }, { 323, 0 }, { 0, 242 }, { 323, 242 }, { 160, 120 } })
        EXPECT_TRUE (isNearly (tile.getPixelAt (x, y), juce::Colours::blue)) << x << ", " << y;

    // An exact match is possible here because, far from the edges, the filter mixes only pixels of
    // the same blue.
    EXPECT_EQ (tile.getPixelAt (160, 120), juce::Colours::blue);
    EXPECT_TRUE (isTransparent (tile, 160, 245));   // between the picture and the caption panel
}

TEST (TilePicture, SmallPictureIsScaledUpAndCentred)
{
    // The smaller of the two ratios sets the scale: 243 / 100 = 2.43 by height against 324 / 100 =
    // 3.24 by width, which would overflow the area. The side margins are (324 - 243) / 2 = 40.5
    // each.
    const auto tile = ClickableImage::composeTilePicture (solidPicture (100, 100, juce::Colours::red),
                                                          productEntry (false, {}, false));

    // 243 x 243, from x = 40.5 to 283.5.
    for (auto [x, y] : { std::pair { 42, 0 }, { 281, 0 }, { 42, 242 }, { 281, 242 }, { 160, 120 } })
        EXPECT_TRUE (isNearly (tile.getPixelAt (x, y), juce::Colours::red)) << x << ", " << y;

    // Columns 40 and 283 are only half covered because the edges fall on half pixels, so the
    // points checked keep clear of both.
    for (auto [x, y] : { std::pair { 0, 120 }, { 39, 120 }, { 285, 120 }, { 323, 120 } })
        EXPECT_TRUE (isTransparent (tile, x, y)) << x << ", " << y;
}

TEST (TilePicture, NullPictureLeavesThePictureAreaEmpty)
{
    // A null image and a transparent one must both still produce a tile of full size.
    for (const auto& picture : { juce::Image(), juce::Image (juce::Image::ARGB, 1, 1, true) })
    {
        const auto tile = ClickableImage::composeTilePicture (picture, productEntry (false, {}, false));
        ASSERT_EQ (tile.getBounds(), juce::Rectangle<int> (0, 0, 324, 298));

        // A transparent 1 x 1 picture draws nothing visible either.
        for (int y = 0; y < 243; y += 11)
            for (int x = 0; x < 324; x += 13)
                ASSERT_TRUE (isTransparent (tile, x, y)) << x << ", " << y;

        // The caption panel is there all the same.
        EXPECT_EQ (tile.getPixelAt (6, 290).getAlpha(), 0xf0);
        // The panel is inset: column 1 is still outside it, while column 6 above is inside.
        EXPECT_TRUE (isTransparent (tile, 1, 290));
    }
}

TEST (TilePicture, CaptionIsDrawnInItsColour)
{
    // The limits leave room for smoothed letter edges; the green caption is only 128 strong, hence
    // the lower limit of 90. A transparent pixel has zero brightness, so without the alpha test
    // isBlack would also count the empty margin around the panel.
    const auto isRed = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80; };
    const auto isGreen = [] (juce::Colour c) { return c.getGreen() > 90 && c.getRed() < 60 && c.getBlue() < 60; };
    const auto isBlack = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() < 0.2f; };

    const auto notInstalled = ClickableImage::composeTilePicture ({}, productEntry (true, {}, false));
    const auto update = ClickableImage::composeTilePicture ({}, productEntry (true, "1.0", true));
    const auto plain = ClickableImage::composeTilePicture ({}, productEntry (false, {}, false));

    // The number of coloured pixels depends on the font, so 20 is only a low floor, while a wrong
    // colour must not occur at all.
    EXPECT_GT (countCaptionPixels (notInstalled, isRed), 20);
    EXPECT_EQ (countCaptionPixels (notInstalled, isGreen), 0);
    EXPECT_GT (countCaptionPixels (update, isGreen), 20);
    EXPECT_EQ (countCaptionPixels (update, isRed), 0);
    EXPECT_GT (countCaptionPixels (plain, isBlack), 20);
    EXPECT_EQ (countCaptionPixels (plain, isRed) + countCaptionPixels (plain, isGreen), 0);
}

TEST (TilePicture, ComposesOnSeveralWorkerThreadsAtOnce)
{
    // As the picture downloads do: each thread scales its own picture into its
    // tile at the same time; the captions follow one at a time on the message
    // thread, where text may be drawn.
    const auto picture = solidPicture (640, 480, juce::Colours::blue);
    // The vector has its full size before any thread starts, so its elements never move and each
    // thread can write its own one without a lock.
    std::vector<juce::Image> tiles (4);
    std::vector<std::thread> threads;

    // The index is captured by value because the loop variable changes while the threads run; the
    // picture is shared by reference and only read.
    for (size_t i = 0; i < tiles.size(); ++i)
        threads.emplace_back ([&, i] { tiles[i] = ClickableImage::composeTileBackground (picture); });

    // Joining makes the finished tiles visible to this thread, and a std::thread destroyed while
    // still joinable would end the program.
    for (auto& t : threads)
        t.join();

    const auto entry = productEntry (true, {}, false);
    const auto isRed = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80; };

    for (auto& tile : tiles)
    {
        ASSERT_TRUE (tile.isValid());
        EXPECT_EQ (tile.getPixelAt (160, 120), juce::Colours::blue);
        // The panel already belongs to the background; only the text is still to come.
        EXPECT_EQ (tile.getPixelAt (6, 290).getAlpha(), 0xf0);

        ClickableImage::drawCaption (tile, entry);
        EXPECT_GT (countCaptionPixels (tile, isRed), 20);
    }
}

//==============================================================================
TEST (ClickableTile, SetUpFromItsEntry)
{
    ClickableImage tile;
    const auto entry = productEntry (true, {}, false);
    tile.setUpForEntry (ClickableImage::composeTilePicture ({}, entry), entry);

    // Tile index 4 is column 4 % 3 = 1 and row 4 / 3 = 1, which gives x = 334 and y = 318.
    EXPECT_EQ (tile.getBounds(), juce::Rectangle<int> (334, 318, 324, 298));
    EXPECT_EQ (tile.getComponentID(), "12");
    EXPECT_EQ (tile.getTitle(), "Click here to download Levelor v.2.1 - 48 MB\n(NOT INSTALLED)");
    EXPECT_EQ (tile.getImage().getBounds(), juce::Rectangle<int> (0, 0, 324, 298));
}

TEST (ClickableTile, HoverVeilComesAndGoes)
{
    ClickableImage tile;
    auto entry = productEntry (false, {}, false);
    tile.setUpForEntry (ClickableImage::composeTilePicture (solidPicture (648, 486, juce::Colours::black), entry), entry);

    // Each call paints the component afresh, so it shows the hover state of that moment.
    const auto pixelAtCorner = [&tile] { return tile.createComponentSnapshot (tile.getLocalBounds()).getPixelAt (5, 5); };
    const auto centreHasDarkText = [&tile]
    {
        const auto snapshot = tile.createComponentSnapshot (tile.getLocalBounds());
        int dark = 0;

        for (int y = 100; y < 200; ++y)
            for (int x = 0; x < 324; ++x)
                if (snapshot.getPixelAt (x, y).getBrightness() < 0.2f)
                    ++dark;

        return dark;
    };

    EXPECT_EQ (pixelAtCorner(), juce::Colours::black);

    tile.mouseEnter (mouseEventFor (tile, false));
    EXPECT_TRUE (tile.hover);

    // Half-transparent light veil over the black picture, and the dark words on it.
    const auto veiled = pixelAtCorner();
    // With black underneath, the value read is the veil's own share, about half of full
    // brightness.
    EXPECT_NEAR (veiled.getRed(), 0x80, 3);
    EXPECT_NEAR (veiled.getBlue(), 0x7f, 3);
    EXPECT_GT (centreHasDarkText(), 100);
    // Without the veil all 324 * 100 = 32400 black pixels of the band would count as dark, so
    // staying below half proves that the veil is drawn as well as the words.
    EXPECT_LT (centreHasDarkText(), 324 * 100 / 2);

    tile.mouseExit (mouseEventFor (tile, false));
    EXPECT_FALSE (tile.hover);
    EXPECT_EQ (pixelAtCorner(), juce::Colours::black);
}

TEST (ClickableTile, ClickReportsTheIdButADragDoesNot)
{
    ClickableImage tile;
    tile.setComponentID ("12");

    // Without a handler, a click does nothing.
    tile.mouseUp (mouseEventFor (tile, false));

    juce::StringArray clicks;
    tile.onClick = [&clicks] (const juce::String& id) { clicks.add (id); };

    // The drag goes first, while the list is still empty; the single "12" at the end then belongs
    // to the click.
    tile.mouseUp (mouseEventFor (tile, true));
    EXPECT_TRUE (clicks.isEmpty());

    tile.mouseUp (mouseEventFor (tile, false));
    EXPECT_EQ (clicks, juce::StringArray ({ "12" }));
}

TEST (CatalogueView, TileGrid)
{
    // Three tiles to a row: a step is 334 across (324 + 10) and 318 down (298 + 20), so tile 6
    // starts the third row at y = 2 * 318 = 636.
    const juce::Point<int> expected[] { { 0, 0 }, { 334, 0 }, { 668, 0 }, { 0, 318 },
                                        { 334, 318 }, { 668, 318 }, { 0, 636 } };

    for (int t = 0; t < 7; ++t)
        EXPECT_EQ (TileGrid::tileBounds (t), juce::Rectangle<int> (expected[t].x, expected[t].y, 324, 298)) << "tile " << t;

    // The container grows to 10 pixels below the lowest row reached, whatever
    // order the tiles arrive in, and never shrinks.
    int height = 0;

    // Tile 6 comes first and sets 636 + 298 + 10 = 944; tiles 0 and 4 need only 308 and 626, so
    // the height must stay as it is.
    for (int t : { 6, 0, 4 })
        height = TileGrid::containerHeight (height, t);

    EXPECT_EQ (height, 636 + 308);
    // Tile 1 needs just 308, so the larger height passed in is kept.
    EXPECT_EQ (TileGrid::containerHeight (2000, 1), 2000);
    EXPECT_EQ (TileGrid::containerHeight (0, 0), 308);
}

