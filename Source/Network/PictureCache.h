#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <juce_core/juce_core.h>

/**
    Product pictures kept on disk between starts, so that the tiles can be
    shown at once and only revalidated over the network.

    Each picture is kept under its address, with the ETag and Last-Modified
    the server gave it, in one file named after the SHA-256 of the address
    (the address itself never becomes part of a path). Files are written
    under a temporary name and renamed into place, so a reader never sees a
    half-written picture. Everything read back is checked: the file's size,
    its header, the address it was stored for and the length of its data;
    anything else counts as a miss and the file is removed.

    The folder is bounded in size (100 MB unless told otherwise): when a new
    picture would go over the bound, the pictures used least recently go
    first. A picture counts as used when it is stored, found or confirmed by
    the server (a 304). The time of last use is the file's modification time,
    so the order survives restarts.

    All operations may be called from any thread; they are serialised.
*/
class PictureCache
{
public:
    /** The bound of the whole folder. */
    static constexpr juce::int64 defaultMaxBytes = 100 * 1024 * 1024;

    /** The largest picture kept: the largest picture a download accepts. A
        file holding more is damaged and read back as a miss. */
    static constexpr juce::int64 maxPictureBytes = 8 * 1024 * 1024;

    /** One kept picture. */
    struct Entry
    {
        juce::MemoryBlock data;
        juce::String etag;          ///< the ETag the server gave, as it stands (quotes included); may be empty
        juce::String lastModified;  ///< the Last-Modified the server gave; may be empty
    };

    /** A cache in `folder`, created when the first picture is stored. */
    explicit PictureCache (const juce::File& folder, juce::int64 maxBytes = defaultMaxBytes);

    /** The program's picture folder: "Pictures" in the user's cache folder. */
    static juce::File defaultFolder();

    /** The kept picture of the address, or nothing. A hit counts as a use. */
    std::optional<Entry> find (const juce::String& address);

    /** Keeps a picture, replacing what was kept for the address, and makes
        room by removing the least recently used ones. Returns false when the
        picture is too large to keep or could not be written. ETag and
        Last-Modified values that are not one line of printable text (or are
        over 1 KB) are not kept. */
    bool store (const juce::String& address, const juce::MemoryBlock& data,
                const juce::String& etag, const juce::String& lastModified);

    /** Marks the picture as used now (the server confirmed it with a 304). */
    void markUsed (const juce::String& address);

    /** Forgets the picture of the address. */
    void remove (const juce::String& address);

    /** The request headers that ask the server whether a kept picture has
        changed: "If-None-Match" with the ETag when there is one, else
        "If-Modified-Since" with the Last-Modified; each line ends with CR LF.
        Empty when the entry has neither. */
    static juce::String revalidationHeaders (const Entry& entry);

    /** Bytes on disk of all kept pictures. */
    juce::int64 getTotalBytes();

    /** The file a picture of the address is kept in. */
    juce::File fileFor (const juce::String& address) const;

    const juce::File& getFolder() const noexcept    { return folder; }

private:
    struct Kept
    {
        juce::int64 size = 0;
        juce::int64 lastUsed = 0;
    };

    void scanIfNeeded();
    juce::int64 nextUseStamp();
    void forget (const juce::String& key);
    void makeRoom (const juce::String& keyToKeep);

    const juce::File folder;
    const juce::int64 maxBytes;

    std::mutex lock;
    bool scanned = false;
    std::map<juce::String, Kept> kept;     // by file name
    juce::int64 totalBytes = 0;
    juce::int64 lastStamp = 0;

    JUCE_DECLARE_NON_COPYABLE (PictureCache)
};
