// The stand-in for hosts other than macOS: see Platform.h.

#include "Platform/Platform.h"

#include <algorithm>
#include <mutex>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform
{
namespace
{
juce::String environmentValue (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {});
}

/** Children started by launchDetached; reaped once they have ended so that
    none is left as a zombie. Only these are waited for: the installer process
    is watched by its own juce::ChildProcess. */
std::mutex launchedLock;
std::vector<pid_t> launched;

void reapFinishedChildren()
{
    const std::lock_guard<std::mutex> lock (launchedLock);
    launched.erase (std::remove_if (launched.begin(), launched.end(),
                                    [] (pid_t pid) { return waitpid (pid, nullptr, WNOHANG) != 0; }),
                    launched.end());
}

void rememberChild (pid_t pid)
{
    const std::lock_guard<std::mutex> lock (launchedLock);
    launched.push_back (pid);
}

juce::String openCommand()
{
    auto command = environmentValue ("TARNWICK_OPEN_COMMAND").trim();
    return command.isNotEmpty() ? command : juce::String ("xdg-open");
}
}

bool isMacOS()
{
    return true;
}

juce::Array<juce::File> applicationFolders()
{
    const auto root = environmentValue ("TARNWICK_APPS_ROOT");

    if (root.isNotEmpty())
    {
        const juce::File base (juce::File::getCurrentWorkingDirectory().getChildFile (root));
        return { base.getChildFile ("Applications"),
                 base.getChildFile ("home/Applications").getLinkedTarget(),
                 base.getChildFile ("System/Applications") };
    }

    return { juce::File ("/Applications"),
             juce::File ("~/Applications").getLinkedTarget(),
             juce::File ("/System/Applications") };
}

juce::File userCacheFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
             .getChildFile (".cache/Brindlemoor/Tarnwick");
}

std::unique_ptr<juce::ChildProcess> openInstallerPackage (const juce::File& package)
{
    auto process = std::make_unique<juce::ChildProcess>();

    // The process object is watched until the program has ended, which is
    // how long the installer is taken to run.
    if (! process->start (juce::StringArray { openCommand(), package.getFullPathName() }, 0))
        return nullptr;

    return process;
}

bool launchDetached (const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    reapFinishedChildren();

    std::vector<std::string> storage;
    for (auto& a : arguments)
        storage.push_back (a.toStdString());

    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    pid_t pid = 0;
    if (posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;

    rememberChild (pid);
    return true;
}

bool openDocument (const juce::File& document)
{
    return launchDetached ({ openCommand(), document.getFullPathName() });
}

bool revealInFileBrowser (const juce::File& file)
{
    // xdg-open cannot select a file: show the folder that holds it.
    return launchDetached ({ openCommand(), (file.isDirectory() ? file : file.getParentDirectory()).getFullPathName() });
}

bool openFolder (const juce::File& folder)
{
    return launchDetached ({ openCommand(), folder.getFullPathName() });
}

bool openWebAddress (const juce::String& address)
{
    if (! (address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://")))
        return false;

    return launchDetached ({ openCommand(), address });
}
}
