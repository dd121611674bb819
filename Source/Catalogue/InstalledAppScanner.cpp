/*
 * Finds installed vendor applications and compares them with catalogue entries. scan walks the
 * root folders through findBundles, reads the bundles' property lists and keeps the records that
 * isVendorApplication accepts. checkInstallation then takes that list, looks for the entry's title
 * among the names and uses the version comparison to decide whether an update exists. The order of
 * the scan matters, because the first matching application wins. The only shared state is three
 * constant tables, built on first use.
 */
#include "Catalogue/InstalledAppScanner.h"
#include "Common/SafeXml.h"

namespace InstalledAppScanner
{
const juce::StringArray& appNameFilter()
{
    // A function-local static is built on the first call, with thread-safe initialisation, so it
    // does not depend on the order in which other files' globals are constructed.
    static const juce::StringArray prefixes { "Ozm", "Brindlemoor", "Duskhall", "Glideform" };
    return prefixes;
}

const juce::StringArray& vendorMarks()
{
    static const juce::StringArray marks { "Brindlemoor", "Brindle Moor", "Ozm" };
    return marks;
}

const juce::Array<juce::StringArray>& productAliasGroups()
{
    // The first name of a group must equal the catalogue title character for character, since
    // checkInstallation compares it without normalising. The later names are compared with
    // application names by MatchOzmAppNames, so variants in spaces and dots need no entry of their
    // own, but variants in hyphens, underscores or letter case do.
    static const juce::Array<juce::StringArray> groups {
        juce::StringArray { "Halcyon-II 2023 Edition", "Halcyon-II", "Halcyon-II - Virtual Reed Console" },
        juce::StringArray { "Ember Tones Vol. I", "Ember Tones Vol. I - Keys Edition", "EmberTones", "EmberTonesVol1" },
        juce::StringArray { "Ember Tones Vol. II", "Ember Tones Vol. II - Twin Edition", "EmberTonesVol2" },
        juce::StringArray { "RX-404 Mark II", "RX-404 mk2", "RX-404_Mk2" },
        juce::StringArray { "Levelor", "OzmLevelor", "OzmLevelOr" }
    };
    return groups;
}

//==============================================================================
namespace
{
    bool isBundle (const juce::File& folder)
    {
        return folder.getFileExtension().equalsIgnoreCase (".app");
    }

    juce::Array<juce::File> subfolders (const juce::File& folder)
    {
        auto found = folder.findChildFiles (juce::File::findDirectories, false, "*",
                                            juce::File::FollowSymlinks::yes);
        // Sorting gives a repeatable visiting order, which decides which of two matching
        // applications checkInstallation reports.
        found.sort();
        return found;
    }

    bool hasVendorPrefix (const juce::String& folderName)
    {
        // A folder name shorter than the prefix yields a shorter substring and so cannot match;
        // "ozm tools" matches "Ozm".
        for (auto& prefix : appNameFilter())
            if (folderName.substring (0, prefix.length()).equalsIgnoreCase (prefix))
                return true;

        return false;
    }
}

juce::Array<juce::File> findBundles (const juce::File& root)
{
    juce::Array<juce::File> bundles;

    // An empty path is turned away before the file system is asked about it.
    if (root.getFullPathName().isEmpty() || ! root.isDirectory())
        return bundles;

    for (auto& s : subfolders (root))
    {
        if (isBundle (s))
        {
            // A bundle is itself a folder, so skipping to the next one here is what keeps the
            // search from descending into it.
            bundles.add (s);
            continue;
        }

        // Only this first level is tested for a prefix. Below a matching folder, names no longer
        // matter: "Brindlemoor/Synths/X.app" is found although "Synths" carries no prefix.
        if (! hasVendorPrefix (s.getFileName()))
            continue;

        for (auto& t : subfolders (s))
        {
            if (isBundle (t))
            {
                bundles.add (t);
                continue;
            }

            for (auto& u : subfolders (t))
                if (isBundle (u))
                    bundles.add (u);
        }
    }

    return bundles;
}

bool readInfoPlist (const juce::File& plist, AppInfo& info)
{
    // A property list is a few kilobytes; anything far larger is not read into memory.
    if (! plist.existsAsFile() || plist.getSize() > maximumInfoPlistBytes)
        return false;

    return readInfoPlistText (plist.loadFileAsString(), info);
}

bool readInfoPlistText (const juce::String& text, AppInfo& info)
{
    const auto root = SafeXml::parse (text);

    if (root == nullptr)
        return false;

    // Only the first dict directly under the root is read. A property list without one still
    // counts as read and gives empty fields, which isVendorApplication then rejects.
    const juce::XmlElement* dict = nullptr;

    for (auto* child : root->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("dict"))
        {
            dict = child;
            break;
        }
    }

    AppInfo result;

    if (dict != nullptr)
    {
        juce::String key;

        // Keys and values are siblings in a property list, so the latest key is remembered until
        // its string arrives. Only direct children are visited, so strings in nested dictionaries
        // or arrays are not picked up.
        for (auto* child : dict->getChildIterator())
        {
            const auto& tag = child->getTagName();

            if (tag == "key")
            {
                key = child->getAllSubText().trim();
            }
            else if (tag == "string")
            {
                const auto value = child->getAllSubText().trim();

                if (key == "CFBundleName" || key == "CFBundleDisplayName")
                    result.name = value;
                else if (key == "CFBundleShortVersionString")
                    result.version = value;
                else if (key == "CFBundleIdentifier")
                    result.identifier = value;
            }
        }
    }

