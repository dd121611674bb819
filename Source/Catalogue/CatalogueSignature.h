#pragma once

#include <optional>
#include <juce_core/juce_core.h>

#include "Catalogue/Catalogue.h"
#include "Catalogue/TrustedKeys.h"

/**
    The check that a catalogue is the vendor's own, current one.

    Beside the catalogue the vendor publishes "<catalogue address>.sig": the
    base64 of an Ed25519 signature over the catalogue's bytes exactly as
    served; white space around the base64 is ignored. A signature by any of
    the trusted keys is accepted.

    The catalogue's root element carries Serial (never lower than the highest
    one accepted before) and Expires (not in the past); a signed catalogue
    without both is not used.

    Plain functions, usable from any thread.
*/
namespace CatalogueSignature
{
/** The longest signature reply read. */
inline constexpr size_t maximumSignatureBytes = 4096;

/** The signature's address: the catalogue's with ".sig" added. */
juce::String addressFor (const juce::String& catalogueAddress);

/** What a signature says about the bytes. */
enum class Check
{
    verified,       ///< a trusted key signed exactly these bytes
    malformed,      ///< missing, empty, too long or not the base64 of 64 bytes
    notTrusted      ///< a well-formed signature, but by no trusted key over these bytes
};

/** Checks the signature text (the .sig reply) over the bytes. */
Check verify (const void* data, size_t numBytes, const juce::MemoryBlock& signatureText, const TrustedKeys& keys);

/** The signature's 64 bytes from its base64 text, or nothing. */
std::optional<juce::MemoryBlock> decode (const juce::MemoryBlock& signatureText);

/** Why a signed, verified catalogue is not used, or none. */
enum class Refusal
{
    none,
    unstamped,      ///< Serial or Expires is missing or not in its form
    olderThanSeen,  ///< Serial is lower than the highest accepted before
    expired         ///< Expires is in the past
};

/** The stamp against the highest serial accepted before (-1: none yet) and the time now. */
Refusal judgeStamp (const CatalogueStamp& stamp, juce::int64 highestSerialSeen, juce::Time now);
}
