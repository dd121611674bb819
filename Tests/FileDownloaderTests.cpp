/*
 * Drives the resuming downloader against loopback HTTP servers that misbehave in controlled ways,
 * and checks the final status, the requests that arrived and the bytes on disk. The first group
 * uses a server with one fault per path; the soak test resumes through dozens of random cuts; the
 * last group uses a server whose file and validators change between attempts. A typical test
 * leaves a partial file with its identity beside it, starts a transfer and waits for the status,
 * then compares the server's log with the requests expected. The server handlers run apart from
 * the test, so what they share with it is guarded by a mutex.
 */
#include "TestContent.h"
#include <gtest/gtest.h>
#include <httplib.h>
#include <juce_cryptography/juce_cryptography.h>

#include <atomic>
#include <mutex>
#include <random>
#include <regex>
#include <thread>

#include "Install/OzmFileDownloaderWithResume.h"
#include "Install/ResumeIdentity.h"
#include "MessageLoop.h"
#include "StatusLog.h"
#include "TempFolder.h"
#include "TestHttpServer.h"

namespace
{
using TestSupport::makeContent;

using TestSupport::readFile;

// The size is clamped to the block, so a caller may pass the length of a received file without
// risking a read past the end.
juce::MemoryBlock prefix (const juce::MemoryBlock& block, size_t size)
{
    return juce::MemoryBlock (block.getData(), juce::jmin (size, block.getSize()));
}

/** How one response of the file server misbehaves. */
struct Behaviour
{
    // The routes below fill these fields by position, so their order matters: { true, false,
    // false, true, 20000 } sets announceLength to true and cutAfter to 20000. A new field belongs
    // at the end.
    bool honourRange = true;     // false: every request gets the whole file with 200
    bool wrongOffset = false;    // a range is answered 206 from byte 0
    bool refuseRange = false;    // a range is answered 416
    bool announceLength = true;  // false: chunked, no Content-Length
    // Counted from the start of the response body, not of the file: a resume at 4096 with a cut
    // after 16384 leaves 20480 bytes on disk. A negative value sends the whole body.
    juce::int64 cutAfter = -1;   // bytes of the body sent before the connection ends
    bool stallAtCut = false;     // at the cut, go silent until released instead of closing
};

/**
    Serves one file on loopback under several paths, each with its own
    misbehaviour, and remembers the Range header of every request.
*/
class FileServer
{
public:
    // Registers the routes before the server starts. A test picks a fault by choosing the path,
    // and the behaviour of a path stays the same for the server's life, except for /soak, which
    // stops cutting after soakDrops requests.
    explicit FileServer (juce::MemoryBlock fileContent)
        : content (std::move (fileContent))
    {
        serve ("/file", {});
        serve ("/ignores-ranges", { false });
        serve ("/wrong-offset", { true, true });
        serve ("/unsatisfiable", { true, false, true });
        serve ("/no-length", { true, false, false, false });
        serve ("/no-length-broken", { true, false, false, false, (juce::int64) content.getSize() / 2 });
        serve ("/drop", { true, false, false, true, 20000 });
        serve ("/stall", { true, false, false, true, 16384, true });
        serve ("/stall-early", { true, false, false, true, 8192, true });

        http.server().Get (R"(/status/(\d+))", [this] (const httplib::Request& req, httplib::Response& res)
        {
            record (req);
            const_cast<httplib::Request&> (req).ranges.clear();
            res.status = std::stoi (req.matches[1].str());
            res.set_content ("error page", "text/plain");
        });

        // Each step redirects to the next lower count; /redirect/0 is the file.
        http.server().Get (R"(/redirect/(\d+))", [this] (const httplib::Request& req, httplib::Response& res)
        {
            const auto remaining = std::stoi (req.matches[1].str());

            // The last step logs its request through answer(), the others through record(), so
            // /redirect/2 leaves three entries: for 2, 1 and 0.
            if (remaining == 0)
                return answer (req, res, {});

            record (req);
            res.set_redirect ("/redirect/" + std::to_string (remaining - 1));
        });

        // Sends the client to a file on the local disk.
        http.server().Get (R"(/to-local-file(/.*))", [this] (const httplib::Request& req, httplib::Response& res)
        {
            record (req);
            res.set_redirect ("file://" + req.matches[1].str());
        });

        http.server().Get ("/soak", [this] (const httplib::Request& req, httplib::Response& res)
        {
            Behaviour b;
            {
                // The lock guards the counter and the random generator and must end with this
                // block: answer() calls record(), which takes the same non-recursive mutex and
                // would deadlock.
                const std::lock_guard<std::mutex> lock (mutex);

                if (drops < soakDrops)
                {
                    ++drops;
                    // At least one byte is sent before a cut, so an attempt can make progress. A
                    // cut beyond the remaining length has no effect, because answer() clamps it.
                    b.cutAfter = std::uniform_int_distribution<juce::int64> (1, 120000) (random);
                }
            }
            answer (req, res, b);
        });

        started = http.start();
    }

    ~FileServer()
    {
        // Runs before the members are destroyed, so a handler waiting in waitForRelease() leaves
        // its loop within about 10 ms instead of holding up the shutdown.
        released = true;
    }

    juce::String url (const juce::String& path) const   { return http.url (path); }

    // Returns a copy made under the lock, since a handler may append to the log while the test
    // compares it.
    std::vector<std::string> rangeHeaders()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return ranges;
    }

    void clearLog()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ranges.clear();
    }

    int dropCount()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return drops;
    }

    // The quotes belong to the value, as HTTP writes an entity tag. It is static so that the tests
    // can store the same tag beside a partial file.
    static constexpr const char* eTag = "\"file-server-1\"";
    const juce::MemoryBlock content;
    const int soakDrops = 60;
    bool started = false;

