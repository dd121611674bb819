#pragma once

#include <optional>
#include <juce_core/juce_core.h>

/**
    Estimates how long a transfer still needs, from a smoothed rate.

    The rate is first measured as a plain average over the first 3 seconds;
    nothing is estimated before that. From then on each new measurement moves
    the rate only part of the way (an exponential average with a time constant
    of 8 seconds), so a burst or a short pause does not make the estimate jump.

    Feed it the byte count with the time in seconds (any steady clock) once in
    a while, typically once a second. Plain arithmetic, no clock of its own:
    tests feed it made-up times.
*/
class TimeLeftEstimator
{
public:
    /** Seconds of measurement before anything is estimated. */
    static constexpr double warmUpSeconds = 3.0;

    /** Time constant of the smoothing, in seconds. */
    static constexpr double smoothingSeconds = 8.0;

    /** Starts measuring afresh from this byte count (after a resume, for example). */
    void restart (double nowSeconds, juce::int64 bytesNow) noexcept;

    /** Adds a measurement. Times that do not move forward are ignored. */
    void addSample (double nowSeconds, juce::int64 bytesNow) noexcept;

    /** The smoothed rate in bytes per second, once measured for warmUpSeconds. */
    std::optional<double> bytesPerSecond() const noexcept;

    /** Seconds left until `totalBytes`; nothing while the rate is not yet
        measured or is zero, or when the total is unknown (0 or less). */
    std::optional<double> secondsLeft (juce::int64 totalBytes) const noexcept;

    /** The ending of the progress line: " - about N min left" from a minute on
        (N rounded to the nearest minute), " - about N s left" below (N rounded
        up), or empty when nothing is estimated. */
    static juce::String suffixFor (std::optional<double> secondsLeft);

private:
    bool started = false;
    double startTime = 0.0, lastTime = 0.0;
    juce::int64 startBytes = 0, lastBytes = 0;
    double rate = 0.0;
    bool measured = false;
};
