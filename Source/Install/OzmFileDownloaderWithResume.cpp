#include "Install/OzmFileDownloaderWithResume.h"
#include "Install/DownloadFolders.h"
#include "Install/LocalFiles.h"
#include "Install/ResumeIdentity.h"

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

    // Cancelling the request ends a blocking wait, so the thread ends by
    // itself within about a second even when the server has gone silent. It is
    // waited for rather than killed: a killed thread could leave the network
    // library's locks held or touch this object after it has gone.
    cancelStream();
    stopThread (-1);
}

juce::File OzmFileDownloaderWithResume::partialFileFor (const juce::File& destination, int number)
{
    return destination.getSiblingFile (destination.getFileName() + (number > 1 ? "-" + juce::String (number) : juce::String()) + ".part");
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

    // A transfer that waits for the disk is not a silent connection.
    if (waitingForDisk || partialWriter.isWaitingForDisk())
        secondsWithoutData = 0;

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
    const auto result = transfer();

    // The hashing thread ends with the transfer, whatever the outcome.
    digest.stop();
    digestedBytes = -1;

    // The partial file is let go before the end is reported, so that a
    // download started in answer to the report can take it.
    lock.reset();

    {
        // The display stops with the transfer; its next tick ends the timer.
        const juce::ScopedLock sl (displayLock);
        transferEnded = true;
    }

    if (result.kind == DownloadOutcome::Kind::quiet)
        return;

    if (onOutcome != nullptr)
        onOutcome (result);

    if (onStatus != nullptr)
        onStatus (result.statusText());
}

std::optional<DownloadOutcome> OzmFileDownloaderWithResume::claimPartialFile()
{
    // The partial file of the destination, or when something that is not ours
    // stands there (or beside it as its identity or lock), the first fresh
    // name where nothing foreign stands. Every name is looked at only under
    // its lock, so no other download can change it meanwhile.
    for (int number = 1; number <= 100; ++number)
    {
        const auto candidate = partialFileFor (destinationFile, number);

        if (lock == nullptr || lock->getPartialFile() != candidate)
        {
            lock.reset();
            auto result = DownloadLock::Result::failed;
            lock = DownloadLock::tryAcquire (candidate, result);

            switch (result)
            {
                case DownloadLock::Result::acquired:  break;
                case DownloadLock::Result::held:      return outcome (DownloadOutcome::Kind::alreadyDownloading);
                case DownloadLock::Result::foreign:   continue;
                case DownloadLock::Result::failed:    return outcome (DownloadOutcome::Kind::cannotWrite);
            }
        }

        const auto part = LocalFiles::adoptable (candidate);
        const auto id = LocalFiles::adoptable (ResumeIdentity::fileFor (candidate));

        if (part == LocalFiles::Adoptable::foreign || id == LocalFiles::Adoptable::foreign
             || id == LocalFiles::Adoptable::directory)
        {
            if (number == 1)
                juce::Logger::writeToLog ("Download of " + url.toString (false) + ": " + candidate.getFullPathName()
                                          + " is not this user's own file; it is left alone");
            lock.reset();
            continue;
        }

        partialFile = candidate;
        return std::nullopt;
    }

    return outcome (DownloadOutcome::Kind::cannotWrite);
}

