#include "Install/LocalFiles.h"
#include "Platform/Platform.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LocalFiles
{
namespace
{
int openNoFollow (const char* path, int extraFlags)
{
    int fd;

    do
        fd = ::open (path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | extraFlags, 0644);
    while (fd < 0 && errno == EINTR);

    return fd;
}
}

Writer::Writer (const juce::File& file, Mode mode)
{
    const auto path = file.getFullPathName().toStdString();

    if (mode == Mode::createNew)
    {
        descriptor = openNoFollow (path.c_str(), O_EXCL);
        initialSize = descriptor >= 0 ? 0 : -1;
        return;
    }

    descriptor = openNoFollow (path.c_str(), O_APPEND);

    // O_NOFOLLOW refuses a link in the file's place: the link goes, and a new
    // file takes its place, so the bytes never land where the link pointed.
    if (descriptor < 0 && errno == ELOOP && ::unlink (path.c_str()) == 0)
        descriptor = openNoFollow (path.c_str(), O_APPEND | O_EXCL);

    if (descriptor < 0)
        return;

    struct stat info {};

    if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (descriptor);
        descriptor = -1;
        return;
    }

    initialSize = (juce::int64) info.st_size;
}

Writer::~Writer()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

bool Writer::write (const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = ::write (descriptor, bytes, size);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        bytes += written;
        size -= (size_t) written;
    }

    return true;
}

bool Writer::sync()
{
    if (descriptor < 0)
        return false;

    return Platform::syncFileData (descriptor);
}

juce::int64 plainFileSize (const juce::File& file)
{
    struct stat info {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return 0;

    return (juce::int64) info.st_size;
}

void removeFileOrLink (const juce::File& file)
{
    struct stat info {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISDIR (info.st_mode))
        ::unlink (file.getFullPathName().toRawUTF8());
}

bool createPrivateFolder (const juce::File& folder)
{
    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0;
}

Adoptable adoptable (const juce::File& file)
{
    struct stat info {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT ? Adoptable::nothing : Adoptable::foreign;

    if (S_ISDIR (info.st_mode))
        return Adoptable::directory;

    // Someone else's file, or one that others may change behind our back,
    // could hold anything: it is never taken for bytes this program wrote.
    if (! S_ISREG (info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Adoptable::foreign;

    return Adoptable::ownFile;
}

bool syncFile (const juce::File& file)
{
    int fd;

    do
        fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
        return false;

    const auto synced = Platform::syncFileData (fd);
    ::close (fd);
    return synced;
}

bool truncateFile (const juce::File& file, juce::int64 size)
{
    int fd;

    do
        fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
        return false;

    struct stat info {};
    const auto done = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid()
                       && ::ftruncate (fd, (off_t) size) == 0;
    ::close (fd);
    return done;
}

bool moveWithoutReplacing (const juce::File& source, const juce::File& target)
{
    const auto from = source.getFullPathName().toStdString();
    const auto to = target.getFullPathName().toStdString();

    // A hard link is made only where nothing stands: the target is never
    // replaced, also when something appears there between a check and the move.
    if (::link (from.c_str(), to.c_str()) == 0)
    {
        // The file is in place; a source name left over would only be a second name for it.
        ::unlink (from.c_str());
        return true;
    }

    if (errno == EEXIST)
        return false;

    // A file system without hard links: a plain rename once nothing stands there.
    struct stat info {};

    if (::lstat (to.c_str(), &info) == 0 || errno != ENOENT)
        return false;

    return ::rename (from.c_str(), to.c_str()) == 0;
}

juce::String numberedName (const juce::String& name, int number)
{
    if (number <= 1)
        return name;

    const auto dot = name.lastIndexOfChar ('.');
    const auto hasExtension = dot > 0;
    const auto stem = hasExtension ? name.substring (0, dot) : name;
    const auto extension = hasExtension ? name.substring (dot) : juce::String();

    return stem + " (" + juce::String (number) + ")" + extension;
}

juce::File moveUnderFreeName (const juce::File& source, const juce::File& folder, const juce::String& name)
{
    for (int number = 1; number <= 1000; ++number)
    {
        const auto target = folder.getChildFile (numberedName (name, number));

        if (moveWithoutReplacing (source, target))
            return target;

        // Only a name that is taken is worth another number.
        struct stat info {};

        if (::lstat (target.getFullPathName().toRawUTF8(), &info) != 0)
            return {};
    }

    return {};
}
}
