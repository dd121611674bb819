#pragma once

#include <optional>
#include <juce_core/juce_core.h>

/**
    The last catalogue that parsed, kept on disk with the time it arrived, so
    that the program can show the products when the vendor's site cannot be
    reached.

    The file holds one header line with the time and then the document as it
    was received. It is written under a temporary name and renamed into
    place; it is read back only when its size is within the bound and its
    header is intact.

    A signed catalogue is kept with its signature beside it, in
    "<file name>.sig", written before the catalogue: whoever reads it back
    checks the pair again with the keys trusted then, so a file changed on
    the disk (or a pair broken by a crash between the two writes) is not
    used.
*/
namespace KeptCatalogue
{
/** The largest catalogue kept or read back. */
inline constexpr juce::int64 maxBytes = 32 * 1024 * 1024;

/** A catalogue read back. */
struct Kept
{
    juce::String document;
    juce::Time received;
    juce::MemoryBlock bytes;        ///< the document's bytes as received
    juce::MemoryBlock signature;    ///< the signature kept beside it; empty when none
};

/** The program's file: "catalogue.xml" in the user's cache folder. */
juce::File defaultFile();

/** Keeps the document with the time it arrived. Returns false when it is too
    large or could not be written; the previous one then stays. */
bool save (const juce::File& file, const juce::String& document, juce::Time received);

/** Keeps the catalogue's bytes with their signature (the .sig reply) and
    the time they arrived. Returns false when either could not be written. */
bool saveSigned (const juce::File& file, const juce::MemoryBlock& bytes, const juce::MemoryBlock& signature, juce::Time received);

/** The file the signature of the kept catalogue is kept in. */
juce::File signatureFile (const juce::File& file);

/** The kept document, or nothing when there is none or it is damaged. */
std::optional<Kept> load (const juce::File& file);

/** The title line while offline: "Offline - the list from " and the date,
    for example "Offline - the list from 14 Dec 2026, 18:05". */
juce::String offlineNotice (juce::Time received);
}
