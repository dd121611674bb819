// The embedded web view's helper process on hosts other than macOS: see WebViewHelper.h.

#include "Widgets/WebViewHelper.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <dlfcn.h>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace juce
{
int juce_gtkWebkitMain (int argc, const char* argv[]);

// The framework's own step of its message loop (events, then messages),
// which also runs once the loop itself has been told to end.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace WebViewHelper
{
namespace
{
void endOnTerminate (int) { ::_exit (0); }
}

void runIfAsked (int argc, char* argv[])
{
    if (argc < 2 || std::strcmp (argv[1], "--juce-gtkwebkitfork-child") != 0)
        return;

    // When the view goes, the framework asks this process to quit, waits a
    // moment and then sends SIGTERM; its wait loop expects an ordinary exit
    // and spins forever on a death by signal. So SIGTERM ends the process with
    // an exit status, and once the browser loop has ended the process leaves at
    // once, without the clean-up at exit of the program it is a copy of
    // (destructors, leak checks of an instrumented build), which could outlast
    // that moment.
    std::signal (SIGTERM, endOnTerminate);

    // A program that ends without taking its view down (killed, crashed)
    // never asks the helper to quit, and the helper would go on alone,
    // spinning on the closed pipe: it ends with the program instead.
    ::prctl (PR_SET_PDEATHSIG, SIGTERM);

    const auto status = juce::juce_gtkWebkitMain (argc, const_cast<const char**> (argv));

    std::fflush (stdout);
    std::fflush (stderr);
    ::_exit (status);
}

void keepLibrariesLoaded()
{
    // The same names the framework opens, so that its own opening finds these.
    static const bool opened = []
    {
        for (const char* name : { "libgtk-3.so", "libwebkit2gtk-4.0.so" })
            ::dlopen (name, RTLD_LOCAL | RTLD_NOW | RTLD_NODELETE);

        return true;
    }();

    juce::ignoreUnused (opened);
}

void handOverRelayedMessages()
{
    // The framework's step loops for ever where its event loop is already
    // gone, which it is only once the message manager is.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // A relay thread at the lowest priority may take a moment to hand over a
    // message it has read: the queue has to stay empty for three short looks.
    const auto deadline = juce::Time::getMillisecondCounter() + 200;

    for (int quietLooks = 0; quietLooks < 3 && juce::Time::getMillisecondCounter() < deadline;)
    {
        if (juce::dispatchNextMessageOnSystemQueue (true))
        {
            quietLooks = 0;
        }
        else
        {
            ++quietLooks;
            juce::Thread::sleep (2);
        }
    }
}

void calmRelayThreads()
{
    // The framework's relay thread polls its pipe with a zero time-out, so it
    // never sleeps. At the lowest priority (nice 19, set per thread on this
    // system) it still relays at once when the processor is free, and yields
    // it to everything else when it is not.
    const juce::File tasks ("/proc/self/task");

    for (const auto& entry : juce::RangedDirectoryIterator (tasks, false, "*", juce::File::findDirectories))
    {
        const auto task = entry.getFile();

        if (task.getChildFile ("comm").loadFileAsString().trim() != "Webview")
            continue;

        const auto tid = task.getFileName().getIntValue();

        if (tid > 0)
            ::setpriority (PRIO_PROCESS, (id_t) tid, 19);
    }
}

void withoutBrokenPipeSignal (const std::function<void()>& f)
{
    if (f == nullptr)
        return;

    sigset_t brokenPipe, previous, pending;
    sigemptyset (&brokenPipe);
    sigaddset (&brokenPipe, SIGPIPE);

    // A signal that was already waiting is not this call's to take.
    sigpending (&pending);
    const bool waitingBefore = sigismember (&pending, SIGPIPE) == 1;

    pthread_sigmask (SIG_BLOCK, &brokenPipe, &previous);
    f();

    sigpending (&pending);

    if (! waitingBefore && sigismember (&pending, SIGPIPE) == 1)
    {
        const timespec noWait {};
        while (sigtimedwait (&brokenPipe, nullptr, &noWait) < 0 && errno == EINTR) {}
    }

    pthread_sigmask (SIG_SETMASK, &previous, nullptr);
}
}
