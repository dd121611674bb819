#include "TestContent.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include <random>
#include <regex>

#include "Install/OzmFileDownloaderWithResume.h"
#include "Network/AutomaticResume.h"
#include "Network/TimeLeftEstimator.h"
#include "DroppingFileServer.h"
#include "MessageLoop.h"
#include "StatusLog.h"
#include "TempFolder.h"

TEST (AutomaticResume, TheProgramWaitsOneTwoFourEightAndSixteenSeconds)
{
    EXPECT_EQ (AutomaticResume::maxAttempts, 5);

    const int expected[] = { 1, 2, 4, 8, 16 };

    for (int attempt = 1; attempt <= 5; ++attempt)
        EXPECT_EQ (AutomaticResume::waitSecondsBefore (attempt), expected[attempt - 1]);

    EXPECT_EQ (AutomaticResume::waitSecondsBefore (0), 0);
    EXPECT_EQ (AutomaticResume::waitSecondsBefore (6), 0);

    const AutomaticResume::Schedule realTime;
    EXPECT_EQ (realTime.scaledWaitMilliseconds (1), 1000);
    EXPECT_EQ (realTime.scaledWaitMilliseconds (5), 16000);
}

TEST (AutomaticResume, ProgressText)
{
    EXPECT_EQ (AutomaticResume::waitingText (16, 5), "Connection lost - retrying in 16 s (attempt 5 of 5)");
    EXPECT_EQ (AutomaticResume::waitingText (1, 1), "Connection lost - retrying in 1 s (attempt 1 of 5)");
}

TEST (AutomaticResume, AttemptsRunOutAfterFiveAndStartAgainAfterAReset)
{
    AutomaticResume::Schedule schedule (0.0);

    for (int attempt = 1; attempt <= 5; ++attempt)
    {
        ASSERT_TRUE (schedule.hasAttemptsLeft());
        EXPECT_EQ (schedule.beginNextAttempt(), attempt);
    }

    EXPECT_FALSE (schedule.hasAttemptsLeft());
    schedule.reset();
    EXPECT_TRUE (schedule.hasAttemptsLeft());
    EXPECT_EQ (schedule.beginNextAttempt(), 1);
}

TEST (AutomaticResume, AWaitCountsDownTheRealSecondsAndLastsItsScaledTime)
{
    const AutomaticResume::Schedule schedule (0.1);    // 4 s become 400 ms
    std::vector<int> announced;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (schedule.wait (3, [] { return true; }, [&] (int s) { announced.push_back (s); }));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_GE (elapsed, 399.0);
    ASSERT_FALSE (announced.empty());
    EXPECT_EQ (announced.front(), 4);
    EXPECT_EQ (announced.back(), 1);
    EXPECT_TRUE (std::is_sorted (announced.rbegin(), announced.rend()));
    EXPECT_TRUE (std::adjacent_find (announced.begin(), announced.end()) == announced.end()) << "each second once";
}

TEST (AutomaticResume, AStopEndsTheWaitAtOnce)
{
    const AutomaticResume::Schedule realTime;          // a real 16 s wait
    std::atomic<bool> keepRunning { true };
    std::vector<int> announced;

    std::thread stopper ([&] { juce::Thread::sleep (100); keepRunning = false; });

    const auto waitedToTheEnd = realTime.wait (5, [&] { return keepRunning.load(); },
                                               [&] (int s) { announced.push_back (s); });
    stopper.join();

    EXPECT_FALSE (waitedToTheEnd);
    ASSERT_FALSE (announced.empty());
    EXPECT_EQ (announced.front(), 16);
    EXPECT_GE (announced.back(), 15);   // it never got near the end of the 16 s
}

//==============================================================================
namespace
{
/** Feeds the estimator once a second with the bytes of a transfer at the given per-second amounts. */
TimeLeftEstimator feed (const std::vector<juce::int64>& bytesPerSecond, juce::int64 startBytes = 0)
{
    TimeLeftEstimator estimator;
    estimator.restart (100.0, startBytes);
    auto bytes = startBytes;

    for (size_t i = 0; i < bytesPerSecond.size(); ++i)
    {
        bytes += bytesPerSecond[i];
        estimator.addSample (101.0 + (double) i, bytes);
    }

    return estimator;
}
}

