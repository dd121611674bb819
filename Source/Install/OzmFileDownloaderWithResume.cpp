#include "Install/OzmFileDownloaderWithResume.h"

#if ! JUCE_MAC
#include <cstdio>

namespace
{
/** Appends to the partial file, each chunk straight to the file and without
    a buffer of its own. Unlike juce::FileOutputStream it does not fsync when
    it is flushed or closed: forcing a whole installer onto the disk before it
    is moved into place cost more time than the transfer itself, and a partial
    file cut short by a crash is simply resumed from its real size. */
class PartialFileWriter
{
public:
    explicit PartialFileWriter (const juce::File& file)
        : handle (std::fopen (file.getFullPathName().toRawUTF8(), "ab"))
    {
        if (handle != nullptr)
        {
            std::setvbuf (handle, nullptr, _IONBF, 0);
            std::fseek (handle, 0, SEEK_END);
        }
    }

    ~PartialFileWriter()
    {
        if (handle != nullptr)
            std::fclose (handle);
    }

    bool isOpen() const noexcept { return handle != nullptr; }

    juce::int64 getSize() const { return handle != nullptr ? (juce::int64) std::ftell (handle) : -1; }

    bool write (const void* data, size_t size) { return std::fwrite (data, 1, size, handle) == size; }

private:
    std::FILE* handle = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PartialFileWriter)
};
}
#endif


namespace
{
#if JUCE_MAC
constexpr int bufferSize = 8192;
#endif

/** True when a Content-Range value ("bytes 4096-9999/10000") starts at the offset. */
bool contentRangeStartsAt (const juce::String& contentRange, juce::int64 offset)
{
    const auto value = contentRange.trim();

    if (! value.startsWithIgnoreCase ("bytes "))
        return false;

    const auto first = value.substring (6).trimStart().upToFirstOccurrenceOf ("-", false, false).trim();

    return first.isNotEmpty() && first.containsOnly ("0123456789") && first.getLargeIntValue() == offset;
}
}

OzmFileDownloaderWithResume::OzmFileDownloaderWithResume (const juce::URL& address,
                                                          const juce::File& destination,
                                                          std::function<void (const juce::String&)> statusFunction)
    : juce::Thread ("OzmFileDownloaderWithResume"),
      onStatus (std::move (statusFunction)),
      progressLabel (std::make_unique<ClickableLabelWithProgressBar> ("ProgressBar", "Downloading")),
      url (address),
      destinationFile (destination),
      partialFile (partialFileFor (destination))
{
    addAndMakeVisible (*progressLabel);
}

OzmFileDownloaderWithResume::~OzmFileDownloaderWithResume()
{
    quietStop = true;
    keepRunning = false;
    stopTimer();

    // Cancelling the response ends a blocking read, so the thread ends by
    // itself within about a second even when the server has gone silent. It is
    // waited for rather than killed: a killed thread could leave the network
    // library's locks held or touch this object after it has gone.
    cancelStream();
    stopThread (-1);
}

juce::File OzmFileDownloaderWithResume::partialFileFor (const juce::File& destination)
{
    return destination.withFileExtension (".part");
}

//==============================================================================
void OzmFileDownloaderWithResume::StartTransfer (const juce::String& caption)
{
    captionPrefix = caption.isNotEmpty() ? caption : juce::String ("Downloading... ");
    keepRunning = true;
    startTimer (1000);
    startThread (juce::Thread::Priority::normal);
}

void OzmFileDownloaderWithResume::StopTransfer()
{
    quietStop = false;
    keepRunning = false;
    cancelStream();
}

//==============================================================================
void OzmFileDownloaderWithResume::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xe0000000));
}

void OzmFileDownloaderWithResume::resized()
{
    progressLabel->setBounds (getLocalBounds().withSizeKeepingCentre (800, 60));
}

void OzmFileDownloaderWithResume::timerCallback()
{
    const juce::ScopedLock sl (displayLock);

    if (transferEnded)
    {
        stopTimer();
        return;
    }

    // The transfer thread shows the countdown of a retry wait itself.
    if (waitingToRetry)
        return;

    if (secondsWithoutData.fetch_add (1) >= timeoutSeconds)
    {
        // This attempt has stalled: it ends, and the transfer thread decides
        // whether another one follows.
        attemptRunning = false;
        cancelStream();
        return;
    }

    const auto received = bytesDownloaded.load();
    const auto sinceLastTick = received - bytesAtLastTick.exchange (received);
    const auto kilobytesPerSecond = sinceLastTick > 0 ? sinceLastTick / 1024 : (juce::int64) 0;
    const auto expected = expectedTotalBytes.load();

    const auto now = juce::Time::getMillisecondCounterHiRes() / 1000.0;

    if (restartEstimate.exchange (false))
        timeLeft.restart (now, received);
    else
        timeLeft.addSample (now, received);

    auto text = captionPrefix + " " + juce::String (received / 1024) + " KB ("
                  + juce::String (kilobytesPerSecond) + " KB/s)";

    if (lengthAnnounced)
        text << TimeLeftEstimator::suffixFor (timeLeft.secondsLeft (expected));

    const auto fraction = juce::jlimit (0.0, 1.0, (double) received / (double) (expected > 0 ? expected : 1));

    progressLabel->SetProgress (fraction, text);
}

