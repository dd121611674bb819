/*
 * Feeds literal catalogue documents and hand-built entries to the Catalogue functions and compares
 * the results with expected values; no network or window takes part. The first group of tests
 * checks how parse turns text into an array of FileListStruct, and that a refused document leaves
 * the caller's array as it was. The second group fills entries directly, without parsing, and
 * checks the decisions taken from them: category number, product or extra file, list text and
 * automatic install. The host system is passed in as a flag, so macOS and other hosts are both
 * covered on whichever machine runs the tests.
 */
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include <vector>
#include "Catalogue/Catalogue.h"
#include "Common/SafeXml.h"

namespace
{
struct ExpectedEntry
{
    int index;
    juce::String title;
    juce::String fileURL;
    juce::String imageURL;
};

// One row of the document table. When isCatalogue is false the test stops before reading entries,
// so those rows leave the list empty.
struct DocumentCase
{
    const char* name;
    juce::String document;
    bool isCatalogue;
    std::vector<ExpectedEntry> entries;
};

// The tags balance: depth 2 gives two opening tags followed by two closing ones. A refusal can
// therefore only come from the depth, not from a mismatched tag. The text grows in a std::string,
// whose appends stay cheap over hundreds of thousands of steps, and is converted once at the end.
juce::String deeplyNested (int depth)
{
    std::string text;

    for (int i = 0; i < depth; ++i)
        text += "<Downloads>";

    for (int i = 0; i < depth; ++i)
        text += "</Downloads>";

    return juce::String (text);
}

std::vector<DocumentCase> documentCases()
{
    return {
        { "addresses completed with BaseURL",
          R"(<Downloads BaseURL="http://127.0.0.1/dl/">
               <File FileURL="rx404.dmg" ImageURL="pics/rx404.png">RX-404</File>
               <File FileURL="HTTPS://127.0.0.1/other/x.zip" ImageURL="http://127.0.0.1/p.png">X</File>
               <File FileURL="">Empty address</File>
               <File FileURL="ftp.dmg">Scheme-less</File>
             </Downloads>)",
          true,
          { { 0, "RX-404", "http://127.0.0.1/dl/rx404.dmg", "http://127.0.0.1/dl/pics/rx404.png" },
            { 1, "X", "HTTPS://127.0.0.1/other/x.zip", "http://127.0.0.1/p.png" },
            { 2, "Empty address", "http://127.0.0.1/dl/", "http://127.0.0.1/dl/" },
            { 3, "Scheme-less", "http://127.0.0.1/dl/ftp.dmg", "http://127.0.0.1/dl/" } } },

        { "no BaseURL leaves relative addresses as they are",
          R"(<Downloads><File FileURL="a/b.dmg" ImageURL="c.png">A</File></Downloads>)",
          true, { { 0, "A", "a/b.dmg", "c.png" } } },

        { "root and entry tags in any letter case",
          R"(<?xml version="1.0" encoding="UTF-8"?><downloads BaseURL="http://h/"><file>a</file><FILE>b</FILE></downloads>)",
          true, { { 0, "a", "http://h/", "http://h/" }, { 1, "b", "http://h/", "http://h/" } } },

        { "other elements are skipped and indexes stay consecutive",
          R"(<Downloads BaseURL="http://h/">
               <Note>ignored</Note><File>first</File><!-- a comment -->
               <Group><File>nested, not read</File></Group>
               <File>second</File><Banner/><File>third</File>
             </Downloads>)",
          true,
          { { 0, "first", "http://h/", "http://h/" },
            { 1, "second", "http://h/", "http://h/" },
            { 2, "third", "http://h/", "http://h/" } } },

        { "titles keep their blanks and line breaks, entities decoded",
          "<Downloads><File>\n    Ember Tones Vol. I\n  </File><File>  A &amp; B  </File></Downloads>",
          true,
          { { 0, "\n    Ember Tones Vol. I\n  ", "", "" }, { 1, "  A & B  ", "", "" } } },

        { "a catalogue without entries", "<Downloads BaseURL=\"http://h/\"/>", true, {} },

        { "wrong root", "<Catalogue><File>A</File></Catalogue>", false, {} },
        { "an HTML page", "<html><body><p>Down for maintenance</p></body></html>", false, {} },
        { "plain text", "Service unavailable", false, {} },
        { "empty reply", "", false, {} },
        { "truncated", "<Downloads BaseURL=\"http://h/\"><File>A</File><File Mac=\"1\">B", false, {} },
        { "truncated inside an attribute", "<Downloads><File Mac=\"1", false, {} },
        { "unmatched end tag", "<Downloads><File>A</Downloads>", false, {} },
        { "entity declarations are refused",
          "<!DOCTYPE Downloads [<!ENTITY a \"&a;&a;\"><!ENTITY b \"<File>x</File>\">]><Downloads>&b;&a;</Downloads>",
          false, {} },
        { "nesting far deeper than any catalogue", deeplyNested (200000), false, {} },
    };
}
}

