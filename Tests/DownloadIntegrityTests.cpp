#include <gtest/gtest.h>

#include "Network/Sha256.h"
#include "TempFolder.h"

namespace
{
juce::MemoryBlock makeContent (size_t size, juce::int64 seed)
{
    juce::MemoryBlock block (size);
    juce::Random random (seed);
    random.fillBitsRandomly (block.getData(), block.getSize());
    return block;
}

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
