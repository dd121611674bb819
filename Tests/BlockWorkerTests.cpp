#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Install/BackgroundFileWriter.h"
#include "Network/BlockWorker.h"
#include "Support/TempFolder.h"
#include "Support/TestContent.h"

using TestSupport::handOverInPieces;
using TestSupport::makeContent;

namespace
{
/** Keeps what it is given; refuses the block numbered `failAt` (from 0), and
    can hold the worker inside a block until released. */
class RecordingWorker  : public BlockWorker
{
public:
    RecordingWorker (size_t sizeOfBlock, int numberOfBlocks)  : BlockWorker ("RecordingWorker", sizeOfBlock, numberOfBlocks) {}
    ~RecordingWorker() override   { stopWorker(); }

    using BlockWorker::beginWork;
    using BlockWorker::addBytes;
    using BlockWorker::finishWork;
    using BlockWorker::abandonWork;

    juce::MemoryBlock received() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return kept;
    }

    int failAt = -1;
    juce::WaitableEvent blockEntered, release { true };

private:
    bool processBlock (const juce::uint8* data, size_t size) override
    {
        blockEntered.signal();
        release.wait();

        const std::lock_guard<std::mutex> guard (lock);

        if (numBlocksSeen++ == failAt)
            return false;

        kept.append (data, size);
        return true;
    }

    mutable std::mutex lock;
    juce::MemoryBlock kept;
    int numBlocksSeen = 0;
};
}

//==============================================================================
TEST (BlockWorker, AFailedBlockEndsTheWorkAndTheNextWorkStartsClean)
{
    const auto content = makeContent (100000, 3);
    RecordingWorker worker (4096, 2);
    worker.release.signal();
    worker.failAt = 3;

    worker.beginWork();
    const auto taken = handOverInPieces ([&] (const void* d, size_t s) { return worker.addBytes (d, s); },
                                         content, { 1000 });
    EXPECT_FALSE (taken);     // refused soon after the fourth block failed
    EXPECT_FALSE (worker.finishWork());
    EXPECT_EQ (worker.received().getSize(), (size_t) 3 * 4096);    // nothing after the failed block
    EXPECT_FALSE (worker.addBytes ("x", 1));                       // no work running

    // A first step that fails fails the work before any block.
    worker.beginWork ([] { return false; });
    handOverInPieces ([&] (const void* d, size_t s) { return worker.addBytes (d, s); }, content, { 5000 });
    EXPECT_FALSE (worker.finishWork());
    EXPECT_EQ (worker.received().getSize(), (size_t) 3 * 4096);

    // A new work is whole again.
    worker.beginWork ([] { return true; });
    ASSERT_TRUE (handOverInPieces ([&] (const void* d, size_t s) { return worker.addBytes (d, s); }, content, { 777 }));
    EXPECT_TRUE (worker.finishWork());
    EXPECT_EQ (worker.received().getSize(), (size_t) 3 * 4096 + content.getSize());
}

TEST (BlockWorker, AbandoningDropsTheQueuedBlocksAndWaitsOnlyForTheOneInProgress)
{
    RecordingWorker worker (1000, 3);
    const auto content = makeContent (3000, 9);

    worker.beginWork();
    ASSERT_TRUE (worker.addBytes (content.getData(), content.getSize()));   // three full blocks, all queued
    ASSERT_TRUE (worker.blockEntered.wait (10000));                         // the first is being processed

    std::atomic<bool> abandoned { false };
    std::thread feeder ([&] { worker.abandonWork(); abandoned = true; });

    juce::Thread::sleep (100);
    EXPECT_FALSE (abandoned);   // the block in progress is waited for ...
    worker.release.signal();
    feeder.join();

    // ... and only that one was processed.
    EXPECT_EQ (worker.received().getSize(), (size_t) 1000);
    EXPECT_FALSE (worker.finishWork());     // the work has ended
}

//==============================================================================
TEST (BackgroundFileWriter, AppendsEveryPieceInOrderWhateverTheBlocks)
{
    const auto content = makeContent (1000003, 5);
    const juce::String kept ("kept part|");

    struct Case { const char* name; size_t blockSize; int numBlocks; std::initializer_list<size_t> pieces; };

    const Case cases[] = {
        { "pieces smaller than a block",        4096, 2, { 1, 63, 64, 65, 1000 } },
        { "pieces of exactly a block",          4096, 3, { 4096 } },
        { "pieces larger than several blocks",  4096, 2, { 20000, 4095, 4097 } },
        { "one piece, the whole",               1 << 20, 8, { 1000003 } },
    };

    for (auto& c : cases)
    {
        TestSupport::TempFolder folder;
        const auto file = folder / "Setup.pkg.part";
        ASSERT_TRUE (file.replaceWithText (kept));

        BackgroundFileWriter writer (c.blockSize, c.numBlocks);

        // Twice: a closed file may be opened again and grows on.
        for (int round = 0; round < 2; ++round)
        {
            const auto expectedSize = (juce::int64) kept.length() + round * (juce::int64) content.getSize();
            ASSERT_EQ (writer.open (file), expectedSize) << c.name;
            ASSERT_TRUE (handOverInPieces ([&] (const void* d, size_t s) { return writer.write (d, s); },
                                           content, c.pieces)) << c.name;
            EXPECT_TRUE (writer.close()) << c.name;
        }

        juce::MemoryBlock expected (kept.toRawUTF8(), (size_t) kept.length());
        expected.append (content.getData(), content.getSize());
        expected.append (content.getData(), content.getSize());

        juce::MemoryBlock written;
        ASSERT_TRUE (file.loadFileAsData (written));
        EXPECT_TRUE (written == expected) << c.name;

        EXPECT_FALSE (writer.write ("x", 1)) << c.name;    // closed
        EXPECT_TRUE (writer.close()) << c.name;            // nothing open, nothing failed
    }
}

TEST (BackgroundFileWriter, WhatCannotBeOpenedTakesNoBytes)
{
    TestSupport::TempFolder folder;
    const auto target = folder / "target.txt";
    ASSERT_TRUE (target.replaceWithText ("untouched"));
    const auto link = folder / "Setup.pkg.part";
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    BackgroundFileWriter writer;

    // A folder cannot be written.
    EXPECT_EQ (writer.open (folder.getFile()), -1);
    EXPECT_FALSE (writer.write ("x", 1));
    EXPECT_TRUE (writer.close());

    // A link in the file's place is replaced by a new, empty file.
    ASSERT_EQ (writer.open (link), 0);
    ASSERT_TRUE (writer.write ("new", 3));
    ASSERT_TRUE (writer.close());
    EXPECT_FALSE (link.isSymbolicLink());
    EXPECT_EQ (link.loadFileAsString(), "new");
    EXPECT_EQ (target.loadFileAsString(), "untouched");
}

TEST (BackgroundFileWriter, FlushedBytesReachTheFileWhileItStaysOpen)
{
    TestSupport::TempFolder folder;
    const auto file = folder / "Setup.pkg.part";
    BackgroundFileWriter writer (1 << 20, 2);

    ASSERT_EQ (writer.open (file), 0);
    ASSERT_TRUE (writer.write ("first", 5));
    writer.flush();

    // Far less than a block: only the flush sends it on.
    for (int i = 0; i < 500 && file.getSize() < 5; ++i)
        juce::Thread::sleep (10);

    EXPECT_EQ (file.loadFileAsString(), "first");

    ASSERT_TRUE (writer.write (" second", 7));
    EXPECT_TRUE (writer.close());
    EXPECT_EQ (file.loadFileAsString(), "first second");
}
