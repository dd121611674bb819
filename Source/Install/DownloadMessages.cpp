/*
 * Maps the end of a download, or a failed step after it, to the UserMessage for the user.
 * forOutcome() sorts outcome kinds into silence, a self-closing notice or an error built on
 * statusText(); the other functions word cases that carry no outcome. Nothing here keeps state,
 * and DownloadSession passes the messages on in its Result.
 */
#include "Install/DownloadMessages.h"

namespace DownloadMessages
{
namespace
{
// Ends in a blank line, so the status text appended to it stands as its own paragraph.
constexpr const char* errorSentence = "There was a problem while downloading the file or writing it to your disk drive.\n\n";
}

std::optional<UserMessage> forOutcome (const DownloadOutcome& outcome)
{
    using Kind = DownloadOutcome::Kind;

    switch (outcome.kind)
    {
        case Kind::complete:
        case Kind::quiet:
            return std::nullopt;

        // Kept out of the general error below: its sentence stands alone, without the "ERROR: "
        // prefix or the talk of a disk problem.
        case Kind::alreadyDownloading:
            return alreadyDownloading();

        case Kind::stopped:
            return UserMessage { UserMessage::Kind::selfClosing, "DOWNLOAD INTERRUPTED",
                                   "You have paused this download. To resume, just click the download button again." };

        case Kind::timedOut:
            return UserMessage { UserMessage::Kind::selfClosing, "DOWNLOAD TIMEOUT",
                                   "The server stopped responding. Make sure your computer is still connected to the Internet then click the download button again to continue downloading." };

        case Kind::certificateInvalid:
        case Kind::unverifiable:
            // Said as it stands: nothing was downloaded or written.
            return UserMessage { UserMessage::Kind::error, "DOWNLOAD ERROR", outcome.statusText() };

        case Kind::unreachable:
        case Kind::serverRefused:
        case Kind::cannotWrite:
        case Kind::cannotMove:
        case Kind::checksumMismatch:
        case Kind::invalidName:
        case Kind::partialFileGone:
            break;
    }

    // A serverRefused with detail "404" reads as errorSentence followed by "ERROR: Server answered
    // 404.".
    return UserMessage { UserMessage::Kind::error, "DOWNLOAD ERROR", errorSentence + outcome.statusText() };
}

UserMessage unpackingFailed (const juce::String& reason)
{
    return { UserMessage::Kind::error, "DOWNLOAD ERROR",
             "The downloaded archive could not be unpacked.\n\n" + reason };
}

// Shows the full path because the package may lie inside an unpacking folder, not where the
// download was saved.
UserMessage openerFailed (const juce::File& package)
{
    return { UserMessage::Kind::error, "DOWNLOAD ERROR",
             "The installer could not be started.\n\n" + package.getFullPathName() };
}

UserMessage stopQuestion()
{
    return { UserMessage::Kind::question, "Stop download?", "Click OK if you wish to stop this download now." };
}

UserMessage alreadyDownloading()
{
    return { UserMessage::Kind::error, "DOWNLOAD ERROR", DownloadOutcome::alreadyDownloadingText };
}

UserMessage stillCompleting()
{
    return { UserMessage::Kind::selfClosing, "PLEASE WAIT",
             "The previous download is still being unpacked. Click the download button again when it has finished." };
}
}
