/*
 * Reads the XML list of downloads into entries and answers what can be done with each of them.
 * Parsing works on a local list and hands it over once the document is accepted, together with a
 * stamp of serial and expiry. The other functions look at the parsed entries alone and take the
 * platform as an argument, so they give the same answers on any machine. The stamp's readers are
 * strict and return nothing for a malformed value, while the flag reader is lenient.
 */
#include "Catalogue/Catalogue.h"
#include "Common/SafeXml.h"
#include "Common/LenientNumbers.h"

namespace Catalogue
{
// The base is joined as it stands, without adding a slash, so it has to end in one if it needs it.
// An empty address gives the base itself.
juce::String completeAddress (const juce::String& address, const juce::String& baseURL)
{
    if (address.substring (0, 4).equalsIgnoreCase ("http"))
        return address;

    return baseURL + address;
}

// The first character after any white space decides: " Yes", "true" and "1" are on, while "0",
// "no" and an empty value are off.
bool readFlag (const juce::String& value)
{
    const auto first = *value.getCharPointer().findEndOfWhitespace();
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

int readCategory (const juce::String& category)
{
    return LenientNumbers::readInt (category);
}

namespace
{
    FileListStruct readEntry (const juce::XmlElement& element, int index, const juce::String& baseURL)
    {
        FileListStruct entry;
        entry.index = index;

        const auto text = [&element] (const char* name) { return element.getStringAttribute (name); };
        const auto flag = [&element] (const char* name) { return readFlag (element.getStringAttribute (name)); };

        entry.DIDN = text ("DIDN");
        entry.PIDN = text ("PIDN");
        entry.PID = text ("PID");
        entry.CAT = text ("CAT");
        entry.ImageURL = completeAddress (text ("ImageURL"), baseURL);
        // The title is the text inside the element, not an attribute.
        entry.title = element.getAllSubText();
        entry.FileURL = completeAddress (text ("FileURL"), baseURL);
        entry.VersionString = text ("VersionString");
        entry.SizeString = text ("SizeString");
        entry.SHA256 = text ("SHA256");
        entry.Installer = flag ("Installer");
        entry.Windows = flag ("Windows");
        entry.Mac = flag ("Mac");
        entry.Linux = flag ("Linux");
        entry.Hardware = flag ("Hardware");
        return entry;
    }
}

bool parse (const juce::String& documentText, juce::Array<FileListStruct>& entries)
{
    CatalogueStamp stamp;
    return parse (documentText, entries, stamp);
}

bool parse (const juce::String& documentText, juce::Array<FileListStruct>& entries, CatalogueStamp& stamp)
{
    const auto root = SafeXml::parse (documentText);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("Downloads"))
        return false;

    const auto baseURL = root->getStringAttribute ("BaseURL");

    juce::Array<FileListStruct> parsed;
    parsed.ensureStorageAllocated (root->getNumChildElements());

    // Other elements take no number: File, Note, File gives the indexes 0 and 1, equal to the
    // positions in the array.
    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("File"))
            parsed.add (readEntry (*child, parsed.size(), baseURL));

    // Nothing is written before this point, so a refused document leaves the caller's entries and
    // stamp as they were. A list without files is accepted and empties the entries.
    entries.swapWith (parsed);
    // A missing or malformed stamp value does not fail the parse; it is left empty for the caller
    // to judge.
    stamp.serial = CatalogueStamp::readSerial (root->getStringAttribute ("Serial"));
    stamp.expires = CatalogueStamp::readExpiry (root->getStringAttribute ("Expires"));
    return true;
}

bool isProduct (const FileListStruct& entry, bool runsOnMacOS)
{
    return readCategory (entry.CAT) <= 2 && runsOnMacOS && entry.Mac;
}

// For a title "Synth", version 1.2, an installer for Windows and Mac gives "Synth - Windows - Mac
// v.1.2". A file that is no installer keeps its plain title, with the Linux part added if flagged.
// On false, itemText is untouched.
bool extraFileItemText (const FileListStruct& entry, bool runsOnMacOS, juce::String& itemText)
{
    juce::String text (entry.title);

    if (entry.Installer)
    {
        if (! runsOnMacOS || ! entry.Mac)
            return false;

        if (entry.Windows)
            text << " - Windows";

        text << " - Mac";

        if (entry.VersionString.isNotEmpty())
            text << " v." << entry.VersionString;
    }

    if (entry.Linux)
    {
        text << " - Linux";

        if (entry.VersionString.isNotEmpty())
            text << " v." << entry.VersionString;
    }

    itemText = text;
    return true;
}

int findAutoInstallEntry (const juce::Array<FileListStruct>& entries,
                          const juce::String& productName, bool runsOnMacOS)
{
    // An empty name is refused here because it would match any title.
    if (productName.isEmpty() || ! runsOnMacOS)
        return -1;

    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries.getReference (i);

        // The first match wins, so "Synth" picks "Synth Pro" if that is listed earlier.
        if (entry.Installer && entry.Mac && entry.title.containsIgnoreCase (productName))
            return i;
    }

    return -1;
}
}

//==============================================================================
std::optional<juce::int64> CatalogueStamp::readSerial (const juce::String& value)
{
    // Eighteen digits always fit in 64 bits, whereas nineteen could overflow. Signs and spaces are
    // refused too.
    if (value.isEmpty() || value.length() > 18 || ! value.containsOnly ("0123456789"))
        return std::nullopt;

    return value.getLargeIntValue();
}

std::optional<juce::Time> CatalogueStamp::readExpiry (const juce::String& value)
{
    // 2027-01-31T00:00:00Z
    static constexpr const char* pattern = "dddd-dd-ddTdd:dd:ddZ";

    if (value.length() != 20)
        return std::nullopt;

    for (int i = 0; i < 20; ++i)
    {
        const auto c = value[i];
        const auto wanted = pattern[i];

        // A 'd' in the pattern stands for one digit and anything else for itself, so the numbers
        // cut out below consist of digits alone.
        if (wanted == 'd' ? ! juce::CharacterFunctions::isDigit (c) : c != (juce::juce_wchar) wanted)
            return std::nullopt;
    }

    const auto number = [&value] (int start, int length) { return value.substring (start, start + length).getIntValue(); };
    const int year = number (0, 4), month = number (5, 2), day = number (8, 2);
    const int hours = number (11, 2), minutes = number (14, 2), seconds = number (17, 2);

    const auto leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static constexpr int daysIn[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };

    // The month is checked before it indexes daysIn. 2028-02-29 passes, 2027-02-29 does not.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || hours > 23 || minutes > 59 || seconds > 59
         || day > daysIn[month - 1] + (month == 2 && leap ? 1 : 0))
        return std::nullopt;

    // JUCE counts months from 0, and the final false makes the time UTC, as the Z demands.
    const auto time = juce::Time (year, month - 1, day, hours, minutes, seconds, 0, false);
    return time;
}
