// Starting a program without waiting for it, on POSIX hosts (macOS and the
// stand-in alike): see Platform.h.

#include "Platform/Platform.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace Platform
{
namespace
{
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
}
