/*
 * Turns pairs of time and byte count into a smoothed rate, and that rate into a remaining time and
 * its text. The first sample only sets the starting point; secondsLeft() counts from the latest
 * accepted sample, not from the present moment.
 */
#include "Network/TimeLeftEstimator.h"

#include <cmath>

void TimeLeftEstimator::restart (double nowSeconds, juce::int64 bytesNow) noexcept
{
    started = true;
    startTime = lastTime = nowSeconds;
    startBytes = lastBytes = bytesNow;
    rate = 0.0;
    measured = false;
}

void TimeLeftEstimator::addSample (double nowSeconds, juce::int64 bytesNow) noexcept
{
    if (! started)
    {
        restart (nowSeconds, bytesNow);
        return;
    }

    const auto interval = nowSeconds - lastTime;

    // Written as a negation so that NaN is refused too. The last sample stays as it was, so these
    // bytes count in the next interval.
    if (! (interval > 0.0))
        return;

    const auto delta = (double) juce::jmax ((juce::int64) 0, bytesNow - lastBytes);

    if (! measured)
    {
        if (nowSeconds - startTime >= warmUpSeconds)
        {
            rate = (double) juce::jmax ((juce::int64) 0, bytesNow - startBytes) / (nowSeconds - startTime);
            measured = true;
        }
    }
    else
    {
        // Longer gaps weigh more: 1 s gives about 0.12, 8 s about 0.63. With a rate of 1000 and
        // 2000 measured over 1 s, the new rate is about 1118.
        const auto weight = 1.0 - std::exp (-interval / smoothingSeconds);
        rate += weight * (delta / interval - rate);
    }

    lastTime = nowSeconds;
    lastBytes = bytesNow;
}

std::optional<double> TimeLeftEstimator::bytesPerSecond() const noexcept
{
    if (! measured)
        return std::nullopt;

    return rate;
}

std::optional<double> TimeLeftEstimator::secondsLeft (juce::int64 totalBytes) const noexcept
{
    if (! measured || totalBytes <= 0 || ! (rate > 0.0))
        return std::nullopt;

    const auto remaining = (double) juce::jmax ((juce::int64) 0, totalBytes - lastBytes);
    return remaining / rate;
}

juce::String TimeLeftEstimator::suffixFor (std::optional<double> secondsLeft)
{
    if (! secondsLeft.has_value() || ! std::isfinite (*secondsLeft) || *secondsLeft < 0.0)
        return {};

    // Past a year of waiting the figure means nothing; no estimate is kinder.
    if (*secondsLeft > 365.0 * 24.0 * 3600.0)
        return {};

    // Rounding up first means 59.2 shows as 1 min, never as 60 s.
    const auto seconds = (juce::int64) std::ceil (*secondsLeft);

    if (seconds >= 60)
        return " - about " + juce::String ((juce::int64) std::llround (*secondsLeft / 60.0)) + " min left";

    return " - about " + juce::String (juce::jmax ((juce::int64) 1, seconds)) + " s left";
}