TEST (TimeLeft, NothingBeforeThreeSecondsOfMeasurement)
{
    const auto twoSeconds = feed ({ 1000, 1000 });
    EXPECT_FALSE (twoSeconds.secondsLeft (100000).has_value());
    EXPECT_EQ (TimeLeftEstimator::suffixFor (twoSeconds.secondsLeft (100000)), "");

    const auto threeSeconds = feed ({ 1000, 1000, 1000 });
    ASSERT_TRUE (threeSeconds.secondsLeft (100000).has_value());
    EXPECT_NEAR (*threeSeconds.secondsLeft (100000), 97.0, 0.01);
}

TEST (TimeLeft, SteadyTransfer)
{
    // 1 MB/s, 30 s in, 100 MB in all: 70 s left.
    const auto estimator = feed (std::vector<juce::int64> (30, 1000000));
    EXPECT_NEAR (*estimator.bytesPerSecond(), 1000000.0, 1.0);
    EXPECT_NEAR (*estimator.secondsLeft (100000000), 70.0, 0.01);
    EXPECT_EQ (TimeLeftEstimator::suffixFor (estimator.secondsLeft (100000000)), " - about 1 min left");

    // Resumed from a kept part: the kept bytes do not count as speed.
    const auto resumed = feed (std::vector<juce::int64> (10, 1000000), 50000000);
    EXPECT_NEAR (*resumed.secondsLeft (100000000), 40.0, 0.01);
}

TEST (TimeLeft, BurstyTransferDoesNotJump)
{
    // On average 1 MB/s, arriving as 3 MB in one second and nothing in the next two.
    std::vector<juce::int64> bursts;

    for (int i = 0; i < 60; ++i)
        bursts.push_back (i % 3 == 0 ? 3000000 : 0);

    TimeLeftEstimator estimator;
    estimator.restart (0.0, 0);
    juce::int64 bytes = 0;
    double lowest = 1.0e12, highest = 0.0;

    for (size_t i = 0; i < bursts.size(); ++i)
    {
        bytes += bursts[i];
        estimator.addSample (1.0 + (double) i, bytes);

        if (i >= 10)
        {
            lowest = juce::jmin (lowest, *estimator.bytesPerSecond());
            highest = juce::jmax (highest, *estimator.bytesPerSecond());
        }
    }

    // The raw per-second rate swings between 0 and 3 MB/s; the smoothed one stays near 1 MB/s.
    EXPECT_GT (lowest, 0.75e6);
    EXPECT_LT (highest, 1.3e6);

    // And so does the text: 200 MB at about 1 MB/s.
    const auto text = TimeLeftEstimator::suffixFor (estimator.secondsLeft (bytes + 200000000));
    EXPECT_TRUE (text == " - about 3 min left" || text == " - about 4 min left") << text;
}

TEST (TimeLeft, UnknownLengthOrNoProgressShowsNothing)
{
    const auto estimator = feed (std::vector<juce::int64> (10, 5000));
    EXPECT_FALSE (estimator.secondsLeft (-1).has_value());
    EXPECT_FALSE (estimator.secondsLeft (0).has_value());

    const auto stalled = feed (std::vector<juce::int64> (10, 0));
    EXPECT_FALSE (stalled.secondsLeft (1000).has_value());
}

