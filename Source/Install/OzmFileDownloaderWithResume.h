#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <juce_core/juce_core.h>
#include "Network/AutomaticResume.h"
#include "Network/BackgroundSha256.h"
#include "Network/FileTransfer.h"
#include "Network/Sha256.h"
#include "Network/TimeLeftEstimator.h"
#include "Install/BackgroundFileWriter.h"
#include "Install/DownloadLock.h"
#include "Install/DownloadOutcome.h"
#include "Install/DownloadSnapshot.h"
#include "Install/ResumeIdentity.h"

/**
    Fetches one file over HTTP on a thread of its own, resuming where an
    earlier attempt stopped. Its progress is read as a value (snapshot()),
    from any thread; nothing here shows anything.

    One download per file: the transfer holds the partial file's lock
    (DownloadLock) from its first look at the partial file to its end, across
    processes. A download that finds the lock held ends at once with
    "This file is already being downloaded." and touches nothing.

    The bytes go into a partial file beside the destination (its whole name
    followed by ".part"), written on a thread of its own so that receiving
    never waits for the disk. Only a partial file (and identity file) that is
    the user's own regular file, writable by nobody else, is ever adopted;
    anything else in its place - another user's file, one open to others, a
    symbolic link - is left alone and the download uses a fresh name
    ("Setup.pkg-2.part", ...). What identifies the remote file (its ETag or
    Last-Modified date, and its total length) is kept beside the partial file
    (ResumeIdentity).

    A partial file is resumed only when the answer is surely the tail of the
    same version of the file: the range request carries If-Range, and the 206
    is taken only when it carries the stored validator itself (servers and
    proxies exist that answer 206 whatever If-Range says), starts at the
    partial file's size, ends at the last byte and gives the same total. A
    partial file without a stored validator is resumed only when the file's
    SHA-256 is published, which then decides. Anything else starts from zero.
    A complete part kept from an attempt whose final move failed is checked
    and moved without downloading it again.

    Bytes count as downloaded only once the writing thread has written them.
    The identity is on the disk (fdatasync) before any byte it vouches for is
    written, and a partial file that an attempt leaves incomplete is on the
    disk before any later attempt resumes from it, so a power cut cannot
    leave a tail of another version that a later resume would trust. A
    finished file that goes to a folder the user chose is on the disk before
    it takes its final name. A write error ends the download with
    "ERROR: Cannot write to temp file.", whatever stop arrives meanwhile.

    When the vendor published the file's SHA-256, the digest is computed as
    the bytes are written (after a resume, over the kept part first), on a
    hashing thread of its own so that receiving never waits for it, and
    compared before the move: a file that does not match is deleted and never
    reaches the destination.

    A connection that breaks off, or stalls past the inactivity limit, is
    resumed by itself from the partial file: up to five attempts, after
    waits of 1, 2, 4, 8 and 16 seconds, with "Connection lost - retrying in
    N s (attempt K of 5)" on the progress line. Only an attempt after which
    the partial file is larger than it ever was before counts as progress and
    starts a fresh series; five attempts in a row without progress end the
    download. Time spent waiting for the disk never counts as silence. A stop
    by the user ends everything at once, also during a wait.

    The progress line is brought up to date once a second by the transfer
    thread itself: the caption, the kilobytes received and the rate over the
    last second ("Downloading Suite -  20 KB (16 KB/s)"). Once the rate has
    been measured for 3 seconds and the length is known, it ends with the
    time left (" - about 4 min left"). A file that has arrived in full shows
    "File downloaded.". The same thread measures the silence of a connection
    against the inactivity limit, so the downloader needs no message loop.

    Where the finished file goes depends on the placement: onto the
    destination (replacing what is there), beside it under a free name
    ("Setup (2).pkg") so that nothing already there is replaced, or into a
    new folder of its own beside it. The outcome names the file's real place.

    The end of a transfer is reported once, on the downloader's thread, as a
    DownloadOutcome through onOutcome and as its status text through onStatus:
    - "OK"        every byte arrived and the file is at its destination;
    - "ABORTED"   stopped or broken off with bytes missing;
    - "TIMEOUT"   no data for longer than the inactivity limit (15 s);
    - "ERROR: ..." the server could not be reached, answered with an HTTP
                   error, the file is already being downloaded, the partial
                   file could not be written or vanished, the finished file
                   did not match its published digest (checksumMismatchStatus)
                   or could not be moved into place (it is kept, verified, for
                   the next attempt).
    A transfer that the destruction of the downloader ends with bytes missing
    reports nothing and keeps its partial file for the next attempt.
*/
class OzmFileDownloaderWithResume  : public juce::Thread
{
public:
    /** Prepares the download of the address into the destination; nothing runs yet. */
    OzmFileDownloaderWithResume (const juce::URL& address,
                                 const juce::File& destination,
                                 std::function<void (const juce::String&)> statusFunction);

