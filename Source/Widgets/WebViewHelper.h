#pragma once

#include <functional>

/**
    The embedded web view's helper process and the threads that talk to it.
    Only the interface has web views; the model never starts one.
*/
namespace WebViewHelper
{
/** Where the embedded web view runs its browser in a helper process started as
    this same executable with a marker argument (every host but macOS), runs
    that helper when argv asks for it and ends the process when the browser
    ends; otherwise returns at once. Call it first thing in main. */
void runIfAsked (int argc, char* argv[]);

/** Where the framework opens the web view's libraries at run time (GTK and
    WebKitGTK, every host but macOS), opens them first so that they stay
    loaded until the process ends: the framework closes them again as it shuts
    down, although they are not made to be unloaded, and the leak checker of a
    sanitizer build, which reports at the very end, could then no longer name
    them. Call it before the first view is made; later calls do nothing. */
void keepLibrariesLoaded();

/** Where the embedded web view's framework relays its helper process's
    messages on a thread of this process that polls without pause ("Webview",
    every host but macOS), lowers those threads to the lowest scheduling
    priority, so that a few of them cannot starve the message thread of its
    processor. Call it after a view has started; otherwise it does nothing. */
void calmRelayThreads();

/** Where the embedded web view's framework relays its helper process's
    messages (every host but macOS), handles on the message thread every
    message already relayed and not yet handled, until none has come for a
    few milliseconds (at most a fifth of a second). The relay thread waits
    until its message has been handled, and taking a view down waits for
    that thread: a view taken down with such a message still waiting would
    wait for ever. Call it on the message thread just before views are
    deleted, also after the message loop has ended; otherwise it does
    nothing. */
void handOverRelayedMessages();

/** Runs f with the broken-pipe signal held back on the calling thread, so
    that a message written to the web view's helper process after it has
    ended (it could not be started, or it crashed) fails as a write instead of
    ending the whole program; a signal raised meanwhile is taken back. */
void withoutBrokenPipeSignal (const std::function<void()>& f);
}
