/*
 * Changes environment variables and later puts them back. Both set() and unset() go through
 * remember() first, which appends the variable's present state to one list, and the destructor
 * walks that list backwards.
 */
#include "ScopedEnvironment.h"

#include <algorithm>
#include <cstdlib>

namespace TestSupport
{
ScopedEnvironment::ScopedEnvironment (std::initializer_list<std::pair<const char*, juce::String>> values)
{
    for (auto& [name, value] : values)
    {
        if (value.isEmpty())
            unset (name);
        else
            set (name, value);
    }
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Latest first, so a variable changed twice ends with its first saved value.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
    {
        if (it->second.has_value())
            setenv (it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv (it->first.c_str());
    }
}

void ScopedEnvironment::remember (const char* name)
{
    // getenv points into the environment itself, so the text is copied before any change; null,
    // meaning unset, is kept apart from an empty value.
    const auto* current = std::getenv (name);
    saved.emplace_back (name, current != nullptr ? std::optional<std::string> (current) : std::nullopt);
}

void ScopedEnvironment::set (const char* name, const juce::String& value)
{
    remember (name);
    setenv (name, value.toRawUTF8(), 1);
}

void ScopedEnvironment::unset (const char* name)
{
    remember (name);
    unsetenv (name);
}
}
