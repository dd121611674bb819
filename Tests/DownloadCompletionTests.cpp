/*
 * Checks what happens to a finished download: deriving a file name from its address, choosing the
 * next step, unpacking an archive, finding the package inside and wording the message for the
 * user. The unpacking tests write real zip files, folders and links into a temporary folder, then
 * look at the disk both inside the target folder and outside it. A typical one goes from
 * archiveWith to unpackArchive to findFirstTopLevelPackage. The name, plan and message tests are
 * tables of inputs and expected results.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Install/DownloadCompletion.h"
#include "Install/DownloadMessages.h"
#include "TempFolder.h"

using namespace DownloadCompletion;

namespace
{
/** One entry of a test archive: a stored path and either text or a link target on disk. */
struct ArchiveEntry
{
    juce::String storedPath;
    juce::String text;
    // An empty File marks a text entry; any other value makes a link entry, and text is then
    // ignored.
    juce::File linkTo {};
};

/** Writes a zip archive with the given entries; link entries are made from real links. */
juce::File makeArchive (const juce::File& archive, const std::vector<ArchiveEntry>& entries, const juce::File& scratch)
{
    juce::ZipFile::Builder builder;
    int n = 0;

    for (const auto& e : entries)
    {
        if (e.linkTo != juce::File())
        {
            const auto link = scratch.getChildFile ("link" + juce::String (n++));
            // The link numbers restart with each call, so true is needed to overwrite a link left
            // by an earlier archive.
            e.linkTo.createSymbolicLink (link, true);
            builder.addFile (link, 0, e.storedPath);
        }
        else
        {
            // The builder takes ownership of the stream, and the final true makes the stream keep
            // its own copy of the bytes.
            builder.addEntry (new juce::MemoryInputStream (e.text.toRawUTF8(), e.text.getNumBytesAsUTF8(), true),
                              0, e.storedPath, juce::Time::getCurrentTime());
        }
    }

    // FileOutputStream appends to an existing file, so an old archive of the same name must go
    // first.
    archive.deleteFile();
    juce::FileOutputStream out (archive);
    builder.writeToStream (out, nullptr);
    return archive;
}

/** The paths below the folder, sorted and joined with "|". */
juce::String namesIn (const juce::File& folder)
{
    // The listing has folders as well as files but does not enter linked ones, so what lies behind
    // a link is not reported. An empty folder gives an empty string.
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
        names.add (entry.getFile().getRelativePathFrom (folder));

    // Case counts in this order, so capitals come first: ReadMe.txt, Suite.pkg, docs.
    names.sort (false);
    return names.joinIntoString ("|");
}
}

//==============================================================================
TEST (DownloadFileName, IsTheDecodedLastPathSegmentOrNothing)
{
    struct Case { const char* address; const char* expected; };

    // Query and fragment must go before the last slash is looked for, or "?lang=en&dir=/x/y" would
    // give y. Decoding comes after the split: "..%2F..%2Fetc%2Fpasswd" is one segment that becomes
    // "../../etc/passwd" and is refused. Names starting with a dot, encoded or not, and names with
    // a backslash or null character give nothing either. A plus sign and a lone percent sign stay
    // as they are.
    const Case cases[] = {
        { "https://example.test/files/Setup.pkg",                  "Setup.pkg" },
        { "https://example.test/files/Setup.pkg?lang=en&dir=/x/y", "Setup.pkg" },
        { "https://example.test/files/Setup.pkg#part/2",           "Setup.pkg" },
        { "https://example.test/files/My%20Suite%C3%A9.zip",       "My Suite\xc3\xa9.zip" },
        { "https://example.test/files/a+b.pkg",                    "a+b.pkg" },
        { "https://example.test/files/100%.pkg",                   "100%.pkg" },
        { "Setup.pkg",                                             "Setup.pkg" },
        { "https://example.test/files/",                           "" },
        { "https://example.test/files/?name=Setup.pkg",            "" },
        { "https://example.test/files/.",                          "" },
        { "https://example.test/files/..",                         "" },
        { "https://example.test/files/%2e%2E",                     "" },
        { "https://example.test/files/.profile",                   "" },
        { "https://example.test/files/%2Ebashrc",                  "" },
        { "https://example.test/files/..%2F..%2Fetc%2Fpasswd",     "" },
        { "https://example.test/files/evil%5Cname.pkg",            "" },
        { "https://example.test/files/evil%00.pkg",                "" },
        { "",                                                      "" },
    };

    // The bytes c3 a9 are one accented letter in UTF-8, so both strings are read as UTF-8 and not
    // byte by byte.
    for (const auto& c : cases)
        EXPECT_EQ (fileNameFromAddress (juce::CharPointer_UTF8 (c.address)),
                   juce::String (juce::CharPointer_UTF8 (c.expected))) << c.address;
}

