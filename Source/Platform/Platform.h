#pragma once

#include <functional>
#include <memory>
#include <juce_core/juce_core.h>

/**
    Everything the program asks of the operating system, in one place.

    On macOS these are the real facilities: the application folders, the `open`
    command for installer packages, documents, folders and web addresses. On
    other hosts a stand-in takes their place so that the program can be run
    and tested there: it reports macOS, looks for the application folders below
    an optional root ($TARNWICK_APPS_ROOT), runs a configurable program
    ($TARNWICK_OPEN_COMMAND, default xdg-open) in place of the package opener,
    and opens documents, folders and web addresses with that same program.

    Every program is started with an argument list; nothing passes through a
    shell, so a file name or an address can never become a command.
*/
namespace Platform
{
/** True when the program runs on macOS (the stand-in says so too). */
bool isMacOS();

/** The folders searched for installed applications, in search order: the
    system-wide, the user's and the system's own application folder. A folder
    that does not exist is still listed; the scan skips it. */
juce::Array<juce::File> applicationFolders();

/** The user's cache folder for this program, below the vendor's name:
    ~/Library/Caches/Brindlemoor/Tarnwick on macOS, ~/.cache/Brindlemoor/Tarnwick
    elsewhere. It may not exist yet. Only things that can be fetched again go
    there (pictures, the last catalogue). */
juce::File userCacheFolder();

/** Starts the installer-package opener on the package and returns its process,
    or null when it could not be started. The process lasts as long as the
    installer runs (`open -W` on macOS; the stand-in's program is waited for). */
std::unique_ptr<juce::ChildProcess> openInstallerPackage (const juce::File& package);

/** Opens a document with its default application. Returns false when nothing could be started. */
bool openDocument (const juce::File& document);

/** Shows a file selected in the file browser (the Finder on macOS). */
bool revealInFileBrowser (const juce::File& file);

/** Opens a folder in the file browser. */
bool openFolder (const juce::File& folder);

/** Opens a web address (http or https only) in the default browser. */
bool openWebAddress (const juce::String& address);

/** Creates folder, and every missing folder between within and it, for the
    current user alone (no access for group or others), and checks that each of
    them is a real folder (not a symbolic link) owned by the current user, so
    that no other user of a shared temporary directory can put files into it
    or swap it. A folder of the user's own that others may use is closed to
    them. Returns false when folder does not lie below within or a check fails;
    nothing should then be written there. */
bool createPrivateFolder (const juce::File& folder, const juce::File& within);

/** True when the platform's font engine can open the font in the data (a
    trial open, closed again). The framework's loader must only be given data
    that passes: it does not survive a font it cannot open. */
bool canLoadFont (const void* data, size_t numBytes);

/** What readRegularFile found. */
enum class FileRead
{
    read,             ///< the whole file is in the block
    missing,          ///< nothing there, or it cannot be opened
    notRegularFile,   ///< a folder, device, pipe, socket or symbolic link
    tooLarge          ///< more bytes than the limit could be read
};

/** Reads a file that must be a regular file, holding at most limit bytes.
    The last part of the path is not followed when it is a symbolic link, the
    file is opened without waiting (a pipe with no writer or a device cannot
    block the caller) and its type is checked on what was opened. The limit is
    checked on the bytes actually read, not on the size the file claims. */
FileRead readRegularFile (const juce::File& file, juce::int64 limit, juce::MemoryBlock& data);

/** Waits until the bytes written to the open file are on the disk, retrying
    after an interruption; false when the system reports a failure. On macOS
    the drive is asked to write out its own cache too (a plain fsync leaves
    the data there); elsewhere the file's data and what is needed to read it
    back are synced (fdatasync). */
bool syncFileData (int descriptor);

/** The file's path with every symbolic link, "." and ".." resolved, or a
    null file when it does not exist. */
juce::File resolvedPath (const juce::File& file);

/** Starts a program with an argument list, without a shell, and does not wait
    for it. Exposed for the functions above and for tests. */
bool launchDetached (const juce::StringArray& arguments);
}
