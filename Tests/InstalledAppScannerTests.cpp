/*
 * Checks how installed applications are found on disk and then matched with catalogue entries. The
 * scan tests fill temporary folders with hand-written bundles and compare the AppInfo records that
 * come back. The matching tests build such records directly, so they need no disk, and pass them
 * with one FileListStruct to checkInstallation, which fills in the entry's installed version and
 * update flag. The last test fixes the version ordering on its own. Each test builds its own
 * folders, lists and entries, so none depends on another having run.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Catalogue/InstalledAppScanner.h"
#include "TempFolder.h"

namespace
{
// Puts the content into a single top-level dict behind a DOCTYPE that declares no entities. The
// case below that does declare one is expected to yield nothing, so this header has to stay free
// of declarations.
juce::String plistBody (const juce::String& dictContent)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist>\n"
           "<plist version=\"1.0\">\n<dict>\n" + dictContent + "\n</dict>\n</plist>\n";
}

// The values go into the markup unescaped, so an ampersand or angle bracket in an argument would
// break the document. The cases below that leave out the name or the version expect the bundle to
// be dropped.
juce::String appDict (const juce::String& name, const juce::String& version, const juce::String& identifier)
{
    return "<key>CFBundleIdentifier</key><string>" + identifier + "</string>\n"
           "<key>CFBundleName</key><string>" + name + "</string>\n"
           "<key>CFBundleShortVersionString</key><string>" + version + "</string>\n";
}

/** Writes a bundle with an Info.plist below the root. */
void writeBundle (const TestSupport::TempFolder& root, const juce::String& bundlePath,
                  const juce::String& name, const juce::String& version = "1.0",
                  const juce::String& identifier = "com.ozm.test")
{
    // A folder with this one file is enough to count as an application here; no executable is
    // needed. The default identifier carries a vendor mark, so a test that gives only a name still
    // gets its bundle reported.
    root.writeFile (bundlePath + "/Contents/Info.plist", plistBody (appDict (name, version, identifier)));
}

// Keeps the order of the scan, so comparing the result with a list checks the order as well as the
// content.
juce::StringArray namesOf (const juce::Array<AppInfo>& apps)
{
    juce::StringArray names;

    for (auto& app : apps)
        names.add (app.name);

    return names;
}
}

//==============================================================================
TEST (InstalledAppScan, SearchesRootsAndVendorFoldersToTheirLimits)
{
    TestSupport::TempFolder root;
    writeBundle (root, "Foo.app", "Foo", "1.2", "com.ozm.foo");
    // The extension counts in capitals too, and the reported name comes from the property list:
    // the folder is "Any Name.APP", the result "AnyName".
    writeBundle (root, "Any Name.APP", "AnyName");                           // every bundle directly in a root
    writeBundle (root, "brindlemoor tools/Bar.app", "Bar");                  // prefix matched ignoring case
    writeBundle (root, "Ozm/Suite/Deep.app", "Deep");                        // three levels down
    writeBundle (root, "Ozm/Suite/Extra/TooDeep.app", "TooDeep");            // four levels: not searched
    writeBundle (root, "GlideformX/Direct.app", "Direct");
    writeBundle (root, "Tools/Hidden.app", "Hidden");                        // no vendor prefix
    writeBundle (root, "Foo.app/Contents/Helpers/Inner.app", "Inner");       // inside a bundle
    writeBundle (root, "Oz/Short.app", "Short");                             // shorter than any prefix
    // Lies in a folder that is searched, but the name only contains .app and does not end with it.
    root.writeFile ("Ozm/NotABundle.app.txt", "a file, not a folder");

    const auto apps = InstalledAppScanner::scan ({ root.getFile() });

    // Bundles directly in the root come first, then those of the vendor folders. The folders
    // follow in the order GlideformX, Ozm, brindlemoor tools, with capitals before small letters;
    // an order ignoring case would put Bar ahead of Direct.
    EXPECT_EQ (namesOf (apps), juce::StringArray ({ "AnyName", "Foo", "Direct", "Deep", "Bar" }));

    // Stops the test on a wrong count, since the lines below index into the array.
    ASSERT_EQ (apps.size(), 5);
    // Index 1 is Foo, because "Any Name.APP" sorts ahead of "Foo.app".
    EXPECT_EQ (apps[1].version, "1.2");
    EXPECT_EQ (apps[1].identifier, "com.ozm.foo");
    EXPECT_TRUE (apps[1].extra.isEmpty());
}

