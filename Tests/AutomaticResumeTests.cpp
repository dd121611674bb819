#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Network/AutomaticResume.h"
#include "Network/TimeLeftEstimator.h"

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
    const AutomaticResume::Schedule schedule (0.01);    // 8 s become 80 ms
    std::vector<int> announced;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (schedule.wait (4, [] { return true; }, [&] (int s) { announced.push_back (s); }));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_GE (elapsed, 79.0);
    EXPECT_EQ (announced, (std::vector<int> { 8, 7, 6, 5, 4, 3, 2, 1 }));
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
