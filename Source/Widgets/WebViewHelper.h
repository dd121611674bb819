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

/** Where the embedded web view's framework relays its helper process's
    messages on a thread of this process that polls without pause ("Webview",
    every host but macOS), lowers those threads to the lowest scheduling
    priority, so that a few of them cannot starve the message thread of its
    processor. Call it after a view has started; otherwise it does nothing. */
void calmRelayThreads();

/** Runs f with the broken-pipe signal held back on the calling thread, so
    that a message written to the web view's helper process after it has
    ended (it could not be started, or it crashed) fails as a write instead of
    ending the whole program; a signal raised meanwhile is taken back. */
void withoutBrokenPipeSignal (const std::function<void()>& f);
}