private:
    void serve (const std::string& path, Behaviour behaviour)
    {
        // The behaviour is captured by value because the handler outlives this call.
        http.server().Get (path, [this, behaviour] (const httplib::Request& req, httplib::Response& res)
        {
            answer (req, res, behaviour);
        });
    }

    void record (const httplib::Request& req)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // A request without the header is logged as an empty string, which is why the tests expect
        // "" for a download from the start.
        ranges.push_back (req.get_header_value ("Range"));
    }

    // Answers with the file or its tail and applies the faults in b. The request is logged before
    // anything else, so a refused range appears in the log too. For "bytes=4096-" on the
    // 100000-byte file an honest answer is 206 with "bytes 4096-99999/100000" and a body of 95904
    // bytes.
    void answer (const httplib::Request& req, httplib::Response& res, Behaviour b)
    {
        record (req);

        // The server library would otherwise cut the body to the requested range
        // itself; these handlers answer exactly what they write.
        const_cast<httplib::Request&> (req).ranges.clear();

        const auto size = (juce::int64) content.getSize();
        juce::int64 start = 0;
        // Parsed from the header text, since the library's own parsed ranges have just been
        // cleared. Only the open form "bytes=N-" is recognised; anything else gets the whole file
        // with 200.
        const auto range = req.get_header_value ("Range");
        std::smatch match;

        // A strong validator, as real servers send, so that a resume can tell
        // the same file from another one.
        res.set_header ("ETag", eTag);

        if (std::regex_match (range, match, std::regex (R"(bytes=(\d+)-)")) && b.honourRange)
        {
            if (b.refuseRange)
            {
                res.status = 416;
                res.set_header ("Content-Range", "bytes */" + std::to_string (size));
                return;
            }

            // With wrongOffset the answer is still a well-formed 206, but it starts at byte 0.
            // Only a client that reads Content-Range notices.
            start = b.wrongOffset ? 0 : std::stoll (match[1].str());
            res.status = 206;
            res.set_header ("Content-Range", "bytes " + std::to_string (start) + "-"
                                                 + std::to_string (size - 1) + "/" + std::to_string (size));
        }
        else
        {
            res.status = 200;
        }

        // Points into content without copying it. That holds because content is const and lives as
        // long as the server.
        const auto* data = static_cast<const char*> (content.getData()) + start;
        const auto length = size - start;

        // Called repeatedly with the number of body bytes already sent. For /drop, the first call
        // writes min(65536, 20000) = 20000 bytes; the second finds the offset at the cut and, with
        // 80000 bytes still missing, returns false. Without a cut the end equals the length and
        // the body completes.
        auto send = [this, data, length, b] (size_t offset, httplib::DataSink& sink)
        {
            const auto end = b.cutAfter >= 0 ? juce::jmin (b.cutAfter, length) : length;

            if ((juce::int64) offset >= end)
            {
                if (b.stallAtCut)
                    waitForRelease();

                if ((juce::int64) offset < length)
                    return false;   // ends the connection with bytes missing

                // A chunked body has no length to end it, so the final chunk must be sent
                // explicitly. When it is missing, as after a cut, the client can tell that the
                // body is incomplete.
                if (! b.announceLength)
                    sink.done();

                return true;
            }

            const auto n = (size_t) juce::jmin ((juce::int64) 65536, end - (juce::int64) offset);
            return sink.write (data + offset, n);
        };

        // The provider runs after the handler has returned, so it holds its own copy of send.
        if (b.announceLength)
            res.set_content_provider ((size_t) length, "application/octet-stream",
                                      [send] (size_t offset, size_t, httplib::DataSink& sink) { return send (offset, sink); });
        else
            res.set_chunked_content_provider ("application/octet-stream",
                                              [send] (size_t offset, httplib::DataSink& sink) { return send (offset, sink); });
    }

    void waitForRelease()
    {
        // Gives up after 3000 x 10 ms = 30 s, which is longer than the downloader's inactivity
        // limit, so a timeout test sees the client give up first.
        for (int i = 0; i < 3000 && ! released; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    std::mutex mutex;
    std::vector<std::string> ranges;
    int drops = 0;
    std::mt19937_64 random { 20240601 };
    std::atomic<bool> released { false };
    // Declared last and so destroyed first, while the mutex, the log and the content that its
    // handlers use still exist.
    TestSupport::TestHttpServer http;
};

using TestSupport::StatusLog;

// Holds one server, one destination and one downloader at a time. Tests wait by pumping the
// message loop or through the status log and then look at the files.
class FileDownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.started);
    }

    void start (const juce::String& address, const juce::String& caption = {})
    {
        // An earlier downloader is destroyed only once the new one has been constructed, but
        // before the new one starts. Loops over several cases rely on this replacement.
        downloader = std::make_unique<OzmFileDownloaderWithResume> (juce::URL (address), destination, log.callback());
        // These tests look at single attempts; the automatic ones have their own tests.
        downloader->setAutomaticResume (AutomaticResume::Schedule (0.0, 0));
        downloader->StartTransfer (caption);
    }

    void startPath (const juce::String& path, const juce::String& caption = {})
    {
        start (server.url (path), caption);
    }

    juce::File partial() const   { return OzmFileDownloaderWithResume::partialFileFor (destination); }

    /** Leaves a partial file as an earlier attempt at the served file would have:
        the bytes, and beside them the served file's ETag and total length. */
    void writePartial (const juce::MemoryBlock& bytes) const
    {
        partial().deleteRecursively();
        // A fatal assertion in a helper leaves only the helper: the test is marked as failed but
        // carries on with the next statement.
        ASSERT_TRUE (partial().replaceWithData (bytes.getData(), bytes.getSize()));
        // The identity is what makes the partial file usable: bytes that nothing identifies are
        // not resumed but fetched again from the start.
        ASSERT_TRUE ((ResumeIdentity { FileServer::eTag, (juce::int64) server.content.getSize() }).write (partial()));
    }

    bool waitForPartialSize (juce::int64 size, int timeoutMs = 10000) const
    {
        return TestSupport::pumpUntil ([&] { return partial().getSize() >= size; }, timeoutMs);
    }

    TestSupport::TempFolder temp;
    StatusLog log;
    FileServer server { makeContent (100000, 7) };
    const juce::File destination = temp / "Setup.pkg";
    // Declared last, so it is destroyed before the log, the server and the temporary folder it
    // works with.
    std::unique_ptr<OzmFileDownloaderWithResume> downloader;
};
}

