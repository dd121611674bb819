#include "Install/DownloadLock.h"
#include "Install/LocalFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

juce::File DownloadLock::lockFileFor (const juce::File& partialFile)
{
    return partialFile.getSiblingFile (partialFile.getFileName() + ".lock");
}

std::unique_ptr<DownloadLock> DownloadLock::tryAcquire (const juce::File& partialFile, Result& result)
{
    const auto lockFile = lockFileFor (partialFile);
    const auto path = lockFile.getFullPathName().toStdString();

    // The holder removes the lock file when it lets go. A download that
    // opened the old file just before then holds a lock on a file that no
    // longer has the name: it checks that the name still leads to the file it
    // locked, and tries again when not.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        if (LocalFiles::adoptable (lockFile) == LocalFiles::Adoptable::foreign
             || LocalFiles::adoptable (lockFile) == LocalFiles::Adoptable::directory)
        {
            result = Result::foreign;
            return nullptr;
        }

        int fd;

        do
            fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        while (fd < 0 && errno == EINTR);

        if (fd < 0)
        {
            result = errno == ELOOP ? Result::foreign : Result::failed;
            return nullptr;
        }

        struct stat opened {};

        if (::fstat (fd, &opened) != 0 || ! S_ISREG (opened.st_mode) || opened.st_uid != ::geteuid()
             || (opened.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        {
            ::close (fd);
            result = Result::foreign;
            return nullptr;
        }

        int locked;

        do
            locked = ::flock (fd, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);

        if (locked != 0)
        {
            const auto busy = errno == EWOULDBLOCK;
            ::close (fd);
            result = busy ? Result::held : Result::failed;
            return nullptr;
        }

        struct stat named {};

        if (::lstat (path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        {
            result = Result::acquired;
            return std::unique_ptr<DownloadLock> (new DownloadLock (partialFile, fd));
        }

        ::close (fd);
    }

    result = Result::failed;
    return nullptr;
}

DownloadLock::DownloadLock (const juce::File& partial, int fd)
    : partialFile (partial), descriptor (fd)
{
}

DownloadLock::~DownloadLock()
{
    // Removed while still locked, so that no other download can lock the
    // file under this name in between and then lose it.
    ::unlink (lockFileFor (partialFile).getFullPathName().toRawUTF8());
    ::close (descriptor);
}
