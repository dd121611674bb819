#include "Widgets/WebPageFile.h"

#include <climits>
#include <cstdlib>
#include <map>
#include <sys/stat.h>

#include "Platform/Platform.h"

namespace WebPageFile
{
juce::String getTempPath()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()
         + "/Brindlemoor/Tarnwick/WebBrowserContents/";
}

bool isSafeName (const juce::String& name)
{
    return name.isNotEmpty()
        && ! name.contains ("..")
        && ! name.startsWithChar ('/')
        && ! name.startsWithChar ('\\')
        && ! name.startsWithChar ('~')
        && ! juce::File::isAbsolutePath (name);
}

namespace
{
/** The real path of a file or folder, symbolic links resolved, or empty. */
juce::String realPathOf (const juce::File& f)
{
    char resolved[PATH_MAX];

    if (::realpath (f.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    return juce::String::fromUTF8 (resolved);
}

/** The bytes of a regular file, read up to the limit: empty when it is no
    regular file or turns out larger. A file that grows while it is read is
    caught by what is read, not by what its size said before. */
juce::MemoryBlock readRegularFile (const juce::String& path)
{
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size > maxFileBytes)
        return {};

    juce::FileInputStream in { juce::File (path) };

    if (! in.openedOk())
        return {};

    juce::MemoryBlock data;
    juce::MemoryOutputStream out (data, false);

    if (out.writeFromInputStream (in, maxFileBytes + 1) > maxFileBytes)
        return {};

    out.flush();
    return data;
}
}

juce::MemoryBlock fileToData (const juce::String& name, const ResourceLookup& lookup, const juce::File& resourceFolder)
{
    if (! isSafeName (name))
        return {};

    if (lookup != nullptr)
    {
        const auto resource = name.fromLastOccurrenceOf ("/", false, false)
                                  .replaceCharacter ('.', '_')
                                  .removeCharacters ("-");
        int size = 0;

        if (auto* data = lookup (resource.toRawUTF8(), size); data != nullptr && size > 0)
            return size <= maxFileBytes ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }

    // Only the folder the caller named, never anything outside it: a link
    // inside the folder that points elsewhere is not followed out.
    if (resourceFolder == juce::File())
        return {};

    const auto folder = realPathOf (resourceFolder);
    const auto file = realPathOf (resourceFolder.getChildFile (name));

    if (folder.isEmpty() || file.isEmpty() || ! file.startsWith (folder.trimCharactersAtEnd ("/") + "/"))
        return {};

    return readRegularFile (file);
}

//==============================================================================
namespace
{
bool isSpace (juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

/** One attribute of a tag: the index ranges of its name and of its value
    (without quotes; empty when it has none). */
struct Attribute
{
    int nameStart, nameEnd, valueStart, valueEnd;
};

/** Reads a tag's attributes from index i (just after its name) up to its ">",
    handing each to found; returns the index after the tag. */
template <typename Found>
int scanAttributes (const juce::juce_wchar* text, int length, int i, Found&& found)
{
    while (i < length)
    {
        while (i < length && (isSpace (text[i]) || text[i] == '/'))
            ++i;

        if (i >= length)
            break;

        if (text[i] == '>')
            return i + 1;

        const int nameStart = i;

        while (i < length && ! isSpace (text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/')
            ++i;

        const int nameEnd = i;
        int j = i;

        while (j < length && isSpace (text[j]))
            ++j;

        if (j >= length || text[j] != '=')
        {
            found (Attribute { nameStart, nameEnd, nameEnd, nameEnd });   // an attribute without a value
            continue;
        }

        i = j + 1;

        while (i < length && isSpace (text[i]))
            ++i;

        int valueStart = i, valueEnd = i;

        if (i < length && (text[i] == '"' || text[i] == '\''))
        {
            const auto quote = text[i];
            valueStart = ++i;

            while (i < length && text[i] != quote)
                ++i;

            valueEnd = i;

            if (i < length)
                ++i;
        }
        else
        {
            while (i < length && ! isSpace (text[i]) && text[i] != '>')
                ++i;

            valueEnd = i;
        }

        found (Attribute { nameStart, nameEnd, valueStart, valueEnd });
    }

    return i;
}

/** True when the tag named at index i (just after its "<") is name, in any letter case. */
bool isTagNamed (const juce::juce_wchar* text, int length, int i, const char* name)
{
    int k = 0;

    for (; name[k] != 0; ++k)
        if (i + k >= length || juce::CharacterFunctions::toLowerCase (text[i + k]) != (juce::juce_wchar) name[k])
            return false;

    return i + k == length || isSpace (text[i + k]) || text[i + k] == '/' || text[i + k] == '>';
}

/** The text of an index range of a UTF-32 page. */
juce::String textOf (const juce::juce_wchar* text, int start, int end)
{
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (text + start)),
                         (size_t) juce::jmax (0, end - start));
}
}

juce::Array<PictureReference> findPictureReferences (const juce::String& page)
{
    juce::Array<PictureReference> found;

    // Indexing a UTF-32 copy keeps every step constant-time.
    const auto utf32 = page.toUTF32();
    const auto* text = utf32.getAddress();
    const int length = (int) utf32.length();

    int i = 0;

    while (i < length)
    {
        if (text[i] == '<' && isTagNamed (text, length, i + 1, "img"))
        {
            i = scanAttributes (text, length, i + 4, [&] (const Attribute& a)
            {
                if (textOf (text, a.nameStart, a.nameEnd).equalsIgnoreCase ("src") && a.valueEnd > a.valueStart)
                    found.add ({ a.valueStart, a.valueEnd - a.valueStart, textOf (text, a.valueStart, a.valueEnd) });
            });
        }
        else
        {
            ++i;
        }
    }

    return found;
}

bool hasPictureEnding (const juce::String& source)
{
    for (auto* ending : { ".png", ".jpg", ".jpeg", ".webp", ".gif" })
        if (source.endsWithIgnoreCase (ending))
            return true;

    return false;
}

juce::String dataUriFor (const juce::String& source, const juce::MemoryBlock& data)
{
    if (data.isEmpty() || ! hasPictureEnding (source))
        return {};

    return "data:image/" + source.fromLastOccurrenceOf (".", false, false) + ";base64,"
         + juce::Base64::toBase64 (data.getData(), data.getSize());
}

juce::String inlinePictures (const juce::String& page, const std::function<juce::MemoryBlock (const juce::String&)>& dataFor)
{
    const auto references = findPictureReferences (page);

    if (references.isEmpty())
        return page;

    // Positions are indices of characters: the pieces are cut from a UTF-32
    // copy, each in time of its own length.
    const auto utf32 = page.toUTF32();
    const auto* text = utf32.getAddress();
    const int length = (int) utf32.length();

    // A picture named several times is read and encoded once.
    struct Uri { juce::String text; juce::int64 length = 0; };
    std::map<juce::String, Uri> uris;

    // The page is assembled in a stream, which grows its buffer ahead of the
    // text: appending to a String copies the whole of it each time it outgrows
    // its size, which made a long page with many pictures quadratic.
    juce::MemoryOutputStream result;
    result.preallocate (page.getNumBytesAsUTF8() + page.getNumBytesAsUTF8() / 4);
    juce::int64 resultLength = 0;
    int copiedUpTo = 0;

    for (auto& reference : references)
    {
        auto it = uris.find (reference.source);

        if (it == uris.end())
        {
            Uri uri;

            if (hasPictureEnding (reference.source) && dataFor != nullptr)
            {
                uri.text = dataUriFor (reference.source, dataFor (reference.source));
                uri.length = uri.text.length();
            }

            it = uris.emplace (reference.source, std::move (uri)).first;
        }

        if (it->second.text.isEmpty())
            continue;

        // A page that has grown big enough takes no more pictures (nor reads them).
        const auto before = (juce::int64) (reference.start - copiedUpTo);

        if (resultLength + before + it->second.length > maxPageBytes)
            break;

        result << textOf (text, copiedUpTo, reference.start) << it->second.text;
        resultLength += before + it->second.length;
        copiedUpTo = reference.start + reference.length;
    }

    result << textOf (text, copiedUpTo, length);
    return result.toUTF8();
}

juce::String confinePage (const juce::String& page)
{
    const auto utf32 = page.toUTF32();
    const auto* text = utf32.getAddress();
    const int length = (int) utf32.length();

    // Where the policy goes: after a leading doctype, so that the page keeps
    // its standards mode, otherwise first of all. What comes before it is
    // only white space and the doctype, which load nothing.
    int insertAt = 0;
    {
        int i = 0;

        while (i < length && (isSpace (text[i]) || text[i] == 0xfeff))
            ++i;

        if (i + 9 <= length && textOf (text, i, i + 9).equalsIgnoreCase ("<!doctype"))
        {
            while (i < length && text[i] != '>')
                ++i;

            insertAt = juce::jmin (length, i + 1);
        }
    }

    juce::String result;
    result.preallocateBytes (page.getNumBytesAsUTF8() + 512);
    result << textOf (text, 0, insertAt)
           << "<meta charset=\"utf-8\">"
           << "<meta http-equiv=\"Content-Security-Policy\" content=\"" << contentSecurityPolicy << "\">";

    // Every meta refresh is disarmed: its http-equiv attribute gets another name.
    int copiedUpTo = insertAt;
    int i = insertAt;

    while (i < length)
    {
        if (text[i] != '<' || ! isTagNamed (text, length, i + 1, "meta"))
        {
            ++i;
            continue;
        }

        juce::Array<Attribute> httpEquiv;
        bool refresh = false;

        i = scanAttributes (text, length, i + 5, [&] (const Attribute& a)
        {
            if (textOf (text, a.nameStart, a.nameEnd).equalsIgnoreCase ("http-equiv"))
            {
                httpEquiv.add (a);
                refresh = refresh || textOf (text, a.valueStart, a.valueEnd).trim().equalsIgnoreCase ("refresh");
            }
        });

        if (! refresh)
            continue;

        for (auto& a : httpEquiv)
        {
            result << textOf (text, copiedUpTo, a.nameStart) << "data-disarmed-";
            copiedUpTo = a.nameStart;
        }
    }

    result << textOf (text, copiedUpTo, length);
    return result.toUTF8();
}

Navigation classifyNavigation (const juce::String& url, const juce::File& pageFile)
{
    const auto trimmed = url.trim();

    if (trimmed == "about:blank")
        return Navigation::allow;

    if (trimmed.startsWithIgnoreCase ("http://") || trimmed.startsWithIgnoreCase ("https://"))
        return Navigation::openInBrowser;

    // The page itself, or a place in it ("#part"), and nothing else.
    if (trimmed.startsWithIgnoreCase ("file:") && pageFile != juce::File())
    {
        const auto withoutPlace = trimmed.upToFirstOccurrenceOf ("#", false, false)
                                         .upToFirstOccurrenceOf ("?", false, false);

        if (juce::URL (withoutPlace).getLocalFile() == pageFile)
            return Navigation::allow;
    }

    return Navigation::refuse;
}

juce::String withCrLfLineEnds (const juce::String& text)
{
    juce::MemoryOutputStream out;
    auto* p = text.toRawUTF8();

    for (;;)
    {
        const auto c = *p++;

        if (c == 0)
            break;

        if (c == '\r')
        {
            if (*p == '\n')
                ++p;

            out.write ("\r\n", 2);
        }
        else if (c == '\n')
        {
            out.write ("\r\n", 2);
        }
        else
        {
            out.writeByte (c);
        }
    }

    return out.toUTF8();
}

juce::File writePage (const juce::String& text, const juce::File& folder, const juce::File& replacing)
{
    if (! Platform::createPrivateFolder (folder, juce::File::getSpecialLocation (juce::File::tempDirectory)))
        return {};

    // A view that shows a new page keeps its one file: the old content is
    // replaced, no file is added.
    const auto page = replacing != juce::File() && replacing.getParentDirectory() == folder
                          ? replacing
                          : folder.getChildFile (juce::Uuid().toString() + ".html");

    if (! page.existsAsFile() && ! page.create())
        return page;

    juce::TemporaryFile temporary (page);

    {
        juce::FileOutputStream out (temporary.getFile(), 16384);

        if (! out.openedOk())
            return page;

        const auto crlf = withCrLfLineEnds (text);
        out.write (crlf.toRawUTF8(), crlf.getNumBytesAsUTF8());
        out.flush();

        if (out.getStatus().failed())
            return page;
    }

    temporary.overwriteTargetFileWithTemporary();
    return page;
}

juce::File makePageFile (const juce::String& name, const ResourceLookup& lookup, const juce::File& resourceFolder,
                         const juce::File& replacing)
{
    auto data = fileToData (name, lookup, resourceFolder);
    const auto size = (int) data.getSize();

    // A zero byte after the data stops the decoder at a truncated last character.
    data.append ("", 1);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data.getData()), size);

    const auto page = inlinePictures (text, [&] (const juce::String& source)
    {
        return fileToData (source, lookup, resourceFolder);
    });

    return writePage (confinePage (page), juce::File (getTempPath()), replacing);
}
}
