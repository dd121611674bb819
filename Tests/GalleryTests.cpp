// The gallery: the embedded gallery description builds every control type the
// engine knows, each on its family's tab, without a problem; a watched
// description file is rebuilt when it changes, and what cannot be built is
// shown in the status line.

#include <gtest/gtest.h>
#include <BinaryData.h>
#include <GalleryData.h>

#include "MessageLoop.h"
#include "TempFolder.h"
#include "Gallery/GalleryComponent.h"
#include "UIEngine/ControlFactory.h"

namespace
{
const char* galleryResource (const char* name, int& size)
{
    if (auto* data = GalleryData::getNamedResource (name, size))
        return data;

    return BinaryData::getNamedResource (name, size);
}

juce::String galleryText()
{
    int size = 0;
    auto* data = GalleryData::getNamedResource ("Gallery_xml", size);
    return juce::String::fromUTF8 (data, size);
}

juce::String labelDescription (const juce::String& text, const juce::String& extra = {})
{
    return "<Product Name='Watched' Width='400' Height='200'><MainWindow><Panel ID='p' Name='P' Background=''>"
           "<Parameter ID='lbl_Text' Type='Label' PosX='10' PosY='10' Width='300' Height='30'><Label>" + text + "</Label></Parameter>"
           + extra + "</Panel></MainWindow></Product>";
}

class GalleryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedTmp = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});
        setenv ("TMPDIR", tmp.getFile().getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        gallery.reset();

        if (savedTmp.isEmpty())
            unsetenv ("TMPDIR");
        else
            setenv ("TMPDIR", savedTmp.toRawUTF8(), 1);
    }

    juce::String labelText()
    {
        auto* label = gallery->getEngine().getLabel ("lbl_Text");
        return label != nullptr ? label->getText() : juce::String ("(none)");
    }

    /** Rewrites a file so that its modification time surely changes. */
    void rewrite (const juce::File& file, const juce::String& text)
    {
        const auto before = file.getLastModificationTime();
        file.replaceWithText (text);
        file.setLastModificationTime (before + juce::RelativeTime::seconds (2));
    }

    TestSupport::TempFolder tmp;
    juce::String savedTmp;
    std::unique_ptr<GalleryComponent> gallery = std::make_unique<GalleryComponent> (galleryResource);
};
}

//==============================================================================
TEST_F (GalleryTest, TheGalleryBuildsWithNothingReportedMissing)
{
    gallery->showDescription (galleryText());

    EXPECT_TRUE (gallery->getProblems().isEmpty()) << gallery->getProblems().joinIntoString ("\n");
    EXPECT_EQ (gallery->getStatusText(), "everything built");
    EXPECT_EQ (gallery->getEngine().getWidth(), 1000);
    EXPECT_EQ (gallery->getHeight(), gallery->getEngine().getHeight() + GalleryComponent::statusHeight);
}

TEST_F (GalleryTest, EveryKnownTypeIsShown)
{
    const auto root = juce::parseXML (galleryText());
    ASSERT_NE (root, nullptr);
    auto* mainWindow = root->getChildByName ("MainWindow");
    ASSERT_NE (mainWindow, nullptr);

    juce::StringArray shown, tabs;

    for (auto* panel : mainWindow->getChildWithTagNameIterator ("Panel"))
    {
        tabs.add (panel->getStringAttribute ("Name"));

        for (auto* parameter : panel->getChildWithTagNameIterator ("Parameter"))
            shown.addIfNotAlreadyThere (parameter->getStringAttribute ("Type"));
    }

    for (auto& type : ControlFactory::getTypeNames())
        EXPECT_TRUE (shown.contains (type)) << type;

    // Nothing the engine does not know.
    for (auto& type : shown)
        EXPECT_NE (ControlFactory::findType (type), nullptr) << type;

    EXPECT_EQ (tabs, juce::StringArray ({ "BUTTONS", "LISTS AND TEXT", "SPECIAL" }));
}

//==============================================================================
TEST_F (GalleryTest, AWatchedFileIsRebuiltWhenItChanges)
{
    const auto file = tmp.writeFile ("ui/description.xml", labelDescription ("first"));
    gallery->showFile (file);
    EXPECT_EQ (labelText(), "first");
    EXPECT_EQ (gallery->getStatusText(), "description.xml: everything built");
    const auto builds = gallery->getBuildCount();

    rewrite (file, labelDescription ("second", "<Parameter ID='knob' Type='Dial'/>"));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return gallery->getBuildCount() > builds; }, 5000));
    EXPECT_EQ (labelText(), "second");
    EXPECT_EQ (gallery->getStatusText(), "description.xml: 1 problem: Dial 'knob': unknown type");

    // Broken text says so; the file coming back rebuilds again.
    rewrite (file, "<Product><MainWindow>");
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return gallery->getBuildCount() > builds + 1; }, 5000));
    EXPECT_TRUE (gallery->getStatusText().startsWith ("description.xml: 1 problem: not XML: ")) << gallery->getStatusText();

    file.deleteFile();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return gallery->getBuildCount() > builds + 2; }, 5000));
    EXPECT_TRUE (gallery->getStatusText().endsWith ("no such file"));

    rewrite (file, labelDescription ("back"));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return labelText() == "back"; }, 5000));
}

TEST_F (GalleryTest, PicturesBesideAWatchedFileAreFoundAndMissingOnesReported)
{
    juce::Image picture (juce::Image::ARGB, 16, 16, true);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (picture, png);
    (tmp / "ui").createDirectory();
    (tmp / "ui/my-button.png").replaceWithData (png.getData(), png.getDataSize());

    const auto buttons = "<Parameter ID='btn_Here' Type='SingleImgButton'><SingleImgButton ButtonImage='my-button.png'/></Parameter>"
                         "<Parameter ID='btn_Gone' Type='SingleImgButton'><SingleImgButton ButtonImage='gone.png'/></Parameter>";
    gallery->showFile (tmp.writeFile ("ui/description.xml", labelDescription ("pictures", buttons)));

    EXPECT_NE (gallery->getEngine().getChildComponentByID ("btn_Here"), nullptr);
    EXPECT_EQ (gallery->getEngine().getChildComponentByID ("btn_Gone"), nullptr);
    EXPECT_EQ (gallery->getProblems(), juce::StringArray ("SingleImgButton 'btn_Gone': missing resource 'gone.png'"));
}

TEST_F (GalleryTest, TextThatIsNoDescriptionIsNamedInTheStatusLine)
{
    struct Row { const char* text; const char* status; };
    const Row rows[] = {
        { "",                                          "1 problem: not XML: empty text" },
        { "<Other/>",                                  "1 problem: the root element is <Other>, not <Product>" },
        { "<Product Width='300' Height='100'/>",       "1 problem: no <MainWindow> element" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        gallery->showDescription (row.text);
        EXPECT_EQ (gallery->getStatusText(), row.status);
    }
}
