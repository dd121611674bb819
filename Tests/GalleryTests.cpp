// The gallery and live preview: the embedded gallery builds every control
// type the engine knows, each on its family's tab, with nothing missing; a
// watched description file is rebuilt when it changes on disk; a file that is
// no description keeps the last good preview and says why; what cannot be
// built is named in the status line.

#include <gtest/gtest.h>

#include "TestPictures.h"

#include "MessageLoop.h"
#include "OwnTemporaryDirectory.h"
#include "TempFolder.h"
#include "Common/SafeXml.h"
#include "Gallery/GalleryComponent.h"
#include "Gallery/GalleryResources.h"
#include "UIEngine/ControlFactory.h"
#include "Widgets/ImgToggleButton.h"

namespace
{
// Builds a minimal description with one label, lbl_Text, whose text tells the tests which version
// is on show. Both arguments are pasted in unescaped, so text must hold no markup, while extra
// must be whole elements; they land after the label in the same Panel.
juce::String labelDescription (const juce::String& text, const juce::String& extra = {})
{
    return "<Product Name='Watched' Width='400' Height='200'><MainWindow><Panel ID='p' Name='P' Background=''>"
           "<Parameter ID='lbl_Text' Type='Label' PosX='10' PosY='10' Width='300' Height='30'><Label>" + text + "</Label></Parameter>"
           + extra + "</Panel></MainWindow></Product>";
}

using TestSupport::pngOfSize;

// Each test gets a fresh gallery, so attempt and build counts, the last good preview and the
// status line never carry over from one test to the next.
class GalleryTest : public ::testing::Test
{
protected:
    // Reads the label from the engine on show at the moment of the call, since a rebuild may
    // replace it. With no engine or no such label it gives "(none)", so a comparison fails with
    // readable text instead of dereferencing null.
    juce::String labelText()
    {
        auto* engine = gallery->getEngine();
        auto* label = engine != nullptr ? engine->getLabel ("lbl_Text") : nullptr;
        return label != nullptr ? label->getText() : juce::String ("(none)");
    }

    /** Rewrites a file so that its modification time surely changes. */
    static void rewrite (const juce::File& file, const juce::String& text)
    {
        // The old time must be read before the write, and the new one set after it, because
        // writing stamps the file itself. Two seconds past the old time differs even where the
        // file system keeps coarse times and both writes fall in the same tick.
        const auto before = file.getLastModificationTime();
        file.replaceWithText (text);
        file.setLastModificationTime (before + juce::RelativeTime::seconds (2));
    }

    /** Waits for the watcher to read the file again. */
    bool waitForAttempt (int attemptsBefore)
    {
        // Waits on attempts rather than builds, because a broken or deleted file raises the
        // attempt count but not the build count. False means that nothing was read within the time
        // limit.
        return TestSupport::pumpUntil ([&] { return gallery->getAttemptCount() > attemptsBefore; }, 5000);
    }

    TestSupport::TempFolder tmp;

    /** The gallery's web view writes its page files below TMPDIR: into a folder
        of the test's own while the test lasts, so that nothing stays behind. */
    TestSupport::OwnTemporaryDirectory ownTemporaryDirectory;

    // Declared last, so it is created after the temporary directory has been set up and destroyed
    // before that directory and tmp go away.
    std::unique_ptr<GalleryComponent> gallery = std::make_unique<GalleryComponent> (GalleryResources::lookup());
};
}