TEST (DownloadFileName, SuffixTestsIgnoreCaseAndNeedNoDot)
{
    struct Case { const char* path; bool pkg; bool zip; };

    // The bare letters at the end decide, so Setuppkg counts as a package, while Setup.pkg.zip
    // counts as an archive alone.
    for (const auto& c : { Case { "/d/Setup.pkg", true, false },  Case { "/d/Setup.PKG", true, false },
                           Case { "/d/Setuppkg", true, false },   Case { "/d/Suite.Zip", false, true },
                           Case { "/d/Setup.pkg.zip", false, true }, Case { "/d/pkg.txt", false, false } })
    {
        EXPECT_EQ (endsWithPkg (c.path), c.pkg) << c.path;
        EXPECT_EQ (endsWithZip (c.path), c.zip) << c.path;
    }
}

TEST (UnpackingFolder, IsBesideTheArchiveWithInstallerSuffix)
{
    EXPECT_EQ (unpackingFolderFor (juce::File ("/d/Suite.zip")), juce::File ("/d/Suite_INSTALLER"));
    EXPECT_EQ (unpackingFolderFor (juce::File ("/d/Suite.v2.zip")), juce::File ("/d/Suite.v2_INSTALLER"));
}

//==============================================================================
class UnpackTest : public ::testing::Test
{
protected:
    juce::File archiveWith (const std::vector<ArchiveEntry>& entries)
    {
        return makeArchive (temp / "Suite.zip", entries, scratch);
    }

    // Must stay the first member: the three below are initialised from it, in the order of
    // declaration.
    TestSupport::TempFolder temp;
    const juce::File scratch = [this] { auto f = temp / "scratch"; f.createDirectory(); return f; }();
    const juce::File outside = [this] { auto f = temp / "outside"; f.createDirectory(); return f; }();
    const juce::File folder = unpackingFolderFor (temp / "Suite.zip");
};

TEST_F (UnpackTest, TopLevelPackageIsUnpackedAndFound)
{
    const auto archive = archiveWith ({ { "Suite.pkg", "package" }, { "ReadMe.txt", "read me" },
                                        { "docs/Manual.pdf", "manual" } });

    EXPECT_TRUE (unpackArchive (archive, folder).wasOk());
    // The archive holds no entry for docs itself, so unpacking has to create the parent folder of
    // Manual.pdf.
    EXPECT_EQ (namesIn (folder), "ReadMe.txt|Suite.pkg|docs|docs/Manual.pdf");
    EXPECT_EQ (folder.getChildFile ("docs/Manual.pdf").loadFileAsString(), "manual");
    EXPECT_EQ (findFirstTopLevelPackage (folder), folder.getChildFile ("Suite.pkg"));
}

TEST_F (UnpackTest, PackageInASubFolderIsNotFound)
{
    const auto archive = archiveWith ({ { "Suite/Suite.pkg", "package" } });

    EXPECT_TRUE (unpackArchive (archive, folder).wasOk());
    EXPECT_TRUE (folder.getChildFile ("Suite/Suite.pkg").existsAsFile());
    EXPECT_EQ (findFirstTopLevelPackage (folder), juce::File());
}

TEST_F (UnpackTest, CorruptArchiveFailsAndLeavesAnEmptyFolder)
{
    const auto archive = temp.writeFile ("Suite.zip", "this is not a zip archive");

    EXPECT_TRUE (unpackArchive (archive, folder).failed());
    EXPECT_TRUE (archive.existsAsFile());
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (namesIn (folder), "");
}

