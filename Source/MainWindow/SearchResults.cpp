/*
 * Searches a catalogue by title and turns the hits into HTML whose links lead back to catalogue
 * entries. A search text first becomes a list of positions, which is then written out as markup,
 * with the catalogue's texts escaped on their way in. Each link carries an entry's index behind a
 * fixed prefix, and a clicked link must show that same prefix before its number is read. The
 * functions share no state.
 */
#include "MainWindow/SearchResults.h"

namespace SearchResults
{
juce::String escape (const juce::String& text)
{
    if (! text.containsAnyOf ("&<>\""))
        return text;

    juce::MemoryOutputStream out;

    // Reading the source just once means that the ampersand of an entity already written is not
    // escaped again, as a chain of replacements could do.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case '&':  out << "&amp;";  break;
            case '<':  out << "&lt;";   break;
            case '>':  out << "&gt;";   break;
            case '"':  out << "&quot;"; break;
            default:   out << juce::String::charToString (c); break;
        }
    }

    return out.toUTF8();
}

juce::Array<int> findMatches (const juce::Array<FileListStruct>& catalogue, const juce::String& text, bool runsOnMacOS)
{
    juce::Array<int> matches;

    for (int i = 0; i < catalogue.size(); ++i)
    {
        const auto& entry = catalogue.getReference (i);

        if (entry.title.containsIgnoreCase (text) && (! entry.Installer || (entry.Mac && runsOnMacOS)))
            matches.add (i);
    }

    return matches;
}

juce::String platformWord (const FileListStruct& entry)
{
    // Mac is tested first, so an entry with both flags set reads macOS.
    if (entry.Mac)
        return "macOS";

    return entry.Linux ? "Linux" : "Windows";
}

namespace
{
void appendEntry (juce::MemoryOutputStream& out, const FileListStruct& entry)
{
    out << "<a href=" << downloadLinkPrefix << entry.index << ">" << escape (entry.title)
        << "</a> (" << escape (entry.SizeString) << ")<br>";

    if (entry.Installer || entry.Linux)
        out << "<i>&nbsp;- Installer version " << escape (entry.VersionString)
            << " for " << platformWord (entry) << "</i><br>";

    out << "<br>";
}
}

juce::String entryMarkup (const FileListStruct& entry)
{
    juce::MemoryOutputStream out;
    appendEntry (out, entry);
    return out.toUTF8();
}

juce::String buildMarkup (const juce::Array<FileListStruct>& catalogue, const juce::Array<int>& matches)
{
    // A stream grows geometrically; adding to a juce::String would copy the
    // whole text at every step.
    juce::MemoryOutputStream out;
    out << heading;

    for (auto position : matches)
        if (juce::isPositiveAndBelow (position, catalogue.size()))
            appendEntry (out, catalogue.getReference (position));

    return out.toUTF8();
}

int downloadIndexFromLink (const juce::String& target, int catalogueSize)
{
    if (! target.startsWith (downloadLinkPrefix))
        return -1;

    const auto number = target.fromFirstOccurrenceOf ("=", false, false);

    if (number.isEmpty() || ! number.containsOnly ("0123456789"))
        return -1;

    // Read digit by digit, giving up as soon as the value is out of range, so
    // that no number is too long to hold.
    juce::int64 value = 0;

    for (auto p = number.getCharPointer(); ! p.isEmpty();)
    {
        // The value is below catalogueSize, an int, before each step, so ten times it plus a digit
        // fits in 64 bits. With 50 entries "123" gives 1, 12, then 123 and is refused, while "007"
        // gives 7.
        value = value * 10 + (p.getAndAdvance() - '0');

        if (value >= catalogueSize)
            return -1;
    }

    return (int) value;
}
}
