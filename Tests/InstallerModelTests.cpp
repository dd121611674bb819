/*
 * Drives InstallerModel from its start to the end of a download, with a local server in place of
 * the site and temporary folders in place of the user's. A test sets the server's replies, builds
 * the model, registers a Reports listener, calls start and pumps the message loop until the
 * awaited report has arrived. The fixture's fields link the two sides: server handlers read the
 * prepared reply and count requests, and the tests check those counts. Settings and the
 * environment have to be in place before the model is built.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "Catalogue/KeptCatalogue.h"
#include "Model/InstallerModel.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestHttpServer.h"

// The model without a window, against an in-process vendor service: the
// catalogue's typed results, where the listener is called, the download
// counter beside the catalogue request, and a download that is completing.

namespace
{
// Upper limit for each wait on a report, in milliseconds.
constexpr int waitMs = 15000;

// Identifiers start at 100 and follow the position, so index 1 carries DIDN 101, the number the
// counter test expects. Titles go in unescaped, both as text and as part of the file address.
juce::String catalogueOf (const juce::String& base, const juce::StringArray& titles)
{
    juce::String xml = "<Downloads BaseURL=\"" + base + "\">";

    for (int i = 0; i < titles.size(); ++i)
        xml << "<File DIDN=\"" << (100 + i) << "\" CAT=\"3\" FileURL=\"files/" << titles[i] << ".zip\" Mac=\"1\">"
            << titles[i] << "</File>";

    return xml + "</Downloads>";
}

/** A zip archive holding one small file. */
std::string zipArchive()
{
    juce::ZipFile::Builder builder;
    // The builder takes ownership of the stream and reads it only in writeToStream. The memory
    // block is a temporary that is gone by then, so true makes the stream keep its own copy. Level
    // 0 stores the entry uncompressed.
    builder.addEntry (new juce::MemoryInputStream (juce::MemoryBlock ("readme", 6), true), 0, "readme.txt", juce::Time::getCurrentTime());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    // The length is given because zip data contains zero bytes, at which a plain character pointer
    // would end the string.
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** Every report of the model, with whether it came on the message thread. */
struct Reports  : public InstallerModel::Listener
{
    std::vector<CatalogueResult> catalogues;
    std::vector<int> pictures;
    std::vector<DownloadSnapshot> changes;
    std::vector<DownloadSession::Result> ends;
    // Once false it stays false, so a single report on another thread is still visible at the end
    // of the test.
    bool allOnMessageThread = true;
    // Optional hook that runs inside jobChanged, which lets a test call back into the model at a
    // precise state of the download.
    std::function<void (const DownloadSnapshot&)> onChange;

    void note()   { allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread(); }

    void catalogueChanged (const CatalogueResult& r) override        { note(); catalogues.push_back (r); }
    void pictureReady (const PictureQueue::Picture& p) override       { note(); pictures.push_back (p.key); }
    void jobChanged (const DownloadSnapshot& s) override
    {
        note();
        changes.push_back (s);

        if (onChange != nullptr)
            onChange (s);
    }
    void jobEnded (const DownloadSession::Result& r) override         { note(); ends.push_back (r); }
};

class InstallerModelTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& http = server.server();
        // The handlers run on the server's threads, not on the thread of the test.
        http.Get ("/xmldownloads.asp", [this] (const httplib::Request&, httplib::Response& res)
        {
            // Counted before the delay, so a test can tell that a request has arrived while its
            // answer is still held back.
            ++catalogueRequests;

            if (catalogueDelayMs > 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (catalogueDelayMs.load()));

            res.status = catalogueStatus;
            res.set_content (catalogueReply.toStdString(), "text/xml");
        });
        http.Get ("/", [this] (const httplib::Request& req, httplib::Response& res)
        {
            // Only requests with a=dl count as downloads; b carries the identifier of the
            // catalogue entry.
            if (req.get_param_value ("a") == "dl")
                counterIds.push_back (req.get_param_value ("b"));

            res.set_content ("OK", "text/plain");
        });
        http.Get (R"(/files/(.+))", [] (const httplib::Request&, httplib::Response& res)
        {
            // Built at the first request and then reused, so every file address delivers the same
            // archive.
            static const auto archive = zipArchive();
            res.set_content (archive, "application/zip");
        });
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE (server.start());

        catalogueReply = catalogueOf (server.url ("/"), { "Alpha", "Beta" });

        // Sends the model to the local server and the temporary folders. /bin/true as the open
        // command ends successfully without opening anything, and the unset help desk address
        // keeps a value from the developer's own shell out of the test.
        environment.set ("TARNWICK_SITE_URL", server.url ("/"));
        environment.unset ("TARNWICK_HELPDESK_URL");
        environment.set ("TARNWICK_APPS_ROOT", home.getFile().getFullPathName());
        environment.set ("TARNWICK_OPEN_COMMAND", "/bin/true");
        environment.set ("TMPDIR", tmp.getFile().getFullPathName());
    }

    void TearDown() override
    {
        // The server is the first member and is therefore destroyed last, after the fields its
        // handlers use. It is stopped here, while they still exist.
        server.stop();
    }

    // Gives the same paths at each call, so a second model in one test finds what the first one
    // stored.
    InstallerModel::Places places() const
    {
        return { home / "settings", home / "cache/catalogue.xml", home / "cache/pictures" };
    }

    TestSupport::TestHttpServer server;
    TestSupport::TempFolder home, tmp;
    // A plain string that the server's threads read, so tests set it before they start a model.
    // The numbers below are atomic because they are also changed or read while a fetch is running.
    juce::String catalogueReply;
    std::atomic<int> catalogueStatus { 200 }, catalogueRequests { 0 }, catalogueDelayMs { 0 };
    std::vector<std::string> counterIds;
    TestSupport::ScopedEnvironment environment;
};
}

