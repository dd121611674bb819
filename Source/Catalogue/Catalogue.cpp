#include "Catalogue/Catalogue.h"
#include "Common/SafeXml.h"
#include "Common/LenientNumbers.h"

namespace Catalogue
{
juce::String completeAddress (const juce::String& address, const juce::String& baseURL)
{
    if (address.substring (0, 4).equalsIgnoreCase ("http"))
        return address;

    return baseURL + address;
}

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
    const auto root = SafeXml::parse (documentText);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("Downloads"))
        return false;

    const auto baseURL = root->getStringAttribute ("BaseURL");

    juce::Array<FileListStruct> parsed;
    parsed.ensureStorageAllocated (root->getNumChildElements());

    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("File"))
            parsed.add (readEntry (*child, parsed.size(), baseURL));

    entries.swapWith (parsed);
    return true;
}

bool isProduct (const FileListStruct& entry, bool runsOnMacOS)
{
    return readCategory (entry.CAT) <= 2 && runsOnMacOS && entry.Mac;
}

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
    if (productName.isEmpty() || ! runsOnMacOS)
        return -1;

    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries.getReference (i);

        if (entry.Installer && entry.Mac && entry.title.containsIgnoreCase (productName))
            return i;
    }

    return -1;
}
}
