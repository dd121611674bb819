#pragma once

#include <functional>
#include <optional>
#include "Network/BlockWorker.h"
#include "Network/Sha256.h"

/**
    Computes a SHA-256 digest on a thread of its own, so that the thread that
    receives the bytes only copies them.

    The bytes travel in a few reused blocks of a fixed size (see BlockWorker):
    add() waits only when every block is still waiting to be hashed, so the
    memory stays bounded whatever the rate.

    start() begins a digest, optionally over the first bytes of a file first
    (the kept part of a resumed download), read on the hashing thread as
    well. finish() waits for everything handed over and gives the digest.
    stop() abandons the digest and ends the hashing thread, waiting for it;
    the destructor does the same.

    start(), add(), finish() and stop() are called from one thread (the one
    that feeds the bytes).
*/
class BackgroundSha256  : private BlockWorker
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
    bool add (const void* data, size_t size)    { return addBytes (data, size); }

    /** Waits until every byte handed over is hashed and returns the digest:
        none when the kept part could not be read in full, the library could
        not set up a digest, or no digest was running. The digest then ends. */
    std::optional<Sha256Digest> finish();

    /** Abandons the digest and ends the hashing thread, waiting for it. */
    void stop()                                 { stopWorker(); }

    /** True while a digest is running (started, neither finished nor stopped). */
    bool isRunning() const noexcept             { return isWorking(); }

private:
    bool processBlock (const juce::uint8* data, size_t size) override;

    // Touched by the hashing thread while it works, by the feeding thread only
    // while that thread is idle.
    Sha256 sha;

    JUCE_DECLARE_NON_COPYABLE (BackgroundSha256)
};
