/*
 * Runs a download session against an in-process server and checks what it reports, in which order,
 * and what it leaves on disk. The fixture hooks two callbacks that append to the changes and
 * results vectors; a test starts the session, pumps the message loop until a result arrives and
 * then reads both vectors, the partial file and the destination. The server's plan decides how a
 * connection behaves, so the tests set it before they start the session.
 */
#include "TestContent.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>
#include <vector>

#include "Install/DownloadSession.h"
#include "DroppingFileServer.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"

// A download session without any window: what it reports while the file
// arrives, a stop by the user, and nothing reported once it has gone.

namespace
{
using TestSupport::makeContent;

using TestSupport::readFile;

/** A session of the dropping server's file into a fresh folder, recording what it reports. */
class DownloadSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test waits for a
        // server that did not come up.
        ASSERT_TRUE (server.started);

        // The finished file is revealed through the opener: one that does nothing.
        environment.set ("TARNWICK_OPEN_COMMAND", "true");
    }

    void TearDown() override
    {
        // The session is destroyed here and not left to the member destructors: its callbacks
        // write to changes and results, which are declared after it and would therefore be
        // destroyed before it.
        server.release();
        session.reset();
    }

    // The default schedule (0.0, 0) leaves out automatic retries, so a test sees a single attempt
    // unless it passes another one. The fixture owns the session, and the returned reference
    // dangles once session is reset or replaced.
    DownloadSession& makeSession (const juce::File& target, AutomaticResume::Schedule schedule = AutomaticResume::Schedule (0.0, 0))
    {
        FileListStruct entry;
        entry.title = "Suite";
        entry.FileURL = server.url();

        DownloadSession::Context context;
        context.retrySchedule = schedule;

        session = std::make_unique<DownloadSession> (entry, target, false, std::move (context));
        session->onChanged = [this] (const DownloadSnapshot& s) { changes.push_back (s); };
        session->onFinished = [this] (const DownloadSession::Result& r) { results.push_back (r); };
        return *session;
    }

    bool waitForEnd (int timeoutMs = 20000)
    {
        return TestSupport::pumpUntil ([this] { return ! results.empty(); }, timeoutMs);
    }

    juce::File partial() const  { return OzmFileDownloaderWithResume::partialFileFor (destination); }

    TestSupport::TempFolder temp;
    TestSupport::DroppingFileServer server { makeContent (300000, 300000) };
    const juce::File destination = temp / "Suite.pkg";
    std::unique_ptr<DownloadSession> session;
    std::vector<DownloadSnapshot> changes;
    std::vector<DownloadSession::Result> results;
    TestSupport::ScopedEnvironment environment;
};
}

TEST_F (DownloadSessionTest, TheProgressLineWhileTheFileArrivesAndWhileARetryWaits)
{
    // 200 KB at 100 KB/s, then the connection breaks; the rest after the first wait (1 s).
    server.plan = [] (int number, juce::int64) -> TestSupport::DroppingFileServer::Plan
    {
        // At 100 KB/s these 200000 bytes take about two seconds, which leaves time for reports
        // with counters before the connection breaks.
        if (number == 0)
            return { 200000, false, true, 100000 };

        return {};
    };

    makeSession (destination, AutomaticResume::Schedule()).start();
    ASSERT_TRUE (waitForEnd());

    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].ending, DownloadSession::Result::Ending::revealed);
    EXPECT_EQ (readFile (destination), server.content);

    using State = DownloadSnapshot::State;
    const auto total = (juce::int64) server.content.getSize();

    struct Expected
    {
        const char* what;
        std::regex caption;
        State state;
    };

    // In this order, each reported at least once.
    const Expected expected[] = {
        { "the start",      std::regex (R"(Downloading)"),                                          State::downloading },
        { "the counters",   std::regex (R"(Downloading Suite -  \d+ KB \(\d+ KB/s\))"),             State::downloading },
        { "the retry wait", std::regex (R"(Connection lost - retrying in 1 s \(attempt 1 of 5\))"), State::downloading },
        { "the end",        std::regex (R"(File downloaded\.)"),                                    State::downloading },
        { "the session",    std::regex (R"(File downloaded\.)"),                                    State::finished },
    };

    // A cursor into changes that only moves forward, which is what enforces the order. It stays on
    // a matched report for the next row, but no report can satisfy two rows, since neighbouring
    // rows differ in caption or state.
    size_t next = 0;

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.what);

        while (next < changes.size()
                && ! (std::regex_match (changes[next].caption.toStdString(), e.caption) && changes[next].state == e.state))
            ++next;

        ASSERT_LT (next, changes.size()) << "not reported, or out of order";
    }

    // Every report of the counters tells the same bytes in its numbers and on its bar.
    for (const auto& c : changes)
    {
        // Captions without a speed carry no counters to compare.
        if (! c.caption.contains ("KB/s"))
            continue;

        SCOPED_TRACE (c.caption);
        EXPECT_EQ (c.totalBytes, total);
        EXPECT_GT (c.bytesDone, 0);
        EXPECT_LE (c.bytesDone, total);
        // Reads the number behind the dash back out of the caption. It is whole kilobytes rounded
        // down: 200000 bytes show as 195, because 200000 / 1024 is 195.3.
        EXPECT_EQ (c.caption.fromFirstOccurrenceOf ("-  ", false, false).getLargeIntValue(), c.bytesDone / 1024);
        EXPECT_DOUBLE_EQ (c.progress, (double) c.bytesDone / (double) total);
    }

    EXPECT_DOUBLE_EQ (changes.back().progress, 1.0);

    // Nothing is reported twice in a row.
    for (size_t i = 1; i < changes.size(); ++i)
        EXPECT_NE (changes[i], changes[i - 1]) << changes[i].caption;
}

