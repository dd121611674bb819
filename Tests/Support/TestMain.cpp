#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
namespace juce { int juce_gtkWebkitMain (int argc, const char* argv[]); }
#endif

// Runs every test on JUCE's message thread, with the message manager and the
// desktop initialised, as the program itself runs.
int main (int argc, char** argv)
{
   #if JUCE_LINUX
    // The embedded web view runs its browser in a child process started as this
    // executable with a marker argument: hand that child to the framework
    // instead of running the tests again.
    //
    // A view being destroyed asks its child to quit, waits 1.5 s, then sends
    // SIGTERM and waits until the child has *exited*: a child ended by the
    // signal would keep it waiting for ever. A child slowed down by the
    // sanitizers often needs longer than that, so the signal ends it with an
    // exit of its own.
    if (argc >= 2 && juce::String (argv[1]) == "--juce-gtkwebkitfork-child")
    {
        std::signal (SIGTERM, [] (int) { std::_Exit (0); });
        return juce::juce_gtkWebkitMain (argc, const_cast<const char**> (argv));
    }
   #endif

    ::testing::InitGoogleTest (&argc, argv);

    // JUCE treats the process as a stand-alone application, as it treats the
    // program: among other things it then installs its X error handlers, so a
    // bare X server without a window manager cannot end a test that opens a window.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juceInit;
    const int result = RUN_ALL_TESTS();
    return result;
}
