/*
 * Stores the last catalogue with its arrival time and reads it back. Both save functions end in
 * replaceAtomically, which writes a temporary file and moves it into place; load undoes the
 * format, splitting the header line from the document. load checks the form of the file only and
 * does not verify the signature, so its caller must do that with the returned bytes before relying
 * on a signed catalogue.
 */
#include "Catalogue/KeptCatalogue.h"
#include "Platform/Platform.h"

#include <cstring>

namespace KeptCatalogue
{
namespace
{
// saveBytes writes this and load requires it, so changing the text makes files already kept
// unreadable.
constexpr const char* headerPrefix = "Tarnwick catalogue received ";
}

juce::File defaultFile()
{
    return Platform::userCacheFolder().getChildFile ("catalogue.xml");
}

namespace
{
/** Writes the data under a temporary name and renames it into place. */
bool replaceAtomically (const juce::File& file, const void* data, size_t size)
{
    // Creates the folder when it does not exist yet, as on a first run.
    if (! file.getParentDirectory().createDirectory())
        return false;

    // A sibling keeps the move within one folder, and the random part keeps two writers from
    // sharing a temporary file.
    const auto temporary = file.getSiblingFile (file.getFileName() + "_"
                                                + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                                + ".tmp");

    if (! temporary.replaceWithData (data, size) || ! temporary.moveFileTo (file))
    {
        temporary.deleteFile();
        return false;
    }

    return true;
}

bool saveBytes (const juce::File& file, const void* data, size_t size, juce::Time received)
{
    if ((juce::int64) size > maxBytes)
        return false;

    juce::MemoryOutputStream out;
    out << headerPrefix << juce::String (received.toMilliseconds()) << "\n";
    out.write (data, size);
    return replaceAtomically (file, out.getData(), out.getDataSize());
}

// Matches the limit that CatalogueSignature::decode applies; a longer signature could not be
// verified later.
constexpr juce::int64 maximumSignatureBytes = 4096;
}

bool save (const juce::File& file, const juce::String& document, juce::Time received)
{
    return saveBytes (file, document.toRawUTF8(), document.getNumBytesAsUTF8(), received);
}

juce::File signatureFile (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".sig");
}

bool saveSigned (const juce::File& file, const juce::MemoryBlock& bytes, const juce::MemoryBlock& signature, juce::Time received)
{
    // Both sizes are tested before anything is written, so an oversized catalogue cannot replace
    // the signature of the one already kept.
    if ((juce::int64) bytes.getSize() > maxBytes || (juce::int64) signature.getSize() > maximumSignatureBytes)
        return false;

    return replaceAtomically (signatureFile (file), signature.getData(), signature.getSize())
        && saveBytes (file, bytes.getData(), bytes.getSize(), received);
}

std::optional<Kept> load (const juce::File& file)
{
    const auto size = file.getSize();

    // The extra 64 bytes leave room for the header, so a document of exactly maxBytes can be read
    // back: 28 characters of prefix, at most 15 digits and a line end make 44.
    if (! file.existsAsFile() || size <= 0 || size > maxBytes + 64)
        return std::nullopt;

    juce::MemoryBlock content;

    if (! file.loadFileAsData (content))
        return std::nullopt;

    const auto text = content.toString();
    const auto firstLine = text.upToFirstOccurrenceOf ("\n", false, false);

    // Equal lengths mean that no line end was found, so the header is cut short.
    if (! firstLine.startsWith (headerPrefix) || firstLine.length() == text.length())
        return std::nullopt;

    const auto stamp = firstLine.fromFirstOccurrenceOf (headerPrefix, false, false);

    // Fifteen digits fit a 64-bit integer with room to spare, so the conversion below cannot
    // overflow; a minus sign, from a time before 1970, is refused.
    if (stamp.isEmpty() || stamp.length() > 15 || ! stamp.containsOnly ("0123456789"))
        return std::nullopt;

    Kept kept { text.substring (firstLine.length() + 1), juce::Time (stamp.getLargeIntValue()), {}, {} };

    // The header is ASCII: the document's bytes begin after its line end.
    const auto* data = static_cast<const char*> (content.getData());
    // The signature covers the original bytes, and converting to text and back might alter them,
    // so they are copied from the raw content rather than from the string.
    const auto* lineEnd = static_cast<const char*> (std::memchr (data, '\n', content.getSize()));

    if (lineEnd != nullptr)
        kept.bytes.append (lineEnd + 1, content.getSize() - (size_t) (lineEnd + 1 - data));

    const auto sig = signatureFile (file);

    // A missing or oversized signature does not fail the load; the block stays empty and the
    // caller decides what that means.
    if (sig.existsAsFile() && sig.getSize() <= maximumSignatureBytes)
        sig.loadFileAsData (kept.signature);

    return kept;
}

juce::String offlineNotice (juce::Time received)
{
    return "Offline - the list from " + received.formatted ("%d %b %Y, %H:%M");
}
}
