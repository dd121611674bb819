/*
 * Feeds one SHA-256 state from the worker thread of BlockWorker, first with the kept part of a
 * file, then with the queued blocks. The state has no lock of its own: start() and finish() touch
 * it only after abandonWork() or finishWork() has left the worker idle.
 */
#include "Network/BackgroundSha256.h"

BackgroundSha256::BackgroundSha256 (size_t sizeOfBlock, int numberOfBlocks)
    : BlockWorker ("Sha256", sizeOfBlock, numberOfBlocks)
{
}

BackgroundSha256::~BackgroundSha256()
{
    stop();
}

void BackgroundSha256::start (const juce::File& file, juce::int64 length, std::function<bool()> shouldContinue)
{
    // The hashing thread is idle once the digest in hand is abandoned, and
    // leaves the digest alone until it is given new work.
    abandonWork();
    sha.reset();

    const auto keptLength = juce::jmax ((juce::int64) 0, length);
    // A kept length without a file fails the digest from the start, so it never covers only the
    // later bytes.
    const auto cannotStart = ! sha.isValid() || (keptLength > 0 && file == juce::File());

    std::function<bool()> readKeptPart;

    if (keptLength > 0)
        readKeptPart = [this, file, keptLength, keepReading = std::move (shouldContinue)]
        {
            return sha.updateFromFile (file, keptLength, [this, &keepReading]
            {
                // Runs on the hashing thread, so the caller's check must be callable from there.
                return ! isAbandoning() && (keepReading == nullptr || keepReading());
            });
        };

    beginWork (std::move (readKeptPart), cannotStart);
}

std::optional<Sha256Digest> BackgroundSha256::finish()
{
    if (! finishWork())
        return std::nullopt;

    const auto digest = sha.finish();

    // processBlock() reports no failure itself; an invalid digest is caught here.
    if (! sha.isValid())
        return std::nullopt;

    return digest;
}

bool BackgroundSha256::processBlock (const juce::uint8* data, size_t size)
{
    sha.update (data, size);
    return true;
}