    /** Stops the transfer without a report, waits for the thread and keeps the partial file. */
    ~OzmFileDownloaderWithResume() override;

    /** Receives the final status text, on the downloader's thread. */
    std::function<void (const juce::String&)> onStatus;

    /** Receives the outcome, on the downloader's thread, before onStatus. */
    std::function<void (const DownloadOutcome&)> onOutcome;

    /** Starts the transfer thread. The caption is put in front of the
        running counters ("Downloading... " when empty). */
    void StartTransfer (const juce::String& caption);

    /** Ends the transfer; it reports "ABORTED", or "OK" when every byte had arrived. */
    void StopTransfer();

    /** The progress as last brought up to date: state (idle, downloading,
        finished), bytes, total, rate, time left, bar fill and progress line.
        Any thread. */
    DownloadSnapshot snapshot() const;

    /** The progress line before the first second of the transfer has passed. */
    static constexpr const char* startingText = "Downloading";

    /** The progress line of a file that has arrived in full. */
    static constexpr const char* finishedText = "File downloaded.";

    /** The digest the finished file must have; none means it is not checked.
        Set before StartTransfer. */
    void setExpectedDigest (std::optional<Sha256Digest> published)   { expectedDigest = published; }

    /** The waits between automatic attempts (the real seconds by default).
        Set before StartTransfer. */
    void setAutomaticResume (const AutomaticResume::Schedule& schedule)   { retrySchedule = schedule; }

    /** Where the finished file goes. */
    enum class Placement
    {
        replace,            ///< onto the destination, replacing a file there
        underFreeName,      ///< beside the partial file under the destination's name, or "Name (2).ext", ... when taken
        inFolderOfItsOwn    ///< into a new folder of its own beside the partial file, under the destination's name
    };

    /** Set before StartTransfer; replace by default. */
    void setPlacement (Placement newPlacement) noexcept             { placement = newPlacement; }

    /** Hands over the partial file's lock, taken by the owner before it
        showed anything; the transfer keeps it to its end. Set before
        StartTransfer. */
    void adoptLock (std::unique_ptr<DownloadLock> heldLock)         { lock = std::move (heldLock); }

    /** Seconds without data after which an attempt counts as stalled (15 by
        default). Set before StartTransfer. */
    void setInactivityLimit (int seconds) noexcept                  { timeoutSeconds = juce::jmax (1, seconds); }

    /** The status of a finished file whose digest differs from the published one. */
    static constexpr const char* checksumMismatchStatus = DownloadOutcome::checksumMismatchText;

    const juce::File& getDestinationFile() const noexcept        { return destinationFile; }

    /** The partial file used for a destination: its whole name followed by
        ".part" (Setup.pkg.part), so that no two destinations share one.
        `number` above 1 gives the fresh names used when something that is
        not ours stands there ("Setup.pkg-2.part"). */
    static juce::File partialFileFor (const juce::File& destination, int number = 1);

private:
    /** How one request to the server ended. */
    struct Attempt
    {
        DownloadOutcome outcome;        // what to report when no further attempt follows
        bool connectionLost = false;    // broke off, stalled or could not reconnect: worth another attempt
    };

    /** Why an answer was not taken into the partial file. */
    enum class Refusal { none, restart, httpError, cannotWrite, tooLong };

