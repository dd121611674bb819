/*
 * Runs the whole download path of the program, from catalogue to opened file, and judges it by
 * what it leaves behind: files on disk, the opener's record, the dialog and the session state. The
 * fixture prepares server, folders, environment and opener script in SetUp, and only then does a
 * test construct the program, which has to find all of them in place. Each test waits for the
 * catalogue or its dialog by pumping the message loop, because replies, timers and dialogs need
 * that loop to run. The number given to StartDownload is the position in the served catalogue: 0
 * is Setup.pkg, 1 Slow.pkg, 2 Other.pkg, 3 Manual.pdf and 4 Suite.zip.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "Install/DownloadFolders.h"
#include "Install/DownloadLock.h"
#include "ProgramUnderTest.h"
#include "DownloadedFiles.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestHttpServer.h"

// Downloads through the main component against an in-process server: the
// installer opened through the stand-in opener from a folder of its own in
// the private download folder, deleted once the opener has ended (but kept in
// a custom folder, where nothing is ever replaced or deleted), every
// installer watched on its own, documents never deleted, one download per
// file across processes, dialogs closed only by whoever opened them, and
// quitting during a stalled download.

namespace
{
// Larger than the 65536 bytes the stalling and breaking handlers send at a time, so a partial file
// is clearly shorter than a whole one.
constexpr int fileSize = 300000;

// Gives each test its own server, home and temporary folder. The HTTP handlers run on the server's
// threads while the test body runs on the message thread, so the values both sides touch during a
// test are atomic; content and suiteZip are filled before the server starts and only read
// afterwards.
class MainComponentDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        content.setSize (fileSize);
        for (int i = 0; i < fileSize; ++i)
            static_cast<char*> (content.getData())[i] = (char) (i * 7);

        // The reply is built per request, so server.url() is asked only once the server is
        // running. The order of the entries matters, as the tests pick files by position, and so
        // does their number, which catalogueArrived() compares with.
        server.server().Get ("/xmldownloads.asp", [this] (const httplib::Request&, httplib::Response& res)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (catalogueDelayMs.load()));
            res.set_content ("<Downloads BaseURL=\"" + server.url ("/").toStdString() + "\">"
                             "<File DIDN=\"7\" CAT=\"1\" FileURL=\"files/Setup.pkg\" VersionString=\"1.0\" SizeString=\"1 MB\" Installer=\"1\" Mac=\"1\">Test Product</File>"
                             "<File DIDN=\"8\" CAT=\"1\" FileURL=\"stall/Slow.pkg\" VersionString=\"1.0\" SizeString=\"1 MB\" Installer=\"1\" Mac=\"1\">Slow Product</File>"
                             "<File DIDN=\"9\" CAT=\"1\" FileURL=\"files/Other.pkg\" VersionString=\"1.0\" SizeString=\"1 MB\" Installer=\"1\" Mac=\"1\">Other Product</File>"
                             "<File DIDN=\"10\" CAT=\"3\" FileURL=\"files/Manual.pdf\" VersionString=\"1.0\" SizeString=\"1 MB\">Test Product Manual</File>"
                             "<File DIDN=\"11\" CAT=\"1\" FileURL=\"zips/Suite.zip\" VersionString=\"1.0\" SizeString=\"1 MB\" Installer=\"1\" Mac=\"1\">Suite Bundle</File>"
                             "<File DIDN=\"12\" CAT=\"1\" FileURL=\"breaking/Broken.pkg\" VersionString=\"1.0\" SizeString=\"1 MB\" Installer=\"1\" Mac=\"1\">Broken Product</File>"
                             "</Downloads>", "text/xml");
        });
        server.server().Get ("/zips/Suite.zip", [this] (const httplib::Request&, httplib::Response& res)
        {
            res.set_content (static_cast<const char*> (suiteZip.getData()), suiteZip.getSize(), "application/zip");
        });
        server.server().Get ("/breaking/Broken.pkg", [this] (const httplib::Request& req, httplib::Response& res)
        {
            // Ignores any range and breaks every body off at 60 %.
            const_cast<httplib::Request&> (req).ranges.clear();
            // Counts every request, with or without a range, so a retry that asks twice adds two.
            ++brokenRequests;
            res.set_header ("ETag", "\"broken-1\"");
            // The full 300000 bytes are announced, so a body that ends earlier is recognisable as
            // incomplete.
            res.set_content_provider ((size_t) fileSize, "application/octet-stream",
                                      [this] (size_t offset, size_t, httplib::DataSink& sink)
                                      {
                                          // 60 % of 300000 is 180000. The provider is called with
                                          // offsets 0, 65536 and 131072 and sends 65536, 65536 and
                                          // 48928 bytes; at offset 180000 it returns false, which
                                          // makes the server drop the connection.
                                          const size_t cut = fileSize * 6 / 10;

                                          if (offset >= cut)
                                              return false;

                                          return sink.write (static_cast<const char*> (content.getData()) + offset,
                                                             juce::jmin ((size_t) 65536, cut - offset));
                                      });
        });
        server.server().Get ("/", [] (const httplib::Request&, httplib::Response& res) { res.set_content ("OK", "text/plain"); });
        // Every name below /files/ gets the same bytes, so the tests tell these files apart by
        // name and place, not by content.
        server.server().Get (R"(/files/(.+))", [this] (const httplib::Request&, httplib::Response& res)
        {
            res.set_content (static_cast<const char*> (content.getData()), content.getSize(), "application/octet-stream");
        });
        server.server().Get ("/stall/Slow.pkg", [this] (const httplib::Request&, httplib::Response& res)
        {
            // Sends the first 64 KiB, then nothing until the test ends (at most 10 s).
            res.set_content_provider ((size_t) fileSize, "application/octet-stream",
                                      [this] (size_t offset, size_t, httplib::DataSink& sink)
                                      {
                                          // Exactly 65536 bytes go out, the size the tests later
                                          // expect of Slow.pkg.part.
                                          if (offset == 0)
                                              return sink.write (static_cast<const char*> (content.getData()), 65536);

                                          // 1000 waits of 10 ms make the 10 s limit; checking the
                                          // flag on each pass lets TearDown end the stall within
                                          // about 10 ms.
                                          for (int i = 0; i < 1000 && ! released; ++i)
                                              std::this_thread::sleep_for (std::chrono::milliseconds (10));

                                          return false;
                                      });
        });
        {
            // An archive holding the package at its top level.
            juce::ZipFile::Builder builder;
            // The stream has to be destroyed before the archive is served: only then is suiteZip
            // trimmed from its spare capacity to the bytes written. The braces around this block
            // see to that.
            juce::MemoryOutputStream out (suiteZip, false);
            // Level 0 stores the package uncompressed. The input stream keeps its own copy of the
            // content, and the builder takes ownership of the stream.
            builder.addEntry (new juce::MemoryInputStream (content, true), 0, "Suite.pkg", juce::Time::getCurrentTime());
            builder.writeToStream (out, nullptr);
        }

        // Comes after all handlers are registered and the archive is built. A failed assertion
        // here ends SetUp, and the test body is then not run.
        ASSERT_TRUE (server.start());

        // Home and temporary folder point into folders of this test, so the settings and downloads
        // of whoever runs the tests stay untouched. JUCE takes its temporary directory on Linux
        // from TMPDIR.
        environment.set ("HOME", home.getFile().getFullPathName());
        environment.set ("TMPDIR", tmp.getFile().getFullPathName());
        environment.set ("TARNWICK_APPS_ROOT", home.getFile().getFullPathName());
        environment.set ("TARNWICK_SITE_URL", server.url ("/"));

        // The stand-in package opener: records its one argument, then lasts a moment.
        record = home.getFile().getChildFile ("opened.txt");
        // Appending keeps one line per opened file in order, which opened() relies on. The line is
        // written before the sleep, so a test sees the file while its opener is still running. The
        // sleep length is fixed here, so openerSeconds must be set before this point.
        opener = home.writeFile ("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.getFullPathName() + "'\nsleep " + juce::String (openerSeconds) + "\n");
        opener.setExecutePermission (true);
        ASSERT_TRUE (opener.existsAsFile()) << opener.getFullPathName();
        environment.set ("TARNWICK_OPEN_COMMAND", opener.getFullPathName());
    }

    void TearDown() override
    {
        // Set before the server is stopped, so that a handler still waiting in the stall leaves
        // its loop and does not hold up the shutdown.
        released = true;
        server.stop();
    }

    // Writes a settings file in JUCE's properties format that names a custom download folder. Call
    // it before constructing the program, as the tests do, so that the setting is there at
    // start-up.
    void storeDownloadFolder (const juce::File& folder) const
    {
        auto settings = home.getFile().getChildFile (".config/Brindlemoor/Tarnwick/Tarnwick.globals");
        settings.getParentDirectory().createDirectory();
        settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                  "  <VALUE name=\"DownloadDestinationPath\" val=\"" + folder.getFullPathName() + "/\"/>\n</PROPERTIES>\n");
    }

    // Six is the number of File entries the server sends; change both together, or every test that
    // waits for the catalogue times out.
    static bool catalogueArrived (TestSupport::ProgramUnderTest& mc) { return mc.getCatalogue().size() == 6; }

    /** The files the stand-in opener was given, in order. (The record file
        exists from the moment the opener's shell opens it, before its line
        is written: wait for the line, not the file.) */
    juce::StringArray opened() const
    {
        // A record file that does not exist yet loads as an empty string and gives an empty list,
        // so this can be polled before the opener has run.
        juce::StringArray lines;
        lines.addLines (record.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    // Seconds the opener lasts. Read once, when SetUp writes the script; changing it later has no
    // effect.
    int openerSeconds = 1;
    // Has to be set before the program is constructed if it is to delay the first catalogue reply.
    std::atomic<int> catalogueDelayMs { 0 };

    juce::MemoryBlock content, suiteZip;
    std::atomic<int> brokenRequests { 0 };
    TestSupport::TestHttpServer server;
    TestSupport::TempFolder home, tmp;
    juce::File record, opener;
    // Declared after the folders, so it is destroyed before them and the variables do not outlive
    // the places they name.
    TestSupport::ScopedEnvironment environment;
    // Destroyed before the server, being declared after it; TearDown has stopped the server by
    // then, so no handler still reads the flag.
    std::atomic<bool> released { false };
};
}

