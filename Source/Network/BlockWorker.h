#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>
#include <juce_core/juce_core.h>

/**
    A thread that works through bytes handed to it by one other thread (the
    feeding thread), so that the feeding thread only copies them.

    The bytes travel in a few blocks of a fixed size, allocated once and
    reused: addBytes() copies into the block being filled and queues a full
    one, then goes on. It waits only while every block is still queued, so the
    memory stays bounded whatever the rate. The worker takes the blocks in the
    order they were filled and hands each to processBlock().

    A piece of work begins with beginWork(), which may give the worker a first
    step to take before any block (reading a file, say). finishWork() queues
    the last, partly filled block and waits until everything handed over is
    done; abandonWork() drops what is still queued and waits only for the
    block or step in progress. Once a block or the first step has failed, the
    rest of the work is skipped and addBytes() returns false.

    Everything but processBlock() and the first step is called from the
    feeding thread. The worker thread starts with the first beginWork() and
    is waited for, never killed: a derived class calls stopWorker() in its own
    destructor, before the members processBlock() uses go.
*/
class BlockWorker  : private juce::Thread
{
public:
    ~BlockWorker() override;

protected:
    /** Blocks of `blockSize` bytes (at least 1), `numBlocks` of them (at least two). */
    BlockWorker (const juce::String& nameOfThread, size_t blockSize, int numBlocks);

    /** Abandons the work in hand and begins anew. `firstStep` (may be null)
        runs on the worker before any block; returning false fails the work.
        `failedFromTheStart` begins a work that has already failed: nothing is
        processed and finishWork() reports the failure. */
    void beginWork (std::function<bool()> firstStep = {}, bool failedFromTheStart = false);

    /** Hands bytes over (copied). Returns false when no work is running (none
        begun, finished, abandoned) or the work has failed. */
    bool addBytes (const void* data, size_t size);

    /** Queues the block being filled, also when it is not full, without
        waiting: bytes that arrive slowly need not wait for a block to fill. */
    void handOverPartBlock();

    /** Waits until everything handed over is processed and ends the work.
        Returns false when it failed or no work was running. */
    bool finishWork();

    /** Drops the work not yet begun, waits for the block or step in progress
        and ends the work. */
    void abandonWork();

    /** Abandons the work and ends the worker thread, waiting for it. */
    void stopWorker();

    /** True while a work is running (begun, neither finished nor abandoned). */
    bool isWorking() const noexcept     { return working; }

    /** True while the work is being abandoned: a long first step should end early. */
    bool isAbandoning() const noexcept  { return abandonRequested; }

    /** Bytes of the work begun last that processBlock() has taken without a
        failure. Any thread may read it. */
    juce::int64 getBytesProcessed() const noexcept  { return bytesProcessed; }

    /** True while addBytes() or finishWork() waits for the worker (every
        block is queued, or the last ones are being processed). Any thread may
        read it. */
    bool isFeederWaiting() const noexcept  { return feederWaiting; }

    /** Processes one block, on the worker thread. Returning false fails the work. */
    virtual bool processBlock (const juce::uint8* data, size_t size) = 0;

private:
    struct Block
    {
        juce::HeapBlock<juce::uint8> data;
        size_t used = 0;
    };

    void run() override;
    void dropQueuedWork (std::unique_lock<std::mutex>&);
    bool isIdle() const     { return ready.empty() && ! busy && firstStep == nullptr; }

    const size_t blockSize;
    const int numBlocks;
    std::vector<Block> blocks;          // allocated at the first beginWork()

    std::mutex lock;
    std::condition_variable changed;
    std::deque<int> ready;              // filled blocks waiting for the worker, in order
    std::deque<int> free;               // blocks that may be filled
    int filling = -1;                   // the block addBytes() is filling; -1: none
    std::function<bool()> firstStep;    // waiting for the worker; null: none
    bool busy = false;                  // the worker is processing outside the lock
    bool failed = false;
    bool exitRequested = false;
    std::atomic<bool> abandonRequested { false };
    std::atomic<juce::int64> bytesProcessed { 0 };
    std::atomic<bool> feederWaiting { false };

    bool working = false;               // used by the feeding thread alone

    JUCE_DECLARE_NON_COPYABLE (BlockWorker)
};
