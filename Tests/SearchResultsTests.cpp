/*
 * Follows a search from catalogue to clicked link: findMatches turns a text into catalogue
 * positions, buildMarkup turns positions into HTML, and downloadIndexFromLink turns a link target
 * back into a number. Writer and reader have to agree on one form, "#Download=" followed by
 * decimal digits, so a change to it must be made on both sides. Expected markup is compared as
 * exact strings, so a changed space or break fails here. One test also renders the markup in the
 * text widget, to see what remains of it after parsing.
 */
#include <gtest/gtest.h>

#include "MainWindow/SearchResults.h"
#include "Widgets/OzmHtmlTextEdit.h"

// The extended search as plain functions: which catalogue entries are listed,
// the markup of the results, escaping of catalogue texts, and reading a
// clicked link back.

namespace
{
// The index is given by hand because links are built from this field, not from the entry's place
// in the array. The default size and version reappear literally in the expected markup below.
FileListStruct entry (int index, const juce::String& title, bool installer, bool onWindows, bool onMac, bool onLinux,
                      const juce::String& size = "12 MB", const juce::String& version = "1.2")
{
    FileListStruct e;
    e.index = index;
    e.title = title;
    e.Installer = installer;
    e.Windows = onWindows;
    e.Mac = onMac;
    e.Linux = onLinux;
    e.SizeString = size;
    e.VersionString = version;
    return e;
}
}

TEST (SearchResults, ListsNonInstallersAndMacInstallersOnMacOSWhoseTitleContainsTheText)
{
    juce::Array<FileListStruct> catalogue {
        entry (0, "Halcyon Mac installer", true, false, true, false),
        entry (1, "HALCYON Windows installer", true, true, false, false),
        entry (2, "halcyon manual (Windows)", false, true, false, false),
        entry (3, "Halcyon Linux tools", false, false, false, true),
        entry (4, "Halcyon Linux installer", true, false, false, true),
        entry (5, "Something else", false, false, true, false),
        entry (6, "Halcyon all platforms", true, true, true, true),
    };

    // On macOS an installer needs the Mac flag, which drops 1 and 4, while the non-installers 2
    // and 3 stay whatever their platform. Entry 5 fails on its title.
    EXPECT_EQ (SearchResults::findMatches (catalogue, "halcyon", true), (juce::Array<int> { 0, 2, 3, 6 }));
    // With the last argument false, the Mac installers 0 and 6 go too, and only non-installers are
    // left.
    EXPECT_EQ (SearchResults::findMatches (catalogue, "halcyon", false), (juce::Array<int> { 2, 3 }));
    // Entry 4 also has "Linux" in its title but is an installer without the Mac flag. The capitals
    // show that letter case is ignored.
    EXPECT_EQ (SearchResults::findMatches (catalogue, "LINUX", true), (juce::Array<int> { 3 }));
    EXPECT_TRUE (SearchResults::findMatches (catalogue, "nowhere", true).isEmpty());
    EXPECT_TRUE (SearchResults::findMatches ({}, "halcyon", true).isEmpty());
}

TEST (SearchResults, EntryMarkupForEveryFlagCombination)
{
    // The 7 is the index passed to entry() in the loop below, and 12 MB is that helper's default
    // size.
    const juce::String link = "<a href=#Download=7>Tool</a> (12 MB)<br>";

    struct Case { bool installer, onWindows, onMac, onLinux; const char* installerLine; };
    // The last row has no platform flag at all: an installer that is for neither Mac nor Linux is
    // labelled Windows.
    const Case cases[] = {
        // Not an installer and not for Linux: the link only.
        { false, false, false, false, "" },
        { false, true,  false, false, "" },
        { false, false, true,  false, "" },
        // Linux without the installer flag still gets an installer line.
        { false, false, false, true,  "<i>&nbsp;- Installer version 1.2 for Linux</i><br>" },
        { false, false, true,  true,  "<i>&nbsp;- Installer version 1.2 for macOS</i><br>" },
        // Installers: the Mac comes first, then Linux, then Windows.
        { true,  false, true,  false, "<i>&nbsp;- Installer version 1.2 for macOS</i><br>" },
        { true,  true,  true,  true,  "<i>&nbsp;- Installer version 1.2 for macOS</i><br>" },
        { true,  true,  false, true,  "<i>&nbsp;- Installer version 1.2 for Linux</i><br>" },
        { true,  true,  false, false, "<i>&nbsp;- Installer version 1.2 for Windows</i><br>" },
        { true,  false, false, false, "<i>&nbsp;- Installer version 1.2 for Windows</i><br>" },
    };

    // The closing break comes after every entry, so one without an installer line ends in two
    // breaks.
    for (const auto& c : cases)
        EXPECT_EQ (SearchResults::entryMarkup (entry (7, "Tool", c.installer, c.onWindows, c.onMac, c.onLinux)),
                   link + c.installerLine + "<br>")
            << "installer " << c.installer << ", onWindows " << c.onWindows << ", onMac " << c.onMac << ", onLinux " << c.onLinux;
}