TEST (CatalogueParse, DocumentsToEntries)
{
    // The vector returned by documentCases lives until the loop ends, so the reference c stays
    // valid throughout.
    for (const auto& c : documentCases())
    {
        // Adds the row's name to each failure message, since all rows share the same checks.
        SCOPED_TRACE (c.name);

        juce::Array<FileListStruct> entries;
        entries.add ({});   // a previous catalogue, kept when the reply is no catalogue

        // A failed ASSERT leaves the whole test function, so the rows after a wrong verdict are
        // not run.
        ASSERT_EQ (Catalogue::parse (c.document, entries), c.isCatalogue);

        if (! c.isCatalogue)
        {
            // One entry means that refusal neither cleared the array nor added to it. The
            // "truncated" row matters here: its first File is complete before the error, yet must
            // not show up.
            EXPECT_EQ (entries.size(), 1);
            continue;
        }

        // Besides guarding the indexing below, this shows that success replaces the old content:
        // three parsed entries give 3, not 4 with the earlier one included.
        ASSERT_EQ (entries.size(), (int) c.entries.size());

        for (size_t i = 0; i < c.entries.size(); ++i)
        {
            const auto& entry = entries.getReference ((int) i);
            EXPECT_EQ (entry.index, c.entries[i].index);
            EXPECT_EQ (entry.title, c.entries[i].title);
            EXPECT_EQ (entry.FileURL, c.entries[i].fileURL);
            EXPECT_EQ (entry.ImageURL, c.entries[i].imageURL);
            // No attribute in these documents supplies the next three fields, so after parsing
            // they must still be zero, false and empty.
            EXPECT_EQ (entry.tileIndex, 0);
            EXPECT_FALSE (entry.updateAvailable);
            EXPECT_TRUE (entry.installedVersion.isEmpty());
        }
    }
}

