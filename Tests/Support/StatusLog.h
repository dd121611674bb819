#pragma once

#include <functional>
#include <mutex>

#include <juce_core/juce_core.h>

#include "MessageLoop.h"

namespace TestSupport
{
/** Collects the statuses a downloader reports on its thread. */
class StatusLog
{
public:
    std::function<void (const juce::String&)> callback()
    {
        return [this] (const juce::String& status)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            statuses.add (status);
        };
    }

    juce::StringArray get()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return statuses;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        statuses.clear();
    }

    /** Runs the message loop until a status arrives; returns it, or "(none)". */
    juce::String waitForStatus (int timeoutMs = 20000)
    {
        pumpUntil ([this] { return ! get().isEmpty(); }, timeoutMs);
        const auto all = get();
        return all.isEmpty() ? juce::String ("(none)") : all[0];
    }

private:
    std::mutex mutex;
    juce::StringArray statuses;
};
}
