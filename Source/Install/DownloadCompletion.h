#pragma once

#include <functional>
#include <juce_core/juce_core.h>

/**
    The file work that follows a finished download: naming the file after its
    address, unpacking an installer archive safely and finding the package in it.

    Plain functions without any window, so that the main component calls them
    on the downloader's thread and tests call them directly.
*/
namespace DownloadCompletion
{
/** The status a download ends with when its address names no usable file. */
extern const char* const invalidFileNameStatus;

/** The name of the file an address points at: the part after the last "/" of
    the address without its query and fragment (the whole address when it has
    no "/"), percent-decoded as UTF-8 ("+" stays as it is).

    Returns an empty string when that name could leave the download folder,
    names no file or would replace a hidden file: an empty name (an address
    ending in "/"), a name beginning with "." (".", "..", ".profile"), or a
    decoded name holding "/", "\" or a control character.
*/
juce::String fileNameFromAddress (const juce::String& address);

/** What is done with a file that has arrived in full. */
enum class CompletionStep
{
    reveal,             ///< shown selected in the file browser
    openPackage,        ///< handed to the installer-package opener, which is then watched
    openDocument,       ///< opened with its default application
    unpackThenOpen      ///< unpacked into a new folder beside it; the package inside is opened
};

/** The completion decision: with the run-installer switch off the file is
    revealed; with it on, a name ending in "pkg" is a package, one ending in
    "zip" an archive and anything else a document (letter case ignored, no dot
    needed). */
CompletionStep planCompletion (const juce::File& file, bool runInstaller);

/** True when the path ends with the letters "pkg" in any letter case (no dot needed). */
bool endsWithPkg (const juce::String& path);

/** True when the path ends with the letters "zip" in any letter case (no dot needed). */
bool endsWithZip (const juce::String& path);

/** The folder an archive is unpacked into: beside the archive, named after it
    without its extension, followed by "_INSTALLER" (Suite.zip -> Suite_INSTALLER). */
juce::File unpackingFolderFor (const juce::File& archive);

/** Creates a new folder for unpacking the archive, readable by its owner
    alone: the unpacking folder's name, or when anything stands there already,
    that name followed by "-2", "-3" and so on. An old folder is never reused,
    so nothing left or planted in it can be taken for the archive's content.
    Returns a default File when no folder could be created. */
juce::File createUnpackingFolder (const juce::File& archive);

/** Unpacks every entry of a zip archive into the folder, creating the folder
    when needed and overwriting files already there.

    Nothing is ever written outside the folder: an entry whose path leads out
    of it (through "..", or an absolute path) or through a symbolic link inside
    it fails the whole unpacking, and symbolic-link entries are skipped rather
    than created. Files are written without following a link in their place.
    A corrupt or empty archive fails. Entries before a failing one stay
    unpacked.

    shouldStop, when given, is asked between chunks of the unpacking; when it
    returns true the unpacking ends with a failure at once.
*/
juce::Result unpackArchive (const juce::File& archive, const juce::File& folder,
                            const std::function<bool()>& shouldStop = {});

/** The first plain file directly inside the folder (not in sub-folders,
    hidden ones included, in the order the directory gives them) whose
    extension is "pkg" in any letter case. A symbolic link counts only when it
    leads to a file inside the folder. Returns a default File when there is none.
*/
juce::File findFirstTopLevelPackage (const juce::File& folder);
}
