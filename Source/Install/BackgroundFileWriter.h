#pragma once

#include <memory>
#include "Install/LocalFiles.h"
#include "Network/BlockWorker.h"

/**
    Appends a download's bytes to its partial file on a thread of its own.

    Putting a fast download into the page cache costs several times more CPU
    than receiving it; with the writing elsewhere the receiving thread only
    copies each piece into a block (see BlockWorker) and never waits for the
    disk, unless every block is still waiting to be written. The blocks are
    written whole, so the file grows in large steps.

    open() opens the file as LocalFiles::Writer does in append mode (a link in
    its place is removed, never followed); write() hands bytes over; flush()
    sends on a partly filled block; close() waits until everything handed
    over is in the file and closes it.
    Only bytes the writing thread has written count in bytesWritten(). A write
    that fails makes every later write() and close() return false; the file
    then holds a beginning of the bytes handed over.

    All calls come from one thread (the one that receives the bytes). The
    destructor drops what has not been written yet.
*/
class BackgroundFileWriter  : private BlockWorker
{
public:
    /** Blocks of `blockSize` bytes, `numBlocks` of them (at least two). */
    explicit BackgroundFileWriter (size_t blockSize = 1 << 20, int numBlocks = 8);

    /** Drops what is not written yet, closes the file and waits for the writing thread. */
    ~BackgroundFileWriter() override;

    /** Closes a file still open, then opens this one for appending. Returns
        its size when it was opened, or -1 when it could not be opened. */
    juce::int64 open (const juce::File& file);

    /** Hands bytes over (copied). Returns false when no file is open or a
        write has failed. */
    bool write (const void* data, size_t size)  { return addBytes (data, size); }

    /** Hands the bytes not yet on their way to the writing thread, without
        waiting for it: a pause in the data then does not keep them out of the
        file. */
    void flush()                                { handOverPartBlock(); }

    /** Waits until everything handed over is written and closes the file.
        Returns false when a write failed; true when nothing was open. */
    bool close();

    /** Bytes written to the file since it was opened. Any thread may read it. */
    juce::int64 bytesWritten() const noexcept    { return getBytesProcessed(); }

    /** True while the caller waits for the disk: every block is waiting to
        be written, or close() waits for the last ones. Any thread may read it. */
    bool isWaitingForDisk() const noexcept       { return isFeederWaiting(); }

private:
    bool processBlock (const juce::uint8* data, size_t size) override;

    // Used by the writing thread while it works, by the calling thread only
    // while that thread is idle.
    std::unique_ptr<LocalFiles::Writer> out;

    JUCE_DECLARE_NON_COPYABLE (BackgroundFileWriter)
};
