/*
 * Takes a finished download from its address to something that can be opened: it derives a file
 * name, picks the next step and, for an archive, makes a new folder, unpacks into it and looks for
 * a package at its top level. The functions share no state; the caller passes the folder from one
 * step to the next. Failure comes back as an empty string, a default File or a failed Result, to
 * be checked before going on.
 */
#include "Install/DownloadCompletion.h"
#include "Install/LocalFiles.h"

#include <filesystem>

namespace DownloadCompletion
{
const char* const invalidFileNameStatus = "ERROR: The file address names no file.";

namespace
{
int hexDigitValue (juce::juce_wchar c) noexcept
{
    if (c >= '0' && c <= '9') return (int) (c - '0');
    if (c >= 'a' && c <= 'f') return (int) (c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return (int) (c - 'A' + 10);
    return -1;
}

/** Decodes %XX sequences into bytes and reads the result as UTF-8; a "%" not
    followed by two hexadecimal digits stays as it is. Sets hasControlByte
    when a decoded byte is below 0x20 (a NUL would otherwise end the string). */
juce::String percentDecode (const juce::String& text, bool& hasControlByte)
{
    juce::MemoryOutputStream bytes;
    const auto utf8 = text.toStdString();

    for (size_t i = 0; i < utf8.size(); ++i)
    {
        auto c = (unsigned char) utf8[i];

        if (c == '%' && i + 2 < utf8.size())
        {
            const auto high = hexDigitValue ((juce::juce_wchar) (unsigned char) utf8[i + 1]);
            const auto low  = hexDigitValue ((juce::juce_wchar) (unsigned char) utf8[i + 2]);

            if (high >= 0 && low >= 0)
            {
                // "%41" gives 4 * 16 + 1 = 65, the letter A. Skipping both digits means decoded
                // text is not decoded again: "%2541" becomes "%41".
                c = (unsigned char) (high * 16 + low);
                i += 2;
            }
        }

        // Bytes that were not escaped are tested as well, and 0x7f (DEL) counts too.
        if (c < 0x20 || c == 0x7f)
            hasControlByte = true;

        bytes.writeByte ((char) c);
    }

    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getDataSize());
}

/** True when a folder between the root (excluded) and the file (included) is a symbolic link. */
bool leadsThroughSymbolicLink (const juce::File& root, const juce::File& file)
{
    // Climbs from the file towards the root. For a file outside the root the loop ends at once
    // with false, so the caller has to check containment separately.
    for (auto f = file; f != root && f.isAChildOf (root); f = f.getParentDirectory())
        if (f.isSymbolicLink())
            return true;

    return false;
}

juce::File canonical (const juce::File& f)
{
    // With an error_code the call reports failure without throwing. A path that does not exist
    // cannot be resolved and gives a default File.
    std::error_code error;
    const auto path = std::filesystem::canonical (f.getFullPathName().toStdString(), error);
    return error ? juce::File() : juce::File (juce::String (path.string()));
}
}

juce::String fileNameFromAddress (const juce::String& address)
{
    // The query goes before the last "/" is sought, as it may hold slashes itself: "a/b.zip?x=/c"
    // gives "b.zip", not "c".
    const auto queryOrFragment = address.indexOfAnyOf ("?#");
    const auto path = queryOrFragment >= 0 ? address.substring (0, queryOrFragment) : address;
    const auto encodedName = path.fromLastOccurrenceOf ("/", false, false);

    bool hasControlByte = false;
    const auto name = percentDecode (encodedName, hasControlByte);

    // The tests run on the decoded name, so "%2e%2e" is refused as ".." and "a%2Fb" as "a/b".
    if (name.isEmpty() || name.startsWithChar ('.') || hasControlByte
         || name.containsChar ('/') || name.containsChar ('\\'))
        return {};

    return name;
}

CompletionStep planCompletion (const juce::File& file, bool runInstaller)
{
    if (! runInstaller)
        return CompletionStep::reveal;

    const auto path = file.getFullPathName();

    if (endsWithPkg (path))
        return CompletionStep::openPackage;

    if (endsWithZip (path))
        return CompletionStep::unpackThenOpen;

    return CompletionStep::openDocument;
}

bool endsWithPkg (const juce::String& path)   { return path.endsWithIgnoreCase ("pkg"); }
bool endsWithZip (const juce::String& path)   { return path.endsWithIgnoreCase ("zip"); }

juce::File unpackingFolderFor (const juce::File& archive)
{
    // Only the last extension is dropped: a.b.zip gives a.b_INSTALLER.
    return archive.getParentDirectory().getChildFile (archive.getFileNameWithoutExtension() + "_INSTALLER");
}

juce::File createUnpackingFolder (const juce::File& archive)
{
    const auto first = unpackingFolderFor (archive);

    for (int attempt = 1; attempt <= 1000; ++attempt)
    {
        const auto candidate = attempt == 1 ? first
                                            : first.getSiblingFile (first.getFileName() + "-" + juce::String (attempt));

        if (LocalFiles::createPrivateFolder (candidate))
            return candidate;

        // exists() follows links and reports a dangling one as absent, so the link test is needed
        // to treat it as a name clash and try the next number.
        if (! candidate.exists() && ! candidate.isSymbolicLink())
            return {};    // not a name clash: the parent folder refuses
    }

    return {};
}

namespace
{
juce::Result unpackEntry (juce::ZipFile& zip, int index, const juce::File& target,
                          const std::function<bool()>& shouldStop)
{
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr)
        return juce::Result::fail ("Cannot read " + zip.getEntry (index)->filename + " from the archive");

