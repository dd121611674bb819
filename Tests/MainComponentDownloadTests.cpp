#include <gtest/gtest.h>
#include <httplib.h>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "MainWindow/MainComponent.h"
#include "MessageLoop.h"
#include "TempFolder.h"
#include "TestHttpServer.h"

// Downloads through the main component against an in-process server: the
// installer opened through the stand-in opener and deleted from the temporary
// folder once the opener has ended (but kept in a custom folder), and quitting
// during a stalled download.

namespace
{
constexpr int fileSize = 300000;

class MainComponentDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        content.setSize (fileSize);
        for (int i = 0; i < fileSize; ++i)
            static_cast<char*> (content.getData())[i] = (char) (i * 7);

        server.server().Get ("/xmldownloads.asp", [this] (const httplib::Request&, httplib::Response& res)
        {
            res.set_content ("<Downloads BaseURL=\"" + server.url ("/").toStdString() + "\">"
                             "<File DIDN=\"7\" CAT=\"1\" FileURL=\"files/Setup.pkg\" VersionString=\"1.0\" SizeString=\"1 MB\" Installer=\"1\" Mac=\"1\">Test Product</File>"
                             "<File DIDN=\"8\" CAT=\"1\" FileURL=\"stall/Slow.pkg\" VersionString=\"1.0\" SizeString=\"1 MB\" Installer=\"1\" Mac=\"1\">Slow Product</File>"
                             "</Downloads>", "text/xml");
        });
        server.server().Get ("/", [] (const httplib::Request&, httplib::Response& res) { res.set_content ("OK", "text/plain"); });
        server.server().Get ("/files/Setup.pkg", [this] (const httplib::Request&, httplib::Response& res)
        {
            res.set_content (static_cast<const char*> (content.getData()), content.getSize(), "application/octet-stream");
        });
        server.server().Get ("/stall/Slow.pkg", [this] (const httplib::Request&, httplib::Response& res)
        {
            // Sends the first 64 KiB, then nothing until the test ends (at most 10 s).
            res.set_content_provider ((size_t) fileSize, "application/octet-stream",
                                      [this] (size_t offset, size_t, httplib::DataSink& sink)
                                      {
                                          if (offset == 0)
                                              return sink.write (static_cast<const char*> (content.getData()), 65536);

                                          for (int i = 0; i < 1000 && ! released; ++i)
                                              std::this_thread::sleep_for (std::chrono::milliseconds (10));

                                          return false;
                                      });
        });
        ASSERT_TRUE (server.start());

        savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        savedTmp = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});
        setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
        setenv ("TMPDIR", tmp.getFile().getFullPathName().toRawUTF8(), 1);
        setenv ("TARNWICK_APPS_ROOT", home.getFile().getFullPathName().toRawUTF8(), 1);
        setenv ("TARNWICK_SITE_URL", server.url ("/").toRawUTF8(), 1);

        // The stand-in package opener: records its one argument, then lasts a moment.
        record = home.getFile().getChildFile ("opened.txt");
        opener = home.writeFile ("opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record.getFullPathName() + "'\nsleep 1\n");
        opener.setExecutePermission (true);
        ASSERT_TRUE (opener.existsAsFile()) << opener.getFullPathName();
        setenv ("TARNWICK_OPEN_COMMAND", opener.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        released = true;
        server.stop();
        setenv ("HOME", savedHome.toRawUTF8(), 1);
        if (savedTmp.isEmpty()) unsetenv ("TMPDIR"); else setenv ("TMPDIR", savedTmp.toRawUTF8(), 1);
        unsetenv ("TARNWICK_APPS_ROOT");
        unsetenv ("TARNWICK_SITE_URL");
        unsetenv ("TARNWICK_OPEN_COMMAND");
    }

    void storeDownloadFolder (const juce::File& folder) const
    {
        auto settings = home.getFile().getChildFile (".config/Brindlemoor/Tarnwick/Tarnwick.globals");
        settings.getParentDirectory().createDirectory();
        settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                  "  <VALUE name=\"DownloadDestinationPath\" val=\"" + folder.getFullPathName() + "/\"/>\n</PROPERTIES>\n");
    }

    static bool catalogueArrived (MainComponent& mc) { return mc.getCatalogue().size() == 2; }

    juce::MemoryBlock content;
    TestSupport::TestHttpServer server;
    TestSupport::TempFolder home, tmp;
    juce::File record, opener;
    juce::String savedHome, savedTmp;
    std::atomic<bool> released { false };
};
}

TEST_F (MainComponentDownloadTest, AnInstallerInTheTemporaryFolderIsOpenedAndDeletedWhenItsOpenerEnds)
{
    MainComponent mc (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return catalogueArrived (mc); }, 10000));

    mc.StartDownload (0);
    const auto downloaded = tmp.getFile().getChildFile ("Setup.pkg");
    EXPECT_EQ (juce::File (mc.getDownloadedFilePath()), downloaded);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return record.existsAsFile(); }, 15000)) << "the opener never ran: " << mc.getDialog()->title << " / " << mc.getDialog()->text;
    EXPECT_EQ (record.loadFileAsString(), downloaded.getFullPathName());

    // The timer looks once a second and deletes the package once the opener has ended.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! downloaded.exists(); }, 10000));
    EXPECT_FALSE (tmp.getFile().getChildFile ("Setup.part").exists());
}

TEST_F (MainComponentDownloadTest, AnInstallerInACustomFolderStaysAfterItsOpenerEnds)
{
    TestSupport::TempFolder custom;
    storeDownloadFolder (custom.getFile());

    MainComponent mc (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return catalogueArrived (mc); }, 10000));

    mc.StartDownload (0);
    const auto downloaded = custom.getFile().getChildFile ("Setup.pkg");

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return record.existsAsFile(); }, 15000)) << "the opener never ran: " << mc.getDialog()->title << " / " << mc.getDialog()->text;
    EXPECT_EQ (juce::File (record.loadFileAsString()), downloaded);

    TestSupport::pumpFor (3000);   // the opener has ended and the timer has looked
    ASSERT_TRUE (downloaded.existsAsFile());
    EXPECT_EQ (downloaded.getSize(), (juce::int64) fileSize);
}

TEST_F (MainComponentDownloadTest, QuittingDuringAStalledDownloadIsPromptAndKeepsThePartialFile)
{
    auto mc = std::make_unique<MainComponent> (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return catalogueArrived (*mc); }, 10000));

    mc->StartDownload (1);
    const auto partial = tmp.getFile().getChildFile ("Slow.part");
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return partial.getSize() == 65536; }, 10000));
    TestSupport::pumpFor (300);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    mc.reset();
    const auto took = juce::Time::getMillisecondCounterHiRes() - start;

    // A hang would take the whole stall (10 s); a prompt quit takes well under that.
    EXPECT_LT (took, 2000.0);
    EXPECT_EQ (partial.getSize(), 65536);
    EXPECT_FALSE (tmp.getFile().getChildFile ("Slow.pkg").exists());
    std::cout << "destroyed during the stall in " << took << " ms" << std::endl;
}