TEST_F (InstallerModelTest, TheCatalogueArrivesAsOneTypedResult)
{
    using Status = CatalogueResult::Status;
    // juce::Time counts months from 0, so 11 is December.
    const auto keptTime = juce::Time (2026, 11, 14, 18, 5);

    struct Case
    {
        const char* what;
        int status;
        juce::String reply;
        bool keptOnDisk;
        bool siteReachable;
        Status expected;
        int entries;
    };

    // The rows copy catalogueReply now, before the loop overwrites that field. The site's
    // catalogue has two entries and the kept one has one, so the count alone shows which of them
    // was used.
    const std::vector<Case> cases {
        { "a catalogue",                        200, catalogueReply, false, true,  Status::online,       2 },
        { "an error status, a kept catalogue",  503, "busy",         true,  true,  Status::kept,         1 },
        { "no catalogue, nothing kept",         200, "<html/>",      false, true,  Status::invalidReply, 0 },
        { "an error status, nothing kept",      503, "busy",         false, true,  Status::serverError,  0 },
        { "no site, nothing kept",              200, catalogueReply, false, false, Status::unreachable,  0 },
        { "no site, a kept catalogue",          200, catalogueReply, true,  false, Status::kept,         1 },
    };

    // Starts a second server only to learn a port number. The block ends its life, and connections
    // to that port are then expected to fail.
    int closedPort = 0;
    {
        TestSupport::TestHttpServer gone;
        ASSERT_TRUE (gone.start());
        closedPort = gone.port();
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto kept = places().keptCatalogue;
        // All cases share one home folder, and the first leaves a kept catalogue behind. Without
        // the deletion, a later case with nothing kept would report kept instead of its error.
        kept.deleteFile();

        if (c.keptOnDisk)
        {
            ASSERT_TRUE (KeptCatalogue::save (kept, catalogueOf (server.url ("/"), { "Kept" }), keptTime));
        }

        catalogueStatus = c.status;
        catalogueReply = c.reply;
        // Set before the model is constructed, so that each case starts with its own address.
        environment.set ("TARNWICK_SITE_URL", c.siteReachable ? server.url ("/") : "http://127.0.0.1:" + juce::String (closedPort) + "/");

        InstallerModel model (true, places());
        Reports reports;
        model.addListener (&reports);
        model.start();

        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! reports.catalogues.empty(); }, waitMs));
        const auto& result = reports.catalogues.front();
        EXPECT_EQ (result.status, c.expected);
        EXPECT_EQ (result.entries.size(), c.entries);
        EXPECT_EQ (model.getCatalogue().size(), c.entries);
        EXPECT_EQ (result.hasCatalogue(), c.entries > 0);

        if (c.expected == Status::kept)
        {
            EXPECT_EQ (result.entries[0].title, "Kept");
            // The notice has to carry the time saved with the catalogue, not the time of this
            // start.
            EXPECT_EQ (result.offlineNotice(), KeptCatalogue::offlineNotice (keptTime));
        }

        if (c.expected == Status::serverError)
        {
            EXPECT_EQ (result.httpStatus, 503);
        }

        // A catalogue from the site is kept for the next start without one.
        EXPECT_EQ (kept.existsAsFile(), c.keptOnDisk || c.expected == Status::online);
        // reports is declared after model and so is destroyed first; the model must not be left
        // with a pointer to it.
        model.removeListener (&reports);
    }
}