//==============================================================================
TEST_F (GalleryTest, TheGalleryBuildsEveryKnownTypeOnItsFamilysTabWithNothingMissing)
{
    // Kept for a second use: the same text is parsed again below to list what the engine should
    // hold.
    const auto text = GalleryResources::description();
    gallery->showDescription (text);

    std::vector<juce::String> problems;

    // Turned into strings so that a failure prints every problem, one per line, and not just a
    // count.
    for (auto& problem : gallery->getProblems())
        problems.push_back (problem.describe());

    EXPECT_TRUE (problems.empty()) << juce::StringArray (problems.data(), (int) problems.size()).joinIntoString ("\n");
    EXPECT_EQ (gallery->getStatusText(), "nothing missing");

    auto* engine = gallery->getEngine();
    ASSERT_NE (engine, nullptr);
    EXPECT_EQ (gallery->getHeight(), engine->getHeight() + GalleryComponent::statusHeight);

    const auto root = SafeXml::parse (text);
    ASSERT_NE (root, nullptr);
    juce::StringArray shown;

    // Goes from the description to the engine: each Parameter directly under a Panel must have a
    // component with its ID.
    for (auto* panel : root->getChildByName ("MainWindow")->getChildWithTagNameIterator ("Panel"))
    {
        for (auto* parameter : panel->getChildWithTagNameIterator ("Parameter"))
        {
            const auto type = parameter->getStringAttribute ("Type");
            shown.addIfNotAlreadyThere (type);

            // Every control is there (an included engine is known by its product name).
            EXPECT_NE (engine->getChildComponentByID (parameter->getStringAttribute ("ID")), nullptr)
                << type << " " << parameter->getStringAttribute ("ID");
        }
    }

    // Goes the other way, from the factory's tables to the gallery: a type added to a family table
    // fails here until the gallery's description shows it.
    for (auto* table : ControlFactory::familyTables())
        for (auto& entry : *table)
            EXPECT_TRUE (shown.contains (entry.typeName)) << entry.typeName << " is missing from the gallery";

    // Compares the order of the tabs as well as their names.
    EXPECT_EQ (engine->getTabbedComponent().getTabNames(),
               juce::StringArray ({ "BUTTONS", "SLIDERS AND KNOBS", "LISTS AND TEXT", "METERS", "SELECTORS", "SPECIAL" }));
}

//==============================================================================
TEST_F (GalleryTest, AWatchedFileIsRebuiltWhenItChangesAndABrokenOneKeepsTheLastGoodPreview)
{
    const auto file = tmp.writeFile ("ui/description.xml", labelDescription ("first"));
    gallery->showFile (file);
    // Checked without pumping messages: showFile has already built the first preview when it
    // returns.
    EXPECT_EQ (labelText(), "first");
    EXPECT_EQ (gallery->getStatusText(), "description.xml: nothing missing");

    auto builds = gallery->getBuildCount();
    // An unknown type does not fail the build: the label changes to "second", the build count
    // rises by one, and only the Dial is reported.
    rewrite (file, labelDescription ("second", "<Parameter ID='knob' Type='Dial'/>"));
    ASSERT_TRUE (waitForAttempt (gallery->getAttemptCount()));
    EXPECT_EQ (gallery->getBuildCount(), builds + 1);
    EXPECT_EQ (labelText(), "second");
    EXPECT_EQ (gallery->getStatusText(), "description.xml: 1 not built: Dial 'knob': unknown type");

    // Half-written text: the preview stays as it was and the line says why.
    builds = gallery->getBuildCount();
    // Kept to compare by address: the same engine object must survive, not an equal one built
    // anew.
    auto* shownEngine = gallery->getEngine();
    rewrite (file, "<Product>\n  <MainWindow>\n</Product>");
    ASSERT_TRUE (waitForAttempt (gallery->getAttemptCount()));
    EXPECT_EQ (gallery->getBuildCount(), builds);
    EXPECT_EQ (gallery->getEngine(), shownEngine);
    EXPECT_EQ (labelText(), "second");
    // The third line is "</Product>" while MainWindow is still open; the mismatched name starts
    // after "</", hence column 3.
    EXPECT_EQ (gallery->getStatusText(),
               "description.xml: not built, not XML: line 3, column 3: mismatched tag - showing the last good version");

    // A deletion counts as an attempt too, and the preview outlives its file.
    file.deleteFile();
    ASSERT_TRUE (waitForAttempt (gallery->getAttemptCount()));
    EXPECT_EQ (gallery->getStatusText(), "description.xml: not built, no such file - showing the last good version");
    EXPECT_EQ (labelText(), "second");

    // There is no earlier modification time to step on from here, so the file is written directly
    // and the wait is for the new label itself.
    file.replaceWithText (labelDescription ("back"));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return labelText() == "back"; }, 5000));
    EXPECT_EQ (gallery->getStatusText(), "description.xml: nothing missing");
}

