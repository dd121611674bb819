#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <juce_gui_basics/juce_gui_basics.h>
#include "MainWindow/ClickableLabelWithProgressBar.h"
#include "Network/AutomaticResume.h"
#include "Network/BackgroundSha256.h"
#include "Network/FileTransfer.h"
#include "Network/Sha256.h"
#include "Network/TimeLeftEstimator.h"
#include "Install/BackgroundFileWriter.h"
#include "Install/DownloadOutcome.h"

/**
    Fetches one file over HTTP on a thread of its own, resuming where an
    earlier attempt stopped, and shows the progress as a dark overlay with a
    centred progress label.

    The bytes go into a partial file beside the destination (its whole name
    followed by ".part"), written on a thread of its own so that receiving
    never waits for the disk, and without following a symbolic link: a link in
    its place is removed. What identifies the remote file (its ETag or
    Last-Modified date, and its total length) is kept beside the partial file
    (ResumeIdentity). When the partial file already holds bytes of an
    identified file, only the missing tail is asked for, with a range request
    and If-Range; the answer is taken only when its Content-Range starts at the
    partial file's size, ends at the last byte and gives the same total.
    Anything else - a partial file nothing identifies, a changed file, a range
    ignored, refused or answered differently - starts from zero. When exactly
    the announced number of bytes has arrived the partial file is moved onto
    the destination.

    When the vendor published the file's SHA-256, the digest is computed as
    the bytes are written (after a resume, over the kept part first), on a
    hashing thread of its own so that receiving never waits for it, and
    compared before the move: a file that does not match is deleted and never
    reaches the destination.

    A connection that breaks off, or stalls past the inactivity limit, is
    resumed by itself from the partial file: up to five attempts, after
    waits of 1, 2, 4, 8 and 16 seconds, with "Connection lost - retrying in
    N s (attempt K of 5)" on the progress line. An attempt that received data
    starts a fresh series. A stop by the user ends everything at once, also
    during a wait. Only when the attempts are used up is the failure reported.

    Once the rate has been measured for 3 seconds and the length is known,
    the progress line ends with the time left (" - about 4 min left").

    The end of a transfer is reported once, on the downloader's thread, as a
    DownloadOutcome through onOutcome and as its status text through onStatus:
    - "OK"        every byte arrived and the file is at its destination;
    - "ABORTED"   stopped or broken off with bytes missing;
    - "TIMEOUT"   no data for longer than the inactivity limit (15 s);
    - "ERROR: ..." the server could not be reached, answered with an HTTP
                   error, the partial file could not be written, the
                   finished file did not match its published digest
                   (checksumMismatchStatus) or could not be moved into place.
    A transfer that the destruction of the downloader ends with bytes missing
    reports nothing and keeps its partial file for the next attempt.
*/
class OzmFileDownloaderWithResume  : public juce::Component,
                                     public juce::Timer,
                                     public juce::Thread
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

    /** Starts the once-a-second display and the transfer thread. The caption is
        put in front of the running counters ("Downloading... " when empty). */
    void StartTransfer (const juce::String& caption);

    /** Ends the transfer; it reports "ABORTED", or "OK" when every byte had arrived. */
    void StopTransfer();

    /** The digest the finished file must have; none means it is not checked.
        Set before StartTransfer. */
    void setExpectedDigest (std::optional<Sha256Digest> published)   { expectedDigest = published; }

    /** The waits between automatic attempts (the real seconds by default).
        Set before StartTransfer. */
    void setAutomaticResume (const AutomaticResume::Schedule& schedule)   { retrySchedule = schedule; }

    /** Seconds without data after which an attempt counts as stalled (15 by
        default). Set before StartTransfer. */
    void setInactivityLimit (int seconds) noexcept                  { timeoutSeconds = juce::jmax (1, seconds); }

    /** The status of a finished file whose digest differs from the published one. */
    static constexpr const char* checksumMismatchStatus = DownloadOutcome::checksumMismatchText;

    /** The centred progress label; its owner may set its onClick. */
    ClickableLabelWithProgressBar& getProgressLabel() noexcept   { return *progressLabel; }

    const juce::File& getDestinationFile() const noexcept        { return destinationFile; }
    const juce::File& getPartialFile() const noexcept            { return partialFile; }

    /** The partial file used for a destination: its whole name followed by
        ".part" (Setup.pkg.part), so that no two destinations share one. */
    static juce::File partialFileFor (const juce::File& destination);

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    /** How one request to the server ended. */
    struct Attempt
    {
        DownloadOutcome outcome;        // what to report when no further attempt follows
        bool connectionLost = false;    // broke off, stalled or could not reconnect: worth another attempt
        bool receivedData = false;      // bytes of the body arrived in this attempt
    };

    void run() override;
    DownloadOutcome transfer();
    Attempt transferOnce (bool isRetry);
    Attempt ended (bool streamEndedCleanly, bool receivedData);
    bool isComplete (bool streamEndedCleanly) const;
    DownloadOutcome finish();
    DownloadOutcome endedIncomplete() const;
    DownloadOutcome outcome (DownloadOutcome::Kind kind, const juce::String& detail = {}) const;
    juce::int64 startFromZero();
    void prepareDigest (juce::int64 offset);
    void addToDigest (const void* data, size_t size);
    void showRetryWait (int secondsLeft, int attempt);
    void startCounting (juce::int64 offset, juce::int64 announcedLength);
    void cancelStream();
    void showFinished();
    void discardPartialFile();

    std::unique_ptr<ClickableLabelWithProgressBar> progressLabel;
    const juce::URL url;
    const juce::File destinationFile;
    const juce::File partialFile;

    std::atomic<bool> keepRunning { false };
    std::atomic<bool> attemptRunning { false };     // cleared by the inactivity limit: this attempt has stalled
    std::atomic<bool> waitingToRetry { false };
    std::atomic<int> secondsWithoutData { 0 };
    int timeoutSeconds = 15;
    std::atomic<juce::int64> bytesDownloaded { 0 };
    std::atomic<juce::int64> bytesAtLastTick { 0 };
    std::atomic<juce::int64> expectedTotalBytes { 0 };
    juce::int64 reportedLength = 0;
    std::atomic<bool> lengthAnnounced { false };
    std::atomic<bool> restartEstimate { true };
    juce::String captionPrefix;
    std::atomic<bool> quietStop { false };

    // The request being made. The thread alone creates and releases it; other
    // threads only cancel it, under the lock, to end a blocking wait at once.
    juce::CriticalSection transferLock;
    std::shared_ptr<FileTransfer> currentTransfer;

    // Keeps a display tick from overwriting the final "File downloaded." text
    // or the text of a retry wait.
    juce::CriticalSection displayLock;
    bool transferEnded = false;

    // Used by the transfer thread alone.
    std::optional<Sha256Digest> expectedDigest;
    BackgroundFileWriter partialWriter;      // the open partial file, written on a thread of its own
    BackgroundSha256 digest { 1 << 20, 8 };     // 8 MiB in flight: room for the hashing thread to fall behind for a moment
    juce::int64 digestedBytes = -1;      // bytes of the partial file handed to `digest`; -1: none
    AutomaticResume::Schedule retrySchedule;

    // Used by the display (message thread) alone.
    TimeLeftEstimator timeLeft;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmFileDownloaderWithResume)
};
