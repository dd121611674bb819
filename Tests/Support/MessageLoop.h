#pragma once

#include <functional>
#include <juce_events/juce_events.h>

namespace TestSupport
{
/** Runs the message loop until the condition holds or the time is up; returns the condition's last value. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs);

/** Runs the message loop for the given time. */
void pumpFor (int milliseconds);
}
