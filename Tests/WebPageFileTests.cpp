// Page files of the embedded web view, made without a view: where pages and
// pictures are read from, how pictures are inlined, and how the file is written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestResources.h"
#include "Widgets/WebPageFile.h"

namespace
{
// The count from getNumBytesAsUTF8 leaves out the terminating zero, so "PNG" becomes a block of
// exactly 3 bytes.
juce::MemoryBlock bytes (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

// Standard base64, as a data: address needs it. MemoryBlock::toBase64Encoding uses a format of
// JUCE's own and would not match.
juce::String base64 (const juce::MemoryBlock& data) { return juce::Base64::toBase64 (data.getData(), data.getSize()); }

/** A test with its own temporary directory (TMPDIR) and resource folder. */
class WebPageFileTest : public ::testing::Test
{
protected:
    // Runs before each test body, so TMPDIR already points into the test's own folder when the
    // first page file is made.
    void SetUp() override
    {
        // A subfolder rather than tmp itself, which keeps the written pages apart from the files a
        // test puts into tmp.
        environment.set ("TMPDIR", (tmp / "tmp").getFullPathName());
        (tmp / "tmp").createDirectory();
        // The map is still empty here and the tests fill it later, so the lookup has to see
        // entries added after it was made.
        lookup = TestSupport::lookupIn (resources);
    }

    // The path is asked for on each call and depends on TMPDIR, so this is of use only after SetUp
    // has set the variable.
    juce::File pageFolder() const { return juce::File (WebPageFile::getTempPath()); }

    /** The page file written for a page, without the policy every page file begins with. */
    juce::String load (const juce::String& name)
    {
        // No file to replace is passed, so each call leaves a new file in the page folder.
        const auto page = WebPageFile::makePageFile (name, lookup, folder());
        EXPECT_TRUE (page.existsAsFile());

        const auto text = page.loadFileAsString();
        // Confining an empty page yields the policy alone, which serves as the expected prefix.
        // This holds only for pages without a doctype, because the policy is placed after a
        // doctype, not before it.
        const auto policy = WebPageFile::confinePage ({});
        EXPECT_TRUE (text.startsWith (policy)) << text;
        // If the prefix is missing the whole text is returned, so the caller's comparison fails
        // with the real contents on show.
        return text.startsWith (policy) ? text.substring (policy.length()) : text;
    }

    // Only names the folder. SetUp does not create it, so a test that fills just the resource map
    // runs with no such folder on disk.
    juce::File folder() const { return tmp / "resources"; }

    // Members are destroyed in reverse order, so the environment object goes first and the folder
    // that TMPDIR names goes last.
    TestSupport::TempFolder tmp;
    TestSupport::ResourceMap resources;
    WebPageFile::ResourceLookup lookup;
    TestSupport::ScopedEnvironment environment;
};
}

//==============================================================================
TEST_F (WebPageFileTest, TheFolderLiesInTheTemporaryDirectory)
{
    // The expected path ends in a slash. juce::File drops it, which is why pageFolder() can be
    // compared with parent directories elsewhere.
    EXPECT_EQ (WebPageFile::getTempPath(), (tmp / "tmp").getFullPathName() + "/Brindlemoor/Tarnwick/WebBrowserContents/");
}

TEST_F (WebPageFileTest, DataComesFromTheResourceNamedAfterTheLastPartThenFromTheResourceFolder)
{
    resources["helppage_html"] = bytes ("embedded");
    tmp.writeFile ("resources/pages/other-page.html", "on disk");
    // The same page exists in both places with different text, so the result shows which source is
    // asked first.
    tmp.writeFile ("resources/pages/help-page.html", "shadowed by the resource");
    (tmp / "resources/pages/folder.html").createDirectory();

    struct Row { const char* name; const char* expected; };
    const Row rows[] = {
        { "pages/help-page.html",  "embedded" },           // "." -> "_", "-" removed, last part only
        { "help-page.html",        "embedded" },
        { "pages/other-page.html", "on disk" },            // the whole name below the folder
        { "other-page.html",       "" },
        { "pages/folder.html",     "" },                   // a folder is not a page
        { "missing.html",          "" },
        { "",                      "" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // An empty block turns into an empty string, so the rows expecting "" stand for pages that
        // were not found.
        const auto data = WebPageFile::fileToData (row.name, lookup, folder());
        EXPECT_EQ (data.toString(), juce::String (row.expected));
    }
}

TEST_F (WebPageFileTest, NamesThatClimbOutOrAreAbsoluteAreRefused)
{
    // This file really exists one level above the resource folder, so "../secret.png" would find
    // it. An empty result therefore comes from the refusal and not from a missing file.
    tmp.writeFile ("secret.png", "secret");
    tmp.writeFile ("resources/ok.png", "ok");
    // The last part of "../secret.png" maps to this key, so the name has to be refused before the
    // lookup is asked, not just before the disk is read.
    resources["secret_png"] = bytes ("embedded secret");

    // Besides "..", the list has the other ways out of a folder: a leading slash, "~", which
    // juce::File expands to the home folder, and a backslash.
    for (auto* name : { "../secret.png", "pages/../../secret.png", "..", "/etc/passwd",
                        "~/secret.png", "\\secret.png" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (WebPageFile::isSafeName (name));
        EXPECT_TRUE (WebPageFile::fileToData (name, lookup, folder()).isEmpty());
    }

    // juce::File::getChildFile returns an absolute path as it stands and ignores the parent, so
    // joining such a name to the folder would not confine it.
    const auto absolute = (tmp / "secret.png").getFullPathName();
    EXPECT_TRUE (WebPageFile::fileToData (absolute, lookup, folder()).isEmpty());
    // The counterpart: a plain name in the same folder is read, so the empty results above are not
    // due to an unreadable folder.
    EXPECT_EQ (WebPageFile::fileToData ("ok.png", lookup, folder()).toString(), "ok");

    // A page naming such a picture keeps its src as written.
    resources["page_html"] = bytes ("<img src=\"../secret.png\">");
    EXPECT_EQ (load ("page.html"), "<img src=\"../secret.png\">");
}

TEST_F (WebPageFileTest, FilesBeyondTheSizeLimitCountAsMissing)
{
    // One byte over the limit, the smallest size that has to be refused.
    juce::MemoryBlock big ((size_t) WebPageFile::maxFileBytes + 1, true);
    (tmp / "resources").createDirectory();
    // An assertion, because a file that failed to be written would also give empty data and the
    // check below would pass for the wrong reason.
    ASSERT_TRUE ((tmp / "resources/big.png").replaceWithData (big.getData(), big.getSize()));

    EXPECT_TRUE (WebPageFile::fileToData ("big.png", lookup, folder()).isEmpty());
}

//==============================================================================
TEST_F (WebPageFileTest, PicturesAreInlinedAsExactBase64WithTheirExtensionAsWritten)
{
    // The length is given because the data holds a zero byte, at which a plain C string would end
    // after 8 of the 12 bytes.
    const juce::MemoryBlock png ("\x89PNG\r\n\x1a\n\x00\x01\xfe\xff", 12);
    const juce::MemoryBlock jpeg ("\xff\xd8\xff\xe0", 4);
    // The key keeps the capitals of "logo.PNG", and so does the type in the expected
    // data:image/PNG.
    resources["logo_PNG"] = png;
    resources["photo_jpeg"] = jpeg;
    // This resource can be found, so its tag stays unchanged because of the extension and not for
    // want of data.
    resources["readme_txt"] = bytes ("text");

    resources["page_html"] = bytes ("<html><body>\n"
                                    "<img src=\"logo.PNG\" alt=\"x\">\n"
                                    "<IMG SRC='photo.jpeg'>\n"
                                    "<img src=readme.txt>\n"
                                    "<img src=\"nowhere.gif\">\n"
                                    "</body></html>");

    // Carriage returns are made visible on both sides, so that a failure prints them as \r instead
    // of garbling the output.
    EXPECT_EQ (load ("page.html").replace ("\r", "\\r"),
               juce::String ("<html><body>\r\n"
               "<img src=\"data:image/PNG;base64," + base64 (png) + "\" alt=\"x\">\r\n"
               "<IMG SRC='data:image/jpeg;base64," + base64 (jpeg) + "'>\r\n"
               "<img src=readme.txt>\r\n"
               "<img src=\"nowhere.gif\">\r\n"
               "</body></html>").replace ("\r", "\\r"));

    // The standard alphabet with "=" padding and no line breaks.
    EXPECT_EQ (WebPageFile::dataUriFor ("a.gif", juce::MemoryBlock ("\xfb\xff", 2)), "data:image/gif;base64,+/8=");
}

TEST_F (WebPageFileTest, EveryTagIsReplacedWhereItStandsNotWhereItsTextFirstOccurs)
{
    // Not a real picture: the type in the data: address follows from the extension, and the
    // contents are not examined.
    const auto png = bytes ("PNG");
    resources["a_png"] = png;
    resources["b_webp"] = bytes ("WEBP");
    const auto a = "data:image/png;base64," + base64 (png);
    const auto b = "data:image/webp;base64," + base64 (bytes ("WEBP"));

    struct Row { const char* page; juce::String expected; };
    const Row rows[] = {
        // The name appears in the text before the tag: the text stays, the tag changes.
        { "see a.png here <img src=\"a.png\">",                 "see a.png here <img src=\"" + a + "\">" },
        // Two tags on one line, and the same picture twice.
        { "<img src=\"a.png\"><img src=\"b.webp\"><img src=\"a.png\">",
          "<img src=\"" + a + "\"><img src=\"" + b + "\"><img src=\"" + a + "\">" },
        // Spaces around "=", other attributes first, a self-closing tag.
        { "<img alt=\"src=a.png\" src = \"a.png\" />",          "<img alt=\"src=a.png\" src = \"" + a + "\" />" },
        // Not an img tag, and an attribute that only ends in src.
        { "<image src=\"a.png\"><img data-src=\"a.png\">",      "<image src=\"a.png\"><img data-src=\"a.png\">" },
        // A tag cut off at the end of the page.
        { "<img src=\"a.png",                                   "<img src=\"" + a },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.page);
        // inlinePictures is called directly, with a function that supplies the data for each src,
        // so the results carry no policy.
        EXPECT_EQ (WebPageFile::inlinePictures (row.page, [&] (const juce::String& s)
                                                { return WebPageFile::fileToData (s, lookup, folder()); }),
                   row.expected);
    }
}

TEST_F (WebPageFileTest, AVeryLongLineIsHandled)
{
    resources["a_png"] = bytes ("PNG");

    // Four megabytes without a line end, with tags spread through it.
    const auto chunk = juce::String::repeatedString ("abcdefgh", 1000);
    juce::MemoryOutputStream pageText;

    // Each round adds 8000 letters and a tag of 17 characters, so the page has 500 * 8017 =
    // 4,008,500 characters.
    for (int i = 0; i < 500; ++i)
        pageText << chunk << "<img src=\"a.png\">";

    const auto page = pageText.toUTF8();

    const auto result = WebPageFile::inlinePictures (page, [&] (const juce::String& s)
                                                     { return WebPageFile::fileToData (s, lookup, folder()); });

    // Counted on the original page. One reference per round shows that none is lost along the
    // line.
    EXPECT_EQ (WebPageFile::findPictureReferences (page).size(), 500);
    EXPECT_FALSE (result.contains ("src=\"a.png\""));
    // Each "a.png" of 5 characters gives way to a data: address of 26, the 22 of the prefix and
    // the 4 of "UE5H". The page thus grows by 500 * 21 = 10,500 characters, and a loss anywhere
    // would change the sum.
    EXPECT_EQ (result.length(), page.length() + 500 * (juce::String ("data:image/png;base64,UE5H").length() - 5));
}

//==============================================================================
TEST_F (WebPageFileTest, LineEndsAreWrittenAsCarriageReturnLineFeed)
{
    // A line feed, a pair and a lone carriage return each become one pair. The pair must not be
    // doubled, and the two line feeds at the end must stay two line ends.
    EXPECT_EQ (WebPageFile::withCrLfLineEnds ("a\nb\r\nc\rd\n\n"), "a\r\nb\r\nc\r\nd\r\n\r\n");

    // fromUTF8 is needed because juce::String's plain constructor expects ASCII, and the accented
    // letter takes two bytes.
    resources["page_html"] = bytes (juce::String::fromUTF8 ("<p>caf\xc3\xa9</p>\n<p>two</p>\n"));
    const auto page = WebPageFile::makePageFile ("page.html", lookup, folder());

    // The raw bytes are compared, since reading the file as a string would hide a byte-order mark.
    juce::MemoryBlock written;
    page.loadFileAsData (written);

    // UTF-8 without a byte-order mark.
    juce::MemoryBlock expected;
    expected.append (WebPageFile::confinePage ({}).toRawUTF8(), WebPageFile::confinePage ({}).getNumBytesAsUTF8());
    // 26 bytes: 12 for the first paragraph, whose accented letter counts twice, 10 for the second,
    // and 2 for each line end.
    expected.append ("<p>caf\xc3\xa9</p>\r\n<p>two</p>\r\n", 26);
    EXPECT_EQ (written, expected);
}

TEST_F (WebPageFileTest, EveryLoadLeavesOneMoreFileNamedByARandomIdentifier)
{
    resources["page_html"] = bytes ("<p>page</p>");

    for (int i = 1; i <= 3; ++i)
    {
        const auto page = WebPageFile::makePageFile ("page.html", lookup, folder());
        EXPECT_EQ (page.getParentDirectory(), pageFolder());
        // The count rises with i, so making a page removes none of the earlier ones.
        EXPECT_EQ (pageFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), i);

        const auto name = page.getFileNameWithoutExtension();
        EXPECT_EQ (page.getFileExtension(), ".html");
        // A UUID has 16 bytes, written here as two hexadecimal digits each without dashes.
        EXPECT_EQ (name.length(), 32);
        EXPECT_TRUE (name.containsOnly ("0123456789abcdef"));
        // With two digits to a byte, index 12 is the upper half of byte 6, where a UUID holds its
        // version.
        EXPECT_EQ (name[12], '4');   // a version-4 identifier
    }
}

TEST_F (WebPageFileTest, APageThatCannotBeFoundGivesAPageWithNothingButItsPolicy)
{
    const auto page = WebPageFile::makePageFile ("missing.html", lookup, folder());
    EXPECT_TRUE (page.existsAsFile());
    // A missing page still yields a file, unlike a page folder that is refused, for which an empty
    // juce::File comes back.
    EXPECT_EQ (page.loadFileAsString(), WebPageFile::confinePage ({}));
}

TEST_F (WebPageFileTest, TheFolderIsTheOwnersAloneAndAFolderOfSomeoneElseIsNotUsed)
{
    resources["page_html"] = bytes ("<p>page</p>");
    const auto page = WebPageFile::makePageFile ("page.html", lookup, folder());
    ASSERT_TRUE (page.existsAsFile());

    // Walks up from the page folder and stops before the temporary directory, so each of the
    // levels created below it is checked and not just the innermost.
    for (auto f = pageFolder(); f != tmp / "tmp"; f = f.getParentDirectory())
    {
        struct stat info {};
        // lstat describes a symbolic link itself, where stat would describe the folder it leads
        // to.
        ASSERT_EQ (lstat (f.getFullPathName().toRawUTF8(), &info), 0);
        // The mask keeps the permission bits and drops the file type that st_mode also holds.
        EXPECT_EQ (info.st_mode & 0777, 0700u) << f.getFullPathName();
        EXPECT_EQ (info.st_uid, geteuid());
    }

    // A folder opened to others is closed again.
    chmod (pageFolder().getFullPathName().toRawUTF8(), 0777);
    // Making another page has to succeed and restore the mode, since nothing else touches the
    // folder before it is examined below.
    EXPECT_TRUE (WebPageFile::makePageFile ("page.html", lookup, folder()).existsAsFile());
    struct stat info {};
    lstat (pageFolder().getFullPathName().toRawUTF8(), &info);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // A symbolic link put in the folder's place is not followed: nothing is written.
    const auto elsewhere = tmp / "elsewhere";
    elsewhere.createDirectory();
    // symlink fails if the name is taken, so the real folder has to go first.
    pageFolder().deleteRecursively();
    ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(), pageFolder().getFullPathName().toRawUTF8()), 0);

    // An empty juce::File tells the caller that no page was written.
    EXPECT_EQ (WebPageFile::makePageFile ("page.html", lookup, folder()), juce::File());
    // Folders are counted too, so creating something through the link would also show.
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}

