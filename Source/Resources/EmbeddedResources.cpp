/*
 * Fetches resources through the caller's lookup: data() settles every failure on null with size 0,
 * and text() builds on it.
 */
#include "Resources/EmbeddedResources.h"

#include <cstring>

namespace EmbeddedResources
{
juce::String nameFor (const juce::String& fileName)
{
    return fileName.replace (".", "_").removeCharacters ("-");
}

const char* data (const Lookup& lookup, const juce::String& fileName, int& size)
{
    size = 0;

    if (lookup == nullptr || fileName.isEmpty())
        return nullptr;

    auto* bytes = lookup (nameFor (fileName).toRawUTF8(), size);

    if (bytes == nullptr || size <= 0)
    {
        // The lookup may have set a size without giving any data.
        size = 0;
        return nullptr;
    }

    return bytes;
}

juce::String text (const Lookup& lookup, const juce::String& fileName)
{
    int size = 0;
    auto* bytes = data (lookup, fileName, size);

    if (bytes == nullptr)
        return {};

    // The search is bounded by size, as the bytes need not hold a zero.
    const auto* end = static_cast<const char*> (std::memchr (bytes, 0, (size_t) size));
    return juce::String::fromUTF8 (bytes, end != nullptr ? (int) (end - bytes) : size);
}
}
