// The macOS form of the platform layer: see Platform.h. Starting a program
// without waiting for it (launchDetached), private folders and regular-file
// reads are the POSIX forms shared with the stand-in (the *_posix.cpp files).

#include "Platform/Platform.h"

namespace Platform
{
namespace
{
/** The system's opener: files, folders and addresses go to their default
    application through Launch Services. */
const char* const openTool = "/usr/bin/open";
}

bool isMacOS()
{
    return true;
}

juce::Array<juce::File> applicationFolders()
{
    return { juce::File ("/Applications"),
             juce::File ("~/Applications").getLinkedTarget(),
             juce::File ("/System/Applications") };
}

juce::File userCacheFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
             .getChildFile ("Library/Caches/Brindlemoor/Tarnwick");
}

std::unique_ptr<juce::ChildProcess> openInstallerPackage (const juce::File& package)
{
    auto process = std::make_unique<juce::ChildProcess>();

    // -W keeps `open` running until the installer has quit, so the process
    // watched by the download lasts as long as the installation. Its exit
    // status is not read: when it ends, the installer is taken to have ended.
    if (! process->start (juce::StringArray { openTool, "-W", package.getFullPathName() }, 0))
        return nullptr;

    return process;
}

bool openDocument (const juce::File& document)
{
    return launchDetached ({ openTool, document.getFullPathName() });
}

bool revealInFileBrowser (const juce::File& file)
{
    // -R selects the file in a Finder window instead of opening it.
    return launchDetached ({ openTool, "-R", file.getFullPathName() });
}

bool openFolder (const juce::File& folder)
{
    return launchDetached ({ openTool, folder.getFullPathName() });
}

bool openWebAddress (const juce::String& address)
{
    if (! (address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://")))
        return false;

    return launchDetached ({ openTool, address });
}
}