//==============================================================================
TEST (PartialFileName, IsTheWholeNameFollowedByPart)
{
    const juce::File folder ("/downloads");
    EXPECT_EQ (OzmFileDownloaderWithResume::partialFileFor (folder.getChildFile ("Setup.pkg")), folder.getChildFile ("Setup.pkg.part"));
    EXPECT_EQ (OzmFileDownloaderWithResume::partialFileFor (folder.getChildFile ("Suite.v2.zip")), folder.getChildFile ("Suite.v2.zip.part"));
    EXPECT_EQ (OzmFileDownloaderWithResume::partialFileFor (folder.getChildFile ("Setup")), folder.getChildFile ("Setup.part"));
    // The identity file appends to the partial file's name in turn, so the download, its part and
    // its identity differ in name and can lie side by side.
    EXPECT_EQ (ResumeIdentity::fileFor (folder.getChildFile ("Setup.pkg.part")), folder.getChildFile ("Setup.pkg.part.id"));
}

TEST_F (FileDownloaderTest, CompleteDownloadIsMovedIntoPlaceAndShownAsDone)
{
    startPath ("/file");

    EXPECT_EQ (log.waitForStatus(), "OK");
    EXPECT_EQ (readFile (destination), server.content);
    EXPECT_FALSE (partial().exists());
    EXPECT_EQ (server.rangeHeaders(), std::vector<std::string> { "" });

    // The status can arrive before the displayed caption has caught up, so the caption is polled
    // instead of read once.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return downloader->snapshot().caption == "File downloaded."; }, 2000));
    EXPECT_DOUBLE_EQ (downloader->snapshot().progress, 1.0);

    // Keeps messages running for a while after the end, so that a late display update or a second
    // status would show in the checks below.
    TestSupport::pumpFor (1200);
    EXPECT_EQ (downloader->snapshot().caption, "File downloaded.") << "the display must stop with the transfer";
    EXPECT_EQ (downloader->snapshot().state, DownloadSnapshot::State::finished);
    EXPECT_EQ (log.get().size(), 1);
}