// The first File uses the expected spellings and the second repeats some of them in lower case.
// Tag names ignore case while attribute names do not, so both rules need their own test.
TEST (CatalogueParse, ReadsEveryAttributeByItsExactName)
{
    juce::Array<FileListStruct> entries;
    ASSERT_TRUE (Catalogue::parse (R"(<Downloads BaseURL="http://h/">
        <File DIDN="d7" PIDN="p9" PID="42" CAT="3" VersionString="1.2.3" SizeString="120 MB"
              SHA256="not checked here" Installer="1" Windows="yes" Mac="true" Linux="0" Hardware="Y">Levelor</File>
        <File didn="lower" cat="1" mac="1" versionstring="9" sha256="00">Case differs</File>
        </Downloads>)", entries));

    ASSERT_EQ (entries.size(), 2);
    // This reference points into the array's storage, so nothing may be added to entries while it
    // is in use.
    const auto& e = entries.getReference (0);
    EXPECT_EQ (e.DIDN, "d7");
    EXPECT_EQ (e.PIDN, "p9");
    EXPECT_EQ (e.PID, "42");
    EXPECT_EQ (e.CAT, "3");
    EXPECT_EQ (e.VersionString, "1.2.3");
    EXPECT_EQ (e.SizeString, "120 MB");
    EXPECT_EQ (e.SHA256, "not checked here");   // kept as text; checked when the file is downloaded
    EXPECT_TRUE (e.Installer);
    EXPECT_TRUE (e.Windows);
    EXPECT_TRUE (e.Mac);
    EXPECT_FALSE (e.Linux);
    EXPECT_TRUE (e.Hardware);

    // Attribute names are matched exactly: lower-case spellings are not read.
    const auto& lower = entries.getReference (1);
    EXPECT_TRUE (lower.DIDN.isEmpty());
    EXPECT_TRUE (lower.CAT.isEmpty());
    EXPECT_FALSE (lower.Mac);
    EXPECT_TRUE (lower.VersionString.isEmpty());
    EXPECT_TRUE (lower.SHA256.isEmpty());
}

// The rows fit one rule: skip leading blanks, then let the first character decide, with 1, t or y
// in either case meaning true. That is why "10" is true, while "-1" starts with a minus sign and
// "on" with an o, and both are false.
TEST (CatalogueParse, FlagValues)
{
    const std::vector<std::pair<const char*, bool>> cases {
        { "1", true }, { "yes", true }, { "Yes", true }, { "true", true }, { "T", true },
        { "  y", true }, { "10", true },
        { "0", false }, { "no", false }, { "false", false }, { "", false }, { "  ", false },
        { "on", false }, { "-1", false }
    };

    for (const auto& [value, expected] : cases)
    {
        SCOPED_TRACE (value);
        juce::Array<FileListStruct> entries;
        // The first piece is wrapped in a String because two character pointers cannot be added.
        // The value goes into the attribute unescaped, so a new row must not contain a quote, an
        // ampersand or a less-than sign.
        const juce::String document = juce::String ("<Downloads><File Mac=\"") + value + "\">A</File></Downloads>";
        ASSERT_TRUE (Catalogue::parse (document, entries));
        ASSERT_EQ (entries.size(), 1);
        EXPECT_EQ (entries[0].Mac, expected);
    }

    juce::Array<FileListStruct> entries;
    // With no flag attributes at all, all five flags must read as false; a single true one fails
    // the check.
    ASSERT_TRUE (Catalogue::parse ("<Downloads><File>no flags</File></Downloads>", entries));
    EXPECT_FALSE (entries[0].Mac || entries[0].Installer || entries[0].Windows || entries[0].Linux || entries[0].Hardware);
}

TEST (CatalogueParse, LargeCatalogue)
{
    // Built in a stream: appending to a String rescans it each time.
    juce::MemoryOutputStream document;
    document << "<Downloads BaseURL=\"http://127.0.0.1/files/\">\n";

    for (int i = 0; i < 10000; ++i)
        document << "<File DIDN=\"" << i << "\" CAT=\"" << (i % 4) << "\" Mac=\"1\" Installer=\"1\""
                 << " FileURL=\"file" << i << ".dmg\" ImageURL=\"img" << i << ".png\""
                 << " VersionString=\"1." << i << "\" SizeString=\"" << i << " MB\">Product " << i << "</File>\n";

    document << "</Downloads>";

    juce::Array<FileListStruct> entries;
    ASSERT_TRUE (Catalogue::parse (document.toString(), entries));
    ASSERT_EQ (entries.size(), 10000);
    // The last entry carries its loop number in several fields, so a shifted index or attributes
    // taken from a neighbouring File would show here.
    EXPECT_EQ (entries[9999].index, 9999);
    EXPECT_EQ (entries[9999].title, "Product 9999");
    EXPECT_EQ (entries[9999].FileURL, "http://127.0.0.1/files/file9999.dmg");
    EXPECT_EQ (entries[9999].DIDN, "9999");
}

TEST (CatalogueParse, AnythingButACatalogueLeavesTheEntriesUntouched)
{
    // The same array goes through all four refused texts, so its one entry has to survive each of
    // them. The third text holds a complete catalogue, but the word in front of the root makes it
    // invalid. The accepted document then leaves 2 entries rather than 3.
    juce::Array<FileListStruct> entries;
    entries.add ({});

    for (const auto* text : { "Error TIMEOUT", "error 503", "Error<Downloads><File>A</File></Downloads>", "" })
    {
        EXPECT_FALSE (Catalogue::parse (text, entries)) << text;
        EXPECT_EQ (entries.size(), 1) << text;
    }

    EXPECT_TRUE (Catalogue::parse ("<Downloads><File>A</File><File>B</File></Downloads>", entries));
    EXPECT_EQ (entries.size(), 2);
}

//==============================================================================
TEST (CatalogueView, CategoryReading)
{
    // Reading skips blanks, takes an optional sign and stops at the first character that is not a
    // digit: "  7abc" gives 7 and "2.9" gives 2. Text without leading digits gives 0. Numbers too
    // large for an int stop at its limits instead of wrapping round.
    const std::vector<std::pair<const char*, int>> cases {
        { "1", 1 }, { "12", 12 }, { "  7abc", 7 }, { "+3", 3 }, { "-2", -2 }, { "", 0 }, { "x9", 0 },
        { "2.9", 2 }, { "99999999999999999999", INT_MAX }, { "-99999999999999999999", INT_MIN }
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (Catalogue::readCategory (text), expected) << "CAT \"" << text << "\"";
}

TEST (CatalogueView, ProductOrExtraFile)
{
    // A product needs a macOS host, the Mac flag and a category below 3. Empty or unreadable
    // categories count as 0 and so pass, as does -5. The huge number must stay large: wrapped to a
    // negative value it would turn into a product.
    struct Case { const char* cat; bool mac; bool runsOnMacOS; bool isProduct; };
    const Case cases[] {
        { "1", true, true, true },
        { "2", true, true, true },
        { "3", true, true, false },
        { "", true, true, true },
        { "not a number", true, true, true },
        { "-5", true, true, true },
        { "99999999999999999999", true, true, false },
        { "1", false, true, false },
        { "1", true, false, false },
    };

    for (const auto& c : cases)
    {
        FileListStruct entry;
        entry.CAT = c.cat;
        entry.Mac = c.mac;
        EXPECT_EQ (Catalogue::isProduct (entry, c.runsOnMacOS), c.isProduct)
            << "CAT \"" << c.cat << "\" Mac " << c.mac << " on macOS " << c.runsOnMacOS;
    }
}

// An installer is listed only if it has the Mac flag and the host is macOS; other files are listed
// on either host. The version follows the Mac and Linux parts but not Windows, so version 3 for
// both gives "Mac v.3 - Linux v.3". Without a version the " v." is dropped too, and a file with no
// platform part shows no version.
TEST (CatalogueView, ExtraFileItemTexts)
{
    struct Case
    {
        const char* name;
        bool installer, windows, mac, forLinux;
        const char* version;
        bool runsOnMacOS;
        const char* expected;   // null: not listed
    };

    const Case cases[] {
        { "Windows and Mac installer", true, true, true, false, "1.2", true, "Halcyon-II - Windows - Mac v.1.2" },
        { "Mac installer without version", true, false, true, false, "", true, "Halcyon-II - Mac" },
        { "Mac and Linux installer", true, false, true, true, "3", true, "Halcyon-II - Mac v.3 - Linux v.3" },
        { "Windows-only installer", true, true, false, false, "1.2", true, nullptr },
        { "Linux-only installer", true, false, false, true, "1.2", true, nullptr },
        { "Mac installer on another host", true, false, true, false, "1.2", false, nullptr },
        { "Linux file, not an installer, no version", false, false, false, true, "", true, "Halcyon-II - Linux" },
        { "Linux file, not an installer, on another host", false, false, false, true, "2", false, "Halcyon-II - Linux v.2" },
        { "manual", false, false, false, false, "7", true, "Halcyon-II" },
        { "Windows file, not an installer", false, true, false, false, "7", true, "Halcyon-II" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FileListStruct entry;
        entry.title = "Halcyon-II";
        entry.CAT = "3";
        entry.Installer = c.installer;
        entry.Windows = c.windows;
        entry.Mac = c.mac;
        entry.Linux = c.forLinux;
        entry.VersionString = c.version;

        // The starting text differs from all expected ones, so returning true without writing the
        // text would fail the comparison below.
        juce::String text ("untouched");
        const bool listed = Catalogue::extraFileItemText (entry, c.runsOnMacOS, text);

        EXPECT_EQ (listed, c.expected != nullptr);

        if (c.expected != nullptr)
        {
            EXPECT_EQ (text, juce::String (c.expected));
        }
    }
}

// The search takes the first Mac installer whose title contains the name, ignoring case. For
// "rx-404", entry 0 is no installer and entry 1 is not for Mac, so 2 wins before the Demo at 3. An
// empty name finds nothing, although it is contained in every title. Off macOS the result is -1
// even for Levelor, which has the Windows flag.
TEST (CatalogueView, AutomaticInstallLookup)
{
    // No index is set on these entries, so the differing results 2, 3 and 4 can only be positions
    // in the array.
    const auto make = [] (const char* title, bool installer, bool mac, bool windows)
    {
        FileListStruct e;
        e.title = title;
        e.Installer = installer;
        e.Mac = mac;
        e.Windows = windows;
        return e;
    };

    juce::Array<FileListStruct> entries;
    entries.add (make ("RX-404 Mark II Manual", false, true, false));
    entries.add (make ("RX-404 Mark II", true, false, true));
    entries.add (make ("RX-404 Mark II", true, true, false));
    entries.add (make ("RX-404 Mark II Demo", true, true, false));
    entries.add (make ("Levelor", true, true, true));

    EXPECT_EQ (Catalogue::findAutoInstallEntry (entries, "rx-404", true), 2);
    EXPECT_EQ (Catalogue::findAutoInstallEntry (entries, "LEVELOR", true), 4);
    EXPECT_EQ (Catalogue::findAutoInstallEntry (entries, "Demo", true), 3);
    EXPECT_EQ (Catalogue::findAutoInstallEntry (entries, "Ember Tones", true), -1);
    EXPECT_EQ (Catalogue::findAutoInstallEntry (entries, "Levelor", false), -1);
    EXPECT_EQ (Catalogue::findAutoInstallEntry (entries, "", true), -1);
}