    // isDirectory() follows links, so a link to a folder is refused here as well.
    if (target.isDirectory())
        return juce::Result::fail ("A folder stands where " + target.getFullPathName() + " goes");

    // The place is cleared first because the writer is asked for a new file. When two entries
    // share a path, the later one replaces the earlier.
    LocalFiles::removeFileOrLink (target);
    LocalFiles::Writer out (target, LocalFiles::Writer::Mode::createNew);

    if (! out.isOpen())
        return juce::Result::fail ("Cannot write " + target.getFullPathName());

    constexpr int chunkSize = 1 << 16;
    juce::HeapBlock<char> buffer (chunkSize);

    for (;;)
    {
        // Asked before each chunk of 65536 bytes, so a long entry can be stopped midway; the part
        // already written stays on disk.
        if (shouldStop != nullptr && shouldStop())
            return juce::Result::fail ("Unpacking was stopped");

        const auto numRead = in->read (buffer, chunkSize);

        if (numRead <= 0)
            break;

        if (! out.write (buffer, (size_t) numRead))
            return juce::Result::fail ("Cannot write " + target.getFullPathName());
    }

    // The loop ends at the first read that gives nothing, so the stream itself is asked whether it
    // reached its end.
    if (! in->isExhausted())
        return juce::Result::fail ("The archive entry " + zip.getEntry (index)->filename + " is damaged");

    const auto time = zip.getEntry (index)->fileTime;
    target.setLastModificationTime (time);
    return juce::Result::ok();
}
}

juce::Result unpackArchive (const juce::File& archive, const juce::File& folder,
                            const std::function<bool()>& shouldStop)
{
    if (! archive.existsAsFile())
        return juce::Result::fail ("The archive " + archive.getFullPathName() + " does not exist");

    // createDirectory() accepts a folder that exists already, and through a link it would accept
    // the folder the link leads to; entries would then land there.
    if (folder.isSymbolicLink())
        return juce::Result::fail ("The folder " + folder.getFullPathName() + " is a symbolic link");

    if (const auto created = folder.createDirectory(); created.failed())
        return created;

    juce::ZipFile zip (archive);

    // ZipFile reports no error for a file it cannot read. It simply has no entries, so damaged and
    // empty archives look alike here.
    if (zip.getNumEntries() == 0)
        return juce::Result::fail ("The archive " + archive.getFullPathName() + " is damaged or empty");

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        // The checks below must see the same separators as the path that is written, so "a\b.txt"
        // is treated as b.txt in folder a.
        const auto entryPath = entry->filename.replaceCharacter ('\\', '/');

        // Links may point anywhere; an installer archive needs none at its top level.
        if (entryPath.isEmpty() || entry->isSymbolicLink)
            continue;

        // The result may lie anywhere: with the folder /d/S, "../x" gives /d/x and "/x" stays /x.
        // It must not be used before the containment test.
        const auto target = folder.getChildFile (entryPath);

        // An entry such as "./" names the folder itself, which is no child of itself and would
        // otherwise fail the whole unpacking.
        if (target == folder)
            continue;

        if (! target.isAChildOf (folder))
            return juce::Result::fail ("Entry " + entryPath + " is outside the unpacking folder");

        // Tested before any folder is made, as createDirectory() would follow a link and create
        // folders elsewhere. A link standing where a file goes is left to unpackEntry().
        if (leadsThroughSymbolicLink (folder, target.getParentDirectory())
             || (entryPath.endsWithChar ('/') && target.isSymbolicLink()))
            return juce::Result::fail ("Entry " + entryPath + " leads through a symbolic link");

        if (shouldStop != nullptr && shouldStop())
            return juce::Result::fail ("Unpacking was stopped");

        if (entryPath.endsWithChar ('/'))
        {
            if (const auto created = target.createDirectory(); created.failed())
                return created;

            continue;
        }

        // An archive need not list a folder before the files in it, so the parent is created here.
        if (const auto created = target.getParentDirectory().createDirectory(); created.failed())
            return created;

        // Repeated now that the parent exists, to catch a link that has appeared in the path since
        // the first test.
        if (leadsThroughSymbolicLink (folder, target.getParentDirectory()))
            return juce::Result::fail ("Entry " + entryPath + " leads through a symbolic link");

        if (const auto result = unpackEntry (zip, i, target, shouldStop); result.failed())
            return result;
    }

    return juce::Result::ok();
}

juce::File findFirstTopLevelPackage (const juce::File& folder)
{
    // The folder may itself be reached through a link, as /tmp is on macOS, so a resolved file can
    // only be compared with the resolved folder.
    const auto realFolder = canonical (folder);

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();

        // Unlike endsWithPkg(), this needs the dot: "mypkg" does not count.
        if (! file.hasFileExtension ("pkg"))
            continue;

        if (file.isSymbolicLink())
        {
            const auto realFile = canonical (file);

            // A dangling link resolves to a default File and is passed over, as is a link to a
            // folder.
            if (realFolder == juce::File() || ! realFile.isAChildOf (realFolder) || ! realFile.existsAsFile())
                continue;
        }

        return file;
    }

    return {};
}
}
