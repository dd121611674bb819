#pragma once

#include <juce_core/juce_core.h>

/**
    Where downloads go when the user has chosen no folder, and the folders of
    their own that finished packages are moved into.

    The system temporary folder is shared by every user of the machine:
    anyone may leave files there under any name. Downloads therefore go to a
    folder inside it that belongs to the current user alone ("Tarnwick-" and
    the user's number, mode 0700), whose partial files keep their stable
    names so that a later start resumes them. A folder of that name that
    belongs to someone else, or that others may use, is never used: a new
    private folder with a random name takes its place for this start.

    A finished package is moved into a new folder of its own inside the
    download folder before its installer is opened, so that a second
    download of the same file never replaces a package whose installer still
    runs; that folder is deleted, with everything in it, once the installer
    has ended.
*/
namespace DownloadFolders
{
/** The current user's private download folder inside `temporaryFolder`
    (the system temporary folder by default), created when missing. Returns
    a default File when no private folder can be made there. */
juce::File privateDownloadFolder (const juce::File& temporaryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory));

/** True when the folder is a real folder (not a link) of the current user
    that nobody else may read, write or enter. */
bool isPrivateFolder (const juce::File& folder);

/** Creates a new folder for one finished download inside `within`, for the
    current user alone, named after the file ("Setup-" and six random
    characters for Setup.pkg). Returns a default File when none can be made. */
juce::File createFolderOfItsOwn (const juce::File& within, const juce::String& fileName);
}
