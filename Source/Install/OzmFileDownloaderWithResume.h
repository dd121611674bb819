#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "MainWindow/ClickableLabelWithProgressBar.h"
#include "Network/FileTransfer.h"
#include "Install/DownloadOutcome.h"

/**
    Fetches one file over HTTP on a thread of its own, resuming where an
    earlier attempt stopped, and shows the progress as a dark overlay with a
    centred progress label.

    The bytes go into a partial file beside the destination (its whole name
    followed by ".part"), written without following a symbolic link: a link in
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

    The end of a transfer is reported once, on the downloader's thread, as a
    DownloadOutcome through onOutcome and as its status text through onStatus:
    - "OK"        every byte arrived and the file is at its destination;
    - "ABORTED"   stopped or broken off with bytes missing;
    - "TIMEOUT"   no data for longer than the inactivity limit (15 s);
    - "ERROR: ..." the server could not be reached, answered with an HTTP
                   error, the partial file could not be written or the
                   finished file could not be moved into place.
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
    void run() override;
    DownloadOutcome transfer();
    DownloadOutcome finish (bool streamEndedCleanly);
    DownloadOutcome endedIncomplete() const;
    DownloadOutcome outcome (DownloadOutcome::Kind kind, const juce::String& detail = {}) const;
    void startCounting (juce::int64 offset, juce::int64 announcedLength);
    void cancelStream();
    void showFinished();

    void discardPartialFile();

    std::unique_ptr<ClickableLabelWithProgressBar> progressLabel;
    const juce::URL url;
    const juce::File destinationFile;
    const juce::File partialFile;

    std::atomic<bool> keepRunning { false };
    std::atomic<int> secondsWithoutData { 0 };
    const int timeoutSeconds = 15;
    std::atomic<juce::int64> bytesDownloaded { 0 };
    std::atomic<juce::int64> bytesAtLastTick { 0 };
    std::atomic<juce::int64> expectedTotalBytes { 0 };
    juce::int64 reportedLength = 0;
    juce::String captionPrefix;
    std::atomic<bool> quietStop { false };

    // The request being made. The thread alone creates and releases it; other
    // threads only cancel it, under the lock, to end a blocking wait at once.
    juce::CriticalSection transferLock;
    std::shared_ptr<FileTransfer> currentTransfer;

    // Keeps a display tick from overwriting the final "File downloaded." text.
    juce::CriticalSection displayLock;
    bool transferEnded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmFileDownloaderWithResume)
};
