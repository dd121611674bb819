#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Widgets/WebViewHelper.h"

// Runs every test on JUCE's message thread, with the message manager and the
// desktop initialised, as the program itself runs.
int main (int argc, char** argv)
{
    // The embedded web view runs its browser in a helper process started as
    // this executable with a marker argument: that start runs the browser, not
    // the tests again.
    WebViewHelper::runIfAsked (argc, argv);

    ::testing::InitGoogleTest (&argc, argv);

    // JUCE treats the process as a stand-alone application, as it treats the
    // program: among other things it then installs its X error handlers, so a
    // bare X server without a window manager cannot end a test that opens a window.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juceInit;
    const int result = RUN_ALL_TESTS();
    return result;
}