TEST_F (MainComponentDownloadTest, AnInstallerInTheTemporaryFolderIsOpenedAndDeletedWhenItsOpenerEnds)
{
    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return catalogueArrived (mc); }, 10000));

    mc.StartDownload (0);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! opened().isEmpty(); }, 15000)) << "the opener never ran: " << mc.getDialog()->title << " / " << mc.getDialog()->text;
    const auto downloaded = juce::File (opened()[0]);
    // The path the program reports and the one it handed to the opener have to agree.
    EXPECT_EQ (juce::File (mc.getDownloadedFilePath()), downloaded);

    // In a folder of its own, for the user alone, in the private download folder.
    const auto privateFolder = TestSupport::privateDownloadFolder (tmp.getFile());
    EXPECT_EQ (downloaded.getFileName(), "Setup.pkg");
    // Two levels up: the package sits in a subfolder, and that subfolder sits in the private
    // download folder.
    EXPECT_EQ (downloaded.getParentDirectory().getParentDirectory(), privateFolder);
    EXPECT_TRUE (DownloadFolders::isPrivateFolder (privateFolder));
    EXPECT_TRUE (DownloadFolders::isPrivateFolder (downloaded.getParentDirectory()));

    // The timer looks once a second and deletes that folder once the opener has ended.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! downloaded.getParentDirectory().exists(); }, 10000));
    // The partial file is kept directly in the private folder, not in the subfolder, so removing
    // the subfolder would not have removed it.
    EXPECT_FALSE (privateFolder.getChildFile ("Setup.pkg.part").exists());
    // Only the subfolder of this download goes; the shared private folder stays for the next one.
    EXPECT_TRUE (privateFolder.isDirectory());
}

