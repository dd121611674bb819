/*
 * Runs the whole program component and compares what it shows with the catalogue it received. The
 * fixture first points the environment at temporary folders holding three installed apps; each
 * test then creates the component and pumps the message loop until the catalogue or tiles are
 * there. Expected values are mostly worked out from the received catalogue, so the checks depend
 * on a few known titles rather than on its full content.
 */
#include <gtest/gtest.h>
#include <cstdlib>

#include "ProgramUnderTest.h"
#include "Widgets/OzmCustomComboBox.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"

// The main component against the bundled vendor service (TARNWICK_SITE_URL),
// with a fixture application folder: tiles in their grid with the right marks,
// the extra-file list, and the confirmation a tile click asks for.

namespace
{
class CatalogueViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so without the service
        // address no component is created.
        ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("TARNWICK_SITE_URL", {}).isNotEmpty());

        environment.set ("HOME", home.getFile().getFullPathName());
        environment.set ("TARNWICK_APPS_ROOT", apps.getFile().getFullPathName());

        // Bundle names differ from the catalogue titles, as in "OzmLevelor" for Levelor, and the
        // apps lie at different folder depths. The marks expected on the tiles depend on these
        // names and versions, so change both together.
        installApp ("Applications/Ozm/RX-404 mk2.app", "RX-404 mk2", "3.0.1", "com.brindlemoor.rx404");
        installApp ("Applications/Levelor.app", "OzmLevelor", "1.10", "com.ozm.levelor");
        installApp ("Applications/Brindlemoor Suite/Keys/Ember.app", "EmberTonesVol1", "1.4.0", "com.brindle moor.embertones");
    }

    // The values are placed in the XML unescaped, so they must not contain an ampersand or a
    // less-than sign.
    void installApp (const juce::String& bundle, const juce::String& name, const juce::String& version, const juce::String& id)
    {
        apps.writeFile (bundle + "/Contents/Info.plist",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                        "<key>CFBundleName</key><string>" + name + "</string>\n"
                        "<key>CFBundleShortVersionString</key><string>" + version + "</string>\n"
                        "<key>CFBundleIdentifier</key><string>" + id + "</string>\n</dict></plist>\n");
    }

    // The fixed true counts products as on a macOS host, whatever machine runs the test.
    static int numProducts (const juce::Array<FileListStruct>& catalogue)
    {
        int n = 0;
        for (auto& e : catalogue)
            n += Catalogue::isProduct (e, true) ? 1 : 0;
        return n;
    }

    // A title alone may also belong to an extra file, so the entry must be a product as well. Its
    // tile is the one whose component ID is the entry's index as text. The result is null while
    // the catalogue or the tile has not arrived, which lets a test poll this function.
    static const ClickableImage* tileFor (TestSupport::ProgramUnderTest& mc, const juce::String& title)
    {
        for (auto& e : mc.getCatalogue())
            if (e.title == title && Catalogue::isProduct (e, true))
                for (auto* tile : mc.getTiles())
                    if (tile->getComponentID() == juce::String (e.index))
                        return tile;

        return nullptr;
    }

    TestSupport::TempFolder home, apps;
    // Declared last and so destroyed first, before the folders its variables point to.
    TestSupport::ScopedEnvironment environment;
};
}