TEST_F (GalleryTest, PicturesBesideAWatchedFileComeFirstAndMissingOnesAreNamed)
{
    (tmp / "ui").createDirectory();
    // The differing widths, 20 here and 30 below, tell the assertions which picture a button
    // really loaded.
    const auto png = pngOfSize (20, 10);
    (tmp / "ui/my-button.png").replaceWithData (png.getData(), png.getSize());

    // A file beside the description takes the place of the embedded picture of the same name.
    const auto big = pngOfSize (30, 30);
    (tmp / "ui/cancel_w128.png").replaceWithData (big.getData(), big.getSize());

    const auto buttons = "<Parameter ID='btn_Here' Type='ImgButton'><ImgButton ButtonImage='my-button.png' Frames='1'/></Parameter>"
                         "<Parameter ID='btn_Replaced' Type='ImgButton'><ImgButton ButtonImage='cancel_w128.png' Frames='1'/></Parameter>"
                         "<Parameter ID='btn_Gone' Type='SingleImgButton'><SingleImgButton ButtonImage='gone.png'/></Parameter>";
    // The pictures have to be on disk by now, because this call builds at once.
    gallery->showFile (tmp.writeFile ("ui/description.xml", labelDescription ("pictures", buttons)));

    auto* engine = gallery->getEngine();
    ASSERT_NE (engine, nullptr);
    auto pictureWidth = [engine] (const char* id)
    {
        // A missing control and one of another type both give -1, which no real picture width can
        // equal.
        auto* button = dynamic_cast<ImgToggleButton*> (engine->getChildComponentByID (id));
        return button != nullptr ? button->image.getWidth() : -1;
    };

    EXPECT_EQ (pictureWidth ("btn_Here"), 20);
    EXPECT_EQ (pictureWidth ("btn_Replaced"), 30);
    // A control without its picture is left out altogether, while the two beside it are still
    // built.
    EXPECT_EQ (engine->getChildComponentByID ("btn_Gone"), nullptr);
    EXPECT_EQ (gallery->getStatusText(), "description.xml: 1 not built: SingleImgButton 'btn_Gone': missing resource 'gone.png'");
}

TEST_F (GalleryTest, TextThatIsNoDescriptionIsNamedAndAnEarlierPreviewStays)
{
    struct Row { const char* text; const char* status; };
    const Row rows[] = {
        { "",                                    "not built, not XML: no text - nothing to show" },
        { "<Other/>",                            "not built, the root element is <Other>, not <Product> - nothing to show" },
        { "<Product Width='300' Height='100'/>", "not built, no <MainWindow> element - nothing to show" },
        { "<!DOCTYPE p [<!ENTITY e 'x'>]><p>&e;</p>",
          "not built, not XML: refused: an entity declaration, nesting deeper than 256 levels or more than 1000000 items - nothing to show" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        // The rows share one gallery, so none may leave an engine behind, or the next status would
        // no longer end in "nothing to show". No file name leads the status, as the text is given
        // directly.
        gallery->showDescription (row.text);
        EXPECT_EQ (gallery->getStatusText(), row.status);
        EXPECT_EQ (gallery->getEngine(), nullptr);
    }

    gallery->showDescription (labelDescription ("good"));
    // The same text as in the second row, but after a good build only the ending of the status
    // differs and the label stays.
    gallery->showDescription ("<Other/>");
    EXPECT_EQ (labelText(), "good");
    EXPECT_EQ (gallery->getStatusText(), "not built, the root element is <Other>, not <Product> - showing the last good version");
}
