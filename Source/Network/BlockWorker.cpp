/*
 * Passes block indices between a feeding thread and one worker through two queues, ready and free.
 * One mutex guards the queues and flags, and one condition variable serves both sides, so each
 * wait has its own predicate and every change is announced to all. Bytes are copied and processed
 * outside the lock, because a block taken out of a queue belongs to the thread that took it.
 * Failure does not stop the worker: it goes on recycling blocks, so that waiting callers are
 * released.
 */
#include "Network/BlockWorker.h"

#include <cstring>

BlockWorker::BlockWorker (const juce::String& nameOfThread, size_t sizeOfBlock, int numberOfBlocks)
    : juce::Thread (nameOfThread),
      blockSize (juce::jmax ((size_t) 1, sizeOfBlock)),
      numBlocks (juce::jmax (2, numberOfBlocks))
{
}

BlockWorker::~BlockWorker()
{
    // The derived class has stopped the worker already; this only makes sure.
    stopWorker();
}

//==============================================================================
void BlockWorker::beginWork (std::function<bool()> step, bool failedFromTheStart)
{
    if (blocks.empty())
    {
        // Done before the thread starts, and the vector keeps its size afterwards, so the worker
        // can use its elements without the lock.
        blocks.resize ((size_t) numBlocks);

        for (auto& block : blocks)
            block.data.malloc (blockSize);
    }

    if (! isThreadRunning())
        startThread (juce::Thread::Priority::normal);

    std::unique_lock<std::mutex> guard (lock);
    dropQueuedWork (guard);
    // Must follow dropQueuedWork(), which clears the flag.
    failed = failedFromTheStart;
    bytesProcessed = 0;

    if (! failed)
        firstStep = std::move (step);

    working = true;

    guard.unlock();
    changed.notify_all();
}

bool BlockWorker::addBytes (const void* data, size_t size)
{
    if (! working)
        return false;

    auto* bytes = static_cast<const juce::uint8*> (data);

    while (size > 0)
    {
        if (filling < 0)
        {
            std::unique_lock<std::mutex> guard (lock);
            feederWaiting = true;
            // A failure ends the wait too, so the feeding thread does not go on waiting for a
            // block it no longer needs.
            changed.wait (guard, [this] { return failed || ! free.empty(); });
            feederWaiting = false;

            if (failed)
                return false;

            filling = free.front();
            free.pop_front();
        }

        // The block being filled belongs to the feeding thread alone: the copy needs no lock.
        auto& block = blocks[(size_t) filling];
        // With blocks of 8 bytes and 5 already used, 10 new bytes are split: 3 complete this block
        // and 7 go into the next.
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

void BlockWorker::handOverPartBlock()
{
    if (filling < 0 || blocks[(size_t) filling].used == 0)
        return;

    {
        const std::lock_guard<std::mutex> guard (lock);
        ready.push_back (filling);
        filling = -1;
    }

    changed.notify_all();
}

bool BlockWorker::finishWork()
{
    if (! working)
        return false;

    working = false;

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

    feederWaiting = true;
    // This ends after a failure as well, since the worker still takes the remaining blocks off the
    // queue, unprocessed.
    changed.wait (guard, [this] { return isIdle(); });
    feederWaiting = false;
    return ! failed;
}

void BlockWorker::abandonWork()
{
    working = false;

    // No blocks means that no work has ever begun, so there is nothing to drop.
    if (blocks.empty())
        return;

    std::unique_lock<std::mutex> guard (lock);
    dropQueuedWork (guard);
}

void BlockWorker::stopWorker()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        abandonRequested = true;
        exitRequested = true;
        ready.clear();
        firstStep = nullptr;
    }

    // The worker sleeps on this condition variable, so it has to be woken here before stopThread()
    // waits for it without a time limit.
    changed.notify_all();

    // The worker notices at once, or after the block or step it is busy
    // with: it is waited for, never killed.
    stopThread (-1);

    std::unique_lock<std::mutex> guard (lock);
    // Left set, this would make a thread started by a later beginWork() return at once.
    exitRequested = false;
    busy = false;
    dropQueuedWork (guard);
    working = false;
}

//==============================================================================
void BlockWorker::dropQueuedWork (std::unique_lock<std::mutex>& guard)
{
    // Work not begun is dropped; the block or step in progress ends first, so
    // that nothing touches a block, or what the derived class keeps, behind
    // the worker.
    abandonRequested = true;
    ready.clear();
    firstStep = nullptr;
    // The wait releases the lock, which the worker needs in order to finish its block or step and
    // clear busy.
    changed.wait (guard, [this] { return ! busy; });
    abandonRequested = false;

    // The list is rebuilt from nothing: blocks already free would otherwise be listed twice, and
    // the queued or partly filled ones would be lost.
    free.clear();

    for (int i = 0; i < (int) blocks.size(); ++i)
    {
        blocks[(size_t) i].used = 0;
        free.push_back (i);
    }

    filling = -1;
    failed = false;
}

void BlockWorker::run()
{
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        changed.wait (guard, [this] { return exitRequested || firstStep != nullptr || ! ready.empty(); });

        if (exitRequested)
            return;

        // Set under the same lock that takes the work out, so isIdle() cannot see an empty queue
        // while the work is still to be done.
        busy = true;

        if (firstStep != nullptr)
        {
            const auto step = std::move (firstStep);
            // A moved-from std::function is not guaranteed to be empty, and the predicates rely on
            // null meaning that no step is waiting.
            firstStep = nullptr;
            guard.unlock();

            const auto done = step();

            guard.lock();

            if (! done)
                failed = true;
        }
        else
        {
            const auto index = ready.front();
            ready.pop_front();
            const auto skip = failed;
            guard.unlock();

            const auto done = skip || processBlock (blocks[(size_t) index].data, blocks[(size_t) index].used);

            guard.lock();

            if (! done)
                failed = true;
            else if (! skip)
                bytesProcessed += (juce::int64) blocks[(size_t) index].used;

            // Emptied before it is offered again, as addBytes() appends at the used count.
            blocks[(size_t) index].used = 0;
            free.push_back (index);
        }

        busy = false;
        changed.notify_all();
    }
}
