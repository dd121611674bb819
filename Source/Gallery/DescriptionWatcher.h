#pragma once

#include <functional>
#include <juce_events/juce_events.h>

/**
    Watches one file and calls onChange on the message thread when it has
    changed on disk: appeared, vanished, or got another modification time or
    size. It looks a few times a second, asking only for the file's
    attributes, never reading it.
*/
class DescriptionWatcher : private juce::Timer
{
public:
    DescriptionWatcher() = default;
    ~DescriptionWatcher() override { stopTimer(); }

    /** Starts watching a file (the state it has now counts as seen). */
    void watch (const juce::File& file, int intervalMs = 300);

    /** Stops watching. */
    void stop();

    /** The file watched, or a null file. */
    const juce::File& getFile() const noexcept { return file; }

    /** Called when the file has changed since the last look. */
    std::function<void()> onChange;

    /** Looks at the file now; returns true (and calls onChange) when it changed. */
    bool checkNow();

private:
    struct Snapshot
    {
        bool exists = false;
        juce::int64 size = 0;
        juce::int64 modified = 0;

        bool operator!= (const Snapshot& other) const noexcept
        {
            return exists != other.exists || size != other.size || modified != other.modified;
        }
    };

    Snapshot look() const;
    void timerCallback() override { checkNow(); }

    juce::File file;
    Snapshot seen;

    JUCE_DECLARE_NON_COPYABLE (DescriptionWatcher)
};
