#pragma once

#include <optional>
#include <juce_core/juce_core.h>

/**
    One entry of the vendor's download catalogue: a `File` element of the
    document, plus where its tile sits and how it compares with what is
    installed. Entries are copied by value.
*/
struct FileListStruct
{
    int index = 0;                   ///< position among the document's File elements; identifies the entry
    int tileIndex = 0;               ///< position of the entry's tile among the product tiles
    bool updateAvailable = false;    ///< the catalogue version is newer than the installed one
    juce::String installedVersion;   ///< version of the matching installed application; empty when none

    juce::String DIDN;               ///< download identifier, sent to the download counter
    juce::String PIDN;
    juce::String PID;
    juce::String CAT;                ///< category; 2 or less makes a product
    juce::String ImageURL;           ///< absolute address of the product picture
    juce::String title;              ///< the element's text, as it stands
    juce::String FileURL;            ///< absolute address of the file
    juce::String VersionString;
    juce::String SizeString;
    juce::String SHA256;             ///< the published SHA-256 of the file as 64 hex digits; empty when none

    bool Installer = false;
    bool Windows = false;
    bool Mac = false;
    bool Linux = false;
    bool Hardware = false;
};

/** The root element's order and expiry: Serial="<non-negative integer>" and
    Expires="<YYYY-MM-DDTHH:MM:SSZ>" (UTC). Each is absent when missing or not
    in exactly that form. */
struct CatalogueStamp
{
    std::optional<juce::int64> serial;
    std::optional<juce::Time> expires;

    /** The Serial value: 1 to 18 decimal digits, nothing else. */
    static std::optional<juce::int64> readSerial (const juce::String& value);

    /** The Expires value: exactly "YYYY-MM-DDTHH:MM:SSZ", a real date and time. */
    static std::optional<juce::Time> readExpiry (const juce::String& value);
};

/**
    The catalogue document and the rules of the catalogue view: parsing a reply
    into entries, telling products from extra files, the texts of the
    extra-file list and the automatic-install lookup.

    Everything here is plain data in, plain data out, usable from any thread.
*/
namespace Catalogue
{
/** Text of the extra-file list's first item. */
inline constexpr const char* selectFileItemText = "-- Select file to download --";

/** Parses a catalogue document into its entries, in document order.

    Returns false, leaving `entries` untouched, when the text is not a
    catalogue: not XML, truncated, refused as unsafe, or a document element
    other than "Downloads" (any letter case). Otherwise replaces `entries`
    and returns true; a catalogue without File elements gives no entries.
*/
bool parse (const juce::String& documentText, juce::Array<FileListStruct>& entries);

/** The same, also reading the root element's stamp into `stamp` (when the
    text is a catalogue). */
bool parse (const juce::String& documentText, juce::Array<FileListStruct>& entries, CatalogueStamp& stamp);

/** Completes a catalogue address: one that does not begin with "http" (any
    letter case) gets the base address in front of it, joined as they stand. */
juce::String completeAddress (const juce::String& address, const juce::String& baseURL);

/** The catalogue's flag rule: true when the value's first character after
    leading white space is 1, t, T, y or Y. */
bool readFlag (const juce::String& value);

/** The category as a decimal integer: leading white space, an optional sign,
    the digits up to the first non-digit; 0 when there are none. */
int readCategory (const juce::String& category);

/** True when the entry is shown as a product tile: category 2 or less, the
    program runs on macOS and the entry is for the Mac. */
bool isProduct (const FileListStruct& entry, bool runsOnMacOS);

/** The text of an extra file in the drop-down list, e.g.
    "Halcyon-II - Windows - Mac v.1.2". Returns false when the entry is not
    listed at all (an installer that is not for the Mac, or any installer
    when the program does not run on macOS). */
bool extraFileItemText (const FileListStruct& entry, bool runsOnMacOS, juce::String& itemText);

/** The automatic-install lookup: the first entry that is a Mac installer
    (only while running on macOS) whose title contains `productName`,
    ignoring letter case. Returns its position in `entries`, or -1. */
int findAutoInstallEntry (const juce::Array<FileListStruct>& entries,
                          const juce::String& productName, bool runsOnMacOS);
}
