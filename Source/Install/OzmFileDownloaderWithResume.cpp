#include "Install/OzmFileDownloaderWithResume.h"
#include "Install/DownloadFolders.h"
#include "Install/LocalFiles.h"

OzmFileDownloaderWithResume::OzmFileDownloaderWithResume (const juce::URL& address,
                                                          const juce::File& destination,
                                                          std::function<void (const juce::String&)> statusFunction)
    : juce::Thread ("OzmFileDownloaderWithResume"),
      onStatus (std::move (statusFunction)),
      url (address),
      destinationFile (destination),
      partialFile (partialFileFor (destination))
{
    shown.caption = startingText;
}

OzmFileDownloaderWithResume::~OzmFileDownloaderWithResume()
{
    quietStop = true;
    keepRunning = false;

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

    auto first = snapshot();
    first.state = DownloadSnapshot::State::downloading;
    publish (first);

    nextTickMs = juce::Time::getMillisecondCounterHiRes() + 1000.0;
    startThread (juce::Thread::Priority::normal);
}

void OzmFileDownloaderWithResume::StopTransfer()
{
    quietStop = false;
    keepRunning = false;
    cancelStream();
}

DownloadSnapshot OzmFileDownloaderWithResume::snapshot() const
{
    const juce::SpinLock::ScopedLockType sl (shownLock);
    return shown;
}

void OzmFileDownloaderWithResume::publish (const DownloadSnapshot& next)
{
    const juce::SpinLock::ScopedLockType sl (shownLock);
    shown = next;
}

//==============================================================================
void OzmFileDownloaderWithResume::updateProgressIfDue (double nowMs)
{
    if (nowMs < nextTickMs)
        return;

    // Once a second; a thread held up for longer (by the disk, say) starts
    // the count afresh rather than catching up with a burst of short ticks.
    nextTickMs = nowMs - nextTickMs > 1000.0 ? nowMs + 1000.0 : nextTickMs + 1000.0;

    const auto received = bytesDownloaded.load();
    const auto sinceLastTick = received - bytesAtLastTick;
    bytesAtLastTick = received;
    const auto kilobytesPerSecond = sinceLastTick > 0 ? sinceLastTick / 1024 : (juce::int64) 0;
    const auto expected = expectedTotalBytes;

    if (restartEstimate)
    {
        timeLeft.restart (nowMs / 1000.0, received);
        restartEstimate = false;
    }
    else
    {
        timeLeft.addSample (nowMs / 1000.0, received);
    }

    auto next = snapshot();
    next.bytesDone = received;
    next.totalBytes = lengthAnnounced ? expected : -1;
    next.bytesPerSecond = (double) juce::jmax ((juce::int64) 0, sinceLastTick);
    next.secondsLeft = -1.0;
    next.caption = captionPrefix + " " + juce::String (received / 1024) + " KB ("
                     + juce::String (kilobytesPerSecond) + " KB/s)";

    if (lengthAnnounced)
    {
        const auto left = timeLeft.secondsLeft (expected);
        next.secondsLeft = left.value_or (-1.0);
        next.caption << TimeLeftEstimator::suffixFor (left);
    }

    next.progress = juce::jlimit (0.0, 1.0, (double) received / (double) (expected > 0 ? expected : 1));
    publish (next);
}

void OzmFileDownloaderWithResume::showRetryWait (int secondsLeft, int attempt)
{
    auto next = snapshot();
    next.caption = AutomaticResume::waitingText (secondsLeft, attempt);
    next.bytesPerSecond = 0.0;
    next.secondsLeft = -1.0;
    publish (next);
}

void OzmFileDownloaderWithResume::showFinished()
{
    auto next = snapshot();
    next.bytesDone = bytesDownloaded.load();
    next.progress = 1.0;
    next.caption = finishedText;
    next.secondsLeft = 0.0;
    publish (next);
}

