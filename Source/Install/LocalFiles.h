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

    Unlike juce::FileOutputStream it does not fsync when it is closed: forcing
    a whole installer onto the disk before it is moved into place cost more
    time than the transfer itself, and a partial file cut short by a crash is
    simply resumed from its real size.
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
}
