#pragma once

#include <optional>
#include "Install/DownloadOutcome.h"
#include "MainWindow/OzmDialogWindow.h"

/** A message for the in-window dialog. */
struct DialogMessage
{
    OzmDialogWindow::Kind kind = OzmDialogWindow::Kind::plain;
    juce::String title, text;
};

/**
    The dialogs that tell the user how a download and its completion ended.
*/
namespace DownloadMessages
{
/** The dialog for a download outcome: none for a complete or quiet end,
    "DOWNLOAD INTERRUPTED" or "DOWNLOAD TIMEOUT" closing by themselves, and
    "DOWNLOAD ERROR" with the status text for every error. */
std::optional<DialogMessage> forOutcome (const DownloadOutcome& outcome);

/** "DOWNLOAD ERROR" for an archive that could not be unpacked, with the reason. */
DialogMessage unpackingFailed (const juce::String& reason);

/** "DOWNLOAD ERROR" for a package whose opener could not be started. */
DialogMessage openerFailed (const juce::File& package);

/** The question asked when the progress label is clicked. */
DialogMessage stopQuestion();

/** Shown when the file is being downloaded by another download (another
    window or process): "This file is already being downloaded." */
DialogMessage alreadyDownloading();

/** Shown when a download is asked for while the previous one is being completed. */
DialogMessage stillCompleting();
}