void OzmFileDownloaderWithResume::showEnded()
{
    // The progress line stays as it was last shown.
    auto next = snapshot();
    next.state = DownloadSnapshot::State::finished;
    next.bytesPerSecond = 0.0;
    publish (next);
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

    showEnded();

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

        if (! waitBeforeRetry (retrySchedule.beginNextAttempt()))
            return endedIncomplete();   // stopped by the user (or the owner) during the wait
    }
}

bool OzmFileDownloaderWithResume::waitBeforeRetry (int attempt)
{
    // A wait is no silence of the connection: a stop during it is a stop.
    stalled = false;

    return retrySchedule.wait (attempt,
                               [this] { return keepRunning.load(); },
                               [this, attempt] (int secondsLeft) { showRetryWait (secondsLeft, attempt); });
}

OzmFileDownloaderWithResume::Attempt OzmFileDownloaderWithResume::transferOnce (bool isRetry)
{
    stalled = false;
    lastDataTime = juce::Time::getMillisecondCounter();

    exchange = {};
    exchange.identity = ResumeIdentity::read (partialFile);
    exchange.offset = resumableOffset();

    if (exchange.offset > 0 && exchange.offset == exchange.identity->totalLength)
        if (auto done = completeKeptPart())
            return *done;

    prepareDigest (exchange.offset);

    // At most two requests: the second one, without a range, only when the
    // server would not serve the partial file's tail of the same remote file.
    for (;;)
    {
        const auto result = performRequest();

        if (auto attempt = judgeRequest (result, isRetry))
            return *attempt;
    }
}

juce::int64 OzmFileDownloaderWithResume::resumableOffset()
{
    // Bytes that nothing identifies as the beginning of the remote file are
    // not resumed. Without a validator to hold a ranged answer against, only
    // a published digest can tell whether the tail belongs to the same
    // version, so the part is resumed only then.
    const auto& identity = exchange.identity;
    const auto offset = LocalFiles::plainFileSize (partialFile);

    if (offset > 0 && (! identity || identity->totalLength < offset
                        || (identity->validator.isEmpty() && ! expectedDigest.has_value())))
        return startFromZero();

    return offset;
}

std::optional<OzmFileDownloaderWithResume::Attempt> OzmFileDownloaderWithResume::completeKeptPart()
{
    // Complete, kept because it could not be moved into place before. With a
    // published digest it is checked and moved without a request; otherwise
    // its last byte is asked for again, which the validator check of the
    // answer makes a check of the version too.
    if (expectedDigest.has_value())
    {
        prepareDigest (exchange.offset);
        startCounting (exchange.offset, 0);
        return Attempt { finish() };
    }

    if (LocalFiles::truncateFile (partialFile, exchange.offset - 1))
        exchange.offset -= 1;
    else
        exchange.offset = startFromZero();

    return std::nullopt;
}

FileTransfer::Result OzmFileDownloaderWithResume::performRequest()
{
    exchange.refusal = Refusal::none;
    exchange.accepted = false;
    exchange.total = -1;
    exchange.received = 0;
    exchange.statusCode = 0;
    exchange.lastFlush = juce::Time::getMillisecondCounter();

    auto request = std::make_shared<FileTransfer> (url);

    {
        const juce::ScopedLock sl (transferLock);
        currentTransfer = request;
    }

    request->shouldContinue = [this] { return keepGoing(); };
    request->onResponse = [this] (const FileTransfer::Response& response) { return acceptResponse (response); };
    request->onData = [this] (const void* data, size_t size) { return acceptData (data, size); };

    const auto result = request->perform (exchange.offset, exchange.offset > 0 ? exchange.identity->validator : juce::String());
    exchange.statusCode = request->getResponse().statusCode;

    // Whatever ended the request, everything received goes into the partial
    // file before anything looks at it or resumes from it.
    exchange.written = partialWriter.close();

    if (exchange.accepted)
        bytesDownloaded = exchange.offset + partialWriter.bytesWritten();

    {
        const juce::ScopedLock sl (transferLock);
        currentTransfer.reset();
    }

    return result;
}