TEST (InstalledAppScan, RootsInOrderMissingOnesSkippedLinksFollowed)
{
    TestSupport::TempFolder first, second, links;
    writeBundle (first, "One.app", "One");
    writeBundle (second, "Two.app", "Two");

    const auto linkToSecond = links / "Applications";
    // The call is made on the target and takes the path of the link to create; true lets it
    // replace an existing link.
    ASSERT_TRUE (second.getFile().createSymbolicLink (linkToSecond, true));

    // Three unusable roots come first: an empty File, a path that does not exist and a path that
    // is a file instead of a folder. None of them may end the scan before the two good roots are
    // reached.
    const auto apps = InstalledAppScanner::scan ({ juce::File(), first / "does-not-exist", first / "One.app/Contents/Info.plist",
                                                   linkToSecond, first.getFile() });

    // The root reached through the link was passed first, so Two precedes One; sorting the whole
    // result by name would turn them round.
    EXPECT_EQ (namesOf (apps), juce::StringArray ({ "Two", "One" }));
}

TEST (InstalledAppScan, EmptyScanIsNormal)
{
    TestSupport::TempFolder root;
    EXPECT_TRUE (InstalledAppScanner::scan ({ root.getFile() }).isEmpty());
    // No roots at all gives the same empty result as a root without bundles.
    EXPECT_TRUE (InstalledAppScanner::scan ({}).isEmpty());
}

