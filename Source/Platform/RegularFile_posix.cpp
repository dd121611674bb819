// Reading regular files without following links or blocking, on POSIX hosts
// (macOS and the stand-in alike): see Platform.h.

#include "Platform/Platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
FileRead readRegularFile (const juce::File& file, juce::int64 limit, juce::MemoryBlock& data)
{
    data.reset();

    // O_NONBLOCK: opening a pipe with no writer returns at once instead of
    // waiting for one; O_NOFOLLOW: a link in the last part is refused.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);

    if (fd < 0)
        return errno == ELOOP ? FileRead::notRegularFile : FileRead::missing;

    struct stat info {};

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        return FileRead::notRegularFile;
    }

    // The size stat gives is only a hint (the file may grow while it is
    // read): the limit is checked on what arrives, one byte beyond it enough
    // to know that the file is too large.
    auto result = FileRead::read;

    {
        juce::MemoryOutputStream out (data, false);
        char buffer[65536];

        for (;;)
        {
            const auto n = ::read (fd, buffer, sizeof (buffer));

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                break;

            if ((juce::int64) out.getDataSize() + n > limit)
            {
                result = FileRead::tooLarge;
                break;
            }

            out.write (buffer, (size_t) n);
        }
    }   // the stream sets the block to what was written as it goes

    ::close (fd);

    if (result != FileRead::read)
        data.reset();

    return result;
}

juce::File resolvedPath (const juce::File& file)
{
    char resolved[PATH_MAX + 1] = {};

    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    return juce::File (juce::String::fromUTF8 (resolved));
}
}
