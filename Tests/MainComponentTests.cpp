/*
 * Starts the main component in a controlled environment and checks what it has set up: the
 * settings file, the download folder, the effect of command-line arguments and the layout. The
 * fixture redirects the home folder, the application folder and the site address through
 * environment variables before each test body runs. A test that needs stored settings therefore
 * writes the file first and constructs the component afterwards. Results are read straight after
 * construction, except for the start dialog, which appears only when posted messages are
 * delivered.
 */
#include <gtest/gtest.h>
#include <cstdlib>

#include "ProgramUnderTest.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"

namespace
{
/** Points the settings, the application folders and the web site at fresh places for one test. */
class MainComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // JUCE's application-data folder on Linux is ~/.config.
        environment.set ("HOME", home.getFile().getFullPathName());
        environment.set ("TARNWICK_APPS_ROOT", apps.getFile().getFullPathName());
        // A loopback address keeps requests to the configured site on this machine.
        environment.set ("TARNWICK_SITE_URL", "http://127.0.0.1:9/");
    }

    // Works out the path from the temporary home on each call and creates nothing, so tests can
    // also use it to check that the file is absent.
    juce::File settingsFile() const
    {
        return config().getChildFile ("Brindlemoor/Tarnwick/Tarnwick.globals");
    }

    // Replaces the whole settings file with one value. The folder goes into the XML attribute
    // unescaped, so it must not contain quotes, ampersands or angle brackets.
    void storeDownloadFolder (const juce::String& folder) const
    {
        settingsFile().getParentDirectory().createDirectory();
        settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                        "  <VALUE name=\"DownloadDestinationPath\" val=\"" + folder + "\"/>\n</PROPERTIES>\n");
    }

    // Gives null both when no child has the ID and when that child is not a button, so tests
    // assert the result before using it.
    static juce::Button* button (TestSupport::ProgramUnderTest& mc, const juce::String& id)
    {
        return dynamic_cast<juce::Button*> (mc.getUI()->getChildComponentByID (id));
    }

    // The placeholder turns an absent label into a readable mismatch instead of a null access.
    static juce::String labelText (TestSupport::ProgramUnderTest& mc, const juce::String& id)
    {
        auto* label = mc.getUI()->getLabel (id);
        return label != nullptr ? label->getText() : juce::String ("<missing>");
    }

    juce::File config() const { return home.getFile().getChildFile (".config"); }

    // Members are destroyed in reverse order, so the environment object goes before the folders
    // its variables name.
    TestSupport::TempFolder home, apps;
    TestSupport::ScopedEnvironment environment;
};
}

TEST_F (MainComponentTest, FirstStartCreatesTheSettingsFileBeforeAnythingShows)
{
    ASSERT_FALSE (settingsFile().exists());

    TestSupport::ProgramUnderTest mc (juce::StringArray {});

    EXPECT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (mc.getSettingsFolder(), config().getFullPathName() + "/Brindlemoor/Tarnwick/");
    EXPECT_EQ (mc.getWidth(), 1024);
    EXPECT_EQ (mc.getHeight(), 768);
    EXPECT_EQ (mc.getUI()->productName, "Brindle Moor Installer");
}

TEST_F (MainComponentTest, BrokenSettingsFilesGiveEmptySettings)
{
    // Covers an empty file, text that is no XML and XML cut off inside an attribute.
    for (auto content : { "", "not xml at all", "<PROPERTIES><VALUE name=" })
    {
        settingsFile().getParentDirectory().createDirectory();
        settingsFile().replaceWithText (content);

        TestSupport::ProgramUnderTest mc (juce::StringArray {});
        // Getting the caller's default back shows that no value was taken from the broken file.
        EXPECT_EQ (mc.GetGlobalOption ("DownloadDestinationPath", "none"), "none") << content;
        EXPECT_EQ (mc.getDownloadFolder(), juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    }
}

TEST_F (MainComponentTest, AnUncreatableSettingsFolderLeavesTheSettingsUnsaved)
{
    // A plain file where the folder should be: nothing can be created below it.
    home.writeFile (".config/Brindlemoor", "in the way");

    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    EXPECT_FALSE (settingsFile().exists());
    EXPECT_NE (mc.getUI(), nullptr);
}

TEST_F (MainComponentTest, StoredDownloadFolderIsUsedInTheNormalMode)
{
    storeDownloadFolder ("/srv/downloads/");

    TestSupport::ProgramUnderTest mc (juce::StringArray {});

    EXPECT_EQ (mc.getDownloadFolder(), "/srv/downloads/");
    ASSERT_NE (button (mc, "btn_UseCustomPath"), nullptr);
    EXPECT_TRUE (button (mc, "btn_UseCustomPath")->getToggleState());
    EXPECT_EQ (labelText (mc, "lbl_CustomPath"), "Download to: /srv/downloads/");
}

TEST_F (MainComponentTest, AutomaticInstallModeIgnoresTheStoredFolder)
{
    storeDownloadFolder ("/srv/downloads/");

    TestSupport::ProgramUnderTest mc (juce::StringArray { "RX-404", "ignored" });

    // Only the first argument becomes the name; the second leaves no trace in it.
    EXPECT_EQ (mc.getAutoInstallName(), "RX-404");
    EXPECT_EQ (mc.getDownloadFolder(), juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    ASSERT_NE (button (mc, "btn_UseCustomPath"), nullptr);
    EXPECT_FALSE (button (mc, "btn_UseCustomPath")->getToggleState());
    EXPECT_EQ (labelText (mc, "lbl_CustomPath"), "Destination: System Temporary Directory");
}

TEST_F (MainComponentTest, AnEmptyFirstArgumentIsNoProductName)
{
    TestSupport::ProgramUnderTest mc (juce::StringArray { "" });
    EXPECT_TRUE (mc.getAutoInstallName().isEmpty());
}

TEST_F (MainComponentTest, LayoutPlacesTheTileAreaAndTheLogo)
{
    TestSupport::ProgramUnderTest mc (juce::StringArray {});

    // 1024 wide less a margin of 10 on both sides gives 1004; the area ends at 80 + 566 = 646.
    EXPECT_EQ (mc.getTileViewport().getBounds(), juce::Rectangle<int> (10, 80, 1004, 566));
    EXPECT_EQ (mc.getTileContainer().getWidth(), 1004);
    ASSERT_NE (mc.getLogo(), nullptr);
    EXPECT_EQ (mc.getLogo()->getBounds(), juce::Rectangle<int> (5, 5, 180, 60));
    // The logo is a child of the first tab's content, so its bounds above are relative to that
    // tab.
    EXPECT_EQ (mc.getLogo()->getParentComponent(), mc.getUI()->getTabbedComponent().getTabContentComponent (0));
    EXPECT_FALSE (mc.getTileViewport().isHorizontalScrollBarShown());

    // The extra-file controls are hidden until the switch shows them.
    for (auto id : { "cmb_SelectExtraFile", "btn_DownloadExtraFile" })
    {
        auto* control = mc.getUI()->getChildComponentByID (id);
        ASSERT_NE (control, nullptr) << id;
        EXPECT_FALSE (control->isVisible()) << id;
    }
}

TEST_F (MainComponentTest, TheStartShowsTheWaitingDialogOnceTheMessageLoopRuns)
{
    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    auto* dialog = mc.getDialog();
    ASSERT_NE (dialog, nullptr);
    // Still hidden here, because the posted start has not been delivered yet.
    EXPECT_FALSE (dialog->isVisible());

    // The start is posted by the constructor and delivered by the message loop.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return dialog->isVisible(); }, 2000));
    EXPECT_EQ (dialog->title, "Please wait.");
}