TEST_F (MainComponentDownloadTest, AnInstallerInACustomFolderStaysAfterItsOpenerEnds)
{
    TestSupport::TempFolder custom;
    storeDownloadFolder (custom.getFile());

    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return catalogueArrived (mc); }, 10000));

    mc.StartDownload (0);
    const auto downloaded = custom.getFile().getChildFile ("Setup.pkg");

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! opened().isEmpty(); }, 15000)) << "the opener never ran: " << mc.getDialog()->title << " / " << mc.getDialog()->text;
    // Comparing the whole list also shows that the opener ran just once.
    EXPECT_EQ (opened(), juce::StringArray (downloaded.getFullPathName()));

    // The opener lasts 1 s and the timer looks once a second, so a deletion would have come after
    // about 2 s; the third second is margin.
    TestSupport::pumpFor (3000);   // the opener has ended and the timer has looked
    ASSERT_TRUE (downloaded.existsAsFile());
    EXPECT_EQ (downloaded.getSize(), (juce::int64) fileSize);
}

TEST_F (MainComponentDownloadTest, QuittingDuringAStalledDownloadIsPromptAndKeepsThePartialFile)
{
    // Held by pointer so that the destructor can be run, and timed, in the middle of the test.
    auto mc = std::make_unique<TestSupport::ProgramUnderTest> (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return catalogueArrived (*mc); }, 10000));

    mc->StartDownload (1);
    const auto partial = TestSupport::privateDownloadFolder (tmp.getFile()).getChildFile ("Slow.pkg.part");
    // Waits for the full first 64 KiB: quitting earlier would test a running transfer, not a
    // stalled one.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return partial.getSize() == 65536; }, 10000));
    TestSupport::pumpFor (300);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Destroying the program is the quit. It happens on the message thread while the server still
    // holds the connection open.
    mc.reset();
    const auto took = juce::Time::getMillisecondCounterHiRes() - start;

    // A hang would take the whole stall (10 s); a prompt quit takes well under that.
    EXPECT_LT (took, 2000.0);
    // Quitting neither deletes nor shortens the partial file, and no finished Slow.pkg appears.
    EXPECT_EQ (partial.getSize(), 65536);
    EXPECT_TRUE (TestSupport::downloadedFiles (tmp.getFile(), "Slow.pkg").isEmpty());
    std::cout << "destroyed during the stall in " << took << " ms" << std::endl;
}