//==============================================================================
void OzmFileDownloaderWithResume::run()
{
    const auto status = transfer();

    {
        // The display stops with the transfer; its next tick ends the timer.
        const juce::ScopedLock sl (displayLock);
        transferEnded = true;
    }

    if (status.isNotEmpty() && onStatus != nullptr)
        onStatus (status);
}

juce::String OzmFileDownloaderWithResume::transfer()
{
    for (bool isRetry = false;; isRetry = true)
    {
        secondsWithoutData = 0;
        attemptRunning = true;

        const auto attempt = transferOnce (isRetry);

        if (! attempt.connectionLost || ! keepRunning)
            return attempt.status;

        // Consecutive attempts without any data use up the series; one that
        // got data through starts it afresh.
        if (attempt.receivedData)
            retrySchedule.reset();

        if (! retrySchedule.hasAttemptsLeft())
            return attempt.status;

        const auto number = retrySchedule.beginNextAttempt();

        {
            const juce::ScopedLock sl (displayLock);
            waitingToRetry = true;
        }

        secondsWithoutData = 0;

        const auto waited = retrySchedule.wait (number,
                                                [this] { return keepRunning.load(); },
                                                [this, number] (int secondsLeft) { showRetryWait (secondsLeft, number); });

        {
            const juce::ScopedLock sl (displayLock);
            waitingToRetry = false;
        }

        if (! waited)
            return endedIncomplete();   // stopped by the user (or the owner) during the wait
    }
}

void OzmFileDownloaderWithResume::showRetryWait (int secondsLeft, int attempt)
{
    const juce::ScopedLock sl (displayLock);

    if (! transferEnded)
        progressLabel->SetProgress (progressLabel->getProgress(), AutomaticResume::waitingText (secondsLeft, attempt));
}

bool OzmFileDownloaderWithResume::prepareDigest (juce::int64 offset)
{
    if (! expectedDigest.has_value() || digestedBytes == offset)
        return true;

    // The kept part goes into the digest first. When it is the part this
    // downloader wrote itself, its digest is simply carried on.
    digest.reset();
    digestedBytes = -1;

    if (offset > 0 && ! digest.updateFromFile (partialFile, offset, [this] { return keepRunning.load(); }))
        return false;

    digestedBytes = offset;
    return true;
}

void OzmFileDownloaderWithResume::addToDigest (const void* data, size_t size)
{
    if (expectedDigest.has_value())
    {
        digest.update (data, size);
        digestedBytes += (juce::int64) size;
    }
}