//==============================================================================
TEST_F (WebPageFileTest, NothingIsReadFromDiskWithoutAFolderNorFromOutsideTheFolder)
{
    tmp.writeFile ("outside.html", "outside");
    tmp.writeFile ("resources/inside.html", "inside");
    // Seen from work/dir, the working folder set further down, this is ../../Source/Resources, so
    // a search by that relative path would find it.
    tmp.writeFile ("Source/Resources/old-place.html", "the old place");
    (tmp / "resources").createDirectory();

    // Links in the folder that lead out of it, a pipe and a device.
    ASSERT_EQ (symlink ((tmp / "outside.html").getFullPathName().toRawUTF8(), (tmp / "resources/link.html").getFullPathName().toRawUTF8()), 0);
    // Reading this device never reaches an end, so a read that followed the link would not finish.
    ASSERT_EQ (symlink ("/dev/zero", (tmp / "resources/zero.png").getFullPathName().toRawUTF8()), 0);
    // The link is a folder on the way, not the last part: "up/outside.html" contains no "..", so
    // the name alone does not show that it leads outside.
    ASSERT_EQ (symlink (tmp.getFile().getFullPathName().toRawUTF8(), (tmp / "resources/up").getFullPathName().toRawUTF8()), 0);
    // Opening a pipe for reading normally blocks until someone opens it for writing, which would
    // hang the test.
    ASSERT_EQ (mkfifo ((tmp / "resources/pipe.html").getFullPathName().toRawUTF8(), 0600), 0);
    // A relative target is resolved from the link's own folder, so this one stays inside.
    ASSERT_EQ (symlink ("inside.html", (tmp / "resources/alias.html").getFullPathName().toRawUTF8()), 0);

    struct Row { const char* name; const char* expected; };
    const Row rows[] = {
        { "inside.html",    "inside" },
        { "alias.html",     "inside" },   // a link that stays inside is followed
        { "link.html",      "" },
        { "zero.png",       "" },
        { "up/outside.html", "" },
        { "pipe.html",      "" },         // and the read does not wait for a writer
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The resource map is empty at this point, so whatever is returned comes from the disk.
        EXPECT_EQ (WebPageFile::fileToData (row.name, lookup, folder()).toString(), juce::String (row.expected));
    }

    // Without a folder only the lookup is asked: not the working folder, not
    // ../../Source/Resources from it.
    const auto savedCwd = juce::File::getCurrentWorkingDirectory();
    (tmp / "work/dir").createDirectory();
    (tmp / "work/dir").setAsCurrentWorkingDirectory();

    EXPECT_TRUE (WebPageFile::fileToData ("old-place.html", lookup, juce::File()).isEmpty());
    // This page exists in the resource folder, but that folder is used only when it is passed in.
    EXPECT_TRUE (WebPageFile::fileToData ("inside.html", lookup, juce::File()).isEmpty());
    resources["oldplace_html"] = bytes ("embedded");
    EXPECT_EQ (WebPageFile::fileToData ("old-place.html", lookup, juce::File()).toString(), "embedded");

    // The working folder belongs to the whole process, so later tests would inherit the change.
    // Only EXPECT checks stand in between, as a failed ASSERT would return before this line.
    savedCwd.setAsCurrentWorkingDirectory();
}