TEST_F (DownloadSessionTest, AStopKeepsThePartialFileAndEndsAsAnInterruptedDownload)
{
    server.plan = [] (int, juce::int64) -> TestSupport::DroppingFileServer::Plan { return { 65536, true }; };

    auto& s = makeSession (destination);
    s.start();
    // Stops only once the 65536 planned bytes are on disk, so the stop meets a stalled connection
    // and the size of the partial file is exact.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return partial().getSize() == 65536; }, 10000));

    s.stop();
    ASSERT_TRUE (waitForEnd (5000)) << "a stop must not wait for the stalled server";

    ASSERT_EQ (results.size(), 1u);
    const auto& result = results[0];
    EXPECT_EQ (result.ending, DownloadSession::Result::Ending::failed);
    EXPECT_EQ (result.outcome.kind, DownloadOutcome::Kind::stopped);
    ASSERT_TRUE (result.message.has_value());
    EXPECT_EQ (result.message->kind, UserMessage::Kind::selfClosing);
    EXPECT_EQ (result.message->title, "DOWNLOAD INTERRUPTED");

    EXPECT_EQ (s.getState(), DownloadSession::State::finished);
    EXPECT_EQ (changes.back().state, DownloadSession::State::finished);
    EXPECT_EQ (readFile (partial()), juce::MemoryBlock (server.content.getData(), 65536));
    EXPECT_FALSE (destination.exists());
    EXPECT_EQ (server.requests().size(), 1u);
}

// The session reports through the message loop, so a report can still be queued when the session
// is destroyed. Each case queues one, keeps or destroys the session, and only then lets messages
// run.
TEST_F (DownloadSessionTest, WhatWasPostedRunsOnlyWhileTheSessionLives)
{
    struct Case
    {
        const char* what;
        bool canStart;          // false: no usable file name, reported after start() returns
        bool keepSession;
    };

    const Case cases[] = {
        { "cannot start, kept",     false, true },
        { "cannot start, gone",     false, false },
        { "transfer ended, gone",   true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        changes.clear();
        results.clear();
        destination.deleteFile();

        auto& s = makeSession (c.canStart ? destination : juce::File());
        s.start();
        EXPECT_TRUE (results.empty()) << "reported from inside start()";

        // Sleeps instead of pumping, for at most 1000 x 10 ms = 10 s, so that the outcome stays
        // queued until the session is gone.
        if (c.canStart)
        {
            // The transfer ends and posts its outcome while no message is handled.
            for (int i = 0; i < 1000 && s.getDownloader()->snapshot().state != DownloadSnapshot::State::finished; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));

            ASSERT_EQ (s.getDownloader()->snapshot().state, DownloadSnapshot::State::finished);
            // The state can read finished slightly before the outcome has been posted; the extra
            // wait lets the post happen.
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }

        // Reports made before this point are legitimate; only growth after the session's
        // destruction would be wrong.
        const auto changesBefore = changes.size();

        // The reference s dangles from here on and is not used again in this pass.
        if (! c.keepSession)
            session.reset();

        TestSupport::pumpFor (300);

        if (c.keepSession)
        {
            ASSERT_EQ (results.size(), 1u);
            EXPECT_EQ (results[0].outcome.kind, DownloadOutcome::Kind::invalidName);
            ASSERT_TRUE (results[0].message.has_value());
            EXPECT_EQ (results[0].message->title, "DOWNLOAD ERROR");
        }
        else
        {
            EXPECT_TRUE (results.empty());
            EXPECT_EQ (changes.size(), changesBefore);
        }
    }
}