TEST_F (FileDownloaderTest, PartialFilesAreResumedOrRestartedAsTheServerAllows)
{
    // Bytes that are not the beginning of the served file. They lie beside a valid identity, so
    // the downloader does ask for a range, and if any of them survived the restart the final
    // comparison would fail.
    const auto garbage = makeContent (4096, 99);

    struct Case
    {
        const char* name;
        const char* path;
        bool hasPartial;
        bool partialIsGenuine;
        std::vector<std::string> expectedRanges;
    };

    // Each row lists the Range header of each request in order. An entry of "" after "bytes=4096-"
    // is the second request, made from the start once the ranged answer proved unusable.
    const Case cases[] = {
        { "206 to a range: tail appended",      "/file",           true,  true,  { "bytes=4096-" } },
        { "empty partial file: no range",       "/file",           false, true,  { "" } },
        { "200 to a range: fetched anew",       "/ignores-ranges", true,  false, { "bytes=4096-", "" } },
        { "206 at the wrong offset: anew",      "/wrong-offset",   true,  false, { "bytes=4096-", "" } },
        { "416 to a range: fetched anew",       "/unsatisfiable",  true,  false, { "bytes=4096-", "" } },
        { "no announced length",                "/no-length",      false, true,  { "" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        log.clear();
        server.clearLog();
        destination.deleteFile();

        if (c.hasPartial)
            writePartial (c.partialIsGenuine ? prefix (server.content, 4096) : garbage);
        else
            writePartial ({});

        startPath (c.path);

        EXPECT_EQ (log.waitForStatus(), "OK");
        EXPECT_EQ (readFile (destination), server.content);
        EXPECT_FALSE (partial().exists());
        EXPECT_EQ (server.rangeHeaders(), c.expectedRanges);
    }
}

TEST_F (FileDownloaderTest, HttpErrorsEndWithTheCodeAndLeaveThePartialFile)
{
    const auto kept = prefix (server.content, 4096);

    struct Case { int code; bool hasPartial; };

    for (const auto& c : { Case { 404, false }, Case { 404, true }, Case { 500, true }, Case { 503, false } })
    {
        SCOPED_TRACE (juce::String (c.code) + (c.hasPartial ? " with a partial file" : " without one"));
        log.clear();
        // A failed download keeps its partial file on purpose, so without this the next case would
        // inherit it.
        partial().deleteFile();

        if (c.hasPartial)
            writePartial (kept);

        startPath ("/status/" + juce::String (c.code));

        EXPECT_EQ (log.waitForStatus(), "ERROR: Server answered " + juce::String (c.code) + ".");
        EXPECT_FALSE (destination.exists());

        // The server sends an "error page" body with the error. Neither branch may find it on
        // disk: a kept part stays unchanged and no new one appears.
        if (c.hasPartial)
            EXPECT_EQ (readFile (partial()), kept);
        else
            EXPECT_FALSE (partial().exists());
    }
}

TEST_F (FileDownloaderTest, RedirectsAreFollowedUpToFiveWithTheRangeKept)
{
    struct Case
    {
        const char* path;
        bool hasPartial;
        const char* expectedStatus;
        std::vector<std::string> expectedRanges;
    };

    // Five redirects are the limit. From /redirect/5 the requests are 5, 4, 3, 2, 1 and 0, six in
    // all, and the last gets the file. From /redirect/6 the sixth request is for /redirect/1,
    // whose 302 is then reported as the error.
    const Case cases[] = {
        { "/redirect/2", false, "OK",                          { "", "", "" } },
        { "/redirect/5", true,  "OK",                          std::vector<std::string> (6, "bytes=4096-") },
        { "/redirect/6", false, "ERROR: Server answered 302.", std::vector<std::string> (6, "") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        log.clear();
        server.clearLog();
        destination.deleteFile();
        partial().deleteFile();

        if (c.hasPartial)
            writePartial (prefix (server.content, 4096));

        startPath (c.path);

        EXPECT_EQ (log.waitForStatus(), c.expectedStatus);
        EXPECT_EQ (server.rangeHeaders(), c.expectedRanges);

        if (juce::String (c.expectedStatus) == "OK")
        {
            EXPECT_EQ (readFile (destination), server.content);
        }
        else
        {
            EXPECT_FALSE (destination.exists());
            EXPECT_FALSE (partial().exists()) << "the redirect's page must not be written";
        }
    }
}

TEST_F (FileDownloaderTest, RedirectToALocalFileIsRefused)
{
    // The file really exists, so a downloader that followed the redirect would succeed and the
    // checks below would catch it.
    const auto secret = temp.writeFile ("secret.txt", "not for the network");
    startPath ("/to-local-file" + secret.getFullPathName());

    EXPECT_EQ (log.waitForStatus(), "ERROR: Server is unreachable.");
    EXPECT_FALSE (destination.exists());
    EXPECT_FALSE (partial().exists());
}

TEST_F (FileDownloaderTest, UnreachableServerLeavesThePartialFile)
{
    // The port was in use a moment ago and is given up when the inner server goes out of scope, so
    // nothing is expected to listen there.
    int closedPort = 0;
    {
        TestSupport::TestHttpServer other;
        ASSERT_TRUE (other.start());
        closedPort = other.port();
    }

    const auto kept = prefix (server.content, 4096);
    writePartial (kept);
    start ("http://127.0.0.1:" + juce::String (closedPort) + "/file");

    EXPECT_EQ (log.waitForStatus(), "ERROR: Server is unreachable.");
    EXPECT_EQ (readFile (partial()), kept);
    EXPECT_FALSE (destination.exists());
}

TEST_F (FileDownloaderTest, PartialFileThatCannotBeWrittenIsAnError)
{
    // A folder in the partial file's place makes opening it for writing fail. The downloader must
    // report that and leave the folder alone.
    ASSERT_TRUE (partial().createDirectory());
    startPath ("/file");

    EXPECT_EQ (log.waitForStatus(), "ERROR: Cannot write to temp file.");
    EXPECT_TRUE (partial().isDirectory());
    EXPECT_FALSE (destination.exists());
}

TEST_F (FileDownloaderTest, FailedFinalMoveIsAnErrorNotOK)
{
    // A destination that is a folder with something in it cannot be replaced.
    temp.writeFile ("Setup.pkg/inside.txt", "occupied");
    startPath ("/file");

    const auto status = log.waitForStatus();
    // Only the beginning is compared, so the test does not depend on the exact wording of the move
    // error.
    EXPECT_TRUE (status.startsWith ("ERROR: ")) << status;
    EXPECT_EQ (readFile (partial()), server.content) << "the finished bytes stay for another attempt";
}

TEST_F (FileDownloaderTest, ConnectionBrokenOffIsAbortedAndKeepsTheBytes)
{
    // The first path announces 100000 bytes and breaks after 20000. The second announces no length
    // and breaks after 50000 without the final chunk, so there the missing end is the only sign of
    // a loss.
    for (const auto* path : { "/drop", "/no-length-broken" })
    {
        SCOPED_TRACE (path);
        log.clear();
        partial().deleteFile();
        startPath (path);

        EXPECT_EQ (log.waitForStatus(), "ABORTED");
        EXPECT_FALSE (destination.exists());
        const auto kept = readFile (partial());
        // Bounds instead of an exact size, because the test does not rely on how much had reached
        // the disk when the connection broke. Whatever is kept must match the file's beginning, or
        // a later resume would build on wrong bytes.
        EXPECT_GT (kept.getSize(), 0u);
        EXPECT_LT (kept.getSize(), server.content.getSize());
        EXPECT_EQ (kept, prefix (server.content, kept.getSize()));
    }
}

TEST_F (FileDownloaderTest, StopEndsWithAbortedAndKeepsTheBytes)
{
    startPath ("/stall");
    // Waits until everything the server will send is on disk, so the stop hits a silent connection
    // and the kept size is exact.
    ASSERT_TRUE (waitForPartialSize (16384));

    const auto stopped = juce::Time::getMillisecondCounterHiRes();
    downloader->StopTransfer();

    EXPECT_EQ (log.waitForStatus(), "ABORTED");
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - stopped, 5000.0) << "a stop must not wait for the stalled server";
    EXPECT_EQ (readFile (partial()), prefix (server.content, 16384));
}

TEST_F (FileDownloaderTest, DestructionMidTransferIsQuietPromptAndKeepsThePartialFile)
{
    startPath ("/stall");
    ASSERT_TRUE (waitForPartialSize (16384));

    const auto before = juce::Time::getMillisecondCounterHiRes();
    // Destroys the downloader while its transfer still waits for data. It has to end that transfer
    // promptly, and no status may follow.
    downloader.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 3000.0);

    // Gives a status that had already been queued the chance to arrive, which would break the
    // silence expected here.
    TestSupport::pumpFor (300);
    EXPECT_TRUE (log.get().isEmpty()) << log.get().joinIntoString (", ");
    EXPECT_EQ (readFile (partial()), prefix (server.content, 16384));

    // The next attempt asks for the rest only.
    server.clearLog();
    startPath ("/file");
    EXPECT_EQ (log.waitForStatus(), "OK");
    EXPECT_EQ (server.rangeHeaders(), std::vector<std::string> { "bytes=16384-" });
    EXPECT_EQ (readFile (destination), server.content);
}

TEST_F (FileDownloaderTest, ProgressLabelShowsCaptionKilobytesSpeedAndFraction)
{
    writePartial (prefix (server.content, 4096));
    startPath ("/stall", "Downloading Suite - ");   // sends 16384 bytes of the tail, then goes silent

    // The caption reads "Downloading" until the first counters replace it.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return downloader->snapshot().caption != "Downloading"; }, 3000));

    const auto shown = downloader->snapshot();
    // 4096 kept bytes plus 16384 received make 20480, shown as 20 KB. The speed counts only what
    // this attempt received, 16384 / 1024 = 16 KB. The double space comes from the caption's own
    // trailing space and the one before the counters.
    EXPECT_EQ (shown.caption, "Downloading Suite -  20 KB (16 KB/s)");
    EXPECT_DOUBLE_EQ (shown.progress, 20480.0 / 100000.0);

    downloader->StopTransfer();
    EXPECT_EQ (log.waitForStatus(), "ABORTED");
}

TEST_F (FileDownloaderTest, SilentServerEndsWithTimeoutAfterTheInactivityLimit)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    startPath ("/stall-early");

    // The wait exceeds the upper bound checked below, so a limit that is too long shows up as a
    // wrong duration or status instead of hanging the test.
    EXPECT_EQ (log.waitForStatus (30000), "TIMEOUT");
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    EXPECT_GE (seconds, 14.5);
    EXPECT_LE (seconds, 19.0);
    EXPECT_EQ (readFile (partial()), prefix (server.content, 8192));
}