TEST_F (InstallerModelTest, ReportsArriveOnTheMessageThreadAndPicturesComeForProductsOnly)
{
    server.server().Get (R"(/img/(\d+)\.png)", [] (const httplib::Request&, httplib::Response& res)
    {
        juce::Image image (juce::Image::RGB, 8, 8, true);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        res.set_content (static_cast<const char*> (png.getData()), png.getDataSize(), "image/png");
    });

    // Three entries with pictures, of which only the first and third are products. The manual in
    // the middle, of category 3, must not cause a picture report.
    catalogueReply = "<Downloads BaseURL=\"" + server.url ("/") + "\">"
                     "<File CAT=\"1\" Mac=\"1\" Installer=\"1\" ImageURL=\"img/0.png\" FileURL=\"files/A.pkg\">Alpha</File>"
                     "<File CAT=\"3\" Mac=\"1\" ImageURL=\"img/1.png\" FileURL=\"files/B.zip\">Beta manual</File>"
                     "<File CAT=\"2\" Mac=\"1\" ImageURL=\"img/2.png\" FileURL=\"files/C.pkg\">Gamma</File>"
                     "</Downloads>";

    InstallerModel model (true, places());
    Reports reports;
    model.addListener (&reports);
    // Set before start, so no picture can arrive without it. The first step has to run off the
    // message thread; the second is left empty.
    model.setPictureSteps ([] (PictureQueue::Picture& p) { EXPECT_FALSE (juce::MessageManager::existsAndIsCurrentThread()); p.prepared = p.picture; }, {});
    model.start();

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return reports.pictures.size() == 2; }, waitMs));
    // The wait above ends as soon as there are two pictures. The extra time lets an unwanted third
    // one arrive, without which the count below would prove nothing.
    TestSupport::pumpFor (200);
    EXPECT_TRUE (reports.allOnMessageThread);
    EXPECT_EQ (reports.pictures.size(), 2u);
    EXPECT_EQ (model.getCatalogue()[0].tileIndex, 0);
    // Tile numbers count products only: the entry at index 2 gets tile 1 because the manual is
    // passed over.
    EXPECT_EQ (model.getCatalogue()[2].tileIndex, 1);
    model.removeListener (&reports);
}