TEST_F (UnpackTest, EntriesLeadingOutOfTheFolderFail)
{
    // The second path hides its climb: from the target folder, sub/../.. ends in the temporary
    // folder, the same place the first path reaches. The third is absolute and does not depend on
    // the target folder at all.
    for (const auto* path : { "../escape.txt", "sub/../../escape.txt", "/tmp/escape-from-tarnwick-test.txt" })
    {
        SCOPED_TRACE (path);
        folder.deleteRecursively();
        const auto archive = archiveWith ({ { "ok.txt", "fine" }, { path, "escaped" } });

        // One bad entry makes the whole call fail, although the entry before it is harmless.
        EXPECT_TRUE (unpackArchive (archive, folder).failed());
        EXPECT_FALSE ((temp / "escape.txt").exists());
        EXPECT_FALSE (juce::File ("/tmp/escape-from-tarnwick-test.txt").exists());
    }
}

TEST_F (UnpackTest, SymbolicLinksNeverLeadOutOfTheFolder)
{
    const auto secret = outside.getChildFile ("secret.pkg");
    secret.replaceWithText ("outside");

    // Link entries are not created, so nothing can be written through them.
    const auto archive = archiveWith ({ { "docs", {}, outside }, { "Suite.pkg", {}, secret },
                                        { "docs/evil.txt", "through the link" } });
    juce::ZipFile zip (archive);
    // Confirms that the helper stored real link entries; without that, the checks below could pass
    // and prove nothing.
    ASSERT_EQ (zip.getNumEntries(), 3);
    ASSERT_TRUE (zip.getEntry (0)->isSymbolicLink);

    // Link entries are skipped without an error, and docs then becomes an ordinary folder made for
    // docs/evil.txt.
    EXPECT_TRUE (unpackArchive (archive, folder).wasOk());
    EXPECT_FALSE (folder.getChildFile ("docs").isSymbolicLink());
    EXPECT_FALSE (folder.getChildFile ("Suite.pkg").exists());
    EXPECT_FALSE (outside.getChildFile ("evil.txt").exists());
    EXPECT_TRUE (folder.getChildFile ("docs/evil.txt").existsAsFile());

    // A link already in the folder is not written through either.
    folder.deleteRecursively();
    folder.createDirectory();
    // docs now points to the outside folder, so a write to docs/evil.txt by path alone would land
    // there.
    outside.createSymbolicLink (folder.getChildFile ("docs"), true);

    // The trailing slash makes the second path a folder entry: creating a folder through the link
    // has to fail just as writing a file does.
    for (const auto* path : { "docs/evil.txt", "docs/sub/" })
    {
        SCOPED_TRACE (path);
        EXPECT_TRUE (unpackArchive (archiveWith ({ { path, "through the link" } }), folder).failed());
        EXPECT_EQ (namesIn (outside), "secret.pkg");
    }
}

TEST_F (UnpackTest, ExistingFolderIsOverwritten)
{
    temp.writeFile ("Suite_INSTALLER/Suite.pkg", "old package");
    temp.writeFile ("Suite_INSTALLER/Other.txt", "kept");

    // Entries replace files of the same name and leave others alone, so leftovers can mix with the
    // new contents.
    EXPECT_TRUE (unpackArchive (archiveWith ({ { "Suite.pkg", "new package" } }), folder).wasOk());
    EXPECT_EQ (folder.getChildFile ("Suite.pkg").loadFileAsString(), "new package");
    EXPECT_EQ (folder.getChildFile ("Other.txt").loadFileAsString(), "kept");
}

