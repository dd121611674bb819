#pragma once

#include <juce_core/juce_core.h>
#include "Catalogue/Catalogue.h"

/** One installed application of the vendor, as its bundle's Info.plist describes it. */
struct AppInfo
{
    juce::String name;         ///< CFBundleName or CFBundleDisplayName, whichever comes later; trimmed
    juce::String version;      ///< CFBundleShortVersionString, trimmed
    juce::String identifier;   ///< CFBundleIdentifier, trimmed
    juce::String extra;        ///< always empty
};

/**
    Finds the vendor's installed applications and matches catalogue entries
    against them.

    The scan looks at the application bundles directly inside each root
    folder, and at those one or two levels below a folder whose name begins
    with a vendor prefix; it never recurses further and never looks inside a
    bundle. Missing folders and unreadable, binary or malformed property lists
    are skipped silently.
*/
namespace InstalledAppScanner
{
/** Folder-name prefixes below which bundles are also searched (letter case ignored). */
const juce::StringArray& appNameFilter();

/** Texts one of which a bundle identifier must contain (letter case ignored). */
const juce::StringArray& vendorMarks();

/** Groups of names: a product title as the catalogue spells it, then the
    names under which that product's application may be installed. */
const juce::Array<juce::StringArray>& productAliasGroups();

/** Scans the root folders in order; `Platform::applicationFolders()` gives the real ones. */
juce::Array<AppInfo> scan (const juce::Array<juce::File>& roots);

/** The candidate bundles below one root, in the order the scan visits them
    (each folder listing sorted by name). */
juce::Array<juce::File> findBundles (const juce::File& root);

/** Reads name, version and identifier from an Info.plist file. Returns false
    when the file is missing, a folder, binary, empty or not well-formed XML. */
bool readInfoPlist (const juce::File& plist, AppInfo& info);

/** The largest Info.plist read; larger files are skipped like unreadable ones. */
constexpr juce::int64 maximumInfoPlistBytes = 4 * 1024 * 1024;

/** Reads a property list's text as readInfoPlist does with a file's. */
bool readInfoPlistText (const juce::String& text, AppInfo& info);

/** True when the record has a name and a version and its identifier carries a vendor mark. */
bool isVendorApplication (const AppInfo& info);

/** Removes every "-", " " and "." (nothing else changes). */
juce::String normaliseProductName (const juce::String& name);

/** True when the names are equal after removing every " " and "." from both;
    hyphens stay and letter case counts. */
bool MatchOzmAppNames (const juce::String& a, const juce::String& b);

/** The installation check of one catalogue entry: finds the first application
    whose name matches the entry's title (plainly or through an alias group),
    sets `installedVersion` to its version and `updateAvailable` when the
    catalogue's version is newer. Leaves the entry unchanged when none matches. */
void checkInstallation (FileListStruct& entry, const juce::Array<AppInfo>& installedApps);

/** Compares two version texts part by part, the parts separated by ".":
    numbers compare by value (1.10 is after 1.9, 01 equals 1), a missing part
    counts as 0 (1.0 equals 1.0.0), and what follows a part's leading number,
    or a part without one, compares as text. Returns <0, 0 or >0. */
int compareVersions (const juce::String& a, const juce::String& b);

/** True when `candidate` is a later version than `installed`. */
bool isNewerVersion (const juce::String& candidate, const juce::String& installed);
}
