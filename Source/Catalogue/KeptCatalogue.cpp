#include "Catalogue/KeptCatalogue.h"
#include "Platform/Platform.h"

namespace KeptCatalogue
{
namespace
{
constexpr const char* headerPrefix = "Tarnwick catalogue received ";
}

juce::File defaultFile()
{
    return Platform::userCacheFolder().getChildFile ("catalogue.xml");
}

bool save (const juce::File& file, const juce::String& document, juce::Time received)
{
    if ((juce::int64) document.getNumBytesAsUTF8() > maxBytes)
        return false;

    if (! file.getParentDirectory().createDirectory())
        return false;

    const auto temporary = file.getSiblingFile (file.getFileName() + "_"
                                                + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                                + ".tmp");
    juce::MemoryOutputStream out;
    out << headerPrefix << juce::String (received.toMilliseconds()) << "\n" << document;

    if (! temporary.replaceWithData (out.getData(), out.getDataSize()) || ! temporary.moveFileTo (file))
    {
        temporary.deleteFile();
        return false;
    }

    return true;
}

std::optional<Kept> load (const juce::File& file)
{
    const auto size = file.getSize();

    if (! file.existsAsFile() || size <= 0 || size > maxBytes + 64)
        return std::nullopt;

    juce::MemoryBlock content;

    if (! file.loadFileAsData (content))
        return std::nullopt;

    const auto text = content.toString();
    const auto firstLine = text.upToFirstOccurrenceOf ("\n", false, false);

    if (! firstLine.startsWith (headerPrefix) || firstLine.length() == text.length())
        return std::nullopt;

    const auto stamp = firstLine.fromFirstOccurrenceOf (headerPrefix, false, false);

    if (stamp.isEmpty() || stamp.length() > 15 || ! stamp.containsOnly ("0123456789"))
        return std::nullopt;

    return Kept { text.substring (firstLine.length() + 1), juce::Time (stamp.getLargeIntValue()) };
}

juce::String offlineNotice (juce::Time received)
{
    return "Offline - the list from " + received.formatted ("%d %b %Y, %H:%M");
}
}