TEST_F (WebPageFileTest, APageIsWrittenWithItsPolicyFirstAndItsRefreshesDisarmed)
{
    // The head is built from the constant, so the rows below test where it is placed and not its
    // wording. The character set is declared ahead of the policy.
    const juce::String head = juce::String ("<meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" content=\"")
                            + WebPageFile::contentSecurityPolicy + "\">";

    // In the expected texts the policy follows a doctype, because browsers fall back to quirks
    // mode when a tag comes before it. A refresh is disarmed by putting "data-disarmed-" before
    // the attribute name, which leaves the rest as written and makes it a data attribute that
    // browsers do not act on.
    struct Row { const char* page; juce::String expected; };
    const Row rows[] = {
        { "<p>x</p>",                                      head + "<p>x</p>" },
        { "\n <!DOCTYPE html>\n<html>",                    "\n <!DOCTYPE html>" + head + "\n<html>" },
        { "<!doctype html><p>x</p>",                       "<!doctype html>" + head + "<p>x</p>" },
        // Every spelling of a refresh is disarmed; other meta elements stay.
        { "<meta http-equiv=\"refresh\" content=\"0; url=http://x/\">",
          head + "<meta data-disarmed-http-equiv=\"refresh\" content=\"0; url=http://x/\">" },
        { "<META HTTP-EQUIV=Refresh CONTENT='1;url=file:///etc'>",
          head + "<META data-disarmed-HTTP-EQUIV=Refresh CONTENT='1;url=file:///etc'>" },
        { "<meta content=\"0\" http-equiv=' REFRESH '/><meta http-equiv=\"refresh\">",
          head + "<meta content=\"0\" data-disarmed-http-equiv=' REFRESH '/><meta data-disarmed-http-equiv=\"refresh\">" },
        { "<meta http-equiv=\"content-type\" content=\"text/html\"><meta name=refresh>",
          head + "<meta http-equiv=\"content-type\" content=\"text/html\"><meta name=refresh>" },
        { "<p>http-equiv=refresh</p><metadata http-equiv=refresh>",
          head + "<p>http-equiv=refresh</p><metadata http-equiv=refresh>" },
        // Cut off at the end of the page.
        { "<meta http-equiv=\"refresh",                    head + "<meta data-disarmed-http-equiv=\"refresh" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.page);
        // The line feeds of the second row come back unchanged: confinePage does not convert line
        // ends.
        EXPECT_EQ (WebPageFile::confinePage (row.page), row.expected);
    }

    // The policy loads only inline styles and data: pictures, and runs no script.
    const juce::String policy (WebPageFile::contentSecurityPolicy);
    // Each directive is looked for on its own, so their order and further directives do not matter
    // here.
    for (auto* directive : { "default-src 'none'", "img-src data:", "script-src 'none'", "connect-src 'none'",
                             "frame-src 'none'", "form-action 'none'", "base-uri 'none'" })
        EXPECT_TRUE (policy.contains (directive)) << directive;

    resources["page_html"] = bytes ("<p>page</p>");
    // The whole file is compared, which shows that makePageFile applies the same policy once and
    // adds nothing else.
    EXPECT_EQ (WebPageFile::makePageFile ("page.html", lookup, folder()).loadFileAsString(), head + "<p>page</p>");
}

