#pragma once

#include <memory>
#include <juce_core/juce_core.h>

/**
    One download per partial file, across processes: an exclusive lock on a
    small lock file beside the partial file (its name followed by ".lock"),
    held for the whole transfer.

    Only the download that holds the lock writes, resumes, deletes or moves
    the partial file and its identity. A second download of the same file -
    another window, another automatic install, another thread - does not get
    the lock and must leave everything alone.

    The lock is the system's advisory whole-file lock (flock), tied to the
    open lock file: it ends when the holder closes it, also when the holding
    process dies, so a crashed download never blocks the next one. A lock
    file that is not the current user's own (see LocalFiles::adoptable) is
    never used.
*/
class DownloadLock
{
public:
    enum class Result
    {
        acquired,       ///< this download holds the lock
        held,           ///< another download holds it
        foreign,        ///< the lock file is not ours to use (another user's, open to others, a link, ...)
        failed          ///< the lock file could not be made (a read-only folder, a vanished one, ...)
    };

    /** Tries to take the lock of the partial file without waiting. */
    static std::unique_ptr<DownloadLock> tryAcquire (const juce::File& partialFile, Result& result);

    /** Releases the lock, removing its lock file. */
    ~DownloadLock();

    /** The lock file that belongs to a partial file. */
    static juce::File lockFileFor (const juce::File& partialFile);

    const juce::File& getPartialFile() const noexcept  { return partialFile; }

private:
    DownloadLock (const juce::File& partialFile, int descriptor);

    const juce::File partialFile;
    const int descriptor;

    JUCE_DECLARE_NON_COPYABLE (DownloadLock)
};
