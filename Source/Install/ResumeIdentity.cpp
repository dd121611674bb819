/*
 * Turns untrusted text into numbers and keeps the record that lets a partial file be resumed. The
 * record is two lines of text, the total length and then the validator, and reading checks its
 * size, digits and validator length before handing anything back. Range headers and the record go
 * through the same strict digit parser, so a written length of -1 is refused on reading.
 */
#include "Install/ResumeIdentity.h"
#include "Install/LocalFiles.h"

#include <limits>

std::optional<juce::int64> parseDecimalInt64 (const juce::String& text)
{
    if (text.isEmpty())
        return std::nullopt;

    juce::int64 value = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c < '0' || c > '9')
            return std::nullopt;

        const auto digit = (juce::int64) (c - '0');

        // Tests for overflow before multiplying, since signed overflow is undefined. With
        // 922337203685477580 so far, a next digit of 7 gives exactly the maximum and passes, while
        // 8 lowers the limit to ...579 and is refused.
        if (value > (std::numeric_limits<juce::int64>::max() - digit) / 10)
            return std::nullopt;

        value = value * 10 + digit;
    }

    return value;
}

std::optional<ContentRange> ContentRange::parse (const juce::String& value)
{
    const auto text = value.trim();

    if (! text.startsWithIgnoreCase ("bytes "))
        return std::nullopt;

    const auto rest = text.substring (6).trim();
    const auto dash = rest.indexOfChar ('-');
    const auto slash = rest.indexOfChar ('/');

    // A missing dash gives -1 and a missing first number gives 0; both stop here. "bytes
    // 500-999/1000" has its dash at 3 and its slash at 7, giving 500, 999 and 1000.
    if (dash <= 0 || slash <= dash)
        return std::nullopt;

    const auto first = parseDecimalInt64 (rest.substring (0, dash));
    const auto last  = parseDecimalInt64 (rest.substring (dash + 1, slash));
    const auto total = parseDecimalInt64 (rest.substring (slash + 1));

    if (! first || ! last || ! total || *first > *last || *last >= *total)
        return std::nullopt;

    return ContentRange { *first, *last, *total };
}

//==============================================================================
juce::String ResumeIdentity::validatorFrom (const juce::String& eTag, const juce::String& lastModified)
{
    const auto tag = eTag.trim();

    // A weak tag does not promise identical bytes, which joining a tail to a kept part requires.
    if (tag.isNotEmpty() && ! tag.startsWith ("W/"))
        return tag;

    return lastModified.trim();
}

juce::File ResumeIdentity::fileFor (const juce::File& partialFile)
{
    return partialFile.getSiblingFile (partialFile.getFileName() + ".id");
}

std::optional<ResumeIdentity> ResumeIdentity::read (const juce::File& partialFile)
{
    const auto file = fileFor (partialFile);
    const auto size = LocalFiles::plainFileSize (file);

    if (size <= 0 || size > 1024)
        return std::nullopt;

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());

    if (lines.size() < 1)
        return std::nullopt;

    const auto total = parseDecimalInt64 (lines[0].trim());

    if (! total)
        return std::nullopt;

    ResumeIdentity identity;
    identity.totalLength = *total;
    // A missing second line reads as an empty string, so a record with only a length is still
    // accepted, without a validator.
    identity.validator = lines[1].trim();

    // Only a value that can stand in a header line is used.
    if (identity.validator.containsAnyOf ("\r\n") || identity.validator.length() > 512)
        return std::nullopt;

    return identity;
}

bool ResumeIdentity::write (const juce::File& partialFile) const
{
    const auto file = fileFor (partialFile);
    // Clears the name first because the writer is opened to create a new file. The previous record
    // is therefore gone even when the write then fails.
    LocalFiles::removeFileOrLink (file);

    LocalFiles::Writer out (file, LocalFiles::Writer::Mode::createNew);
    const auto text = (juce::String (totalLength) + "\n" + validator + "\n").toStdString();
    // On the disk before the bytes it vouches for are written.
    return out.isOpen() && out.write (text.data(), text.size()) && out.sync();
}

void ResumeIdentity::remove (const juce::File& partialFile)
{
    LocalFiles::removeFileOrLink (fileFor (partialFile));
}