//==============================================================================
TEST (FileDownloaderSoak, ManyDropsAtRandomOffsetsEndByteIdentical)
{
    TestSupport::TempFolder temp;
    StatusLog log;
    FileServer server (makeContent (6 * 1024 * 1024 + 123, 42));
    ASSERT_TRUE (server.started);

    const auto destination = temp / "Suite.zip";
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 120000.0;
    juce::StringArray statuses;

    // Two limits keep a broken resume from looping forever: 200 attempts and two minutes. Each
    // pass makes a new downloader, so what carries over is only what the previous one left on
    // disk.
    for (int attempt = 0; attempt < 200 && juce::Time::getMillisecondCounterHiRes() < deadline; ++attempt)
    {
        log.clear();
        OzmFileDownloaderWithResume downloader (juce::URL (server.url ("/soak")), destination, log.callback());
        downloader.setAutomaticResume (AutomaticResume::Schedule (0.0, 0));   // every resume by hand
        downloader.StartTransfer ({});
        const auto status = log.waitForStatus (20000);
        statuses.add (status);

        // Only a broken connection is worth another attempt. Success ends the loop, and any other
        // status would show up in the check of the last entry.
        if (status != "ABORTED")
            break;
    }

    EXPECT_EQ (statuses[statuses.size() - 1], "OK");
    EXPECT_GE (server.dropCount(), 50);
    // Each dropped request ends one attempt, and one more completes the file: 60 drops give 61
    // statuses.
    EXPECT_EQ (statuses.size(), server.dropCount() + 1);

    const auto received = readFile (destination);
    EXPECT_EQ (received.getSize(), server.content.getSize());
    EXPECT_EQ (juce::SHA256 (received).toHexString(), juce::SHA256 (server.content).toHexString());
}

//==============================================================================
namespace
{
/**
    A file on loopback whose content and ETag the test can change, answering
    ranges the way it is told: honestly (with If-Range), with a body cut short,
    with a total other than the file's, or with numbers that do not fit.
*/
class ChangingFileServer
{
public:
    // These faults apply to ranged answers only. A request without a range gets the whole file,
    // which is what lets a downloader recover by starting over.
    enum class RangeAnswer { honest, shortBody, wrongTotal, hugeStart, wrongEnd };

