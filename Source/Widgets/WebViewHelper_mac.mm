// The embedded web view runs inside the program's own process on macOS: there
// is no helper process to start. See WebViewHelper.h.

#include "Widgets/WebViewHelper.h"

namespace WebViewHelper
{
void runIfAsked (int, char*[]) {}

// The system's web view is part of the system: nothing to keep loaded.
void keepLibrariesLoaded() {}

void calmRelayThreads() {}

// No thread relays a helper's messages: nothing waits to be handled.
void handOverRelayedMessages() {}

// The view runs in this process: there is no pipe to a helper.
void withoutBrokenPipeSignal (const std::function<void()>& f)
{
    if (f != nullptr)
        f();
}
}
