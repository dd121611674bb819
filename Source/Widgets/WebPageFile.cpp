#include "Widgets/WebPageFile.h"

#include <map>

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

juce::File defaultResourceFolder()
{
    return juce::File::getCurrentWorkingDirectory().getChildFile ("../../Source/Resources");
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

    const auto file = resourceFolder.getChildFile (name);

    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return {};

    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data.getSize() <= (size_t) maxFileBytes ? data : juce::MemoryBlock();
}

//==============================================================================
namespace
{
bool isSpace (juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

/** Reads a tag's attributes from index i (just after its name) up to its ">",
    reporting each src value; returns the index after the tag. */
int scanImgAttributes (const juce::String& page, const juce::juce_wchar* text, int length, int i,
                       juce::Array<PictureReference>& found)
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

        const auto name = page.substring (nameStart, i);

        int j = i;

        while (j < length && isSpace (text[j]))
            ++j;

        if (j >= length || text[j] != '=')
            continue;   // an attribute without a value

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

        if (name.equalsIgnoreCase ("src") && valueEnd > valueStart)
            found.add ({ valueStart, valueEnd - valueStart, page.substring (valueStart, valueEnd) });
    }

    return i;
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

    while (i + 4 <= length)
    {
        const bool isImgTag = text[i] == '<'
                           && (text[i + 1] == 'i' || text[i + 1] == 'I')
                           && (text[i + 2] == 'm' || text[i + 2] == 'M')
                           && (text[i + 3] == 'g' || text[i + 3] == 'G')
                           && (i + 4 == length || isSpace (text[i + 4]) || text[i + 4] == '/' || text[i + 4] == '>');

        if (isImgTag)
            i = scanImgAttributes (page, text, length, i + 4, found);
        else
            ++i;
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

    // A picture named several times is read and encoded once.
    std::map<juce::String, juce::String> uris;

    juce::String result;
    result.preallocateBytes (page.getNumBytesAsUTF8());
    int copiedUpTo = 0;

    for (auto& reference : references)
    {
        auto it = uris.find (reference.source);

        if (it == uris.end())
        {
            it = uris.emplace (reference.source, hasPictureEnding (reference.source) && dataFor != nullptr
                                                     ? dataUriFor (reference.source, dataFor (reference.source))
                                                     : juce::String()).first;
        }

        if (it->second.isEmpty())
            continue;

        result << page.substring (copiedUpTo, reference.start) << it->second;
        copiedUpTo = reference.start + reference.length;
    }

    result << page.substring (copiedUpTo);
    return result;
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

juce::File writePage (const juce::String& text, const juce::File& folder)
{
    if (! Platform::createPrivateFolder (folder, juce::File::getSpecialLocation (juce::File::tempDirectory)))
        return {};

    const auto page = folder.getChildFile (juce::Uuid().toString() + ".html");

    if (! page.create())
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

juce::File makePageFile (const juce::String& name, const ResourceLookup& lookup, const juce::File& resourceFolder)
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

    return writePage (page, juce::File (getTempPath()));
}
}