TEST_F (UnpackTest, PackageSearchSkipsLinksLeadingOutside)
{
    folder.createDirectory();
    const auto secret = outside.getChildFile ("secret.pkg");
    secret.replaceWithText ("outside");
    secret.createSymbolicLink (folder.getChildFile ("Escape.pkg"), true);

    EXPECT_EQ (findFirstTopLevelPackage (folder), juce::File());

    const auto inner = temp.writeFile ("Suite_INSTALLER/sub/Real.pkg", "inside");
    // This link leads to sub/Real.pkg inside the folder, so it is accepted. The result is the path
    // of the link, not of its target, and Escape.pkg is still there but passed over.
    inner.createSymbolicLink (folder.getChildFile ("Alias.pkg"), true);
    EXPECT_EQ (findFirstTopLevelPackage (folder), folder.getChildFile ("Alias.pkg"));

    folder.getChildFile ("Alias.pkg").deleteFile();
    // With the alias gone, Real.pkg in sub does not count, and the search must accept a name that
    // is hidden and ends in capitals.
    temp.writeFile ("Suite_INSTALLER/.Hidden.PKG", "hidden package");
    EXPECT_EQ (findFirstTopLevelPackage (folder), folder.getChildFile (".Hidden.PKG"));
}

//==============================================================================
TEST (CompletionPlan, DependsOnTheSwitchAndTheNameEnding)
{
    struct Case { const char* path; bool runInstaller; CompletionStep expected; };

    // Without the switch, package, archive and document all give reveal. With it the ending
    // decides: Setup.pkg.zip counts as an archive, and Tools.tar.gz, which has neither ending, is
    // opened as a document and not unpacked.
    const Case cases[] = {
        { "/d/Setup.pkg",      false, CompletionStep::reveal },
        { "/d/Suite.zip",      false, CompletionStep::reveal },
        { "/d/Manual.pdf",     false, CompletionStep::reveal },
        { "/d/Setup.pkg",      true,  CompletionStep::openPackage },
        { "/d/Setup.PKG",      true,  CompletionStep::openPackage },
        { "/d/Setuppkg",       true,  CompletionStep::openPackage },
        { "/d/Suite.zip",      true,  CompletionStep::unpackThenOpen },
        { "/d/Suite.ZIP",      true,  CompletionStep::unpackThenOpen },
        { "/d/Setup.pkg.zip",  true,  CompletionStep::unpackThenOpen },
        { "/d/Manual.pdf",     true,  CompletionStep::openDocument },
        { "/d/Tools.tar.gz",   true,  CompletionStep::openDocument },
    };

    for (const auto& c : cases)
        EXPECT_EQ (planCompletion (juce::File (c.path), c.runInstaller), c.expected)
            << c.path << (c.runInstaller ? " with" : " without") << " the run-installer switch";
}

TEST (DownloadMessages, EachOutcomeHasItsDialog)
{
    using Kind = DownloadOutcome::Kind;
    using DialogKind = UserMessage::Kind;
    const juce::File file ("/d/Setup.pkg");
    const juce::String sentence ("There was a problem while downloading the file or writing it to your disk drive.\n\n");

    // Where shown is false the outcome has no dialog, and dialogKind, title and text are fillers
    // that are not compared.
    struct Case { Kind kind; const char* detail; bool shown; DialogKind dialogKind; const char* title; juce::String text; };

    const Case cases[] = {
        { Kind::complete,      "",    false, DialogKind::plain, "", "" },
        { Kind::quiet,         "",    false, DialogKind::plain, "", "" },
        { Kind::stopped,       "",    true,  DialogKind::selfClosing, "DOWNLOAD INTERRUPTED",
          "You have paused this download. To resume, just click the download button again." },
        { Kind::timedOut,      "",    true,  DialogKind::selfClosing, "DOWNLOAD TIMEOUT",
          "The server stopped responding. Make sure your computer is still connected to the Internet then click the download button again to continue downloading." },
        { Kind::unreachable,   "",    true,  DialogKind::error, "DOWNLOAD ERROR", sentence + "ERROR: Server is unreachable." },
        { Kind::cannotWrite,   "",    true,  DialogKind::error, "DOWNLOAD ERROR", sentence + "ERROR: Cannot write to temp file." },
        { Kind::serverRefused, "404", true,  DialogKind::error, "DOWNLOAD ERROR", sentence + "ERROR: Server answered 404." },
        { Kind::invalidName,   "",    true,  DialogKind::error, "DOWNLOAD ERROR", sentence + "ERROR: The file address names no file." },
    };

    for (const auto& c : cases)
    {
        const auto outcome = DownloadOutcome::make (c.kind, file, c.detail);
        const auto message = DownloadMessages::forOutcome (outcome);
        SCOPED_TRACE (outcome.statusText());

        // Ends the test on a mismatch, since the lines below dereference the message.
        ASSERT_EQ (message.has_value(), c.shown);

        if (! c.shown)
            continue;

        EXPECT_EQ (message->kind, c.dialogKind);
        EXPECT_EQ (message->title, c.title);
        EXPECT_EQ (message->text, c.text);
    }

    EXPECT_EQ (DownloadOutcome::make (Kind::complete, file).statusText(), "OK");
    EXPECT_EQ (DownloadOutcome::make (Kind::stopped, file).statusText(), "ABORTED");
    EXPECT_EQ (DownloadOutcome::make (Kind::timedOut, file).statusText(), "TIMEOUT");

    // Unlike forOutcome, this returns a message outright and not an optional one.
    const auto unpacking = DownloadMessages::unpackingFailed ("The archive is damaged");
    EXPECT_EQ (unpacking.kind, DialogKind::error);
    EXPECT_EQ (unpacking.title, "DOWNLOAD ERROR");
    EXPECT_TRUE (unpacking.text.endsWith ("The archive is damaged"));
}