//==============================================================================
TEST (InstalledAppScan, PropertyListContents)
{
    struct Case
    {
        const char* name;
        juce::String plist;
        bool found;
        // Null in the cases that expect no application; the loop reads both expected texts only
        // when found is true.
        const char* expectedName;
        const char* expectedVersion;
    };

    // Each string belongs to the key most recently read. In the case with 2.5, true and the
    // integer 7 follow the version key without using it up, so the string after them becomes the
    // version. Name and display name fill the same field, so the later one in the document wins: A
    // then B gives B, B then A gives A.
    const std::vector<Case> cases {
        { "plain", plistBody (appDict ("Foo", "1.2", "com.ozm.foo")), true, "Foo", "1.2" },
        { "values trimmed", plistBody (appDict ("  Foo \n", " 1.2 ", " com.ozm.foo ")), true, "Foo", "1.2" },
        { "display name after name wins",
          plistBody (appDict ("A", "1.0", "com.ozm.a") + "<key>CFBundleDisplayName</key><string>B</string>"), true, "B", "1.0" },
        { "name after display name wins",
          plistBody ("<key>CFBundleDisplayName</key><string>B</string>" + appDict ("A", "1.0", "com.ozm.a")), true, "A", "1.0" },
        { "a non-string value leaves the key current",
          plistBody ("<key>CFBundleIdentifier</key><string>com.brindlemoor.x</string>"
                     "<key>CFBundleName</key><string>X</string>"
                     "<key>CFBundleShortVersionString</key><true/><integer>7</integer><string>2.5</string>"), true, "X", "2.5" },
        { "vendor mark with a blank, any case",
          plistBody (appDict ("Moor", "3", "COM.BRINDLE MOOR.APP")), true, "Moor", "3" },
        { "nested dicts are not read",
          plistBody ("<key>Sub</key><dict><key>CFBundleName</key><string>Inner</string></dict>"
                     + appDict ("Outer", "1", "com.ozm.o")), true, "Outer", "1" },
        { "dict tag in capitals", juce::String ("<plist><DICT>") + appDict ("Caps", "1", "com.ozm.c") + "</DICT></plist>", true, "Caps", "1" },

        { "no version", plistBody ("<key>CFBundleIdentifier</key><string>com.ozm.foo</string>"
                                   "<key>CFBundleName</key><string>Foo</string>"), false, nullptr, nullptr },
        { "empty version", plistBody (appDict ("Foo", "  ", "com.ozm.foo")), false, nullptr, nullptr },
        { "no name", plistBody ("<key>CFBundleIdentifier</key><string>com.ozm.foo</string>"
                                "<key>CFBundleShortVersionString</key><string>1.0</string>"), false, nullptr, nullptr },
        { "no vendor mark", plistBody (appDict ("Other", "1.0", "com.example.other")), false, nullptr, nullptr },
        { "key names compared exactly", plistBody ("<key>cfbundlename</key><string>x</string>"
                                                   "<key>CFBundleIdentifier</key><string>com.ozm.x</string>"
                                                   "<key>CFBundleShortVersionString</key><string>1</string>"), false, nullptr, nullptr },
        { "no dict", "<plist version=\"1.0\"><array/></plist>", false, nullptr, nullptr },
        { "empty file", "", false, nullptr, nullptr },
        { "malformed", "<plist><dict><key>CFBundleName</key><string>Foo</dict>", false, nullptr, nullptr },
        { "declares entities", "<!DOCTYPE plist [<!ENTITY n \"Foo\">]><plist><dict><key>CFBundleName</key><string>&n;</string>"
                               "<key>CFBundleIdentifier</key><string>com.ozm.x</string>"
                               "<key>CFBundleShortVersionString</key><string>1</string></dict></plist>", false, nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new folder for each case keeps the Probe.app of an earlier one out of the scan, so the
        // count can only be 0 or 1.
        TestSupport::TempFolder root;
        root.writeFile ("Probe.app/Contents/Info.plist", c.plist);

        const auto apps = InstalledAppScanner::scan ({ root.getFile() });

        // A wrong count ends the whole test here, before apps[0] is touched, so later cases do not
        // run.
        ASSERT_EQ (apps.size(), c.found ? 1 : 0);

        if (c.found)
        {
            EXPECT_EQ (apps[0].name, c.expectedName);
            EXPECT_EQ (apps[0].version, c.expectedVersion);
        }
    }
}

TEST (InstalledAppScan, MissingFolderOrBinaryPropertyListIsSkipped)
{
    // Three bundles fail in different ways: no Info.plist, a folder of that name, and a file that
    // is not XML. Good.app has to be found all the same.
    TestSupport::TempFolder root;
    (root / "NoPlist.app/Contents").createDirectory();
    (root / "PlistFolder.app/Contents/Info.plist").createDirectory();

    // Opens with bplist00, the signature of a binary property list. The text CFBundleName also
    // occurs in it, so a mere search for key names would find something.
    const unsigned char binaryPlist[] = { 'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xd1, 0x01, 0x02, 0x5f, 0x10,
                                          0x0c, 'C', 'F', 'B', 'u', 'n', 'd', 'l', 'e', 'N', 'a', 'm', 'e', 0x00, 0x08 };
    (root / "Binary.app/Contents").createDirectory();
    // The size is passed along because the data contains a zero byte, which would cut it short if
    // it were written as text.
    ASSERT_TRUE ((root / "Binary.app/Contents/Info.plist").replaceWithData (binaryPlist, sizeof (binaryPlist)));

    writeBundle (root, "Good.app", "Good");

    EXPECT_EQ (namesOf (InstalledAppScanner::scan ({ root.getFile() })), juce::StringArray ({ "Good" }));
}

//==============================================================================
TEST (InstalledAppMatching, NameNormalisations)
{
    // Blanks, hyphens and dots are dropped while case and underscores stay.
    EXPECT_EQ (InstalledAppScanner::normaliseProductName ("RX-404 Mark II v.2"), "RX404MarkIIv2");
    EXPECT_EQ (InstalledAppScanner::normaliseProductName ("Ember_Tones"), "Ember_Tones");
    EXPECT_TRUE (InstalledAppScanner::MatchOzmAppNames ("Ember Tones Vol. I", "EmberTonesVolI"));
    // This comparison keeps hyphens. With normaliseProductName both sides would become RX404mk2
    // and match.
    EXPECT_FALSE (InstalledAppScanner::MatchOzmAppNames ("RX404 mk2", "RX-404 mk2"));
    EXPECT_FALSE (InstalledAppScanner::MatchOzmAppNames ("ozmlevelor", "OzmLevelor"));
}

TEST (InstalledAppMatching, InstallationCheck)
{
    struct Case
    {
        const char* title;
        const char* installedName;
        bool matches;
    };

    // A title matches by plain normalisation or through a group of aliases. "Halcyon-II" and
    // "Halcyon II" both normalise to HalcyonII. "RX-404 Mark II" and "RX-404 mk2" normalise
    // differently and need the group, which is looked up by the exact title: a second blank in it
    // is enough to lose the match.
    const Case cases[] {
        { "Foo", "Foo", true },
        { "Halcyon-II", "Halcyon II", true },                                 // plain normalisation
        { "Ember Tones Vol. I", "EmberTonesVol1", true },                      // alias group
        { "Ember Tones Vol. I", "Ember Tones Vol. I - Keys Edition", true },
        { "Ember Tones Vol. II", "EmberTonesVol1", false },
        { "Halcyon-II 2023 Edition", "Halcyon-II - Virtual Reed Console", true },
        { "Halcyon-II 2023 Edition", "Halcyon II", false },                   // aliases keep hyphens
        { "RX-404 Mark II", "RX-404 mk2", true },
        { "RX-404 Mark II", "RX-404_Mk2", true },
        { "RX-404 Mark II", "RX404 mk2", false },
        { "RX-404  Mark II", "RX-404 mk2", false },                          // aliases need the exact title
        { "Levelor", "OzmLevelor", true },
        { "Levelor", "OzmLevelOr", true },
        { "Levelor", "Ozmlevelor", false },
        { "Levelor", "levelor", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.title) + " / " + c.installedName);

        FileListStruct entry;
        entry.title = c.title;
        entry.VersionString = "2.0";

        juce::Array<AppInfo> apps;
        // Comes first in the list, so the check has to pass over an application that does not fit;
        // taking it would report 9.9.
        apps.add ({ "Unrelated", "9.9", "com.ozm.unrelated", {} });
        apps.add ({ c.installedName, "1.5", "com.ozm.x", {} });

        InstalledAppScanner::checkInstallation (entry, apps);

        EXPECT_EQ (entry.installedVersion, c.matches ? "1.5" : "");
        // The catalogue has 2.0 and the installed copy 1.5, so a match always means an update, and
        // without a match the flag stays off.
        EXPECT_EQ (entry.updateAvailable, c.matches);
    }
}

