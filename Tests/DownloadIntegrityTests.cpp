#include "TestContent.h"
#include <gtest/gtest.h>

#include <mutex>

#include "Install/OzmFileDownloaderWithResume.h"
#include "Install/ResumeIdentity.h"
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
    LogCapture()   { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override  { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override  { lines.add (message); }
    juce::StringArray lines;
};
}

TEST (Sha256, KnownDigests)
{
    struct Case { const char* input; const char* digest; };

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

    for (size_t piece : { 1, 63, 64, 65, 8192, 100000 })
    {
        sha.update (bytes + done, piece);
        done += piece;
    }

    sha.update (bytes + done, content.getSize() - done);
    EXPECT_EQ (sha.finish(), whole);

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
    ASSERT_TRUE (sha.updateFromFile (file, 2 * 1024 * 1024 + 5));
    EXPECT_EQ (sha.finish(), Sha256::of (content.getData(), 2 * 1024 * 1024 + 5));

    ASSERT_TRUE (sha.updateFromFile (file, -1));
    EXPECT_EQ (sha.finish(), Sha256::of (content.getData(), content.getSize()));

    // Shorter than asked, missing, or stopped: false.
    EXPECT_FALSE (sha.updateFromFile (file, (juce::int64) content.getSize() + 1));
    EXPECT_FALSE (sha.updateFromFile (folder / "missing", 10));
    EXPECT_FALSE (sha.updateFromFile (file, -1, [] { return false; }));
}

TEST (Sha256, PublishedDigestAttribute)
{
    const juce::String valid = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";

    struct Case { const char* name; juce::String value; bool accepted; bool logged; };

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
        LogCapture log;
        const auto digest = publishedDigestOf (c.value, "RX-404");

        EXPECT_EQ (digest.has_value(), c.accepted) << c.name;
        EXPECT_EQ (log.lines.size() > 0, c.logged) << c.name;

        if (c.accepted)
            EXPECT_EQ (digest->toHex(), valid.toLowerCase()) << c.name;

        if (c.logged)
            EXPECT_TRUE (log.lines[0].contains ("RX-404")) << c.name;
    }
}

//==============================================================================
namespace
{
juce::MemoryBlock readFile (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

class DigestDownloadTest  : public ::testing::Test
{
protected:
    void SetUp() override   { ASSERT_TRUE (server.started); }

    /** Downloads the server's file once with the digest and returns the status. */
    juce::String download (std::optional<Sha256Digest> expected)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            statuses.clear();
        }

        OzmFileDownloaderWithResume downloader (juce::URL (server.url()), destination, [this] (const juce::String& s)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            statuses.add (s);
        });
        downloader.setAutomaticResume (AutomaticResume::Schedule (0.0, 0));
        downloader.setExpectedDigest (expected);
        downloader.StartTransfer ({});

        TestSupport::pumpUntil ([this] { const std::lock_guard<std::mutex> lock (mutex); return ! statuses.isEmpty(); }, 20000);
        const std::lock_guard<std::mutex> lock (mutex);
        return statuses.isEmpty() ? juce::String ("(none)") : statuses[0];
    }

    juce::File partial() const  { return OzmFileDownloaderWithResume::partialFileFor (destination); }

    Sha256Digest rightDigest() const  { return Sha256::of (server.content.getData(), server.content.getSize()); }

    TestSupport::TempFolder temp;
    TestSupport::DroppingFileServer server { makeContent (700000, 11) };
    const juce::File destination = temp / "Setup.pkg";
    std::mutex mutex;
    juce::StringArray statuses;
};
}

TEST_F (DigestDownloadTest, RightDigestOrNoneArrivesWrongDigestNeverReachesTheDestination)
{
    EXPECT_EQ (download (rightDigest()), "OK");
    EXPECT_EQ (readFile (destination), server.content);

    destination.deleteFile();
    EXPECT_EQ (download (std::nullopt), "OK");
    EXPECT_EQ (readFile (destination), server.content);

    // A published digest that does not match: the file is deleted, not moved.
    auto wrong = rightDigest();
    wrong.bytes[31] ^= 1;
    destination.deleteFile();

    EXPECT_EQ (download (wrong), "ERROR: The downloaded file is damaged (checksum mismatch).");
    EXPECT_EQ (juce::String (OzmFileDownloaderWithResume::checksumMismatchStatus), "ERROR: The downloaded file is damaged (checksum mismatch).");
    EXPECT_FALSE (destination.exists());
    EXPECT_FALSE (partial().exists());
}

TEST_F (DigestDownloadTest, TheKeptPartCountsAfterAResume)
{
    // A first attempt breaks off after 300,000 bytes and is resumed later.
    server.plan = [] (int number, juce::int64) -> TestSupport::DroppingFileServer::Plan
    {
        return { number == 0 ? 300000 : -1 };
    };

    EXPECT_EQ (download (rightDigest()), "ABORTED");
    EXPECT_EQ (partial().getSize(), 300000);

    EXPECT_EQ (download (rightDigest()), "OK");
    EXPECT_EQ (server.requests().back().range, "bytes=300000-");
    EXPECT_EQ (readFile (destination), server.content);
}

TEST_F (DigestDownloadTest, ADamagedKeptPartIsCaughtAndTheNextAttemptStartsAfresh)
{
    // The kept part of this very file, as an earlier attempt left it, has one
    // wrong byte (a disk fault).
    juce::MemoryBlock kept (server.content.getData(), 250000);
    static_cast<char*> (kept.getData())[1234] ^= 0x40;
    ASSERT_TRUE (partial().replaceWithData (kept.getData(), kept.getSize()));
    ASSERT_TRUE ((ResumeIdentity { {}, (juce::int64) server.content.getSize() }).write (partial()));

    EXPECT_EQ (download (rightDigest()), OzmFileDownloaderWithResume::checksumMismatchStatus);
    EXPECT_FALSE (destination.exists());
    EXPECT_FALSE (partial().exists());

    EXPECT_EQ (download (rightDigest()), "OK");
    EXPECT_EQ (server.requests().back().range, "");
    EXPECT_EQ (readFile (destination), server.content);
}

TEST_F (DigestDownloadTest, ADigestCheckedAcrossAutomaticResumes)
{
    server.plan = [] (int number, juce::int64) -> TestSupport::DroppingFileServer::Plan
    {
        return { number < 3 ? 100000 : -1 };
    };

    OzmFileDownloaderWithResume downloader (juce::URL (server.url()), destination, [this] (const juce::String& s)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        statuses.add (s);
    });
    downloader.setAutomaticResume (AutomaticResume::Schedule (0.01));
    downloader.setExpectedDigest (rightDigest());
    downloader.StartTransfer ({});

    ASSERT_TRUE (TestSupport::pumpUntil ([this] { const std::lock_guard<std::mutex> lock (mutex); return ! statuses.isEmpty(); }, 20000));
    EXPECT_EQ (statuses[0], "OK");
    EXPECT_EQ (server.requests().size(), 4u);
    EXPECT_EQ (readFile (destination), server.content);
}