TEST_F (UnpackTest, EachUnpackingGetsANewFolderForItsOwnerAlone)
{
    // A stale folder of an earlier unpacking, with a package planted in it and
    // a dangling link where the archive's own package would go.
    ASSERT_TRUE (folder.createDirectory());
    // The planted file sits at the top level, where the package search could find it if the old
    // folder were used again.
    folder.getChildFile ("Planted.pkg").replaceWithText ("planted");
    ASSERT_TRUE (outside.getChildFile ("target.pkg").createSymbolicLink (folder.getChildFile ("Suite.pkg"), true));
    // The link has no target, so a check that follows links reports Suite.pkg as absent, while a
    // plain write through it would create target.pkg in the outside folder.
    outside.getChildFile ("target.pkg").deleteFile();

    const auto archive = archiveWith ({ { "Suite.pkg", "package" } });
    const auto fresh = createUnpackingFolder (archive);

    ASSERT_NE (fresh, juce::File());
    EXPECT_NE (fresh, folder);
    EXPECT_EQ (fresh.getParentDirectory(), folder.getParentDirectory());
    EXPECT_TRUE (fresh.getFileName().startsWith (folder.getFileName()));
    // The mask keeps the read, write and execute bits. owner_all is 0700, so group and others must
    // have no access.
    EXPECT_EQ (std::filesystem::status (fresh.getFullPathName().toStdString()).permissions() & std::filesystem::perms::all,
               std::filesystem::perms::owner_all);

    ASSERT_TRUE (unpackArchive (archive, fresh).wasOk());
    // Finding Suite.pkg and not Planted.pkg shows that the fresh folder holds none of the old
    // contents.
    EXPECT_EQ (findFirstTopLevelPackage (fresh), fresh.getChildFile ("Suite.pkg"));
    EXPECT_EQ (fresh.getChildFile ("Suite.pkg").loadFileAsString(), "package");
    EXPECT_FALSE (outside.getChildFile ("target.pkg").exists()) << "written through the dangling link";

    // A third unpacking gets yet another folder.
    const auto third = createUnpackingFolder (archive);
    EXPECT_NE (third, juce::File());
    EXPECT_NE (third, fresh);
    EXPECT_NE (third, folder);
}

TEST_F (UnpackTest, UnpackingEndsWhenAskedToStop)
{
    // The long entry is stored first and Other.pkg second, so the absence of Other.pkg shows that
    // unpacking stopped early.
    const auto archive = archiveWith ({ { "Suite.pkg", juce::String::repeatedString ("x", 300000) }, { "Other.pkg", "other" } });
    int asked = 0;

    // The first two calls return false and the third true. Asking once for each of the two entries
    // would give two calls, so the function has to be asked more often than that.
    const auto result = unpackArchive (archive, folder, [&asked] { return ++asked > 2; });

    // Stopping counts as a failure, so a caller does not take a part-filled folder for a complete
    // one.
    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (folder.getChildFile ("Other.pkg").exists());
}
