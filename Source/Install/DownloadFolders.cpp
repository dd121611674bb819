#include "Install/DownloadFolders.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace DownloadFolders
{
namespace
{
/** mkdtemp on a name ending in "XXXXXX": a new folder, mode 0700, that did not exist before. */
juce::File makeUniqueFolder (const juce::File& within, const juce::String& prefix)
{
    const auto pattern = within.getChildFile (prefix + "XXXXXX").getFullPathName().toStdString();
    std::vector<char> path (pattern.begin(), pattern.end());
    path.push_back (0);

    if (::mkdtemp (path.data()) == nullptr)
        return {};

    return juce::File (juce::String::fromUTF8 (path.data()));
}
}

bool isPrivateFolder (const juce::File& folder)
{
    struct stat info {};

    return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0
        && S_ISDIR (info.st_mode)
        && info.st_uid == ::geteuid()
        && (info.st_mode & 0077) == 0;
}

juce::File privateDownloadFolder (const juce::File& temporaryFolder)
{
    const auto prefix = "Tarnwick-" + juce::String ((juce::int64) ::geteuid());
    const auto folder = temporaryFolder.getChildFile (prefix);

    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || errno == EEXIST)
        if (isPrivateFolder (folder))
            return folder;

    // Someone else's folder, a link, or one open to others: what it holds
    // cannot be trusted, and it is left alone.
    return makeUniqueFolder (temporaryFolder, prefix + "-");
}

juce::File createFolderOfItsOwn (const juce::File& within, const juce::String& fileName)
{
    auto stem = juce::File::createLegalFileName (fileName).upToLastOccurrenceOf (".", false, false);

    if (stem.isEmpty() || stem.startsWithChar ('.'))
        stem = "download";

    return makeUniqueFolder (within, stem + "-");
}
}