TEST_F (MainComponentDownloadTest, TheOverlayShowsTheProgressAndAConfirmedStopKeepsThePartialFile)
{
    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return catalogueArrived (mc); }, 10000));

    mc.StartDownload (1);
    // Asked for without pumping first: the overlay has to exist as soon as StartDownload returns.
    auto* overlay = mc.getProgressOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getParentComponent(), mc.getUI());
    EXPECT_EQ (overlay->getBounds(), mc.getUI()->getLocalBounds());

    // The stalled server has sent 64 KiB of 300,000 bytes.
    auto& label = overlay->getProgressLabel();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return label.getText().startsWith ("Downloading Slow Product -  64 KB ("); }, 5000))
        << label.getText();
    // The progress is a fraction, not a percentage: 65536 / 300000 is about 0.218.
    EXPECT_DOUBLE_EQ (label.getProgress(), 65536.0 / fileSize);

    // A click on the line asks first; OK stops the download.
    overlay->onStopRequested();
    // The same dialog object shows the question and later the result, so the test follows its
    // title to know which message is up.
    auto* dialog = mc.getDialog();
    ASSERT_TRUE (dialog->isVisible());
    EXPECT_EQ (dialog->title, "Stop download?");
    // The key goes straight to the dialog, so no keyboard focus is needed; return stands for OK.
    dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), dialog);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialog->title == "DOWNLOAD INTERRUPTED"; }, 5000)) << dialog->title;
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_FALSE (overlay->isVisible());
    // A stopped download also ends in the finished state, so that state alone does not mean
    // success.
    EXPECT_EQ (mc.getSession()->getState(), DownloadSession::State::finished);
    EXPECT_EQ (TestSupport::privateDownloadFolder (tmp.getFile()).getChildFile ("Slow.pkg.part").getSize(), 65536);
    EXPECT_TRUE (opened().isEmpty());
}

