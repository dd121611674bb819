#pragma once

#include <map>
#include "UIEngine/PluginUI.h"

namespace TestSupport
{
/** Embedded resources a test supplies by name, and a UI-engine resource lookup over them. */
using ResourceMap = std::map<juce::String, juce::MemoryBlock>;

inline PluginUI::ResourceLookup lookupIn (const ResourceMap& resources)
{
    return [&resources] (const char* name, int& size) -> const char*
    {
        auto it = resources.find (juce::String (name));

        if (it == resources.end())
        {
            size = 0;
            return nullptr;
        }

        size = (int) it->second.getSize();
        return static_cast<const char*> (it->second.getData());
    };
}
}
