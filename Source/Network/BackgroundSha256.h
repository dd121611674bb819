#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>
#include "Network/Sha256.h"

/**
    Computes a SHA-256 digest on a thread of its own, so that the thread that
    receives and writes the bytes only copies them.

    The bytes travel in a few blocks of a fixed size, allocated once and
    reused: add() copies into the block being filled and hands a full one to
    the hashing thread. It waits only when every block is still waiting to be
    hashed, so the memory stays bounded whatever the rate.

    start() begins a digest, optionally over the first bytes of a file first
    (the kept part of a resumed download), read on the hashing thread as
    well. finish() waits for everything handed over and gives the digest.
    stop() abandons the digest and ends the hashing thread, waiting for it;
    the destructor does the same.

    start(), add(), finish() and stop() are called from one thread (the one
    that feeds the bytes).
*/
class BackgroundSha256  : private juce::Thread
{
public:
    /** Blocks of `blockSize` bytes, `numBlocks` of them (at least two). */
    explicit BackgroundSha256 (size_t blockSize = 1 << 20, int numBlocks = 4);

    /** Abandons any digest and waits for the hashing thread. */
    ~BackgroundSha256() override;

    /** Begins a new digest, abandoning one still running. When `keptPart` is
        given, its first `keptLength` bytes come first; they are read on the
        hashing thread, which gives up early when `shouldContinue` (when set)
        returns false. Starts the hashing thread when it is not running. */
    void start (const juce::File& keptPart = {}, juce::int64 keptLength = 0,
                std::function<bool()> shouldContinue = {});

    /** Hands bytes over (copied). Returns false when no digest is running
        (none started, finished, stopped) or the digest has already failed. */
    bool add (const void* data, size_t size);

    /** Waits until every byte handed over is hashed and returns the digest:
        none when the kept part could not be read in full, the library could
        not set up a digest, or no digest was running. The digest then ends. */
    std::optional<Sha256Digest> finish();

    /** Abandons the digest and ends the hashing thread, waiting for it. */
    void stop();

    /** True while a digest is running (started, neither finished nor stopped). */
    bool isRunning() const noexcept     { return digestRunning; }

private:
    struct Block
    {
        juce::HeapBlock<juce::uint8> data;
        size_t used = 0;
    };

    void run() override;
    void abandonDigest (std::unique_lock<std::mutex>&);
    bool isIdle() const     { return ready.empty() && ! busy && ! keptPartPending; }

    const size_t blockSize;
    const int numBlocks;
    std::vector<Block> blocks;          // allocated at the first start()

    std::mutex lock;
    std::condition_variable changed;
    std::deque<int> ready;              // filled blocks waiting to be hashed, in order
    std::deque<int> free;               // blocks that may be filled
    int filling = -1;                   // the block add() is filling; -1: none
    bool busy = false;                  // the hashing thread is hashing outside the lock
    bool keptPartPending = false;
    juce::File keptPart;
    juce::int64 keptLength = 0;
    std::function<bool()> keepReading;
    bool failed = false;
    std::atomic<bool> abandon { false };    // the hashing thread drops its work
    bool exitRequested = false;

    bool digestRunning = false;         // used by the feeding thread alone

    // Touched by the hashing thread while it works, by the feeding thread only
    // once that thread is idle (handed over under `lock`).
    Sha256 sha;

    JUCE_DECLARE_NON_COPYABLE (BackgroundSha256)
};
