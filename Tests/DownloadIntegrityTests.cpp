/*
 * Tests the SHA-256 check of downloads from the bottom up: the plain hash, the parsing of a
 * published digest, the hash computed in the background, and whole downloads from a local server
 * that can break off. The upper layers take their expected values from the plain hash, which is
 * itself held against fixed digests. The background hash needs a start before bytes are handed
 * over and a finish to get the digest; finish gives nothing if the kept part could not be read or
 * the work was stopped. The download tests share a fixture whose server, temporary folder and
 * status list last for one test.
 */
#include "TestContent.h"
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "Install/OzmFileDownloaderWithResume.h"
#include "Install/ResumeIdentity.h"
#include "Network/BackgroundSha256.h"
#include "Network/Sha256.h"
#include "DroppingFileServer.h"
#include "MessageLoop.h"
#include "TempFolder.h"

namespace
{
using TestSupport::makeContent;

/** Collects what is written to the log while it lives. */
struct LogCapture  : juce::Logger
{
    // The logger is global to the process, and the end of a capture leaves none set rather than
    // putting an earlier one back. So captures must follow one another, not nest.
    LogCapture()   { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override  { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override  { lines.add (message); }
    juce::StringArray lines;
};
}

TEST (Sha256, KnownDigests)
{
    struct Case { const char* input; const char* digest; };

    // The third input is 56 bytes long. With the padding byte and the 8-byte length that makes 65,
    // one more than a 64-byte block holds, so the padding has to spill into a second block.
    const Case cases[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
          "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
    };

    for (auto& c : cases)
        EXPECT_EQ (Sha256::of (juce::String (c.input)).toHex(), c.digest) << c.input;
}

TEST (Sha256, FedInPiecesEqualsTheWholeAndStartsOverAfterFinish)
{
    const auto content = makeContent (300000, 7);
    const auto whole = Sha256::of (content.getData(), content.getSize());

    Sha256 sha;
    const auto* bytes = static_cast<const char*> (content.getData());
    size_t done = 0;

    // The sizes sit around the 64-byte block of SHA-256: 1 + 63 fill one block exactly, 64 is a
    // whole one, and 65 leaves a byte over, so the 8192 that follow start off a block boundary.
    // Together they are 108385 bytes; the remaining 191615 go in after the loop.
    for (size_t piece : { 1, 63, 64, 65, 8192, 100000 })
    {
        sha.update (bytes + done, piece);
        done += piece;
    }

    sha.update (bytes + done, content.getSize() - done);
    EXPECT_EQ (sha.finish(), whole);

    // No reset is called in between: finish itself must have cleared the state, or the 300000
    // bytes before would still count.
    sha.update ("abc", 3);
    EXPECT_EQ (sha.finish().toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST (Sha256, FeedsTheFirstBytesOfAFile)
{
    TestSupport::TempFolder folder;
    const auto content = makeContent (3 * 1024 * 1024 + 17, 3);
    const auto file = folder / "part";
    ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize()));

    Sha256 sha;
    // The length ends 5 bytes past 2 MiB, inside the file, so reading has to stop at an odd place
    // and leave the rest of the file out.
    ASSERT_TRUE (sha.updateFromFile (file, 2 * 1024 * 1024 + 5));
    EXPECT_EQ (sha.finish(), Sha256::of (content.getData(), 2 * 1024 * 1024 + 5));

    // A length of -1 means the file to its end. The object is used again straight after finish.
    ASSERT_TRUE (sha.updateFromFile (file, -1));
    EXPECT_EQ (sha.finish(), Sha256::of (content.getData(), content.getSize()));

    // Shorter than asked, missing, or stopped: false.
    EXPECT_FALSE (sha.updateFromFile (file, (juce::int64) content.getSize() + 1));
    EXPECT_FALSE (sha.updateFromFile (folder / "missing", 10));
    // The file is there and complete, so the callback's answer alone makes this fail.
    EXPECT_FALSE (sha.updateFromFile (file, -1, [] { return false; }));
}

TEST (Sha256, PublishedDigestAttribute)
{
    const juce::String valid = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";

    // An absent value and a malformed one both give no digest, but they differ in the log: absent
    // or blank is normal and stays silent, while anything else that is not 64 hex digits is
    // reported.
    struct Case { const char* name; juce::String value; bool accepted; bool logged; };

    // The cases with "g" and with a blank inside replace one character, so they still have 64
    // characters and a check of the length alone would let them through.
    const Case cases[] = {
        { "upper-case digits",                valid, true, false },
        { "lower-case digits",                valid.toLowerCase(), true, false },
        { "blanks around it",                 "  " + valid + "\n", true, false },
        { "absent",                           "", false, false },
        { "only blanks",                      "   ", false, false },
        { "63 digits",                        valid.dropLastCharacters (1), false, true },
        { "65 digits",                        valid + "0", false, true },
        { "a letter beyond f",                valid.replaceSection (10, 1, "g"), false, true },
        { "a blank inside",                   valid.replaceSection (32, 1, " "), false, true },
        { "with an algorithm prefix",         "sha256:" + valid, false, true },
        { "base64 instead of hex",            "n4bQgYhMfWWaL+qgxVrQFaO/TxsrC4Is0V1sFbDwCgg=", false, true },
    };

    for (auto& c : cases)
    {
        // A new capture for each case, so that a line logged for one is not counted for the next.
        LogCapture log;
        const auto digest = publishedDigestOf (c.value, "RX-404");

        EXPECT_EQ (digest.has_value(), c.accepted) << c.name;
        EXPECT_EQ (log.lines.size() > 0, c.logged) << c.name;

        if (c.accepted)
            EXPECT_EQ (digest->toHex(), valid.toLowerCase()) << c.name;

        // The line must name the product passed in, so that a reader of the log can tell whose
        // digest was malformed. With no line logged, lines[0] is an empty string and the check
        // fails without a crash.
        if (c.logged)
            EXPECT_TRUE (log.lines[0].contains ("RX-404")) << c.name;
    }
}

//==============================================================================
namespace
{
/** Feeds `content` from `from` on in the given piece sizes, cycling through them. */
bool feedInPieces (BackgroundSha256& sha, const juce::MemoryBlock& content, size_t from, std::initializer_list<size_t> pieces)
{
    return TestSupport::handOverInPieces ([&sha] (const void* data, size_t size) { return sha.add (data, size); },
                                          content, pieces, from);
}
}

TEST (BackgroundSha256, MatchesTheDigestOfTheWholeWhateverThePieces)
{
    const auto content = makeContent (1000003, 5);
    const auto whole = Sha256::of (content.getData(), content.getSize());

    struct Case { const char* name; size_t blockSize; int numBlocks; std::initializer_list<size_t> pieces; };

    // Each case strains the block handling differently. A piece of 20000 bytes is more than two
    // blocks of 4096 hold together (8192), so a single add has to get blocks back while it runs;
    // 1000003 bytes in a block of 1048576 never fill it, so finish must count a partly filled
    // block.
    const Case cases[] = {
        { "pieces smaller than a block",        4096, 2, { 1, 63, 64, 65, 1000 } },
        { "pieces of exactly a block",          4096, 3, { 4096 } },
        { "pieces larger than several blocks",  4096, 2, { 20000, 4095, 4097 } },
        { "one piece, the whole",               1 << 20, 4, { 1000003 } },
        { "small blocks, two of them",          100, 2, { 7, 1, 333 } },
    };

    for (auto& c : cases)
    {
        BackgroundSha256 sha (c.blockSize, c.numBlocks);

        // Twice: a finished digest leaves the object ready for the next one.
        for (int round = 0; round < 2; ++round)
        {
            sha.start();
            ASSERT_TRUE (feedInPieces (sha, content, 0, c.pieces)) << c.name;
            const auto digest = sha.finish();
            ASSERT_TRUE (digest.has_value()) << c.name;
            EXPECT_EQ (*digest, whole) << c.name;
        }

        // Nothing fed: the digest of no bytes.
        sha.start();
        EXPECT_EQ (sha.finish()->toHex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855") << c.name;
    }

    // A different byte anywhere gives another digest.
    auto changed = content;
    // One flipped bit, with the length unchanged.
    static_cast<char*> (changed.getData())[777777] ^= 1;
    BackgroundSha256 sha (65536, 3);
    sha.start();
    ASSERT_TRUE (feedInPieces (sha, changed, 0, { 16384 }));
    EXPECT_NE (sha.finish(), std::optional<Sha256Digest> (whole));
}

TEST (BackgroundSha256, TheKeptPartOfAFileComesFirst)
{
    TestSupport::TempFolder folder;
    const auto content = makeContent (3 * 1024 * 1024 + 21, 8);
    const auto whole = Sha256::of (content.getData(), content.getSize());
    const auto part = folder / "Setup.pkg.part";

    // The file holds more than the kept part, as a partial file being appended to does.
    ASSERT_TRUE (part.replaceWithData (content.getData(), content.getSize()));

    BackgroundSha256 sha (100000, 3);

    // The last length is the whole file: nothing is left to feed, and the digest comes from the
    // kept part alone.
    for (const size_t kept : { (size_t) 1, (size_t) 2 * 1024 * 1024 + 3, content.getSize() })
    {
        // The length must bound the reading. The bytes after it are in the file too and are also
        // handed over by add, so reading to the end would count them twice.
        sha.start (part, (juce::int64) kept);
        ASSERT_TRUE (feedInPieces (sha, content, kept, { 16384, 1 }));
        EXPECT_EQ (sha.finish(), std::optional<Sha256Digest> (whole)) << kept;
    }

    // A kept part that cannot be read in full gives no digest, never a wrong one.
    struct Case { const char* name; juce::File file; juce::int64 length; };

    const Case unreadable[] = {
        { "shorter than said", part, (juce::int64) content.getSize() + 1 },
        { "missing",           folder / "missing.part", 10 },
        { "no file at all",    juce::File(), 10 },
    };

    for (auto& c : unreadable)
    {
        sha.start (c.file, c.length);
        // The result of add is not checked; what matters is that finish gives no digest, even
        // though bytes were handed over after the failed part.
        sha.add ("abc", 3);
        EXPECT_FALSE (sha.finish().has_value()) << c.name;
    }

    // Reading gives up when told to.
    sha.start (part, 2 * 1024 * 1024, [] { return false; });
    EXPECT_FALSE (sha.finish().has_value());
}

TEST (BackgroundSha256, AStopMidwayEndsTheThreadAndANewDigestIsRight)
{
    TestSupport::TempFolder folder;
    const auto content = makeContent (8 * 1024 * 1024, 4);
    const auto part = folder / "Setup.pkg.part";
    ASSERT_TRUE (part.replaceWithData (content.getData(), content.getSize()));

    BackgroundSha256 sha (65536, 2);

    // Stopped while the kept part is being read: asked between its steps
    // whether to go on, it is stopped at the second step.
    std::atomic<int> steps { 0 };
    // Two events make the timing certain: the first tells the test that the second step has been
    // reached, the second holds the reading there until the test lets it go on. The 10 second
    // limits keep a failure from hanging the run.
    juce::WaitableEvent reading;
    juce::WaitableEvent mayGoOn;
    sha.start (part, (juce::int64) content.getSize(), [&]
    {
        if (++steps == 2)
        {
            reading.signal();
            mayGoOn.wait (10000);
        }

        return true;
    });

    ASSERT_TRUE (reading.wait (10000));

    // The stop is asked for while the second step is held; once held no
    // longer, the reading ends without a further step.
    std::thread stopper ([&sha] { sha.stop(); });
    // Gives the other thread time to ask for the stop before the held step is released; released
    // too early, the reading could go on through further steps.
    juce::Thread::sleep (100);
    mayGoOn.signal();
    stopper.join();

    // Two steps are certain by now; the bound leaves room for one more.
    EXPECT_LE (steps.load(), 3);
    EXPECT_FALSE (sha.isRunning());
    // After a stop the object refuses bytes and has no digest until the next start.
    EXPECT_FALSE (sha.add ("abc", 3));
    EXPECT_FALSE (sha.finish().has_value());

    // Stopped while bytes were being handed over, then started afresh.
    sha.start();
    // Other content than the file's, so any byte of it left over after the stop would spoil the
    // digest checked below.
    ASSERT_TRUE (feedInPieces (sha, makeContent (500000, 9), 0, { 1000 }));
    sha.stop();

    sha.start (part, 1000);
    ASSERT_TRUE (feedInPieces (sha, content, 1000, { 30000 }));
    EXPECT_EQ (sha.finish(), std::optional<Sha256Digest> (Sha256::of (content.getData(), content.getSize())));

    // A new start abandons a digest still running.
    sha.start();
    sha.add ("unwanted", 8);
    sha.start();
    sha.add ("abc", 3);
    EXPECT_EQ (sha.finish()->toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

//==============================================================================
namespace
{
using TestSupport::readFile;

class DigestDownloadTest  : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without a server.
    void SetUp() override   { ASSERT_TRUE (server.started); }

    /** Downloads the server's file once with the digest and returns the status. */
    juce::String download (std::optional<Sha256Digest> expected)
    {
        {
            // Clears what an earlier call in the same test left, or the wait below would end at
            // once with the old status.
            const std::lock_guard<std::mutex> lock (mutex);
            statuses.clear();
        }

        OzmFileDownloaderWithResume downloader (juce::URL (server.url()), destination, [this] (const juce::String& s)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            statuses.add (s);
        });
        // With this schedule a broken transfer is not taken up again by itself but ends as
        // "ABORTED", which lets a test look at the partial file between two attempts.
        downloader.setAutomaticResume (AutomaticResume::Schedule (0.0, 0));
        downloader.setExpectedDigest (expected);
        downloader.StartTransfer ({});

        TestSupport::pumpUntil ([this] { const std::lock_guard<std::mutex> lock (mutex); return ! statuses.isEmpty(); }, 20000);
        // Taken only after the wait, because the condition there locks the same non-recursive
        // mutex. Declared after the downloader, it is also released before the downloader is
        // destroyed.
        const std::lock_guard<std::mutex> lock (mutex);
        return statuses.isEmpty() ? juce::String ("(none)") : statuses[0];
    }

    juce::File partial() const  { return OzmFileDownloaderWithResume::partialFileFor (destination); }

    Sha256Digest rightDigest() const  { return Sha256::of (server.content.getData(), server.content.getSize()); }

    TestSupport::TempFolder temp;
    TestSupport::DroppingFileServer server { makeContent (700000, 11) };
    // Must stay below temp: members are initialised in the order of their declaration, and this
    // path is built from the folder.
    const juce::File destination = temp / "Setup.pkg";
    std::mutex mutex;
    juce::StringArray statuses;
};
}

TEST_F (DigestDownloadTest, RightDigestOrNoneArrivesWrongDigestNeverReachesTheDestination)
{
    EXPECT_EQ (download (rightDigest()), "OK");
    EXPECT_EQ (readFile (destination), server.content);

    // Removed so that the next comparison cannot pass on the file of the download before.
    destination.deleteFile();
    EXPECT_EQ (download (std::nullopt), "OK");
    EXPECT_EQ (readFile (destination), server.content);

    // A published digest that does not match: the file is deleted, not moved.
    auto wrong = rightDigest();
    // Only the lowest bit of the last of the 32 bytes differs, so a comparison that stopped short
    // of the end would miss it.
    wrong.bytes[31] ^= 1;
    destination.deleteFile();

    EXPECT_EQ (download (wrong), "ERROR: The downloaded file is damaged (checksum mismatch).");
    EXPECT_EQ (juce::String (OzmFileDownloaderWithResume::checksumMismatchStatus), "ERROR: The downloaded file is damaged (checksum mismatch).");
    EXPECT_FALSE (destination.exists());
    // The partial file has to go as well, or the next attempt would resume from the damaged bytes.
    EXPECT_FALSE (partial().exists());
}

TEST_F (DigestDownloadTest, TheKeptPartCountsAfterAResume)
{
    // A first attempt breaks off after 300,000 bytes and is resumed later.
    server.plan = [] (int number, juce::int64) -> TestSupport::DroppingFileServer::Plan
    {
        // Requests are counted from 0 over the server's life, not per downloader: number 0 belongs
        // to the first download call and number 1 to the second. A value of -1 sends everything.
        return { number == 0 ? 300000 : -1 };
    };

    EXPECT_EQ (download (rightDigest()), "ABORTED");
    EXPECT_EQ (partial().getSize(), 300000);

    // This is a new downloader, so it knows the first 300000 bytes only from the partial file; the
    // digest comes out right only if they are read back from there and counted first.
    EXPECT_EQ (download (rightDigest()), "OK");
    EXPECT_EQ (server.requests().back().range, "bytes=300000-");
    EXPECT_EQ (readFile (destination), server.content);
}

TEST_F (DigestDownloadTest, ADamagedKeptPartIsCaughtAndTheNextAttemptStartsAfresh)
{
    // The kept part of this very file, as an earlier attempt left it, has one
    // wrong byte (a disk fault).
    juce::MemoryBlock kept (server.content.getData(), 250000);
    // The length stays 250000, so the size gives no hint of the damage and only the digest can
    // show it.
    static_cast<char*> (kept.getData())[1234] ^= 0x40;
    ASSERT_TRUE (partial().replaceWithData (kept.getData(), kept.getSize()));
    // The size noted is that of the complete file, 700000, not of the 250000 bytes kept: it says
    // which file the part belongs to.
    ASSERT_TRUE ((ResumeIdentity { {}, (juce::int64) server.content.getSize() }).write (partial()));

    EXPECT_EQ (download (rightDigest()), OzmFileDownloaderWithResume::checksumMismatchStatus);
    EXPECT_FALSE (destination.exists());
    EXPECT_FALSE (partial().exists());

    EXPECT_EQ (download (rightDigest()), "OK");
    // An empty range means the file was asked for from its beginning, as no partial file was left
    // to resume.
    EXPECT_EQ (server.requests().back().range, "");
    EXPECT_EQ (readFile (destination), server.content);
}

TEST_F (DigestDownloadTest, ADigestCheckedAcrossAutomaticResumes)
{
    server.plan = [] (int number, juce::int64) -> TestSupport::DroppingFileServer::Plan
    {
        // Requests 0, 1 and 2 break off and number 3 runs to the end, hence the four requests
        // expected below.
        return { number < 3 ? 100000 : -1 };
    };

    // Built here rather than through download(), whose schedule would end the transfer at the
    // first break. One downloader lives through all the breaks, so its digest has to stay right
    // across them.
    OzmFileDownloaderWithResume downloader (juce::URL (server.url()), destination, [this] (const juce::String& s)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        statuses.add (s);
    });
    downloader.setAutomaticResume (AutomaticResume::Schedule (0.01));
    downloader.setExpectedDigest (rightDigest());
    downloader.StartTransfer ({});

    ASSERT_TRUE (TestSupport::pumpUntil ([this] { const std::lock_guard<std::mutex> lock (mutex); return ! statuses.isEmpty(); }, 20000));
    // The first status to arrive is already the final one: the breaks in between are not reported.
    EXPECT_EQ (statuses[0], "OK");
    EXPECT_EQ (server.requests().size(), 4u);
    EXPECT_EQ (readFile (destination), server.content);
}
