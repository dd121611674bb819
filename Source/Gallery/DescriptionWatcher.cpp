/*
 * Polls a file by comparing its existence, size and modification time with the snapshot last seen,
 * and reports each difference found once.
 */
#include "Gallery/DescriptionWatcher.h"

void DescriptionWatcher::watch (const juce::File& fileToWatch, int intervalMs)
{
    file = fileToWatch;
    seen = look();
    startTimer (juce::jmax (intervalMs, 10));
}

void DescriptionWatcher::stop()
{
    stopTimer();
    file = juce::File();
}

DescriptionWatcher::Snapshot DescriptionWatcher::look() const
{
    Snapshot s;
    s.exists = file.existsAsFile();

    if (s.exists)
    {
        s.size = file.getSize();
        s.modified = file.getLastModificationTime().toMilliseconds();
    }

    return s;
}

bool DescriptionWatcher::checkNow()
{
    if (file == juce::File())
        return false;

    const auto now = look();

    if (! (now != seen))
        return false;

    // Stored before the callback, so an onChange that calls watch does not have its new snapshot
    // overwritten.
    seen = now;

    if (onChange != nullptr)
        onChange();

    return true;
}