    ChangingFileServer()
    {
        http.server().Get (R"(/files/(.+))", [this] (const httplib::Request& req, httplib::Response& res)
        {
            const_cast<httplib::Request&> (req).ranges.clear();

            // Held while the whole answer is built, so serve() cannot exchange the content or the
            // validators halfway through.
            const std::lock_guard<std::mutex> lock (mutex);
            // Logged as Range, a bar, then If-Range. A plain request from the start therefore
            // appears as "|".
            requests.push_back (req.get_header_value ("Range") + "|" + req.get_header_value ("If-Range"));

            const auto size = (juce::int64) content.getSize();

            if (! eTag.empty())
                res.set_header ("ETag", eTag);

            if (! lastModified.empty())
                res.set_header ("Last-Modified", lastModified);

            std::smatch match;
            const auto range = req.get_header_value ("Range");
            const auto ifRange = req.get_header_value ("If-Range");

            juce::int64 start = 0;
            // The range is honoured if no condition was sent, if the condition equals a validator
            // of the current file, or if the server is told to ignore it. Otherwise the client
            // gets the whole file with 200, as HTTP defines for If-Range.
            const auto ifRangeHolds = ifRange.empty() || ignoreIfRange
                                       || (! eTag.empty() && ifRange == eTag)
                                       || (! lastModified.empty() && ifRange == lastModified);

            if (std::regex_match (range, match, std::regex (R"(bytes=(\d+)-)")) && ifRangeHolds)
            {
                start = std::stoll (match[1].str());
                res.status = 206;

                // For the 50000-byte file, wrongTotal claims 50001 bytes and wrongEnd a last byte
                // of 49998. The first byte claimed by hugeStart is about 10^20, more than a 64-bit
                // integer can hold.
                const auto total = answer == RangeAnswer::wrongTotal ? size + 1 : size;
                const auto last = answer == RangeAnswer::wrongEnd ? size - 2 : size - 1;
                const auto first = answer == RangeAnswer::hugeStart ? std::string ("99999999999999999999")
                                                                    : std::to_string (start);
                res.set_header ("Content-Range", "bytes " + first + "-" + std::to_string (last) + "/" + std::to_string (total));
            }
            else
            {
                res.status = 200;
            }

            // A copy, so the bytes being sent stay valid when serve() replaces the content after
            // the lock is released.
            auto body = std::string (static_cast<const char*> (content.getData()) + start, (size_t) (size - start));

            if (res.status == 206 && answer == RangeAnswer::shortBody)
            {
                // Announces the whole tail but ends the connection half-way.
                const auto announced = body.size();
                // A resume at 20000 announces 30000 bytes and gets 15000 before the provider
                // returns false and the connection ends.
                body.resize (body.size() / 2);
                res.set_content_provider (announced, "application/octet-stream",
                                          [body] (size_t offset, size_t, httplib::DataSink& sink)
                                          {
                                              if (offset >= body.size())
                                                  return false;

                                              return sink.write (body.data() + offset, body.size() - offset);
                                          });
                return;
            }

            res.set_content (body, "application/octet-stream");
        });

        started = http.start();
    }

    // Resets the whole state, including the request log and the options set by
    // serveWithValidators(), so each call starts a fresh scenario.
    void serve (juce::MemoryBlock newContent, const std::string& newTag, RangeAnswer newAnswer = RangeAnswer::honest)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        content = std::move (newContent);
        eTag = newTag;
        lastModified.clear();
        ignoreIfRange = false;
        answer = newAnswer;
        requests.clear();
    }

    /** Serves the content with the given validators (an empty one is not
        sent); `answers206Regardless` answers a range with 206 whatever
        If-Range says, as some servers and proxies do. */
    void serveWithValidators (juce::MemoryBlock newContent, const std::string& newTag, const std::string& newLastModified,
                              bool answers206Regardless)
    {
        // serve() takes and releases the mutex itself, so it must be called before the lock below.
        // It also clears the two fields set there, which rules out the reverse order.
        serve (std::move (newContent), newTag);
        const std::lock_guard<std::mutex> lock (mutex);
        lastModified = newLastModified;
        ignoreIfRange = answers206Regardless;
    }

    std::vector<std::string> log()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return requests;
    }

    juce::String url (const juce::String& path) const   { return http.url (path); }

    bool started = false;

private:
    std::mutex mutex;
    juce::MemoryBlock content;
    std::string eTag, lastModified;
    bool ignoreIfRange = false;
    RangeAnswer answer = RangeAnswer::honest;
    std::vector<std::string> requests;
    TestSupport::TestHttpServer http;
};

// Each test plants a partial file from an earlier attempt, chooses what the server holds by now,
// downloads once and compares the result with the server's log.
class ResumeIntegrityTest : public ::testing::Test
{
protected:
    void SetUp() override   { ASSERT_TRUE (server.started); }

    /** Downloads the path into the file; returns the status. */
    juce::String download (const juce::String& path, const juce::File& file, std::optional<Sha256Digest> digest = {})
    {
        log.clear();
        // The downloader lives for this one call, so consecutive downloads share nothing but the
        // files on disk.
        OzmFileDownloaderWithResume downloader (juce::URL (server.url (path)), file, log.callback());
        downloader.setAutomaticResume (AutomaticResume::Schedule (0.0, 0));   // every resume by hand
        downloader.setExpectedDigest (digest);
        downloader.StartTransfer ({});
        return log.waitForStatus (20000);
    }

    /** Leaves a partial file as an earlier attempt would have: the first bytes and their identity. */
    void leavePartial (const juce::File& file, const juce::MemoryBlock& bytes, const juce::String& tag, juce::int64 total)
    {
        const auto partial = OzmFileDownloaderWithResume::partialFileFor (file);
        ASSERT_TRUE (partial.replaceWithData (bytes.getData(), bytes.getSize()));
        // The tag may be an ETag or a Last-Modified date, whichever the test stores; it is the
        // value expected back in If-Range. An empty tag with a total of -1 means that nothing is
        // known.
        ASSERT_TRUE ((ResumeIdentity { tag, total }).write (partial));
    }

