/*
 * Keeps downloaded pictures on disk, one file per address, each a short text header followed by
 * the raw picture bytes. Storing writes such a file, finding parses it again and deletes it if
 * anything does not match, and the etag and last-modified values it carries become the conditional
 * headers of a later request. A table of sizes and last uses, filled from the folder once and then
 * kept in step with it, decides which files go when the total passes the bound. The public
 * operations that use this table hold the one lock, and the private helpers rely on their caller
 * holding it.
 */
#include "Network/PictureCache.h"
#include "Network/Sha256.h"
#include "Platform/Platform.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr const char* fileExtension = ".pic";
constexpr const char* magicLine = "Tarnwick picture 1";
constexpr int maxHeaderBytes = 8192;
constexpr int maxHeaderValueLength = 1024;

// Accepts printable ASCII only, so a value holding a carriage return or line feed cannot start a
// new line in the kept file or in a request. An empty value passes, which is why
// revalidationHeaders tests for that separately.
bool isSafeHeaderValue (const juce::String& value)
{
    if (value.length() > maxHeaderValueLength)
        return false;

    for (auto c : value)
        if (c < 0x20 || c > 0x7e)
            return false;

    return true;
}

// The first matching line wins. A missing line and an empty value both give an empty string, so
// callers cannot tell them apart.
juce::String headerValue (const juce::StringArray& lines, const juce::String& name)
{
    for (auto& line : lines)
        if (line.startsWith (name + ": "))
            return line.substring (name.length() + 2);

    return {};
}

/** Reads a kept picture file; nothing when anything about it is not as written. */
std::optional<PictureCache::Entry> readKeptFile (const juce::File& file, const juce::String& address)
{
    const auto size = file.getSize();

    // Checked before loading, so an oversized file is never read into memory.
    if (size <= 0 || size > PictureCache::maxPictureBytes + maxHeaderBytes)
        return std::nullopt;

    juce::MemoryBlock content;

    if (! file.loadFileAsData (content) || (juce::int64) content.getSize() != size)
        return std::nullopt;

    // The header ends at the first empty line, within its bound.
    const auto* bytes = static_cast<const char*> (content.getData());
    const auto searchEnd = (int) juce::jmin ((size_t) maxHeaderBytes, content.getSize());
    int headerEnd = -1;

    // The header is at most 8192 bytes including its empty line, so the last pair looked at is
    // bytes 8190 and 8191. That matches the limit store applies, and a header of exactly 8192
    // bytes is still found.
    for (int i = 0; i + 1 < searchEnd; ++i)
        if (bytes[i] == '\n' && bytes[i + 1] == '\n')
        {
            headerEnd = i;
            break;
        }

    if (headerEnd < 0)
        return std::nullopt;

    const auto header = juce::String::fromUTF8 (bytes, headerEnd);
    const auto lines = juce::StringArray::fromLines (header);

    // The file name holds only a hash, so the address written inside is what ties the content to
    // the request.
    if (lines.isEmpty() || lines[0] != magicLine || headerValue (lines, "address") != address)
        return std::nullopt;

    const auto sizeText = headerValue (lines, "size");
    const auto dataStart = (size_t) headerEnd + 2;

    // At most 12 digits keeps the number well within 64 bits. With headerEnd at 120 the data
    // starts at 122, so a file of 1122 bytes must state a size of 1000; a file cut short or added
    // to fails here.
    if (sizeText.isEmpty() || ! sizeText.containsOnly ("0123456789") || sizeText.length() > 12
         || (size_t) sizeText.getLargeIntValue() != content.getSize() - dataStart)
        return std::nullopt;

    PictureCache::Entry entry;
    entry.data.append (bytes + dataStart, content.getSize() - dataStart);
    entry.etag = headerValue (lines, "etag");
    entry.lastModified = headerValue (lines, "last-modified");
    return entry;
}
}

PictureCache::PictureCache (const juce::File& cacheFolder, juce::int64 maximumBytes)
    : folder (cacheFolder), maxBytes (maximumBytes)
{
}

juce::File PictureCache::defaultFolder()
{
    return Platform::userCacheFolder().getChildFile ("Pictures");
}

// Hashing gives a file name of fixed length, whatever characters the address contains and however
// long it is.
juce::File PictureCache::fileFor (const juce::String& address) const
{
    return folder.getChildFile (Sha256::of (address).toHex() + fileExtension);
}

juce::String PictureCache::revalidationHeaders (const Entry& entry)
{
    // The etag is preferred and the date is used only without a usable one. Both are checked again
    // because they were read back from disk.
    if (entry.etag.isNotEmpty() && isSafeHeaderValue (entry.etag))
        return "If-None-Match: " + entry.etag + "\r\n";

    if (entry.lastModified.isNotEmpty() && isSafeHeaderValue (entry.lastModified))
        return "If-Modified-Since: " + entry.lastModified + "\r\n";

    return {};
}

std::optional<PictureCache::Entry> PictureCache::find (const juce::String& address)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto file = fileFor (address);

    if (! file.existsAsFile())
        return std::nullopt;

    auto entry = readKeptFile (file, address);

    if (! entry.has_value())
    {
        scanIfNeeded();
        file.deleteFile();
        forget (file.getFileName());
        return std::nullopt;
    }

    // The scan must come before the stamp, as it raises lastStamp to the newest time found on
    // disk.
    scanIfNeeded();
    const auto stamp = nextUseStamp();
    file.setLastModificationTime (juce::Time (stamp));
    kept[file.getFileName()].lastUsed = stamp;
    return entry;
}

