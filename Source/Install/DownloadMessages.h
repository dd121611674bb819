#pragma once

#include <optional>
#include "Common/UserMessage.h"
#include "Install/DownloadOutcome.h"

/**
    The messages that tell the user how a download and its completion ended,
    and the questions the interface asks about downloads. The interface
    shows them; nothing here does.
*/
namespace DownloadMessages
{
/** The message for a download outcome: none for a complete or quiet end,
    "DOWNLOAD INTERRUPTED" or "DOWNLOAD TIMEOUT" closing by themselves, and
    "DOWNLOAD ERROR" with the status text for every error. */
std::optional<UserMessage> forOutcome (const DownloadOutcome& outcome);

/** "DOWNLOAD ERROR" for an archive that could not be unpacked, with the reason. */
UserMessage unpackingFailed (const juce::String& reason);

/** "DOWNLOAD ERROR" for a package whose opener could not be started. */
UserMessage openerFailed (const juce::File& package);

/** The question asked when the progress line is clicked; OK stops the download. */
UserMessage stopQuestion();

/** Shown when the file is being downloaded by another download (another
    window or process): "This file is already being downloaded." */
UserMessage alreadyDownloading();

/** Shown when a download is asked for while the previous one is being completed. */
UserMessage stillCompleting();
}
