#pragma once

#include <juce_core/juce_core.h>

/**
    How one download ended: a kind, the detail that goes with it and the file
    it concerns. It is made on the downloader's thread and handed, as a value,
    to whoever acts on it on the message thread.
*/
struct DownloadOutcome
{
    enum class Kind
    {
        complete,       // every byte arrived and the file is at its destination
        stopped,        // ended with bytes missing, by the user or a broken connection
        timedOut,       // ended with bytes missing by the inactivity limit
        quiet,          // ended with bytes missing by the downloader's destruction: nothing to report
        unreachable,    // no response arrived
        serverRefused,  // the server answered with an HTTP error; detail: the status code
        cannotWrite,    // the partial file could not be opened or written
        cannotMove,     // the finished file could not be moved into place; detail: the destination
        checksumMismatch, // the finished file's digest differs from the published one; it was deleted
        invalidName,    // the address names no file that may be written
        alreadyDownloading, // another download (another window or process) holds the partial file
        partialFileGone, // the partial file vanished before it could be checked and moved; detail: its path
        certificateInvalid, // the https server's certificate could not be verified; never retried
        unverifiable    // trusted keys are set and the entry publishes no SHA-256: nothing was downloaded
    };

    /** What a download that finds its file already being downloaded says. */
    static constexpr const char* alreadyDownloadingText = "This file is already being downloaded.";

    /** The status text of a certificateInvalid. */
    static constexpr const char* certificateInvalidText = "ERROR: The server's certificate is not valid.";

    /** The status text of an unverifiable entry. */
    static constexpr const char* unverifiableText = "ERROR: This file cannot be verified.";

    /** The status text of a checksumMismatch. */
    static constexpr const char* checksumMismatchText = "ERROR: The downloaded file is damaged (checksum mismatch).";

    Kind kind = Kind::quiet;
    juce::String detail;
    juce::File file;

    static DownloadOutcome make (Kind kind, const juce::File& file, const juce::String& detail = {});

    bool isComplete() const noexcept  { return kind == Kind::complete; }
    bool isError() const noexcept;

    /** The short status text of the outcome: "OK", "ABORTED", "TIMEOUT" or
        "ERROR: " followed by the reason; empty for a quiet end. */
    juce::String statusText() const;
};