bool PictureCache::store (const juce::String& address, const juce::MemoryBlock& data,
                          const juce::String& etag, const juce::String& lastModified)
{
    if (data.getSize() == 0 || (juce::int64) data.getSize() > maxPictureBytes || address.isEmpty())
        return false;

    const std::lock_guard<std::mutex> guard (lock);
    scanIfNeeded();

    juce::MemoryOutputStream out;
    out << magicLine << "\n"
        << "address: " << address.replaceCharacters ("\r\n", "  ") << "\n"
        << "etag: " << (isSafeHeaderValue (etag) ? etag : juce::String()) << "\n"
        << "last-modified: " << (isSafeHeaderValue (lastModified) ? lastModified : juce::String()) << "\n"
        << "size: " << juce::String ((juce::int64) data.getSize()) << "\n\n";

    // Only the header has been written to the stream so far, so this measures the header alone.
    if (out.getDataSize() > (size_t) maxHeaderBytes)
        return false;       // an address too long to keep

    // A picture that could never fit is refused before anything kept is
    // dropped to make room for it.
    if ((juce::int64) (out.getDataSize() + data.getSize()) > maxBytes)
        return false;

    out.write (data.getData(), data.getSize());

    if (! folder.createDirectory())
        return false;

    const auto target = fileFor (address);
    const auto temporary = folder.getChildFile (target.getFileNameWithoutExtension() + "_"
                                                + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                                + ".tmp");

    // Written under a temporary name and then moved, so an interrupted write leaves only a .tmp
    // file, which find never opens and a later scan clears away.
    if (! temporary.replaceWithData (out.getData(), out.getDataSize()) || ! temporary.moveFileTo (target))
    {
        temporary.deleteFile();
        return false;
    }

    const auto stamp = nextUseStamp();
    target.setLastModificationTime (juce::Time (stamp));

    const auto name = target.getFileName();
    // Takes the old size off before the new one is added. Replacing a 300-byte file with a
    // 500-byte one turns a total of 1000 into 700, then 1200.
    forget (name);
    kept[name] = { (juce::int64) out.getDataSize(), stamp };
    totalBytes += (juce::int64) out.getDataSize();

    makeRoom (name);

    if (kept.count (name) == 0)
        return false;   // larger than the whole bound on its own

    return true;
}

// Moves a picture to the recent end of the eviction order without reading its content.
void PictureCache::markUsed (const juce::String& address)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto file = fileFor (address);

    if (! file.existsAsFile())
        return;

    scanIfNeeded();
    const auto stamp = nextUseStamp();
    file.setLastModificationTime (juce::Time (stamp));
    kept[file.getFileName()].lastUsed = stamp;
}

void PictureCache::remove (const juce::String& address)
{
    const std::lock_guard<std::mutex> guard (lock);
    scanIfNeeded();
    const auto file = fileFor (address);
    file.deleteFile();
    forget (file.getFileName());
}

juce::int64 PictureCache::getTotalBytes()
{
    const std::lock_guard<std::mutex> guard (lock);
    scanIfNeeded();
    return totalBytes;
}

//==============================================================================
void PictureCache::scanIfNeeded()
{
    if (scanned)
        return;

    // Set even when the folder does not exist yet; the table then starts empty and store adds to
    // it.
    scanned = true;

    if (! folder.isDirectory())
        return;

    const auto now = juce::Time::getCurrentTime();

    for (const auto& item : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto& file = item.getFile();

        // Left behind by a write that never finished.
        if (file.hasFileExtension (".tmp"))
        {
            // A younger temporary file may still be in the middle of being written, perhaps by
            // another process.
            if (now - item.getModificationTime() > juce::RelativeTime::hours (1))
                file.deleteFile();

            continue;
        }

        if (! file.hasFileExtension (fileExtension))
            continue;

        const auto stamp = item.getModificationTime().toMilliseconds();
        kept[file.getFileName()] = { item.getFileSize(), stamp };
        totalBytes += item.getFileSize();
        lastStamp = juce::jmax (lastStamp, stamp);
    }

    makeRoom ({});
}

juce::int64 PictureCache::nextUseStamp()
{
    // The order of use is kept in the files' modification times, which some
    // file systems (and the framework on Linux) store in whole seconds only.
    // Stamps are therefore whole seconds, strictly increasing, so that two
    // uses within one second still keep their order after a restart; a burst
    // of uses runs a few seconds ahead of the clock, which only the order
    // depends on.
    const auto nowSeconds = juce::Time::currentTimeMillis() / 1000 * 1000;
    // With lastStamp at 5000 and the clock at 5300, nowSeconds is 5000 and the result is 6000; a
    // second use at 5400 gets 7000.
    lastStamp = juce::jmax (nowSeconds, lastStamp / 1000 * 1000 + 1000);
    return lastStamp;
}

void PictureCache::forget (const juce::String& name)
{
    const auto found = kept.find (name);

    if (found != kept.end())
    {
        totalBytes -= found->second.size;
        kept.erase (found);
    }
}

void PictureCache::makeRoom (const juce::String& keyToKeep)
{
    if (totalBytes <= maxBytes)
        return;

    // Sorted in a copy because forget erases from kept during the loop. Equal stamps fall back to
    // the order of names.
    std::vector<std::pair<juce::int64, juce::String>> byAge;

    for (auto& [name, info] : kept)
        byAge.emplace_back (info.lastUsed, name);

    std::sort (byAge.begin(), byAge.end());

    for (auto& [stamp, name] : byAge)
    {
        if (totalBytes <= maxBytes)
            break;

        // The file just stored is passed over while others remain. With a bound of 100 and three
        // files of 40, dropping the oldest brings 120 down to 80 and the loop stops.
        if (name == keyToKeep && kept.size() > 1)
            continue;

        folder.getChildFile (name).deleteFile();
        forget (name);
    }
}