TEST_F (CatalogueViewTest, ShowsOneTilePerProductInTheGridWithInstallationMarks)
{
    TestSupport::ProgramUnderTest mc (juce::StringArray {});

    // The product count below is taken from the catalogue, so it has to arrive first.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc.getCatalogue().size() > 0; }, 15000)) << "no catalogue arrived";
    const auto products = numProducts (mc.getCatalogue());
    // Without a lower limit, a catalogue with no products would satisfy the tile count at once
    // with 0 tiles.
    ASSERT_GE (products, 9);

    // Every product's picture request ends in a tile, a broken or missing picture included.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return mc.getTiles().size() == products; }, 20000))
        << mc.getTiles().size() << " tiles for " << products << " products";
    EXPECT_FALSE (mc.getDialog()->isVisible()) << "the waiting dialog closes";

    // The place comes from tileIndex, because index also counts entries that get no tile.
    for (auto& e : mc.getCatalogue())
        if (Catalogue::isProduct (e, true))
            if (auto* tile = tileFor (mc, e.title))
                EXPECT_EQ (tile->getBounds(), TileGrid::tileBounds (e.tileIndex)) << e.title;

    // Three tiles fit in a row, rounded up: 9 products give 3 rows and 10 give 4. Each row but the
    // last takes 318, so 3 rows are 2 * 318 + 308 = 944 high.
    const auto rows = (products + 2) / 3;
    EXPECT_EQ (mc.getTileContainer().getHeight(), (rows - 1) * 318 + 308);

    struct Expectation { const char* title; const char* mark; };
    for (auto x : { Expectation { "RX-404 Mark II", "(UPDATE AVAILABLE)" },       // 3.0.1 installed, 3.0.2 offered
                    Expectation { "Halcyon-II 2023 Edition", "(NOT INSTALLED)" },
                    Expectation { "Levelor", "" },                                // 1.10 installed under its alias
                    Expectation { "Ember Tones Vol. I", "" },                     // installed as EmberTonesVol1
                    Expectation { "Copperline Sound Pack", "" } })                // not an installer: no mark
    {
        auto* tile = tileFor (mc, x.title);
        ASSERT_NE (tile, nullptr) << x.title;
        const auto title = tile->getTitle();
        EXPECT_TRUE (title.startsWith ("Click here to download " + juce::String (x.title) + " v.")) << title;

        // An unmarked tile may hold no opening bracket anywhere, so a product with one in its
        // title cannot be used in such a row.
        if (juce::String (x.mark).isEmpty())
            EXPECT_FALSE (title.contains ("(")) << title;
        else
            EXPECT_TRUE (title.endsWith (juce::String ("\n") + x.mark)) << title;
    }
}

TEST_F (CatalogueViewTest, FillsTheExtraFileListBehindItsFirstItem)
{
    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc.getCatalogue().size() > 0; }, 15000));

    // The cast gives null if the ID is missing or belongs to another kind of component.
    auto* list = dynamic_cast<OzmCustomComboBox*> (mc.getUI()->getChildComponentByID ("cmb_SelectExtraFile"));
    ASSERT_NE (list, nullptr);
    ASSERT_GT (list->items.size(), 1);
    EXPECT_EQ (list->items[0]->getText(), "-- Select file to download --");
    EXPECT_EQ (list->selectedId, -1);

    juce::StringArray texts;
    for (auto* item : list->items)
        texts.add (item->getText());

    EXPECT_TRUE (texts.contains ("Halcyon-II - Windows - Mac v.1.2")) << texts.joinIntoString (" | ");
    EXPECT_FALSE (texts.joinIntoString ("|").contains (".exe"));

    // An item's itemId is compared with the entry's catalogue index, not with its position in the
    // list.
    for (auto& e : mc.getCatalogue())
        if (e.Installer && ! e.Mac)
            for (auto* item : list->items)
                EXPECT_NE (item->itemId, e.index) << "a Windows or Linux installer is listed: " << e.title;
}

TEST_F (CatalogueViewTest, ATileClickAsksForConfirmationWithTheCaption)
{
    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return tileFor (mc, "Levelor") != nullptr; }, 20000));

    auto* tile = const_cast<ClickableImage*> (tileFor (mc, "Levelor"));
    // The handler is called directly with the tile's ID, so no mouse event is needed.
    ASSERT_TRUE (tile->onClick != nullptr);
    tile->onClick (tile->getComponentID());

    auto* dialog = mc.getDialog();
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_EQ (dialog->kind, 3);
    EXPECT_EQ (dialog->title, "Are you sure?");
    // Only the start is compared; what follows the dash comes from the service's catalogue.
    EXPECT_TRUE (dialog->text.startsWith ("Click OK if you wish to download and install:\n\nLevelor v.1.10 - ")) << dialog->text;

    // Cancel leaves everything as it was: no download starts.
    dialog->cancelButton->onClick ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0, 0, 0, 0,
                                     dialog->cancelButton.get(), dialog->cancelButton.get(), {}, {}, {}, 1, false });
    // Null here shows that neither the tile click nor Cancel created a downloader.
    EXPECT_EQ (mc.getDownloader(), nullptr);
}