//==============================================================================
class InstallerWatchTest : public MainComponentDownloadTest
{
protected:
    // openerSeconds has to be set before the base SetUp, which writes the number into the opener
    // script. Five seconds leave time to start further downloads while the first installer runs.
    void SetUp() override
    {
        openerSeconds = 5;
        MainComponentDownloadTest::SetUp();
    }

    // Waits for at least count lines; the record only grows, so a file opened sooner than expected
    // does not make the wait fail.
    bool openedCount (int count, int timeoutMs = 15000)
    {
        return TestSupport::pumpUntil ([&] { return opened().size() >= count; }, timeoutMs);
    }
};

TEST_F (InstallerWatchTest, EveryInstallerIsWatchedAndOnlyItsOwnTemporaryPackageDeleted)
{
    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return catalogueArrived (mc); }, 10000));

    mc.StartDownload (0);
    ASSERT_TRUE (openedCount (1));

    // While the first installer runs: a second package and a document.
    mc.StartDownload (2);
    ASSERT_TRUE (openedCount (2));
    // The document goes to the opener like the packages, but its catalogue entry has no Installer
    // attribute.
    mc.StartDownload (3);
    ASSERT_TRUE (openedCount (3));

    // The record keeps the order of opening, and each download was opened before the next began,
    // so the positions match the downloads.
    const auto first = juce::File (opened()[0]);
    const auto second = juce::File (opened()[1]);
    const auto document = juce::File (opened()[2]);
    EXPECT_EQ (first, TestSupport::downloadedFile (tmp.getFile(), "Setup.pkg"));
    EXPECT_EQ (second, TestSupport::downloadedFile (tmp.getFile(), "Other.pkg"));
    EXPECT_EQ (document, TestSupport::downloadedFile (tmp.getFile(), "Manual.pdf"));
    EXPECT_TRUE (first.existsAsFile()) << "deleted while its installer still ran";

    // Each package goes once its own installer has ended; the document stays.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! first.exists() && ! second.exists(); }, 15000));
    // The timer gets at least one more look after both packages have gone, in which a wrongly
    // watched document could be deleted.
    TestSupport::pumpFor (1500);
    EXPECT_TRUE (document.existsAsFile());
    EXPECT_EQ (document.getSize(), (juce::int64) fileSize);
}

TEST_F (InstallerWatchTest, AFileInACustomFolderStaysWhenTheFolderIsSwitchedOffMeanwhile)
{
    TestSupport::TempFolder custom;
    storeDownloadFolder (custom.getFile());

    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return catalogueArrived (mc); }, 10000));

    mc.StartDownload (0);
    ASSERT_TRUE (openedCount (1));

    // The user switches CUSTOM PATH off while the installer runs.
    mc.getUI()->onValueChange ({}, "btn_UseCustomPath", 0.0);
    // The setting takes effect at once, while the file already downloaded lies in the old folder.
    // What happens to that file must depend on where it was put, not on the folder now in force.
    EXPECT_EQ (juce::File (mc.getDownloadFolder()), juce::File::getSpecialLocation (juce::File::tempDirectory));

    const auto downloaded = custom.getFile().getChildFile ("Setup.pkg");
    // Looking at the file while the installer still ran would prove nothing, so the check waits
    // for the session to finish.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc.getSession()->getState() == DownloadSession::State::finished; }, 15000));
    EXPECT_TRUE (downloaded.existsAsFile());
}