    // Assigned only once the text has parsed, so the caller's record stays untouched on failure.
    info = result;
    return true;
}

bool isVendorApplication (const AppInfo& info)
{
    // Without a name there is nothing to match a title with, and without a version nothing to
    // compare.
    if (info.name.isEmpty() || info.version.isEmpty())
        return false;

    for (auto& mark : vendorMarks())
        if (info.identifier.containsIgnoreCase (mark))
            return true;

    return false;
}

juce::Array<AppInfo> scan (const juce::Array<juce::File>& roots)
{
    juce::Array<AppInfo> apps;

    for (auto& root : roots)
    {
        // A root given as a symbolic link (the user's folder may be one) is followed.
        const auto folder = root.getFullPathName().isEmpty() ? root : root.getLinkedTarget();

        for (auto& bundle : findBundles (folder))
        {
            // A fresh record for each bundle keeps fields from carrying over when a property list
            // lacks some of them.
            AppInfo info;

            if (readInfoPlist (bundle.getChildFile ("Contents").getChildFile ("Info.plist"), info)
                 && isVendorApplication (info))
                apps.add (info);
        }
    }

    return apps;
}

//==============================================================================
juce::String normaliseProductName (const juce::String& name)
{
    return name.removeCharacters ("- .");
}

bool MatchOzmAppNames (const juce::String& a, const juce::String& b)
{
    return a.removeCharacters (" .") == b.removeCharacters (" .");
}

void checkInstallation (FileListStruct& entry, const juce::Array<AppInfo>& installedApps)
{
    const auto title = normaliseProductName (entry.title);

    const auto matchesAlias = [&entry] (const AppInfo& app)
    {
        for (auto& group : productAliasGroups())
        {
            // Other groups are passed over, as is a group holding nothing but its title.
            if (group.size() < 2 || group[0] != entry.title)
                continue;

            for (int i = 1; i < group.size(); ++i)
                if (MatchOzmAppNames (app.name, group[i]))
                    return true;
        }

        return false;
    };

    for (auto& app : installedApps)
    {
        // The plain comparison drops hyphens on both sides, the alias one keeps them. The title
        // "RX-404 Mark II" becomes "RX404MarkII", which differs from "RX404_Mk2", so an
        // application named "RX-404_Mk2" matches only through its alias group.
        if (normaliseProductName (app.name) == title || matchesAlias (app))
        {
            entry.installedVersion = app.version;

            // The flag is only ever raised here, so the entry must arrive with it false, as a
            // newly constructed one does.
            if (isNewerVersion (entry.VersionString, app.version))
                entry.updateAvailable = true;

            return;
        }
    }
}

//==============================================================================
namespace
{
    /** Compares two digit strings by value, however long they are. */
    int compareNumbers (juce::String a, juce::String b)
    {
        // Without leading zeros the longer number is the larger, so no conversion to an integer
        // can overflow: "10" beats "9" by length. Zero becomes an empty string and still compares
        // below any other number.
        a = a.trimCharactersAtStart ("0");
        b = b.trimCharactersAtStart ("0");

        if (a.length() != b.length())
            return a.length() < b.length() ? -1 : 1;

        return a.compare (b);
    }

    juce::String leadingDigits (const juce::String& part)
    {
        return part.initialSectionContainingOnly ("0123456789");
    }

    int compareParts (const juce::String& a, const juce::String& b)
    {
        const auto numberA = leadingDigits (a), numberB = leadingDigits (b);

        // If either part lacks a leading number, the whole parts compare as text, so "beta" comes
        // after "0".
        if (numberA.isEmpty() || numberB.isEmpty())
            return a.compare (b);

        if (const auto byValue = compareNumbers (numberA, numberB); byValue != 0)
            return byValue;

        // With equal numbers the remainder decides: "2b" against "02a" compares "b" with "a", and
        // "2" comes before "2a" because an empty remainder sorts first.
        return a.substring (numberA.length()).compare (b.substring (numberB.length()));
    }

    juce::StringArray versionParts (const juce::String& version)
    {
        juce::StringArray parts;
        const auto text = version.trim();

        // Blank text gives no parts at all, so compareVersions treats it as zeros: an empty
        // version equals "0.0" and is older than "1.0".
        if (text.isNotEmpty())
            parts.addTokens (text, ".", {});

        for (auto& part : parts)
            part = part.trim();

        return parts;
    }
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = versionParts (a), partsB = versionParts (b);
    const auto count = juce::jmax (partsA.size(), partsB.size());

    for (int i = 0; i < count; ++i)
    {
        const auto partA = i < partsA.size() ? partsA[i] : juce::String ("0");
        const auto partB = i < partsB.size() ? partsB[i] : juce::String ("0");

        // The first differing part settles the result; it is reduced to -1 or 1 because a text
        // comparison may return other magnitudes.
        if (const auto result = compareParts (partA, partB); result != 0)
            return result < 0 ? -1 : 1;
    }

    return 0;
}

bool isNewerVersion (const juce::String& candidate, const juce::String& installed)
{
    return compareVersions (candidate, installed) > 0;
}
}
