#pragma once

#include <juce_core/juce_core.h>

/**
    File work of the download path that must never be led elsewhere by a
    symbolic link someone left in its place.
*/
namespace LocalFiles
{
/**
    A file opened for writing without following a symbolic link, written
    chunk by chunk straight to the file with no buffer of its own.

    Unlike juce::FileOutputStream it does not fsync when it is closed; the
    caller asks for that with sync() where it matters (before a partial file
    is trusted by what is written beside it, or moved into place).
*/
class Writer
{
public:
    enum class Mode
    {
        append,     ///< keep what the file holds and write after it; a new file is created
        createNew   ///< the file must not exist yet
    };

    /** Opens the file. In append mode a symbolic link in the file's place is
        removed (not followed) and a new, empty file is made instead. */
    Writer (const juce::File& file, Mode mode);
    ~Writer();

    bool isOpen() const noexcept  { return descriptor >= 0; }

    /** The file's size when it was opened (append mode), or -1 when it is not open. */
    juce::int64 getInitialSize() const noexcept  { return initialSize; }

    /** Writes every byte or returns false. */
    bool write (const void* data, size_t size);

    /** Waits until the bytes written so far are on the disk (Platform::syncFileData). */
    bool sync();

private:
    int descriptor = -1;
    juce::int64 initialSize = -1;

    JUCE_DECLARE_NON_COPYABLE (Writer)
};

/** The size of a plain file; 0 when there is none or when a symbolic link or
    anything else stands at the path. */
juce::int64 plainFileSize (const juce::File& file);

/** Removes whatever stands at the path when it is a file or a symbolic link
    (the link itself, never its target). */
void removeFileOrLink (const juce::File& file);

/** Creates a new folder that only its owner may read, write and enter.
    Fails when anything already stands at the path. */
bool createPrivateFolder (const juce::File& folder);

/** What stands at a path, as far as adopting it as one's own file goes. */
enum class Adoptable
{
    nothing,        ///< nothing stands there
    ownFile,        ///< a regular file of the current user that only the user may write
    directory,      ///< a folder
    foreign         ///< anything else: another user's file, one that others may
                    ///< write, a symbolic link, a device, a pipe, ...
};

/** Looks at the path without following a symbolic link. */
Adoptable adoptable (const juce::File& file);

/** Waits until the file's content is on the disk (Platform::syncFileData); false when it
    cannot be opened or synced. A symbolic link is not followed. */
bool syncFile (const juce::File& file);

/** Cuts a regular file of the current user to `size` bytes; a symbolic link
    is not followed. */
bool truncateFile (const juce::File& file, juce::int64 size);

/** Moves a file to a path where nothing stands, without ever replacing
    something that appears there meanwhile: fails when the target exists. */
bool moveWithoutReplacing (const juce::File& source, const juce::File& target);

/** The name a new file gets in a folder where a file of the wanted name may
    already stand, as browsers do: "Setup.pkg", else "Setup (2).pkg",
    "Setup (3).pkg", and so on ("Notes" -> "Notes (2)"; only the last
    extension is kept apart: "Suite.v2.zip" -> "Suite.v2 (2).zip").
    `number` 1 gives the name itself. */
juce::String numberedName (const juce::String& name, int number);

/** Moves the file into the folder under its own name, or when anything
    stands there already under the first free numbered name (see
    numberedName); nothing in the folder is ever replaced. Returns the file's
    new place, or a default File when it could not be moved. */
juce::File moveUnderFreeName (const juce::File& source, const juce::File& folder, const juce::String& name);
}
