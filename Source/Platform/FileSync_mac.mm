// Syncing a file's data on macOS: see Platform.h.

#include "Platform/Platform.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Platform
{
bool syncFileData (int descriptor)
{
    if (descriptor < 0)
        return false;

    // fsync here only hands the data to the drive, whose own cache can still
    // lose it; F_FULLFSYNC asks the drive to write it out. A file system that
    // has no such request (some network and external ones) refuses it, and
    // fsync is then the most there is.
    int result;

    do
        result = ::fcntl (descriptor, F_FULLFSYNC);
    while (result == -1 && errno == EINTR);

    if (result != -1)
        return true;

    do
        result = ::fsync (descriptor);
    while (result != 0 && errno == EINTR);

    return result == 0;
}
}
