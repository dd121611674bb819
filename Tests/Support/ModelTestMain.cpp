#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Runs every test on JUCE's message thread with the message manager alone:
// the model needs no display, no desktop and no window.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI messageManager;
    return RUN_ALL_TESTS();
}
