// The macOS form of the platform layer: see Platform.h.

#include "Platform/Platform.h"

#include <spawn.h>
#include <thread>
#include <sys/wait.h>

extern char** environ;

namespace Platform
{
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
    // watched by the main component lasts as long as the installation.
    if (! process->start (juce::StringArray { "/usr/bin/open", "-W", package.getFullPathName() }, 0))
        return nullptr;

    return process;
}

bool launchDetached (const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    std::vector<std::string> storage;
    for (auto& a : arguments)
        storage.push_back (a.toStdString());

    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    pid_t pid = 0;
    if (posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;

    // `open` hands the work to Launch Services and ends at once; reap it on a
    // thread of its own so that it never lingers as a zombie.
    std::thread ([pid] { waitpid (pid, nullptr, 0); }).detach();
    return true;
}

bool openDocument (const juce::File& document)
{
    return launchDetached ({ "/usr/bin/open", document.getFullPathName() });
}

bool revealInFileBrowser (const juce::File& file)
{
    return launchDetached ({ "/usr/bin/open", "-R", file.getFullPathName() });
}

bool openFolder (const juce::File& folder)
{
    return launchDetached ({ "/usr/bin/open", folder.getFullPathName() });
}

bool openWebAddress (const juce::String& address)
{
    if (! (address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://")))
        return false;

    return launchDetached ({ "/usr/bin/open", address });
}
}