TEST (TimeLeft, Texts)
{
    struct Case { std::optional<double> seconds; const char* text; };

    const Case cases[] = {
        { std::nullopt, "" },
        { 0.2,    " - about 1 s left" },
        { 42.1,   " - about 43 s left" },
        { 58.5,   " - about 59 s left" },
        { 59.2,   " - about 1 min left" },
        { 59.9,   " - about 1 min left" },
        { 89.0,   " - about 1 min left" },
        { 91.0,   " - about 2 min left" },
        { 7200.0, " - about 120 min left" },
        { 1.0e12, "" },
        { -1.0,   "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (TimeLeftEstimator::suffixFor (c.seconds), c.text) << (c.seconds ? *c.seconds : -99.0);
}

//==============================================================================
namespace
{
using TestSupport::makeContent;

using TestSupport::readFile;

using TestSupport::StatusLog;

struct ResumeFixture
{
    explicit ResumeFixture (size_t size) : server (makeContent (size, (juce::int64) size)) {}

    void start (AutomaticResume::Schedule schedule, std::optional<Sha256Digest> digest = {})
    {
        downloader = std::make_unique<OzmFileDownloaderWithResume> (juce::URL (server.url()), destination, log.callback());
        downloader->setAutomaticResume (schedule);
        downloader->setExpectedDigest (digest);
        downloader->StartTransfer ("Downloading Suite - ");
    }

    juce::File partial() const  { return OzmFileDownloaderWithResume::partialFileFor (destination); }

    TestSupport::TempFolder temp;
    TestSupport::DroppingFileServer server;
    StatusLog log;
    const juce::File destination = temp / "Suite.pkg";
    std::unique_ptr<OzmFileDownloaderWithResume> downloader;
};
}

TEST (AutomaticResumeDownload, FiftyDropsAtRandomOffsetsEndByteIdenticalWithoutTheUser)
{
    ResumeFixture f (3 * 1024 * 1024 + 77);
    ASSERT_TRUE (f.server.started);

    std::mt19937_64 random (20261215);
    std::vector<juce::int64> cuts;

    for (int i = 0; i < 50; ++i)
        cuts.push_back (std::uniform_int_distribution<juce::int64> (1, 50000) (random));

    f.server.plan = [cuts] (int number, juce::int64) -> TestSupport::DroppingFileServer::Plan
    {
        if (number < (int) cuts.size())
            return { cuts[(size_t) number] };

        return {};
    };

    // A twentieth of the real waits: 50 ms before each attempt that follows data.
    const AutomaticResume::Schedule schedule (0.05);
    f.start (schedule, Sha256::of (f.server.content.getData(), f.server.content.getSize()));

    EXPECT_EQ (f.log.waitForStatus (120000), "OK");
    EXPECT_EQ (f.log.get().size(), 1);
    EXPECT_EQ (readFile (f.destination), f.server.content);
    EXPECT_FALSE (f.partial().exists());

    // 50 drops, 51 requests, each resuming where the file ended.
    const auto requests = f.server.requests();
    const auto cutTimes = f.server.cutTimes();
    ASSERT_EQ (requests.size(), 51u);
    ASSERT_EQ (cutTimes.size(), 50u);

    juce::int64 expectedOffset = 0;

    for (size_t i = 0; i < requests.size(); ++i)
    {
        EXPECT_EQ (requests[i].range, expectedOffset > 0 ? "bytes=" + std::to_string (expectedOffset) + "-" : std::string())
            << "request " << i;

        if (i < cuts.size())
        {
            expectedOffset += cuts[i];

            // Every drop was followed by data, so every wait is the first one's.
            EXPECT_GE (requests[i + 1].timeMs - cutTimes[i], schedule.scaledWaitMilliseconds (1) - 1.0) << "wait " << i;
        }
    }
}

TEST (AutomaticResumeDownload, AttemptsWithoutDataWaitLongerAndGiveUpAfterFive)
{
    ResumeFixture f (200000);
    ASSERT_TRUE (f.server.started);

    // 20,000 bytes, then every further attempt breaks off before any data.
    f.server.plan = [] (int number, juce::int64) -> TestSupport::DroppingFileServer::Plan
    {
        return { number == 0 ? 20000 : 0 };
    };

    const AutomaticResume::Schedule schedule (0.01);
    f.start (schedule);

    // Only when the attempts are used up does the failure reach the owner, as before.
    EXPECT_EQ (f.log.waitForStatus(), "ABORTED");
    EXPECT_EQ (readFile (f.partial()), juce::MemoryBlock (f.server.content.getData(), 20000));
    EXPECT_FALSE (f.destination.exists());

    const auto requests = f.server.requests();
    const auto cutTimes = f.server.cutTimes();
    ASSERT_EQ (requests.size(), 6u);
    ASSERT_EQ (cutTimes.size(), 6u);

    for (int attempt = 1; attempt <= 5; ++attempt)
    {
        EXPECT_EQ (requests[(size_t) attempt].range, "bytes=20000-");
        EXPECT_GE (requests[(size_t) attempt].timeMs - cutTimes[(size_t) attempt - 1],
                   schedule.scaledWaitMilliseconds (attempt) - 1.0) << "attempt " << attempt;
    }
}

TEST (AutomaticResumeDownload, TheWaitIsShownAndAStopDuringItEndsAtOnce)
{
    ResumeFixture f (200000);
    ASSERT_TRUE (f.server.started);

    f.server.plan = [] (int number, juce::int64) -> TestSupport::DroppingFileServer::Plan
    {
        return { number == 0 ? 20000 : 0 };
    };

    f.start (AutomaticResume::Schedule());     // the real waits: 1 s, then 2 s

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return f.downloader->snapshot().caption == "Connection lost - retrying in 2 s (attempt 2 of 5)"; }, 10000))
        << f.downloader->snapshot().caption;

    const auto stopped = juce::Time::getMillisecondCounterHiRes();
    f.downloader->StopTransfer();

    EXPECT_EQ (f.log.waitForStatus(), "ABORTED");
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - stopped, 1000.0);

    TestSupport::pumpFor (2500);
    EXPECT_EQ (f.server.requests().size(), 2u) << "no attempt after the stop";
    EXPECT_EQ (f.log.get().size(), 1);
    EXPECT_EQ (readFile (f.partial()), juce::MemoryBlock (f.server.content.getData(), 20000));
}

