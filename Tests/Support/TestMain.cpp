#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Runs every test on JUCE's message thread, with the message manager and the
// desktop initialised, as the program itself runs.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInit;
    const int result = RUN_ALL_TESTS();
    return result;
}
