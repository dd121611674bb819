#include "Network/BackgroundSha256.h"

#include <cstring>

BackgroundSha256::BackgroundSha256 (size_t sizeOfBlock, int numberOfBlocks)
    : juce::Thread ("Sha256"),
      blockSize (juce::jmax ((size_t) 1, sizeOfBlock)),
      numBlocks (juce::jmax (2, numberOfBlocks))
{
}

BackgroundSha256::~BackgroundSha256()
{
    stop();
}

//==============================================================================
void BackgroundSha256::start (const juce::File& file, juce::int64 length, std::function<bool()> shouldContinue)
{
    if (blocks.empty())
    {
        blocks.resize ((size_t) numBlocks);

        for (auto& block : blocks)
            block.data.malloc (blockSize);
    }

    if (! isThreadRunning())
        startThread (juce::Thread::Priority::normal);

    std::unique_lock<std::mutex> guard (lock);
    abandonDigest (guard);

    // The hashing thread is idle now and leaves the digest alone until it is
    // given work below.
    sha.reset();
    failed = ! sha.isValid() || (length > 0 && file == juce::File());
    keptPart = file;
    keptLength = juce::jmax ((juce::int64) 0, length);
    keepReading = std::move (shouldContinue);
    keptPartPending = ! failed && keptLength > 0;
    digestRunning = true;

    guard.unlock();
    changed.notify_all();
}

bool BackgroundSha256::add (const void* data, size_t size)
{
    if (! digestRunning)
        return false;

    auto* bytes = static_cast<const juce::uint8*> (data);

    while (size > 0)
    {
        if (filling < 0)
        {
            std::unique_lock<std::mutex> guard (lock);
            changed.wait (guard, [this] { return failed || ! free.empty(); });

            if (failed)
                return false;

            filling = free.front();
            free.pop_front();
        }

        // The block being filled belongs to this thread alone: the copy needs no lock.
        auto& block = blocks[(size_t) filling];
        const auto numToCopy = juce::jmin (size, blockSize - block.used);
        std::memcpy (block.data + block.used, bytes, numToCopy);
        block.used += numToCopy;
        bytes += numToCopy;
        size -= numToCopy;

        if (block.used == blockSize)
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                ready.push_back (filling);
                filling = -1;
            }

            changed.notify_all();
        }
    }

    const std::lock_guard<std::mutex> guard (lock);
    return ! failed;
}

std::optional<Sha256Digest> BackgroundSha256::finish()
{
    if (! digestRunning)
        return std::nullopt;

    digestRunning = false;

    std::unique_lock<std::mutex> guard (lock);

    if (filling >= 0)
    {
        if (blocks[(size_t) filling].used > 0)
            ready.push_back (filling);
        else
            free.push_back (filling);

        filling = -1;
        changed.notify_all();
    }

    changed.wait (guard, [this] { return isIdle(); });

    if (failed)
        return std::nullopt;

    const auto digest = sha.finish();

    if (! sha.isValid())
        return std::nullopt;

    return digest;
}

void BackgroundSha256::stop()
{
    {
        std::unique_lock<std::mutex> guard (lock);
        abandon = true;
        exitRequested = true;
        ready.clear();
        keptPartPending = false;
    }

    changed.notify_all();

    // The hashing thread notices at once, or after the block (or the 1 MiB
    // step of the kept part) it is hashing: it is waited for, never killed.
    stopThread (-1);

    std::unique_lock<std::mutex> guard (lock);
    exitRequested = false;
    busy = false;
    abandonDigest (guard);
    digestRunning = false;
}

//==============================================================================
void BackgroundSha256::abandonDigest (std::unique_lock<std::mutex>& guard)
{
    // Work not begun is dropped; the block or file step being hashed ends
    // first, so that no one touches the digest or a block behind the thread.
    abandon = true;
    ready.clear();
    keptPartPending = false;
    changed.wait (guard, [this] { return ! busy; });
    abandon = false;

    free.clear();

    for (int i = 0; i < (int) blocks.size(); ++i)
    {
        blocks[(size_t) i].used = 0;
        free.push_back (i);
    }

    filling = -1;
    keepReading = nullptr;
    failed = false;
}

void BackgroundSha256::run()
{
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        changed.wait (guard, [this] { return exitRequested || keptPartPending || ! ready.empty(); });

        if (exitRequested)
            return;

        busy = true;

        if (keptPartPending)
        {
            keptPartPending = false;
            const auto file = keptPart;
            const auto length = keptLength;
            const auto shouldContinue = keepReading;
            guard.unlock();

            const auto complete = sha.updateFromFile (file, length, [this, &shouldContinue]
            {
                return ! abandon && (shouldContinue == nullptr || shouldContinue());
            });

            guard.lock();

            if (! complete)
                failed = true;
        }
        else
        {
            const auto index = ready.front();
            ready.pop_front();
            const auto skip = failed;
            guard.unlock();

            if (! skip)
                sha.update (blocks[(size_t) index].data, blocks[(size_t) index].used);

            guard.lock();
            blocks[(size_t) index].used = 0;
            free.push_back (index);
        }

        busy = false;
        changed.notify_all();
    }
}