#if ! JUCE_MAC
OzmFileDownloaderWithResume::Attempt OzmFileDownloaderWithResume::transferOnce (bool isRetry)
{
    juce::int64 offset = partialFile.existsAsFile() ? partialFile.getSize() : 0;

    if (! prepareDigest (offset))
    {
        if (! keepRunning)
            return { endedIncomplete() };

        // A kept part that cannot be read back is of no use: start afresh.
        partialFile.deleteFile();
        offset = 0;
        prepareDigest (0);
    }

    // At most two requests: the second one, without a range, only when the
    // server would not serve the partial file's tail.
    for (;;)
    {
        enum class Refusal { none, restart, httpError, cannotWrite };

        auto refusal = Refusal::none;
        bool accepted = false;
        bool receivedData = false;
        std::unique_ptr<PartialFileWriter> out;
        CurlFileTransfer request (url);

        request.shouldContinue = [this] { return keepRunning.load() && attemptRunning.load(); };

        // Decided before any byte of the body arrives, so that an error page
        // or an unwanted whole file never reaches the partial file.
        request.onResponse = [&] (const CurlFileTransfer::Response& response)
        {
            const auto statusCode = response.statusCode;

            if (offset > 0 && (statusCode == 200 || statusCode == 206 || statusCode == 416)
                 && ! (statusCode == 206 && contentRangeStartsAt (response.contentRange, offset)))
            {
                refusal = Refusal::restart;
                return false;
            }

            if (statusCode != (offset > 0 ? 206 : 200))
            {
                refusal = Refusal::httpError;
                return false;
            }

            startCounting (offset, response.contentLength);
            out = std::make_unique<PartialFileWriter> (partialFile);

            if (! out->isOpen() || out->getSize() != offset)
            {
                out.reset();
                refusal = Refusal::cannotWrite;
                return false;
            }

            accepted = true;
            return true;
        };

        request.onData = [&] (const void* data, size_t size)
        {
            if (! out->write (data, size))
                return false;

            addToDigest (data, size);
            bytesDownloaded += (juce::int64) size;
            secondsWithoutData = 0;
            receivedData = true;
            return true;
        };

        const auto result = request.perform (offset);

        out.reset();

        // The inactivity limit ended this attempt, not the user.
        const auto stalled = keepRunning && ! attemptRunning;

        switch (refusal)
        {
            case Refusal::httpError:    return { "ERROR: Server answered " + juce::String (request.getResponse().statusCode) + "." };
            case Refusal::cannotWrite:  return { "ERROR: Cannot write to temp file." };
            case Refusal::restart:
                // A server that ignores the range (200), answers a range that
                // does not start at the partial file's end, or cannot serve it
                // (416, for example when the file on the server has changed) is
                // asked for the whole file: appending anything else would
                // corrupt the partial file.
                if (! keepRunning || ! attemptRunning)
                    return { endedIncomplete(), stalled };

                if (partialFile.existsAsFile())
                    partialFile.deleteFile();

                offset = 0;
                prepareDigest (0);
                continue;
            case Refusal::none:
                break;
        }

        switch (result)
        {
            case CurlFileTransfer::Result::unreachable:
                if (stalled)
                    return { endedIncomplete(), true };

                // On a first attempt an unreachable server is reported at once;
                // after a lost connection it is one more failed attempt.
                return keepRunning ? Attempt { "ERROR: Server is unreachable.", isRetry }
                                   : Attempt { endedIncomplete() };
            case CurlFileTransfer::Result::writeFailed:
                return { "ERROR: Cannot write to temp file." };
            case CurlFileTransfer::Result::stopped:
                if (! accepted)
                    return { endedIncomplete(), stalled };

                return ended (false, receivedData);
            case CurlFileTransfer::Result::complete:
                return ended (true, receivedData);
            case CurlFileTransfer::Result::declined:
            case CurlFileTransfer::Result::brokenOff:
                break;
        }

        return ended (false, receivedData);
    }
}
#else
OzmFileDownloaderWithResume::Attempt OzmFileDownloaderWithResume::transferOnce (bool isRetry)
{
    juce::int64 offset = partialFile.existsAsFile() ? partialFile.getSize() : 0;

    if (! prepareDigest (offset))
    {
        if (! keepRunning)
            return { endedIncomplete() };

        // A kept part that cannot be read back is of no use: start afresh.
        partialFile.deleteFile();
        offset = 0;
        prepareDigest (0);
    }

    auto unreachable = [this, isRetry]() -> Attempt
    {
        if (keepRunning && ! attemptRunning)
            return { endedIncomplete(), true };

        return keepRunning ? Attempt { "ERROR: Server is unreachable.", isRetry }
                           : Attempt { endedIncomplete() };
    };

    if (! openStream (offset))
        return unreachable();

    auto statusCode = stream->getStatusCode();

    if (offset > 0)
    {
        const auto rangeHonoured = statusCode == 206
                                    && contentRangeStartsAt (stream->getResponseHeaders()["Content-Range"], offset);

        // A server that ignores the range (200), answers a range that does not
        // start at the partial file's end, or cannot serve it (416, for example
        // when the file on the server has changed) is asked for the whole file:
        // appending anything else would corrupt the partial file.
        if (! rangeHonoured && (statusCode == 200 || statusCode == 206 || statusCode == 416))
        {
            releaseStream();

            if (partialFile.existsAsFile())
                partialFile.deleteFile();

            offset = 0;
            prepareDigest (0);

            if (! openStream (offset))
                return unreachable();

            statusCode = stream->getStatusCode();
        }
    }

    if (statusCode != (offset > 0 ? 206 : 200))
    {
        releaseStream();
        return { "ERROR: Server answered " + juce::String (statusCode) + "." };
    }

    startCounting (offset, stream->getTotalLength());

    bool streamEndedCleanly = false;
    bool writeFailed = false;
    bool receivedData = false;

    {
        juce::FileOutputStream out (partialFile, 1);

        if (out.failedToOpen() || out.getPosition() != offset)
        {
            releaseStream();
            return { "ERROR: Cannot write to temp file." };
        }

        juce::HeapBlock<char> buffer (bufferSize);

        while (keepRunning && attemptRunning)
        {
            if (stream->isExhausted())
            {
                streamEndedCleanly = ! stream->isError();
                break;
            }

            const auto numRead = stream->read (buffer, bufferSize);

            if (numRead < 1)
            {
                if (! stream->isExhausted())
                    juce::Thread::sleep (5);

                continue;
            }

            if (! out.write (buffer, (size_t) numRead))
            {
                writeFailed = true;
                break;
            }

            addToDigest (buffer, (size_t) numRead);
            bytesDownloaded += numRead;
            secondsWithoutData = 0;
            receivedData = true;
        }

        releaseStream();
        out.flush();
    }

    if (writeFailed)
        return { "ERROR: Cannot write to temp file." };

    return ended (streamEndedCleanly, receivedData);
}
#endif