TEST_F (MainComponentDownloadTest, ALateCatalogueReplyLeavesTheUsersQuestionStanding)
{
    // Leaves a gap of 1.5 s between the waiting message and the catalogue, in which the user's
    // question can be opened.
    catalogueDelayMs = 1500;
    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    auto* dialog = mc.getDialog();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialog->isVisible() && dialog->title == "Please wait."; }, 5000));

    // Open returns a value that identifies this message. The check below uses it, as a dialog that
    // is merely visible could be showing another message.
    const auto question = dialog->Open (OzmDialogWindow::Kind::question, "Are you sure?", "Click OK ...", nullptr);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return catalogueArrived (mc); }, 10000));
    // Gives a late attempt to close the dialog time to arrive before the check.
    TestSupport::pumpFor (500);

    EXPECT_TRUE (dialog->isShowingMessage (question));
    EXPECT_EQ (dialog->title, "Are you sure?");
}

TEST_F (InstallerWatchTest, TheSameFileAgainWhileItsInstallerRunsLeavesThatInstallersPackageAlone)
{
    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return catalogueArrived (mc); }, 10000));

    mc.StartDownload (0);
    ASSERT_TRUE (openedCount (1));
    const auto first = juce::File (opened()[0]);
    // Taken while the first installer runs; together with the size it would reveal the package
    // being rewritten in place under the same path.
    const auto firstModified = first.getLastModificationTime();

    // The same tile again while the first installer runs (5 s).
    mc.StartDownload (0);
    ASSERT_TRUE (openedCount (2));
    const auto second = juce::File (opened()[1]);

    // The paths differ although both files are called Setup.pkg, so the difference lies in the
    // folder each download gets for itself.
    EXPECT_NE (first, second);
    EXPECT_EQ (first.getFileName(), "Setup.pkg");
    EXPECT_EQ (second.getFileName(), "Setup.pkg");
    EXPECT_TRUE (first.existsAsFile()) << "replaced or deleted while its installer ran";
    EXPECT_EQ (first.getSize(), (juce::int64) fileSize);
    EXPECT_EQ (first.getLastModificationTime(), firstModified);

    // Each folder goes when its own installer has ended, not before.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! first.exists(); }, 15000));
    // The second opener started later and is still sleeping when the first folder goes, so its
    // package has to be there.
    EXPECT_TRUE (second.existsAsFile()) << "deleted by the first installer's clean-up";
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! second.getParentDirectory().exists(); }, 15000));
}

TEST_F (MainComponentDownloadTest, InAChosenFolderNothingIsReplacedOrDeleted)
{
    TestSupport::TempFolder custom;
    storeDownloadFolder (custom.getFile());
    // Put in place before the download, so the name Setup.pkg is already taken.
    const auto mine = custom.writeFile ("Setup.pkg", "the user's own file");

    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return catalogueArrived (mc); }, 10000));

    // A name clash: the new file takes the next free name, and the opener gets that.
    mc.StartDownload (0);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return opened().size() >= 1; }, 15000));
    const auto numbered = custom / "Setup (2).pkg";
    EXPECT_EQ (opened()[0], numbered.getFullPathName());
    EXPECT_EQ (juce::File (mc.getDownloadedFilePath()), numbered);
    EXPECT_EQ (mine.loadFileAsString(), "the user's own file");

    // An archive stays beside its unpacked folder, also after the installer.
    mc.StartDownload (4);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return opened().size() >= 2; }, 15000));
    // The archive is unpacked into a folder named after it, Suite.zip giving Suite_INSTALLER, and
    // the opener gets the package inside, not the archive.
    EXPECT_EQ (opened()[1], (custom / "Suite_INSTALLER/Suite.pkg").getFullPathName());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc.getSession()->getState() == DownloadSession::State::finished; }, 15000));

    EXPECT_TRUE ((custom / "Suite.zip").existsAsFile());
    EXPECT_TRUE ((custom / "Suite_INSTALLER/Suite.pkg").existsAsFile());
    // The earlier download is checked again here, as the clean-up after the second one must not
    // touch it either.
    EXPECT_TRUE (numbered.existsAsFile());
    EXPECT_EQ (numbered.getSize(), (juce::int64) fileSize);
    EXPECT_EQ (mine.loadFileAsString(), "the user's own file");
}