    TestSupport::TempFolder temp;
    StatusLog log;
    ChangingFileServer server;
    // Equal in size, so a change on the server cannot be noticed by length alone.
    const juce::MemoryBlock first = makeContent (50000, 1), second = makeContent (50000, 2);
};
}

TEST_F (ResumeIntegrityTest, TheIdentityIsKeptAndSentBackAsIfRange)
{
    const auto file = temp / "Setup.pkg";
    server.serve (first, "\"v1\"");
    leavePartial (file, prefix (first, 1000), {}, -1);     // nothing known about its total

    // A partial file that nothing identifies is not resumed.
    EXPECT_EQ (download ("/files/Setup.pkg", file), "OK");
    EXPECT_EQ (server.log(), std::vector<std::string> { "|" });
    EXPECT_EQ (readFile (file), first);
    // The identity must go with the finished partial file, or it could later be taken to describe
    // another one.
    EXPECT_FALSE (ResumeIdentity::fileFor (OzmFileDownloaderWithResume::partialFileFor (file)).exists());

    // An honest resume sends the stored ETag along with the range.
    file.deleteFile();
    server.serve (first, "\"v1\"");
    leavePartial (file, prefix (first, 1000), "\"v1\"", 50000);
    EXPECT_EQ (download ("/files/Setup.pkg", file), "OK");
    EXPECT_EQ (server.log(), std::vector<std::string> { "bytes=1000-|\"v1\"" });
    EXPECT_EQ (readFile (file), first);
}

TEST_F (ResumeIntegrityTest, AFileChangedOnTheServerWithTheSameSizeStartsAnew)
{
    const auto file = temp / "Setup.pkg";
    leavePartial (file, prefix (first, 20000), "\"v1\"", 50000);
    server.serve (second, "\"v2\"");

    EXPECT_EQ (download ("/files/Setup.pkg", file), "OK");
    EXPECT_EQ (readFile (file), second) << "the old file's beginning was spliced to the new file's end";
    // The stored "v1" no longer matches, so the server answers the range with the whole file, and
    // the downloader asks again without a range. The extra parentheses keep the macro from
    // splitting the list at its comma.
    EXPECT_EQ (server.log(), (std::vector<std::string> { "bytes=20000-|\"v1\"", "|" }));
}

TEST_F (ResumeIntegrityTest, FilesWhoseNamesDifferOnlyInTheExtensionKeepApart)
{
    const auto package = temp / "Setup.pkg", archive = temp / "Setup.zip";
    EXPECT_NE (OzmFileDownloaderWithResume::partialFileFor (package), OzmFileDownloaderWithResume::partialFileFor (archive));
    EXPECT_EQ (OzmFileDownloaderWithResume::partialFileFor (package), temp / "Setup.pkg.part");

    leavePartial (package, prefix (first, 20000), "\"v1\"", 50000);
    server.serve (second, "\"v2\"");

    EXPECT_EQ (download ("/files/Setup.zip", archive), "OK");
    EXPECT_EQ (server.log(), std::vector<std::string> { "|" });
    EXPECT_EQ (readFile (archive), second);
    // The other file's partial bytes are untouched, so its own download can still be resumed.
    EXPECT_EQ (readFile (OzmFileDownloaderWithResume::partialFileFor (package)), prefix (first, 20000));
}

