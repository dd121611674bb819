#include "Install/LocalFiles.h"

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
}
