/*
 * Feeds the blocks of a BlockWorker to a file writer that exists only between open() and close().
 */
#include "Install/BackgroundFileWriter.h"

BackgroundFileWriter::BackgroundFileWriter (size_t sizeOfBlock, int numberOfBlocks)
    : BlockWorker ("FileWriter", sizeOfBlock, numberOfBlocks)
{
}

BackgroundFileWriter::~BackgroundFileWriter()
{
    // The worker stops first because processBlock() uses out on that thread.
    stopWorker();
    out.reset();
}

juce::int64 BackgroundFileWriter::open (const juce::File& file)
{
    close();

    out = std::make_unique<LocalFiles::Writer> (file, LocalFiles::Writer::Mode::append);

    if (! out->isOpen())
    {
        // A null out is how close() knows that nothing is open.
        out.reset();
        return -1;
    }

    beginWork();
    return out->getInitialSize();
}

bool BackgroundFileWriter::close()
{
    if (out == nullptr)
        return true;

    const auto written = finishWork();
    out.reset();
    return written;
}

bool BackgroundFileWriter::processBlock (const juce::uint8* data, size_t size)
{
    return out->write (data, size);
}