void OzmFileDownloaderWithResume::startCounting (juce::int64 offset, juce::int64 announcedLength)
{
    reportedLength = announcedLength;
    expectedTotalBytes = offset + reportedLength;
    bytesDownloaded = offset;
    bytesAtLastTick = offset;
    lengthAnnounced = announcedLength >= 0;
    restartEstimate = true;
}

bool OzmFileDownloaderWithResume::isComplete (bool streamEndedCleanly) const
{
    // Without an announced length only an end of the stream without an error
    // is complete: a stop or a broken connection must never count as "OK".
    return reportedLength >= 0 ? bytesDownloaded >= expectedTotalBytes
                               : streamEndedCleanly;
}

OzmFileDownloaderWithResume::Attempt OzmFileDownloaderWithResume::ended (bool streamEndedCleanly, bool receivedData)
{
    if (isComplete (streamEndedCleanly))
        return { finish(), false, receivedData };

    // Bytes are missing. Unless the user (or the owner) stopped the transfer,
    // the connection was lost and another attempt may follow.
    return { endedIncomplete(), keepRunning.load(), receivedData };
}

juce::String OzmFileDownloaderWithResume::finish()
{
    if (expectedDigest.has_value())
    {
        // The digest covers exactly the bytes of the partial file; should it
        // not (it cannot be carried on), the file is read back in full.
        if (digestedBytes != partialFile.getSize())
        {
            digest.reset();
            digest.updateFromFile (partialFile, -1);
        }

        const auto actual = digest.finish();
        const auto computed = digest.isValid();
        digestedBytes = -1;

        if (! computed || actual != *expectedDigest)
        {
            // Damaged on the way or not the file the vendor published: it is
            // never moved into place, and a new attempt starts from scratch.
            partialFile.deleteFile();
            juce::Logger::writeToLog ("Download of " + url.toString (false) + ": SHA-256 "
                                      + (computed ? actual.toHex() : juce::String ("not computed"))
                                      + " instead of " + expectedDigest->toHex());
            return checksumMismatchStatus;
        }
    }

    if (! partialFile.moveFileTo (destinationFile))
        return "ERROR: Cannot move the downloaded file to " + destinationFile.getFullPathName() + ".";

    showFinished();
    return "OK";
}

juce::String OzmFileDownloaderWithResume::endedIncomplete() const
{
    if (secondsWithoutData > timeoutSeconds)
        return "TIMEOUT";

    return quietStop ? juce::String() : juce::String ("ABORTED");
}

void OzmFileDownloaderWithResume::showFinished()
{
    const juce::ScopedLock sl (displayLock);
    transferEnded = true;
    progressLabel->SetProgress (1.0, "File downloaded.");
}

//==============================================================================
#if JUCE_MAC
bool OzmFileDownloaderWithResume::openStream (juce::int64 offset)
{
    auto newStream = std::make_unique<juce::WebInputStream> (url, false);

    if (offset > 0)
        newStream->withExtraHeaders ("Range: bytes=" + juce::String (offset) + "-");

    newStream->withNumRedirectsToFollow (5);

    {
        const juce::ScopedLock sl (streamLock);
        stream = std::move (newStream);
    }

    // A stop that came before the stream was published has cancelled nothing.
    // A response counts once its status line has arrived, even when the
    // connection has already broken off behind it: the loop then takes the
    // bytes that did arrive and reports the rest as missing.
    if (keepRunning && stream->connect (nullptr) && stream->getStatusCode() > 0)
        return true;

    releaseStream();
    return false;
}

void OzmFileDownloaderWithResume::releaseStream()
{
    std::unique_ptr<juce::WebInputStream> old;

    {
        const juce::ScopedLock sl (streamLock);
        old = std::move (stream);
    }
}

void OzmFileDownloaderWithResume::cancelStream()
{
    const juce::ScopedLock sl (streamLock);

    if (stream != nullptr)
        stream->cancel();
}
#else
void OzmFileDownloaderWithResume::cancelStream()
{
    // The libcurl transfer sees keepRunning cleared within a tenth of a second.
}
#endif