TEST_F (ResumeIntegrityTest, RangedAnswersThatDoNotFitThePartialFileAreRefused)
{
    struct Case { const char* name; ChangingFileServer::RangeAnswer answer; const char* status; std::vector<std::string> requests; };

    // The first three answers contradict the stored total of 50000 or the requested start of
    // 20000, so they are dropped and the file is fetched whole. The short body comes with correct
    // headers and fails only while it arrives, hence one request and an aborted transfer.
    const Case cases[] = {
        { "a total other than the stored one", ChangingFileServer::RangeAnswer::wrongTotal, "OK",      { "bytes=20000-|\"v1\"", "|" } },
        { "an end before the last byte",       ChangingFileServer::RangeAnswer::wrongEnd,   "OK",      { "bytes=20000-|\"v1\"", "|" } },
        { "a start that does not fit",         ChangingFileServer::RangeAnswer::hugeStart,  "OK",      { "bytes=20000-|\"v1\"", "|" } },
        { "a body cut short",                  ChangingFileServer::RangeAnswer::shortBody,  "ABORTED", { "bytes=20000-|\"v1\"" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp / "Setup.pkg";
        file.deleteFile();
        leavePartial (file, prefix (first, 20000), "\"v1\"", 50000);
        server.serve (first, "\"v1\"", c.answer);

        EXPECT_EQ (download ("/files/Setup.pkg", file), c.status);
        EXPECT_EQ (server.log(), c.requests);

        if (juce::String (c.status) == "OK")
            EXPECT_EQ (readFile (file), first);
        else
            EXPECT_FALSE (file.exists()) << "a short body must never count as complete";
    }
}

TEST_F (ResumeIntegrityTest, ALinkInThePartialFilesPlaceIsRemovedNotFollowed)
{
    const auto file = temp / "Setup.pkg";
    const auto partial = OzmFileDownloaderWithResume::partialFileFor (file);
    const auto victim = temp.writeFile ("victim.txt", "precious");
    // Creates the link at the partial file's path, pointing at the victim. Writing or appending
    // through it would change the victim's content.
    ASSERT_TRUE (victim.createSymbolicLink (partial, true));
    ASSERT_TRUE ((ResumeIdentity { "\"v1\"", 50000 }).write (partial));
    server.serve (first, "\"v1\"");

    EXPECT_EQ (download ("/files/Setup.pkg", file), "OK");
    EXPECT_EQ (victim.loadFileAsString(), "precious");
    EXPECT_FALSE (file.isSymbolicLink());
    EXPECT_EQ (readFile (file), first);
    // No range is asked for although a valid identity lies beside the link: the link's target does
    // not count as bytes already received.
    EXPECT_EQ (server.log(), std::vector<std::string> { "|" });
}

TEST_F (ResumeIntegrityTest, ARangedAnswerIsTakenOnlyForTheStoredVersion)
{
    // The file is replaced on the server by another of the same size; the
    // partial file holds the first 20000 bytes of the old one.
    const std::string lm1 = "Tue, 01 Dec 2026 10:00:00 GMT", lm2 = "Tue, 01 Dec 2026 10:00:07 GMT";
    // The digest of the new file, so a file made from the old beginning and the new tail cannot
    // match it.
    const auto newDigest = Sha256::of (second.getData(), second.getSize());
    const auto* mismatch = OzmFileDownloaderWithResume::checksumMismatchStatus;

    struct Case
    {
        const char* name;
        std::string storedValidator;
        bool replaced;                  // the server has the second file by now
        std::string eTag, lastModified; // what the server sends
        bool answers206Regardless;
        bool digestPublished;
        const char* status;
        std::vector<std::string> requests;
    };

    // A 206 alone proves nothing: in the first two rows the validator sent differs from the stored
    // one, and the download starts over. With no validator on either side a range is requested
    // only if a digest can judge the result, as in the fourth row. The last two rows resume
    // because the stored validator matches what the server sends.
    const Case cases[] = {
        { "206 whatever If-Range says, new ETag",      "\"v1\"", true,  "\"v2\"", "",  true,  false, "OK",     { "bytes=20000-|\"v1\"", "|" } },
        { "206 whatever If-Range says, new date",      lm1,      true,  "",       lm2, true,  false, "OK",     { "bytes=20000-|" + lm1, "|" } },
        { "no validators and no digest: from zero",    "",       true,  "",       "",  true,  false, "OK",     { "|" } },
        { "no validators, the digest decides",         "",       true,  "",       "",  true,  true,  mismatch, { "bytes=20000-|" } },
        { "same date stored and sent: resumed",        lm1,      false, "",       lm1, false, false, "OK",     { "bytes=20000-|" + lm1 } },
        { "same ETag stored and sent: resumed",        "\"v1\"", false, "\"v1\"", lm1, true,  false, "OK",     { "bytes=20000-|\"v1\"" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp / "Setup.pkg";
        file.deleteFile();
        leavePartial (file, prefix (first, 20000), c.storedValidator, 50000);
        server.serveWithValidators (c.replaced ? second : first, c.eTag, c.lastModified, c.answers206Regardless);

        const auto digest = c.digestPublished ? std::optional<Sha256Digest> (newDigest) : std::nullopt;
        EXPECT_EQ (download ("/files/Setup.pkg", file, digest), c.status);
        EXPECT_EQ (server.log(), c.requests);

        if (juce::String (c.status) == "OK")
        {
            EXPECT_EQ (readFile (file), c.replaced ? second : first) << "two versions joined";
        }
        else
        {
            // The spliced file never reaches the destination, and the next
            // attempt starts from zero and gets the new file.
            EXPECT_FALSE (file.exists());
            // Serving again empties the log, so the single "|" below shows that the mismatch also
            // discarded the partial file instead of leaving it to be resumed.
            server.serveWithValidators (second, c.eTag, c.lastModified, c.answers206Regardless);
            EXPECT_EQ (download ("/files/Setup.pkg", file, digest), "OK");
            EXPECT_EQ (server.log(), std::vector<std::string> { "|" });
            EXPECT_EQ (readFile (file), second);
        }
    }
}

TEST_F (ResumeIntegrityTest, ACompleteCheckedPartThatCouldNotBeMovedIsNotDownloadedAgain)
{
    const auto file = temp / "Setup.pkg";
    const auto digest = Sha256::of (first.getData(), first.getSize());
    server.serve (first, "\"v1\"");

    // The first attempt cannot move the finished file: a folder with something in it stands there.
    temp.writeFile ("Setup.pkg/inside.txt", "occupied");
    // The transfer and the check succeed here and only the move fails, so the whole file stays
    // under its partial name.
    EXPECT_TRUE (download ("/files/Setup.pkg", file, digest).startsWith ("ERROR: Cannot move"));
    EXPECT_EQ (readFile (OzmFileDownloaderWithResume::partialFileFor (file)), first);

    // Once the place is free, the kept part is checked and moved without a request.
    ASSERT_TRUE (file.deleteRecursively());
    server.serve (first, "\"v1\"");
    EXPECT_EQ (download ("/files/Setup.pkg", file, digest), "OK");
    // The digest alone can prove the kept part complete, so the server is not asked at all.
    EXPECT_EQ (server.log(), std::vector<std::string> {});
    EXPECT_EQ (readFile (file), first);

    // Without a digest, only its last byte is asked for again, with the validator.
    file.deleteFile();
    // The part is complete, but without a digest nothing on disk proves it. A range from 50000
    // would begin past the end, so the request starts at the last byte, 49999, and the answer
    // confirms the version and the total.
    leavePartial (file, first, "\"v1\"", 50000);
    EXPECT_EQ (download ("/files/Setup.pkg", file), "OK");
    EXPECT_EQ (server.log(), std::vector<std::string> { "bytes=49999-|\"v1\"" });
    EXPECT_EQ (readFile (file), first);
}