TEST_F (InstallerModelTest, TheCounterRequestDoesNotReplaceTheCatalogueRequest)
{
    InstallerModel model (true, places());
    Reports reports;
    model.addListener (&reports);
    model.start();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return reports.catalogues.size() == 1; }, waitMs));

    // A fetch of the catalogue is still on its way when a download is counted.
    catalogueDelayMs = 400;
    model.refreshCatalogue();
    // The second request has reached the server but is not yet answered, since the handler counts
    // before it sleeps.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return catalogueRequests == 2; }, waitMs));
    EXPECT_EQ (model.startDownload (1, [] { return false; }), InstallerModel::StartRefusal::none);

    // Both have to arrive: the delayed catalogue and the counter request sent in the meantime.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return reports.catalogues.size() == 2 && ! counterIds.empty(); }, waitMs));
    EXPECT_EQ (reports.catalogues[1].status, CatalogueResult::Status::online);
    // Exactly one request for the one download, with the number of index 1.
    EXPECT_EQ (counterIds, std::vector<std::string> { "101" });
    EXPECT_EQ (model.getCounterAddress(), server.url ("/") + "?a=dl&b=101");

    // Lets the download finish before the model and the server go away.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! reports.ends.empty(); }, waitMs));
    model.removeListener (&reports);
}

TEST_F (InstallerModelTest, NothingStartsWhileTheLatestDownloadIsCompleting)
{
    InstallerModel model (true, places());
    Reports reports;
    model.addListener (&reports);
    model.start();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! reports.catalogues.empty(); }, waitMs));

    std::vector<InstallerModel::StartRefusal> refusals;
    // Runs within the model's own report, so the second start is tried exactly while the first
    // download unpacks. The check for an empty list limits it to one attempt, however many
    // unpacking reports come.
    reports.onChange = [&] (const DownloadSnapshot& snapshot)
    {
        if (snapshot.state == DownloadSnapshot::State::unpacking && refusals.empty())
            refusals.push_back (model.startDownload (1, [] { return false; }));
    };

    // An archive with the installer switch on is unpacked before anything is opened.
    ASSERT_EQ (model.startDownload (0, [] { return true; }), InstallerModel::StartRefusal::none);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! reports.ends.empty(); }, waitMs));

    ASSERT_EQ (refusals.size(), 1u);
    EXPECT_EQ (refusals[0], InstallerModel::StartRefusal::stillCompleting);
    EXPECT_EQ (InstallerModel::messageFor (refusals[0]).kind, UserMessage::Kind::selfClosing);
    // The refused start leaves no job behind.
    EXPECT_EQ (model.getJobs().size(), 1);
    // The served archive holds only readme.txt, so unpacking succeeds but finds nothing to
    // install.
    EXPECT_EQ (reports.ends[0].ending, DownloadSession::Result::Ending::noPackageInArchive);
    EXPECT_TRUE (reports.allOnMessageThread);
    model.removeListener (&reports);
}

TEST_F (InstallerModelTest, TheDownloadFolderIsStoredAndTheAutomaticInstallIgnoresIt)
{
    {
        InstallerModel model (true, places());
        EXPECT_FALSE (model.downloadsToChosenFolder());
        model.chooseDownloadFolder (home / "chosen");
        EXPECT_TRUE (model.downloadsToChosenFolder());
        EXPECT_EQ (model.getDownloadFolder(), (home / "chosen").getFullPathName() + "/");
        // Writes the settings out now, so that the next model built on the same places can read
        // them.
        model.getSettings().saveIfNeeded();
    }

    // A new model has to find the folder in the stored settings, with the slash at the end. The
    // one built with false sees the same settings but does not use the folder.
    EXPECT_EQ (InstallerModel (true, places()).getDownloadFolder(), (home / "chosen").getFullPathName() + "/");
    EXPECT_FALSE (InstallerModel (false, places()).downloadsToChosenFolder());

    InstallerModel model (true, places());
    // An empty File switches the chosen folder off for this model, yet the stored path stays as it
    // was, as the last check shows.
    model.chooseDownloadFolder ({});
    EXPECT_FALSE (model.downloadsToChosenFolder());
    EXPECT_EQ (model.getSetting (InstallerModel::downloadFolderKey), (home / "chosen").getFullPathName() + "/");
}
