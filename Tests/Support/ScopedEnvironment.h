#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport
{
/** Changes environment variables for its own life: every variable it touches
    gets its earlier value, or its absence, back when the object goes, so a
    case leaves the process's environment as it found it. */
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;

    /** Sets each variable; an empty value removes it. */
    ScopedEnvironment (std::initializer_list<std::pair<const char*, juce::String>> values);

    ~ScopedEnvironment();

    void set (const char* name, const juce::String& value);
    void unset (const char* name);

private:
    void remember (const char* name);

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
};
}
