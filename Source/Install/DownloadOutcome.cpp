/*
 * Builds outcome values and derives from their kind alone whether they count as errors, and from
 * kind and detail what text describes them. Both switches name every kind and have no default, so
 * a new kind must be added to each.
 */
#include "Install/DownloadOutcome.h"

// An omitted detail is empty, which leaves a gap in the text of serverRefused, cannotMove and
// partialFileGone, the kinds that quote it.
DownloadOutcome DownloadOutcome::make (Kind kind, const juce::File& file, const juce::String& detail)
{
    DownloadOutcome outcome;
    outcome.kind = kind;
    outcome.file = file;
    outcome.detail = detail;
    return outcome;
}

bool DownloadOutcome::isError() const noexcept
{
    switch (kind)
    {
        case Kind::unreachable:
        case Kind::serverRefused:
        case Kind::cannotWrite:
        case Kind::cannotMove:
        case Kind::checksumMismatch:
        case Kind::invalidName:
        case Kind::alreadyDownloading:
        case Kind::partialFileGone:
        case Kind::certificateInvalid:
        case Kind::unverifiable:
            return true;

        // Not being an error does not mean success: stopped, timedOut and quiet end with bytes
        // missing, so test isComplete() for a finished file.
        case Kind::complete:
        case Kind::stopped:
        case Kind::timedOut:
        case Kind::quiet:
            break;
    }

    return false;
}

juce::String DownloadOutcome::statusText() const
{
    switch (kind)
    {
        case Kind::complete:        return "OK";
        case Kind::stopped:         return "ABORTED";
        case Kind::timedOut:        return "TIMEOUT";
        case Kind::quiet:           return {};
        case Kind::unreachable:     return "ERROR: Server is unreachable.";
        case Kind::serverRefused:   return "ERROR: Server answered " + detail + ".";
        case Kind::cannotWrite:     return "ERROR: Cannot write to temp file.";
        case Kind::cannotMove:      return "ERROR: Cannot move the downloaded file to " + detail + ".";
        case Kind::checksumMismatch: return checksumMismatchText;
        case Kind::invalidName:     return "ERROR: The file address names no file.";
        // The juce::String is needed here: two plain character pointers cannot be joined with +.
        case Kind::alreadyDownloading: return "ERROR: " + juce::String (alreadyDownloadingText);
        case Kind::partialFileGone: return "ERROR: The partial file " + detail + " has gone (was its folder removed?).";
        case Kind::certificateInvalid: return certificateInvalidText;
        case Kind::unverifiable:    return unverifiableText;
    }

    return {};
}
