#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Widgets/WebViewHelper.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>

namespace
{
// Picks the X display the tests of this process use, before anything opens one.
//
// Under ctest with the resource file test.sh writes, CTest hands each window
// test one display of a pool, as CTEST_RESOURCE_GROUP_0_DISPLAYS =
// "id:x141,slots:1": that test is then alone on display :141 while other window
// tests run on the other displays.
//
// Without it (ctest run without that file) a window test keeps DISPLAY and
// takes turns with the other window tests on that display: it holds a lock on
// the X server's own lock file, /tmp/.X<n>-lock, until it ends, so that no test
// moves the pointer or the focus under another. Window tests are the ones
// ctest starts with TARNWICK_TEST_OWN_DISPLAY set; the others share DISPLAY.
void chooseDisplay()
{
    if (const char* given = std::getenv ("CTEST_RESOURCE_GROUP_0_DISPLAYS"))
    {
        const std::string value (given);
        const auto start = value.find ("id:x");
        const auto end = value.find (',', start);

        if (start != std::string::npos && end != std::string::npos)
        {
            const auto number = value.substr (start + 4, end - start - 4);
            ::setenv ("DISPLAY", (":" + number).c_str(), 1);
            return;
        }
    }

    const char* display = std::getenv ("DISPLAY");

    if (std::getenv ("TARNWICK_TEST_OWN_DISPLAY") == nullptr || display == nullptr || display[0] != ':')
        return;

    std::string number;

    for (const char* c = display + 1; *c >= '0' && *c <= '9'; ++c)
        number += *c;

    if (number.empty())
        return;

    // Left open on purpose: the lock lasts as long as the process.
    const int fd = ::open (("/tmp/.X" + number + "-lock").c_str(), O_RDONLY | O_CLOEXEC);

    if (fd >= 0)
        ::flock (fd, LOCK_EX);
}
}

// Runs every test on JUCE's message thread, with the message manager and the
// desktop initialised, as the program itself runs.
int main (int argc, char** argv)
{
    // The embedded web view runs its browser in a helper process started as
    // this executable with a marker argument: that start runs the browser, not
    // the tests again.
    WebViewHelper::runIfAsked (argc, argv);

    ::testing::InitGoogleTest (&argc, argv);

    // Listing the tests (as test discovery does) needs no display of its own.
    if (! ::testing::GTEST_FLAG (list_tests))
        chooseDisplay();

    // JUCE treats the process as a stand-alone application, as it treats the
    // program: among other things it then installs its X error handlers, so a
    // bare X server without a window manager cannot end a test that opens a window.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juceInit;
    const int result = RUN_ALL_TESTS();
    return result;
}