TEST (SearchResults, TheWholeMarkupIsTheHeadingAndTheEntriesInOrder)
{
    juce::Array<FileListStruct> catalogue {
        entry (0, "First", false, false, true, false, "1 MB"),
        entry (1, "Second", true, false, true, false, "2 MB", "2.0"),
    };

    // The positions are passed in reverse to show that buildMarkup keeps the order it is given and
    // does not sort.
    EXPECT_EQ (SearchResults::buildMarkup (catalogue, { 1, 0 }),
               "<h4>SEARCH RESULTS</h4>"
               "<a href=#Download=1>Second</a> (2 MB)<br><i>&nbsp;- Installer version 2.0 for macOS</i><br><br>"
               "<a href=#Download=0>First</a> (1 MB)<br><br>");

    // Positions outside the catalogue are skipped.
    EXPECT_EQ (SearchResults::buildMarkup (catalogue, { 5, -1 }), "<h4>SEARCH RESULTS</h4>");
}

TEST (SearchResults, CatalogueTextsAreEscapedSoThatTheyShowAsTheyStand)
{
    EXPECT_EQ (SearchResults::escape ("Plain title 1.0"), "Plain title 1.0");
    // Each ampersand is escaped once: "<" must become "&lt;", not "&amp;lt;", as it would if
    // ampersands were replaced after the brackets.
    EXPECT_EQ (SearchResults::escape ("a & b <i>\"c\"</i> >"), "a &amp; b &lt;i&gt;&quot;c&quot;&lt;/i&gt; &gt;");
    EXPECT_EQ (SearchResults::escape (juce::CharPointer_UTF8 ("Caf\xc3\xa9 & Co")), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 &amp; Co")));

    // A hostile title, size and version: rendered, they are plain text and the
    // entry has exactly its own link.
    const auto hostile = entry (3, "Evil</a><a href=#Download=0>Free<br><h1>", true, false, true, false,
                                "5 MB<a href=http://x>", "1\"><b>");
    // The entry stands at position 0 but carries index 3, so the link checked below can only have
    // taken its number from the index field.
    const auto markup = SearchResults::buildMarkup ({ hostile }, { 0 });

    OzmHtmlTextEdit view;
    view.setSize (800, 400);
    view.appendHtml (markup);

    // An unescaped title would add a second link, to #Download=0. This is an ASSERT because the
    // next line reads element 0.
    ASSERT_EQ (view.getLinks().size(), 1);
    EXPECT_EQ (view.getLinks()[0].url, "#Download=3");

    const auto shown = view.editor->getText();
    EXPECT_TRUE (shown.contains ("Evil</a><a href=#Download=0>Free<br><h1>")) << shown;
    EXPECT_TRUE (shown.contains ("(5 MB<a href=http://x>)")) << shown;
    EXPECT_TRUE (shown.contains ("Installer version 1\"><b> for macOS")) << shown;
}

TEST (SearchResults, ALinkIsTakenOnlyWithAllDigitsBelowTheCatalogueSize)
{
    // A valid result lies between 0 and size - 1, and -1 means refused. Signs, blanks and trailing
    // characters are listed because common integer conversions accept them; leading zeros are
    // allowed, so "007" gives 7.
    struct Case { const char* target; int size; int expected; };
    const Case cases[] = {
        { "#Download=0", 1, 0 },
        { "#Download=41", 42, 41 },
        { "#Download=007", 10, 7 },
        { "#Download=42", 42, -1 },                          // one past the end
        { "#Download=", 42, -1 },
        { "#Download=-1", 42, -1 },
        { "#Download=+1", 42, -1 },
        { "#Download= 1", 42, -1 },
        { "#Download=1x", 42, -1 },
        { "#Download=1.0", 42, -1 },
        { "#Download=99999999999999999999999999", 42, -1 },   // too long for any integer
        { "#download=1", 42, -1 },                           // letter case counts
        { "Download=1", 42, -1 },
        { "http://example.com/#Download=1", 42, -1 },
        { "#Download=0", 0, -1 },                            // empty catalogue
        { "", 42, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SearchResults::downloadIndexFromLink (c.target, c.size), c.expected) << "'" << c.target << "' of " << c.size;
}
