// The embedded web view runs inside the program's own process on macOS: there
// is no helper process to start. See Platform.h.

#include "Platform/Platform.h"

namespace Platform
{
void runWebViewHelperIfAsked (int, char*[]) {}

void calmWebViewThreads() {}

// The view runs in this process: there is no pipe to a helper.
void withoutBrokenPipeSignal (const std::function<void()>& f)
{
    if (f != nullptr)
        f();
}
}
