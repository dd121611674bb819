#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <juce_core/juce_core.h>

/** A SHA-256 digest: 32 bytes, written as 64 lower-case hex digits. */
struct Sha256Digest
{
    std::array<juce::uint8, 32> bytes {};

    /** The 64 lower-case hex digits. */
    juce::String toHex() const;

    /** Reads exactly 64 hex digits (either letter case, nothing else, no
        blanks); anything else gives no digest. */
    static std::optional<Sha256Digest> fromHex (const juce::String& text);

    bool operator== (const Sha256Digest& other) const noexcept  { return bytes == other.bytes; }
    bool operator!= (const Sha256Digest& other) const noexcept  { return bytes != other.bytes; }
};

/**
    Computes a SHA-256 digest incrementally, over the hardware-accelerated
    implementation of the system's OpenSSL (libcrypto's EVP interface).

    Feed the bytes with update() as they arrive, then call finish(). One object
    serves one digest at a time; reset() starts over. Not shared between threads.
*/
class Sha256
{
public:
    Sha256();
    ~Sha256();

    /** Starts a new digest, forgetting everything fed so far. */
    void reset();

    /** Adds bytes to the digest. */
    void update (const void* data, size_t size);

    /** The digest of everything fed since the last reset; the object is then reset. */
    Sha256Digest finish();

    /** False when the library could not set up a digest (out of memory). */
    bool isValid() const noexcept   { return valid; }

    /** The digest of a block of memory. */
    static Sha256Digest of (const void* data, size_t size);

    /** The digest of a text's UTF-8 bytes. */
    static Sha256Digest of (const juce::String& text);

    /** Feeds the first `length` bytes of a file (all of it when `length` is
        negative). Reading stops early, returning false, when the file cannot
        be read, is shorter than `length`, or shouldContinue (when set)
        returns false; it is asked between blocks of 1 MiB. */
    bool updateFromFile (const juce::File& file, juce::int64 length,
                         const std::function<bool()>& shouldContinue = {});

private:
    struct Context;
    std::unique_ptr<Context> context;
    bool valid = false;

    JUCE_DECLARE_NON_COPYABLE (Sha256)
};

/**
    The `SHA256` attribute of a catalogue entry: the digest the vendor published
    for the file. An empty attribute means there is none. A value that is not
    64 hex digits (blanks around it are allowed) is treated as absent and noted
    in the log with the entry's title, so that a typing error on the vendor's
    side never blocks a download.
*/
std::optional<Sha256Digest> publishedDigestOf (const juce::String& attributeValue, const juce::String& entryTitle);
