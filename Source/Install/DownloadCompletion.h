#pragma once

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

    Returns an empty string when that name could leave the download folder or
    names no file: an empty name (an address ending in "/"), "." or "..", or a
    decoded name holding "/", "\" or a control character.
*/
juce::String fileNameFromAddress (const juce::String& address);

/** True when the path ends with the letters "pkg" in any letter case (no dot needed). */
bool endsWithPkg (const juce::String& path);

/** True when the path ends with the letters "zip" in any letter case (no dot needed). */
bool endsWithZip (const juce::String& path);

/** The folder an archive is unpacked into: beside the archive, named after it
    without its extension, followed by "_INSTALLER" (Suite.zip -> Suite_INSTALLER). */
juce::File unpackingFolderFor (const juce::File& archive);

/** Unpacks every entry of a zip archive into the folder, creating the folder
    when needed and overwriting files already there.

    Nothing is ever written outside the folder: an entry whose path leads out
    of it (through "..", or an absolute path) or through a symbolic link inside
    it fails the whole unpacking, and symbolic-link entries are skipped rather
    than created. A corrupt or empty archive fails. Entries before a failing
    one stay unpacked.
*/
juce::Result unpackArchive (const juce::File& archive, const juce::File& folder);

/** The first plain file directly inside the folder (not in sub-folders,
    hidden ones included, in the order the directory gives them) whose
    extension is "pkg" in any letter case. A symbolic link counts only when it
    leads to a file inside the folder. Returns a default File when there is none.
*/
juce::File findFirstTopLevelPackage (const juce::File& folder);
}