    /** One request of an attempt and what its answer decided. */
    struct Exchange
    {
        std::optional<ResumeIdentity> identity;   // what the partial file is the beginning of
        juce::int64 offset = 0;                   // bytes kept in the partial file: asked for from here
        juce::int64 total = -1;                   // the remote file's length; -1 while unknown
        juce::int64 received = 0;                 // body bytes of this answer handed to the writer
        bool accepted = false;                    // the answer's body goes into the partial file
        Refusal refusal = Refusal::none;
        int statusCode = 0;
        bool written = true;                      // everything handed to the writer reached the partial file
        juce::uint32 lastFlush = 0;
    };

    void run() override;
    DownloadOutcome transfer();
    bool waitBeforeRetry (int attempt);
    Attempt transferOnce (bool isRetry);
    juce::int64 resumableOffset();
    std::optional<Attempt> completeKeptPart();
    FileTransfer::Result performRequest();
    bool keepGoing();
    bool acceptResponse (const FileTransfer::Response& response);
    bool acceptRangedResponse (const FileTransfer::Response& response);
    bool acceptWholeResponse (const FileTransfer::Response& response);
    bool acceptData (const void* data, size_t size);
    std::optional<Attempt> judgeRequest (FileTransfer::Result result, bool isRetry);
    Attempt ended (bool streamEndedCleanly);
    std::optional<DownloadOutcome> claimPartialFile();
    juce::File placeFinishedFile();
    bool isComplete (bool streamEndedCleanly) const;
    DownloadOutcome finish();
    DownloadOutcome endedIncomplete() const;
    DownloadOutcome outcome (DownloadOutcome::Kind kind, const juce::String& detail = {}) const;
    juce::int64 startFromZero();
    void prepareDigest (juce::int64 offset);
    void addToDigest (const void* data, size_t size);
    void startCounting (juce::int64 offset, juce::int64 announcedLength);
    void cancelStream();
    void discardPartialFile();

    // The progress line, written by the transfer thread alone.
    void updateProgressIfDue (double nowMs);
    void showRetryWait (int secondsLeft, int attempt);
    void showFinished();
    void showEnded();
    void publish (const DownloadSnapshot& next);

    const juce::URL url;
    const juce::File destinationFile;
    juce::File partialFile;     // chosen by the transfer thread before the transfer; read by it alone

    std::atomic<bool> keepRunning { false };
    std::atomic<bool> quietStop { false };
    std::atomic<juce::int64> bytesDownloaded { 0 };
    juce::String captionPrefix;     // set before the thread starts, read by it alone

    // The request being made. The thread alone creates and releases it; other
    // threads only cancel it, under the lock, to end a blocking wait at once.
    juce::CriticalSection transferLock;
    std::shared_ptr<FileTransfer> currentTransfer;

    // What snapshot() hands out: written by the transfer thread, read by anyone.
    mutable juce::SpinLock shownLock;
    DownloadSnapshot shown;

    // Used by the transfer thread alone.
    Exchange exchange;
    int timeoutSeconds = 15;
    juce::uint32 lastDataTime = 0;      // when data last arrived (or the disk was being waited for)
    bool stalled = false;               // the inactivity limit ended this attempt
    juce::int64 expectedTotalBytes = 0;
    juce::int64 reportedLength = 0;
    bool lengthAnnounced = false;
    juce::int64 bytesAtLastTick = 0;
    bool restartEstimate = true;
    double nextTickMs = 0.0;
    TimeLeftEstimator timeLeft;
    std::optional<Sha256Digest> expectedDigest;
    BackgroundFileWriter partialWriter;      // the open partial file, written on a thread of its own
    BackgroundSha256 digest { 1 << 20, 8 };     // 8 MiB in flight: room for the hashing thread to fall behind for a moment
    juce::int64 digestedBytes = -1;      // bytes of the partial file handed to `digest`; -1: none
    AutomaticResume::Schedule retrySchedule;
    juce::int64 largestPartialSize = 0;     // the largest the partial file has been: growing past it is progress
    Placement placement = Placement::replace;
    std::unique_ptr<DownloadLock> lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmFileDownloaderWithResume)
};
