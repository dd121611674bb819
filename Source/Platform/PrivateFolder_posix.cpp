// Private folders on POSIX hosts (macOS and the stand-in alike): see Platform.h.

#include "Platform/Platform.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
namespace
{
/** Makes one folder for the owner alone when it is missing, then checks it. */
bool makeOwnFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return false;

    struct stat info {};

    // lstat: a symbolic link put there by someone else is not followed.
    if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
        return false;

    if ((info.st_mode & 0077) != 0 && ::chmod (path.toRawUTF8(), 0700) != 0)
        return false;

    return true;
}
}

bool createPrivateFolder (const juce::File& folder, const juce::File& within)
{
    if (! folder.isAChildOf (within))
        return false;

    juce::Array<juce::File> chain;

    for (auto f = folder; f != within; f = f.getParentDirectory())
        chain.insert (0, f);

    for (auto& f : chain)
        if (! makeOwnFolder (f))
            return false;

    return true;
}
}