TEST_F (WebPageFileTest, AReplacedPageKeepsItsFileAndAFileOfAnotherFolderIsNotReplaced)
{
    resources["one_html"] = bytes ("<p>one</p>");
    resources["two_html"] = bytes ("<p>two</p>");

    const auto page = WebPageFile::makePageFile ("one.html", lookup, folder());
    // The fourth argument is the file to write over, and getting the same file back shows that it
    // was reused.
    EXPECT_EQ (WebPageFile::makePageFile ("two.html", lookup, folder(), page), page);
    EXPECT_TRUE (page.loadFileAsString().endsWith ("<p>two</p>"));
    // Still one file, so the replacement neither adds a page nor leaves a temporary file behind.
    EXPECT_EQ (pageFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);

    const auto elsewhere = tmp.writeFile ("elsewhere.html", "mine");
    // The file offered for replacement lies outside the page folder, so it is passed over and a
    // new one is made.
    const auto fresh = WebPageFile::makePageFile ("one.html", lookup, folder(), elsewhere);
    EXPECT_NE (fresh, elsewhere);
    EXPECT_EQ (fresh.getParentDirectory(), pageFolder());
    EXPECT_EQ (elsewhere.loadFileAsString(), "mine");
}

TEST_F (WebPageFileTest, PicturesAreInlinedUntilThePageReachesItsLimit)
{
    // Three pictures whose data: addresses together pass the limit by a few characters.
    const juce::MemoryBlock picture ((size_t) 8 * 1024 * 1024, true);
    // Each picture has to be within the limit for a single file, or it would count as missing and
    // the page limit would not be reached.
    resources["a_png"] = resources["b_png"] = resources["c_png"] = picture;
    // Records the names in the order in which inlinePictures asks for their data.
    juce::StringArray read;

    const auto page = WebPageFile::inlinePictures ("<img src=a.png><img src=b.png><img src=c.png><img src=a.png>",
                                                   [&] (const juce::String& s) { read.add (s); return WebPageFile::fileToData (s, lookup, folder()); });

    // 8,388,608 bytes make 2,796,203 groups of three, the last one padded, and at 4 characters
    // each that is 11,184,812. Two pictures with their prefixes of 22 characters come to
    // 22,369,668, while a third would bring them to 33,554,502.
    EXPECT_EQ (page.length(), 2 * (11184812 + (int) juce::String ("data:image/png;base64,").length())
                                  + (int) juce::String ("<img src=><img src=><img src=c.png><img src=a.png>").length());
    // A picture that does not fit keeps its tag as written; the page is not cut off.
    EXPECT_TRUE (page.endsWith ("<img src=c.png><img src=a.png>"));
    // c.png is read before it turns out not to fit, and the second a.png is not asked for again.
    EXPECT_EQ (read.joinIntoString (" "), "a.png b.png c.png");
}