bool OzmFileDownloaderWithResume::keepGoing()
{
    // What has arrived reaches the partial file within a quarter of a second,
    // also while the server pauses or stalls: a program that is killed then
    // keeps it for the next start.
    const auto now = juce::Time::getMillisecondCounter();

    if (now - exchange.lastFlush >= 250)
    {
        partialWriter.flush();
        exchange.lastFlush = now;
    }

    // What the writing thread has written since, also while no data arrives.
    if (exchange.accepted)
        bytesDownloaded = exchange.offset + partialWriter.bytesWritten();

    // A transfer that waits for the disk is not a silent connection.
    if (partialWriter.isWaitingForDisk())
        lastDataTime = now;

    // Past the inactivity limit this attempt has stalled: it ends, and
    // transfer() decides whether another one follows.
    if (now - lastDataTime > (juce::uint32) timeoutSeconds * 1000u)
        stalled = true;

    updateProgressIfDue (juce::Time::getMillisecondCounterHiRes());

    return keepRunning.load() && ! stalled;
}

bool OzmFileDownloaderWithResume::acceptResponse (const FileTransfer::Response& response)
{
    // Decided before any byte of the body arrives, so that an error page,
    // another file's tail or an unwanted whole file never reaches the
    // partial file.
    if (! (exchange.offset > 0 ? acceptRangedResponse (response) : acceptWholeResponse (response)))
        return false;

    startCounting (exchange.offset, exchange.total >= 0 ? exchange.total - exchange.offset : -1);
    exchange.accepted = true;
    return true;
}

bool OzmFileDownloaderWithResume::acceptRangedResponse (const FileTransfer::Response& response)
{
    // The answer must name the stored version itself: its strong ETag, or
    // its Last-Modified date when that is what was stored. With nothing
    // stored the published digest decides.
    const auto statusCode = response.statusCode;
    const auto offset = exchange.offset;
    const auto& identity = *exchange.identity;
    const auto& stored = identity.validator;
    const auto sameVersion = stored.isEmpty() ? expectedDigest.has_value()
                                              : (stored == response.eTag.trim() || stored == response.lastModified.trim());

    const auto range = ContentRange::parse (response.contentRange);
    const auto sameFile = statusCode == 206 && sameVersion && range.has_value()
                           && range->first == offset
                           && range->last == range->total - 1
                           && range->total == identity.totalLength
                           && (response.contentLength < 0 || response.contentLength == range->total - offset);

    if (! sameFile)
    {
        exchange.refusal = (statusCode == 200 || statusCode == 206 || statusCode == 416) ? Refusal::restart
                                                                                          : Refusal::httpError;
        return false;
    }

    exchange.total = range->total;

    if (partialWriter.open (partialFile) != offset)
    {
        partialWriter.close();
        exchange.refusal = Refusal::cannotWrite;
        return false;
    }

    return true;
}

bool OzmFileDownloaderWithResume::acceptWholeResponse (const FileTransfer::Response& response)
{
    if (response.statusCode != 200)
    {
        exchange.refusal = Refusal::httpError;
        return false;
    }

    exchange.total = response.contentLength;
    exchange.identity = ResumeIdentity { ResumeIdentity::validatorFrom (response.eTag, response.lastModified), exchange.total };

    if (partialWriter.open (partialFile) != 0)
    {
        partialWriter.close();
        exchange.refusal = Refusal::cannotWrite;
        return false;
    }

    // Without a total nothing could tell a later attempt that the partial
    // file is the beginning of the same file. The identity goes to the disk
    // before any byte it vouches for.
    if (exchange.total < 0)
    {
        ResumeIdentity::remove (partialFile);
        return true;
    }

    if (! exchange.identity->write (partialFile))
    {
        partialWriter.close();
        exchange.refusal = Refusal::cannotWrite;
        return false;
    }

    return true;
}