TEST (AutomaticResumeDownload, AStallPastTheInactivityLimitIsResumedToo)
{
    ResumeFixture f (100000);
    ASSERT_TRUE (f.server.started);

    f.server.plan = [] (int number, juce::int64) -> TestSupport::DroppingFileServer::Plan
    {
        if (number == 0)
            return { 16384, true };

        return {};
    };

    f.downloader = std::make_unique<OzmFileDownloaderWithResume> (juce::URL (f.server.url()), f.destination, f.log.callback());
    f.downloader->setAutomaticResume (AutomaticResume::Schedule (0.01));
    f.downloader->setInactivityLimit (1);
    f.downloader->StartTransfer ({});

    EXPECT_EQ (f.log.waitForStatus(), "OK");
    EXPECT_EQ (readFile (f.destination), f.server.content);

    const auto requests = f.server.requests();
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[1].range, "bytes=16384-");
    f.server.release();
}

TEST (AutomaticResumeDownload, TheProgressLineEndsWithTheTimeLeftOnlyWhenTheLengthIsKnown)
{
    // Two transfers at once, about 400 KB/s for a few seconds each: one with
    // a length, one without.
    ResumeFixture known (4 * 1024 * 1024), unknown (4 * 1024 * 1024);
    ASSERT_TRUE (known.server.started && unknown.server.started);

    known.server.plan = [] (int, juce::int64) -> TestSupport::DroppingFileServer::Plan { return { -1, false, true, 400000 }; };
    unknown.server.plan = [] (int, juce::int64) -> TestSupport::DroppingFileServer::Plan { return { -1, false, false, 400000 }; };

    known.start (AutomaticResume::Schedule (0.0, 0));
    unknown.start (AutomaticResume::Schedule (0.0, 0));

    const auto knownLine = [&] { return known.downloader->snapshot().caption; };
    const auto unknownLine = [&] { return unknown.downloader->snapshot().caption; };
    const std::regex withTimeLeft (R"(Downloading Suite -  \d+ KB \(\d+ KB/s\) - about \d+ s left)");
    const std::regex withoutTimeLeft (R"(Downloading Suite -  \d+ KB \(\d+ KB/s\))");

    // Not in the first seconds of measurement.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return knownLine().contains ("KB/s"); }, 5000));
    EXPECT_TRUE (std::regex_match (knownLine().toStdString(), withoutTimeLeft)) << knownLine();

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return knownLine().contains ("left"); }, 8000)) << knownLine();
    EXPECT_TRUE (std::regex_match (knownLine().toStdString(), withTimeLeft)) << knownLine();

    // About 10 s in all at 400 KB/s: the estimate is in the right range.
    const auto secondsLeft = knownLine().fromLastOccurrenceOf ("about ", false, false).getIntValue();
    EXPECT_GE (secondsLeft, 2);
    EXPECT_LE (secondsLeft, 12);

    EXPECT_TRUE (std::regex_match (unknownLine().toStdString(), withoutTimeLeft)) << unknownLine();

    known.downloader->StopTransfer();
    unknown.downloader->StopTransfer();
    EXPECT_EQ (known.log.waitForStatus(), "ABORTED");
    EXPECT_EQ (unknown.log.waitForStatus(), "ABORTED");
}
