#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "MainWindow/ClickableLabelWithProgressBar.h"
#include "Network/CurlFileTransfer.h"

/**
    Fetches one file over HTTP on a thread of its own, resuming where an
    earlier attempt stopped, and shows the progress as a dark overlay with a
    centred progress label.

    The bytes go into a partial file beside the destination (its extension
    replaced by ".part"). When the partial file already holds bytes, only the
    missing tail is asked for with a range request. When every byte has
    arrived the partial file is moved onto the destination.

    The end of a transfer is reported once, on the downloader's thread, through
    onStatus with one of:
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

    /** Receives the final status, on the downloader's thread. */
    std::function<void (const juce::String&)> onStatus;

    /** Starts the once-a-second display and the transfer thread. The caption is
        put in front of the running counters ("Downloading... " when empty). */
    void StartTransfer (const juce::String& caption);

    /** Ends the transfer; it reports "ABORTED", or "OK" when every byte had arrived. */
    void StopTransfer();

    /** The centred progress label; its owner may set its onClick. */
    ClickableLabelWithProgressBar& getProgressLabel() noexcept   { return *progressLabel; }

    const juce::File& getDestinationFile() const noexcept        { return destinationFile; }
    const juce::File& getPartialFile() const noexcept            { return partialFile; }

    /** The partial file used for a destination: its last extension replaced by
        ".part", or ".part" appended when the name has none. */
    static juce::File partialFileFor (const juce::File& destination);

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    void run() override;
    juce::String transfer();
    juce::String finish (bool streamEndedCleanly);
    juce::String endedIncomplete() const;
    void startCounting (juce::int64 offset, juce::int64 announcedLength);
    void cancelStream();
    void showFinished();

   #if JUCE_MAC
    bool openStream (juce::int64 offset);
    void releaseStream();
   #endif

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

   #if JUCE_MAC
    // The response being read. The thread alone creates and releases it; other
    // threads only cancel it, under the lock, to end a blocking read at once.
    // Elsewhere the transfer goes through libcurl directly (CurlFileTransfer),
    // which watches keepRunning itself.
    juce::CriticalSection streamLock;
    std::unique_ptr<juce::WebInputStream> stream;
   #endif

    // Keeps a display tick from overwriting the final "File downloaded." text.
    juce::CriticalSection displayLock;
    bool transferEnded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmFileDownloaderWithResume)
};