TEST (InstalledAppMatching, FirstMatchingApplicationGivesTheVersion)
{
    juce::Array<AppInfo> apps;
    // Matches only through an alias, while the next one has the exact title. The position in the
    // list decides, not the closeness of the name.
    apps.add ({ "RX-404_Mk2", "2.1", "com.ozm.a", {} });
    apps.add ({ "RX-404 Mark II", "1.0", "com.ozm.b", {} });

    FileListStruct entry;
    entry.title = "RX-404 Mark II";
    entry.VersionString = "2.1";
    InstalledAppScanner::checkInstallation (entry, apps);

    EXPECT_EQ (entry.installedVersion, "2.1");
    // 2.1 against 2.1 is no update. Had the second application been used, its 1.0 would have
    // raised the flag.
    EXPECT_FALSE (entry.updateAvailable);
}

TEST (InstalledAppMatching, UpdateAvailableOnlyForNewerCatalogueVersions)
{
    struct Case { const char* catalogueVersion; const char* installedVersion; bool update; };
    // Parts compare as numbers, so 1.10 is newer than 1.9 because 10 is greater than 9. Absent
    // parts count as zero, which makes 1.0 and 1.0.0 equal.
    const Case cases[] {
        { "2.0", "1.9.9", true }, { "1.0.1", "1.0", true }, { "1.10", "1.9", true },
        { "1.2", "1.2", false }, { "1.0", "1.0.0", false }, { "1.9", "1.10", false }, { "", "1.0", false },
    };

    for (const auto& c : cases)
    {
        FileListStruct entry;
        entry.title = "Foo";
        entry.VersionString = c.catalogueVersion;
        InstalledAppScanner::checkInstallation (entry, { AppInfo { "Foo", c.installedVersion, "com.ozm.foo", {} } });

        // The installed version is reported whether or not there is an update.
        EXPECT_EQ (entry.installedVersion, c.installedVersion);
        EXPECT_EQ (entry.updateAvailable, c.update) << c.catalogueVersion << " over " << c.installedVersion;
    }
}

//==============================================================================
TEST (VersionComparison, NumericPartsThenText)
{
    struct Case { const char* a; const char* b; int expected; };
    // Leading zeros and outer blanks do not count, and a text suffix makes a version newer: 1.2b
    // is above 1.2. The 24-digit numbers exceed 64 bits and differ only in their last digit, so
    // neither an integer type nor a double could hold them apart.
    const Case cases[] {
        { "1.10", "1.9", 1 },
        { "1.0.1", "1.0", 1 },
        { "2.0", "1.9.9", 1 },
        { "1.2", "1.2", 0 },
        { "1.0", "1.0.0", 0 },
        { "1", "1.0.0.0", 0 },
        { "01.2", "1.2", 0 },
        { " 1.5 ", "1.5", 0 },
        { "10.0", "9.99", 1 },
        { "1.2b", "1.2a", 1 },
        { "1.2b", "1.2", 1 },
        { "1.2.beta", "1.2.alpha", 1 },
        { "1.2 (build 7)", "1.2 (build 6)", 1 },
        { "", "0.1", -1 },
        { "", "", 0 },
        { "123456789012345678901234.1", "123456789012345678901233.9", 1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (InstalledAppScanner::compareVersions (c.a, c.b), c.expected) << "\"" << c.a << "\" vs \"" << c.b << "\"";
        // Swapping the arguments has to flip the sign exactly, so each row also covers the
        // opposite order.
        EXPECT_EQ (InstalledAppScanner::compareVersions (c.b, c.a), -c.expected) << "\"" << c.b << "\" vs \"" << c.a << "\"";
        EXPECT_EQ (InstalledAppScanner::isNewerVersion (c.a, c.b), c.expected > 0);
    }
}
