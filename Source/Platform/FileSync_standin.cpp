// Syncing a file's data on hosts other than macOS: see Platform.h.

#include "Platform/Platform.h"

#include <cerrno>
#include <unistd.h>

namespace Platform
{
bool syncFileData (int descriptor)
{
    if (descriptor < 0)
        return false;

    int result;

    do
        result = ::fdatasync (descriptor);
    while (result != 0 && errno == EINTR);

    return result == 0;
}
}