DownloadOutcome OzmFileDownloaderWithResume::transfer()
{
    if (auto refused = claimPartialFile())
        return *refused;

    largestPartialSize = LocalFiles::plainFileSize (partialFile);

    for (bool isRetry = false;; isRetry = true)
    {
        secondsWithoutData = 0;
        attemptRunning = true;

        const auto attempt = transferOnce (isRetry);

        if (! attempt.connectionLost || ! keepRunning)
            return attempt.outcome;

        // Only a partial file larger than it has ever been is progress: a
        // server that ignores the range and breaks every body off restarts
        // from zero each time and never gets further, and such attempts use
        // up the series.
        if (const auto size = LocalFiles::plainFileSize (partialFile); size > largestPartialSize)
        {
            largestPartialSize = size;
            retrySchedule.reset();
        }

        if (! retrySchedule.hasAttemptsLeft())
            return attempt.outcome;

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

OzmFileDownloaderWithResume::Attempt OzmFileDownloaderWithResume::transferOnce (bool isRetry)
{
    // Bytes that nothing identifies as the beginning of the remote file are
    // not resumed. Without a validator to hold a ranged answer against, only
    // a published digest can tell whether the tail belongs to the same
    // version, so the part is resumed only then.
    auto identity = ResumeIdentity::read (partialFile);
    juce::int64 offset = LocalFiles::plainFileSize (partialFile);

    if (offset > 0 && (! identity || identity->totalLength < offset
                        || (identity->validator.isEmpty() && ! expectedDigest.has_value())))
        offset = startFromZero();

    if (offset > 0 && offset == identity->totalLength)
    {
        // Complete, kept because it could not be moved into place before.
        // With a published digest it is checked and moved without a request;
        // otherwise its last byte is asked for again, which the validator
        // check of the answer makes a check of the version too.
        if (expectedDigest.has_value())
        {
            prepareDigest (offset);
            startCounting (offset, 0);
            return { finish() };
        }

        if (LocalFiles::truncateFile (partialFile, offset - 1))
            offset -= 1;
        else
            offset = startFromZero();
    }

    prepareDigest (offset);

    // At most two requests: the second one, without a range, only when the
    // server would not serve the partial file's tail of the same remote file.
    for (;;)
    {
        enum class Refusal { none, restart, httpError, cannotWrite, tooLong };

        auto refusal = Refusal::none;
        bool accepted = false;
        juce::int64 total = -1;
        juce::int64 received = 0;
        auto request = std::make_shared<FileTransfer> (url);

        {
            const juce::ScopedLock sl (transferLock);
            currentTransfer = request;
        }

        request->shouldContinue = [this, &accepted, &offset, lastFlush = juce::Time::getMillisecondCounter()]() mutable
        {
            // What has arrived reaches the partial file within a quarter of a
            // second, also while the server pauses or stalls: a program that is
            // killed then keeps it for the next start.
            const auto now = juce::Time::getMillisecondCounter();

            if (now - lastFlush >= 250)
            {
                partialWriter.flush();
                lastFlush = now;
            }

            // What the writing thread has written since, also while no data arrives.
            if (accepted)
                bytesDownloaded = offset + partialWriter.bytesWritten();

            return keepRunning.load() && attemptRunning.load();
        };

        // Decided before any byte of the body arrives, so that an error page,
        // another file's tail or an unwanted whole file never reaches the
        // partial file.
        request->onResponse = [&] (const FileTransfer::Response& response)
        {
            const auto statusCode = response.statusCode;

            if (offset > 0)
            {
                // The answer must name the stored version itself: its strong
                // ETag, or its Last-Modified date when that is what was
                // stored. With nothing stored the published digest decides.
                const auto& stored = identity->validator;
                const auto sameVersion = stored.isEmpty() ? expectedDigest.has_value()
                                                          : (stored == response.eTag.trim() || stored == response.lastModified.trim());

                const auto range = ContentRange::parse (response.contentRange);
                const auto sameFile = statusCode == 206 && sameVersion && range.has_value()
                                       && range->first == offset
                                       && range->last == range->total - 1
                                       && range->total == identity->totalLength
                                       && (response.contentLength < 0 || response.contentLength == range->total - offset);

                if (! sameFile)
                {
                    refusal = (statusCode == 200 || statusCode == 206 || statusCode == 416) ? Refusal::restart
                                                                                              : Refusal::httpError;
                    return false;
                }

                total = range->total;

                if (partialWriter.open (partialFile) != offset)
                {
                    partialWriter.close();
                    refusal = Refusal::cannotWrite;
                    return false;
                }
            }
            else
            {
                if (statusCode != 200)
                {
                    refusal = Refusal::httpError;
                    return false;
                }

                total = response.contentLength;
                identity = ResumeIdentity { ResumeIdentity::validatorFrom (response.eTag, response.lastModified), total };

                if (partialWriter.open (partialFile) != 0)
                {
                    partialWriter.close();
                    refusal = Refusal::cannotWrite;
                    return false;
                }

                // Without a total nothing could tell a later attempt that the
                // partial file is the beginning of the same file. The identity
                // goes to the disk before any byte it vouches for.
                if (total >= 0)
                {
                    if (! identity->write (partialFile))
                    {
                        partialWriter.close();
                        refusal = Refusal::cannotWrite;
                        return false;
                    }
                }
                else
                {
                    ResumeIdentity::remove (partialFile);
                }
            }

            startCounting (offset, total >= 0 ? total - offset : -1);
            accepted = true;
            return true;
        };

        request->onData = [&] (const void* data, size_t size)
        {
            if (total >= 0 && offset + received + (juce::int64) size > total)
            {
                refusal = Refusal::tooLong;
                return false;
            }

            if (! partialWriter.write (data, size))
                return false;

            addToDigest (data, size);
            received += (juce::int64) size;

            // Counted once the writing thread has written them, not when handed over.
            bytesDownloaded = offset + partialWriter.bytesWritten();
            secondsWithoutData = 0;
            return true;
        };

        const auto result = request->perform (offset, offset > 0 ? identity->validator : juce::String());

        // Whatever ended the attempt, everything received goes into the
        // partial file before anything looks at it or resumes from it.
        waitingForDisk = true;
        const auto written = partialWriter.close();
        waitingForDisk = false;

        if (accepted)
            bytesDownloaded = offset + partialWriter.bytesWritten();

        {
            const juce::ScopedLock sl (transferLock);
            currentTransfer.reset();
        }

        // The inactivity limit ended this attempt, not the user.
        const auto stalled = keepRunning && ! attemptRunning;

        // A write error is reported as such, whatever stop came meanwhile.
        if (! written && refusal == Refusal::none)
            return { outcome (DownloadOutcome::Kind::cannotWrite) };

        switch (refusal)
        {
            case Refusal::httpError:    return { outcome (DownloadOutcome::Kind::serverRefused, juce::String (request->getResponse().statusCode)) };
            case Refusal::cannotWrite:  return { outcome (DownloadOutcome::Kind::cannotWrite) };
            case Refusal::tooLong:
                discardPartialFile();
                return { outcome (DownloadOutcome::Kind::serverRefused, "more bytes than it announced") };
            case Refusal::restart:
                // A server that ignores the range (200, also when If-Range
                // tells it the file has changed), answers a range of another
                // version or other than the partial file's tail of the same
                // file, or cannot serve it (416) is asked for the whole file:
                // appending anything else would corrupt the partial file.
                if (! keepRunning || ! attemptRunning)
                    return { endedIncomplete(), stalled };

                offset = startFromZero();
                continue;
            case Refusal::none:
                break;
        }

        switch (result)
        {
            case FileTransfer::Result::unreachable:
                if (stalled)
                    return { endedIncomplete(), true };

                // On a first attempt an unreachable server is reported at once;
                // after a lost connection it is one more failed attempt.
                return keepRunning ? Attempt { outcome (DownloadOutcome::Kind::unreachable), isRetry }
                                   : Attempt { endedIncomplete() };
            case FileTransfer::Result::writeFailed:
                return { outcome (DownloadOutcome::Kind::cannotWrite) };
            case FileTransfer::Result::stopped:
                if (! accepted)
                    return { endedIncomplete(), stalled };

                return ended (false);
            case FileTransfer::Result::complete:
                return ended (true);
            case FileTransfer::Result::declined:
            case FileTransfer::Result::brokenOff:
                break;
        }

        return ended (false);
    }
}

juce::int64 OzmFileDownloaderWithResume::startFromZero()
{
    discardPartialFile();
    prepareDigest (0);
    return 0;
}

void OzmFileDownloaderWithResume::discardPartialFile()
{
    // Only ever called while this download holds the partial file's lock.
    LocalFiles::removeFileOrLink (partialFile);
    ResumeIdentity::remove (partialFile);
}

void OzmFileDownloaderWithResume::prepareDigest (juce::int64 offset)
{
    // When the kept part is the part this downloader wrote itself, its digest
    // is simply carried on. Otherwise the kept part goes into a new digest
    // first, read on the hashing thread while the request is made.
    if (! expectedDigest.has_value() || (digestedBytes == offset && digest.isRunning()))
        return;

    digest.start (partialFile, offset, [this] { return keepRunning.load(); });
    digestedBytes = offset;
}

void OzmFileDownloaderWithResume::addToDigest (const void* data, size_t size)
{
    if (expectedDigest.has_value() && digestedBytes >= 0)
    {
        if (digest.add (data, size))
            digestedBytes += (juce::int64) size;
        else
            digestedBytes = -1;     // the finished file is read back instead
    }
}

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
    // With a known total exactly that many bytes make the file. Without one
    // only an end of the stream without an error is complete: a stop or a
    // broken connection must never count as "OK".
    return reportedLength >= 0 ? bytesDownloaded == expectedTotalBytes
                               : streamEndedCleanly;
}

OzmFileDownloaderWithResume::Attempt OzmFileDownloaderWithResume::ended (bool streamEndedCleanly)
{
    if (isComplete (streamEndedCleanly))
        return { finish(), false };

    // Bytes are missing, and a later attempt (perhaps after a power cut)
    // resumes from what is kept: it goes onto the disk first.
    waitingForDisk = true;
    LocalFiles::syncFile (partialFile);
    waitingForDisk = false;

    // Unless the user (or the owner) stopped the transfer, the connection
    // was lost and another attempt may follow.
    return { endedIncomplete(), keepRunning.load() };
}

DownloadOutcome OzmFileDownloaderWithResume::finish()
{
    const auto size = LocalFiles::plainFileSize (partialFile);

    // A partial file that has gone (its folder removed meanwhile, say) is
    // said to be so, not taken for a damaged download.
    if (LocalFiles::adoptable (partialFile) != LocalFiles::Adoptable::ownFile)
    {
        digestedBytes = -1;
        return outcome (DownloadOutcome::Kind::partialFileGone, partialFile.getFullPathName());
    }

    if (expectedDigest.has_value())
    {
        // The digest covers exactly the bytes of the partial file; should it
        // not (it cannot be carried on, or the kept part could not be read),
        // the file is read back in full.
        std::optional<Sha256Digest> actual;

        if (digestedBytes == size)
            actual = digest.finish();

        digestedBytes = -1;

        if (! actual.has_value())
        {
            Sha256 readBack;

            if (readBack.updateFromFile (partialFile, -1))
            {
                const auto whole = readBack.finish();

                if (readBack.isValid())
                    actual = whole;
            }
        }

        if (! actual.has_value())
            return outcome (LocalFiles::adoptable (partialFile) == LocalFiles::Adoptable::ownFile ? DownloadOutcome::Kind::cannotWrite
                                                                                                 : DownloadOutcome::Kind::partialFileGone,
                            partialFile.getFullPathName());

        if (*actual != *expectedDigest)
        {
            // Damaged on the way or not the file the vendor published: it is
            // never moved into place, and a new attempt starts from scratch.
            discardPartialFile();
            juce::Logger::writeToLog ("Download of " + url.toString (false) + ": SHA-256 "
                                      + actual->toHex() + " instead of " + expectedDigest->toHex());
            return outcome (DownloadOutcome::Kind::checksumMismatch);
        }
    }

    // A file that stays in a folder the user chose is on the disk before it
    // takes its final name, so that a power cut never leaves a
    // finished-looking file with a hole in it there. A package moved into a
    // folder of its own in the private download folder lives only as long as
    // its installer, and nothing uses it after a crash: waiting for the disk
    // there would only slow every download down to the disk's pace.
    if (placement == Placement::underFreeName)
    {
        waitingForDisk = true;
        const auto synced = LocalFiles::syncFile (partialFile);
        waitingForDisk = false;

        if (! synced)
            return outcome (DownloadOutcome::Kind::cannotWrite);
    }

    const auto placed = placeFinishedFile();

    // A complete, checked part that could not be moved stays, with its
    // identity, for the next attempt: it is not downloaded again.
    if (placed == juce::File())
        return outcome (DownloadOutcome::Kind::cannotMove, destinationFile.getFullPathName());

    ResumeIdentity::remove (partialFile);

    showFinished();
    return DownloadOutcome::make (DownloadOutcome::Kind::complete, placed);
}

juce::File OzmFileDownloaderWithResume::placeFinishedFile()
{
    switch (placement)
    {
        case Placement::replace:
            return partialFile.moveFileTo (destinationFile) ? destinationFile : juce::File();

        case Placement::underFreeName:
            return LocalFiles::moveUnderFreeName (partialFile, destinationFile.getParentDirectory(), destinationFile.getFileName());

        case Placement::inFolderOfItsOwn:
        {
            const auto folder = DownloadFolders::createFolderOfItsOwn (destinationFile.getParentDirectory(), destinationFile.getFileName());

            if (folder == juce::File())
                return {};

            const auto target = folder.getChildFile (destinationFile.getFileName());

            if (LocalFiles::moveWithoutReplacing (partialFile, target))
                return target;

            folder.deleteRecursively();
            return {};
        }
    }

    return {};
}

DownloadOutcome OzmFileDownloaderWithResume::endedIncomplete() const
{
    if (secondsWithoutData > timeoutSeconds)
        return outcome (DownloadOutcome::Kind::timedOut);

    return outcome (quietStop ? DownloadOutcome::Kind::quiet : DownloadOutcome::Kind::stopped);
}

DownloadOutcome OzmFileDownloaderWithResume::outcome (DownloadOutcome::Kind kind, const juce::String& detail) const
{
    return DownloadOutcome::make (kind, destinationFile, detail);
}

void OzmFileDownloaderWithResume::showFinished()
{
    const juce::ScopedLock sl (displayLock);
    transferEnded = true;
    progressLabel->SetProgress (1.0, "File downloaded.");
}

//==============================================================================
void OzmFileDownloaderWithResume::cancelStream()
{
    const juce::ScopedLock sl (transferLock);

    if (currentTransfer != nullptr)
        currentTransfer->cancel();
}
