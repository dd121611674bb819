/*
 * Spaces out the attempts to resume a lost download, doubling the wait each time. Schedule::wait()
 * takes both the seconds it announces and the scaled milliseconds it really waits from
 * waitSecondsBefore(). It blocks the calling thread, and both callbacks run on that thread.
 */
#include "Network/AutomaticResume.h"

#include <cmath>

namespace AutomaticResume
{
int waitSecondsBefore (int attempt)
{
    if (attempt < 1 || attempt > maxAttempts)
        return 0;

    return 1 << (attempt - 1);
}

juce::String waitingText (int secondsLeft, int attempt)
{
    return "Connection lost - retrying in " + juce::String (secondsLeft) + " s (attempt "
             + juce::String (attempt) + " of " + juce::String (maxAttempts) + ")";
}

int Schedule::scaledWaitMilliseconds (int attempt) const noexcept
{
    return (int) std::lround (waitSecondsBefore (attempt) * 1000.0 * scale);
}

bool Schedule::wait (int attempt,
                     const std::function<bool()>& shouldContinue,
                     const std::function<void (int)>& onSecondsLeft) const
{
    const auto realSeconds = waitSecondsBefore (attempt);
    const auto totalMs = (double) scaledWaitMilliseconds (attempt);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    int lastAnnounced = -1;

    for (;;)
    {
        if (shouldContinue != nullptr && ! shouldContinue())
            return false;

        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

        // This also protects the divisions below: an attempt outside 1 to 5, or a time scale of 0,
        // makes totalMs 0 and ends here at once with true.
        if (elapsed >= totalMs)
            return true;

        // The real seconds still to wait, counting down to 1.
        const auto fractionLeft = (totalMs - elapsed) / totalMs;
        // Attempt 3 at scale 0.01 lasts 40 ms; after 15 ms, 0.625 * 4 = 2.5 is announced as 3. The
        // tiny subtraction stops a rounding error from lifting a whole number to the next one.
        const auto secondsLeft = juce::jmax (1, (int) std::ceil (fractionLeft * realSeconds - 1.0e-9));

        if (secondsLeft != lastAnnounced)
        {
            lastAnnounced = secondsLeft;

            if (onSecondsLeft != nullptr)
                onSecondsLeft (secondsLeft);
        }

        // Short steps: a stop is noticed at once, and no second of the countdown is skipped.
        const auto step = juce::jmin (totalMs - elapsed, totalMs / (double) realSeconds / 4.0, 50.0);
        juce::Thread::sleep (juce::jmax (1, (int) step));
    }
}
}
