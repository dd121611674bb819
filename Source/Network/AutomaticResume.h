#pragma once

#include <functional>
#include <juce_core/juce_core.h>

/**
    When a download breaks off or stalls, it resumes by itself from its
    partial file, up to five times, waiting 1, 2, 4, 8 and 16 seconds before
    the attempts. Only when they are used up does the failure reach the user.
*/
namespace AutomaticResume
{
/** Number of automatic attempts after a connection was lost. */
inline constexpr int maxAttempts = 5;

/** Seconds to wait before automatic attempt `attempt` (1 to maxAttempts):
    1, 2, 4, 8, 16. 0 outside that range. */
int waitSecondsBefore (int attempt);

/** The progress line while waiting: "Connection lost - retrying in N s (attempt K of 5)". */
juce::String waitingText (int secondsLeft, int attempt);

/**
    The waits of one download. The program uses the real seconds; tests
    shrink them with a time scale (0.01 makes a 16 s wait last 160 ms) while
    the texts still count the real seconds.
*/
class Schedule
{
public:
    explicit Schedule (double timeScale = 1.0, int attempts = maxAttempts) noexcept
        : scale (timeScale > 0.0 ? timeScale : 0.0), attemptsAllowed (juce::jlimit (0, maxAttempts, attempts)) {}

    /** True while automatic attempts are left. */
    bool hasAttemptsLeft() const noexcept   { return attemptsMade < attemptsAllowed; }

    /** Attempts made so far (0 before the first wait). */
    int getAttemptsMade() const noexcept    { return attemptsMade; }

    /** Counts the next attempt and returns its number (1 to maxAttempts). */
    int beginNextAttempt() noexcept         { return ++attemptsMade; }

    /** Forgets the attempts made: a transfer that delivered data again starts a fresh series. */
    void reset() noexcept                   { attemptsMade = 0; }

    /** The real wait, in milliseconds, before the attempt, after the time scale. */
    int scaledWaitMilliseconds (int attempt) const noexcept;

    double getTimeScale() const noexcept    { return scale; }

    /**
        Waits before the attempt in short steps. Every real second that is
        still to be waited is announced once through onSecondsLeft (N, N-1,
        ..., 1). Returns false at once, without waiting further, as soon as
        shouldContinue returns false (a stop by the user); true when the wait
        is over.
    */
    bool wait (int attempt,
               const std::function<bool()>& shouldContinue,
               const std::function<void (int secondsLeft)>& onSecondsLeft) const;

private:
    double scale;
    int attemptsAllowed;
    int attemptsMade = 0;
};
}