TEST_F (MainComponentDownloadTest, AFileAnotherProcessIsDownloadingIsNotStartedAgain)
{
    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return catalogueArrived (mc); }, 10000));

    // The lock belongs to the partial file's path, so the path here has to be the one the program
    // will use for Setup.pkg.
    const auto partial = DownloadFolders::privateDownloadFolder (tmp.getFile()).getChildFile ("Setup.pkg.part");
    juce::ChildProcess other;
    // flock takes an exclusive lock (-x) and closes its descriptor before starting sleep (-o), so
    // the lock is held by flock itself and goes when that process is killed, even if sleep lives
    // on. The 60 s outlast every wait in this test.
    ASSERT_TRUE (other.start (juce::StringArray { "flock", "-x", "-o", DownloadLock::lockFileFor (partial).getFullPathName(), "sleep", "60" }));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return DownloadLock::lockFileFor (partial).exists(); }, 5000));
    // flock creates the file first and locks it a moment later, so seeing the file is not yet
    // proof of the lock.
    TestSupport::pumpFor (200);

    mc.StartDownload (0);

    // Told from the message loop, with no overlay shown.
    auto* dialog = mc.getDialog();
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return dialog->isVisible(); }, 2000));
    EXPECT_EQ (dialog->text, "This file is already being downloaded.");
    EXPECT_EQ (mc.getDownloader(), nullptr) << "nothing started";
    EXPECT_EQ (mc.getProgressOverlay(), nullptr) << "no overlay";

    // Time for a download started by mistake to show itself as a partial file or an opened
    // package.
    TestSupport::pumpFor (500);
    EXPECT_FALSE (partial.exists());
    EXPECT_TRUE (opened().isEmpty());

    // Ends the process that holds the lock; the wait keeps it from outliving the test.
    other.kill();
    other.waitForProcessToFinish (5000);
}

TEST_F (MainComponentDownloadTest, AutomaticModeEndsWhenRetriesMakeNoProgress)
{
    // The real waits: 1 + 2 + 4 + 8 + 16 s between six attempts that each
    // break off at the same 60 %.
    int exitStatus = -1;
    // The file is chosen by its catalogue name on the command line, so the test itself never calls
    // StartDownload.
    TestSupport::ProgramUnderTest mc (juce::StringArray { "Broken Product" });
    // Set before the message loop is pumped. The -1 above means that no end has been reported yet,
    // so any status from 0 up ends the wait.
    mc.onAutomaticInstallEnd = [&] (int status) { exitStatus = status; };

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The waits add up to 31 s, and 90 s leaves room for the requests themselves.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return exitStatus >= 0; }, 90000));
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

    EXPECT_EQ (exitStatus, 1);
    EXPECT_LT (seconds, 90.0);
    // The first attempt, then five that each ask for the range and, refused
    // it, for the whole file again.
    EXPECT_EQ (brokenRequests.load(), 11);
    // A body that broke off must not reach the opener, however much of it arrived.
    EXPECT_TRUE (opened().isEmpty());
    std::cout << "gave up after " << brokenRequests.load() << " requests in " << seconds << " s" << std::endl;
}