bool OzmFileDownloaderWithResume::acceptData (const void* data, size_t size)
{
    if (exchange.total >= 0 && exchange.offset + exchange.received + (juce::int64) size > exchange.total)
    {
        exchange.refusal = Refusal::tooLong;
        return false;
    }

    if (! partialWriter.write (data, size))
        return false;

    addToDigest (data, size);
    exchange.received += (juce::int64) size;

    // Counted once the writing thread has written them, not when handed over.
    bytesDownloaded = exchange.offset + partialWriter.bytesWritten();
    lastDataTime = juce::Time::getMillisecondCounter();
    return true;
}

std::optional<OzmFileDownloaderWithResume::Attempt> OzmFileDownloaderWithResume::judgeRequest (FileTransfer::Result result, bool isRetry)
{
    // The inactivity limit ended this attempt, not the user.
    const auto stalledOnly = keepRunning && stalled;

    // A write error is reported as such, whatever stop came meanwhile.
    if (! exchange.written && exchange.refusal == Refusal::none)
        return Attempt { outcome (DownloadOutcome::Kind::cannotWrite) };

    switch (exchange.refusal)
    {
        case Refusal::httpError:    return Attempt { outcome (DownloadOutcome::Kind::serverRefused, juce::String (exchange.statusCode)) };
        case Refusal::cannotWrite:  return Attempt { outcome (DownloadOutcome::Kind::cannotWrite) };
        case Refusal::tooLong:
            discardPartialFile();
            return Attempt { outcome (DownloadOutcome::Kind::serverRefused, "more bytes than it announced") };
        case Refusal::restart:
            // A server that ignores the range (200, also when If-Range tells
            // it the file has changed), answers a range of another version or
            // other than the partial file's tail of the same file, or cannot
            // serve it (416) is asked for the whole file: appending anything
            // else would corrupt the partial file.
            if (! keepRunning || stalled)
                return Attempt { endedIncomplete(), stalledOnly };

            exchange.offset = startFromZero();
            return std::nullopt;
        case Refusal::none:
            break;
    }

    switch (result)
    {
        case FileTransfer::Result::unreachable:
            if (stalledOnly)
                return Attempt { endedIncomplete(), true };

            // On a first attempt an unreachable server is reported at once;
            // after a lost connection it is one more failed attempt.
            return keepRunning ? Attempt { outcome (DownloadOutcome::Kind::unreachable), isRetry }
                               : Attempt { endedIncomplete() };
        case FileTransfer::Result::certificateInvalid:
            // Final: no further attempt, and none without verification.
            return Attempt { outcome (DownloadOutcome::Kind::certificateInvalid) };
        case FileTransfer::Result::writeFailed:
            return Attempt { outcome (DownloadOutcome::Kind::cannotWrite) };
        case FileTransfer::Result::stopped:
            if (! exchange.accepted)
                return Attempt { endedIncomplete(), stalledOnly };

            return ended (false);
        case FileTransfer::Result::complete:
            return ended (true);
        case FileTransfer::Result::declined:
        case FileTransfer::Result::brokenOff:
            break;
    }

    return ended (false);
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
    LocalFiles::syncFile (partialFile);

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
        if (! LocalFiles::syncFile (partialFile))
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
    if (stalled)
        return outcome (DownloadOutcome::Kind::timedOut);

    return outcome (quietStop ? DownloadOutcome::Kind::quiet : DownloadOutcome::Kind::stopped);
}

DownloadOutcome OzmFileDownloaderWithResume::outcome (DownloadOutcome::Kind kind, const juce::String& detail) const
{
    return DownloadOutcome::make (kind, destinationFile, detail);
}

//==============================================================================
void OzmFileDownloaderWithResume::cancelStream()
{
    const juce::ScopedLock sl (transferLock);

    if (currentTransfer != nullptr)
        currentTransfer->cancel();
}
