#include "Install/DownloadMessages.h"

namespace DownloadMessages
{
namespace
{
constexpr const char* errorSentence = "There was a problem while downloading the file or writing it to your disk drive.\n\n";
}

std::optional<DialogMessage> forOutcome (const DownloadOutcome& outcome)
{
    using Kind = DownloadOutcome::Kind;

    switch (outcome.kind)
    {
        case Kind::complete:
        case Kind::quiet:
            return std::nullopt;

        case Kind::alreadyDownloading:
            return alreadyDownloading();

        case Kind::stopped:
            return DialogMessage { OzmDialogWindow::Kind::selfClosing, "DOWNLOAD INTERRUPTED",
                                   "You have paused this download. To resume, just click the download button again." };

        case Kind::timedOut:
            return DialogMessage { OzmDialogWindow::Kind::selfClosing, "DOWNLOAD TIMEOUT",
                                   "The server stopped responding. Make sure your computer is still connected to the Internet then click the download button again to continue downloading." };

        case Kind::unreachable:
        case Kind::serverRefused:
        case Kind::cannotWrite:
        case Kind::cannotMove:
        case Kind::checksumMismatch:
        case Kind::invalidName:
        case Kind::partialFileGone:
            break;
    }

    return DialogMessage { OzmDialogWindow::Kind::error, "DOWNLOAD ERROR", errorSentence + outcome.statusText() };
}

DialogMessage unpackingFailed (const juce::String& reason)
{
    return { OzmDialogWindow::Kind::error, "DOWNLOAD ERROR",
             "The downloaded archive could not be unpacked.\n\n" + reason };
}

DialogMessage openerFailed (const juce::File& package)
{
    return { OzmDialogWindow::Kind::error, "DOWNLOAD ERROR",
             "The installer could not be started.\n\n" + package.getFullPathName() };
}

DialogMessage stopQuestion()
{
    return { OzmDialogWindow::Kind::question, "Stop download?", "Click OK if you wish to stop this download now." };
}

DialogMessage alreadyDownloading()
{
    return { OzmDialogWindow::Kind::error, "DOWNLOAD ERROR", DownloadOutcome::alreadyDownloadingText };
}

DialogMessage stillCompleting()
{
    return { OzmDialogWindow::Kind::selfClosing, "PLEASE WAIT",
             "The previous download is still being unpacked. Click the download button again when it has finished." };
}
}
