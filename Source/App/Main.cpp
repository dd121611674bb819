#include "App/TarnwickApplication.h"

// The program's entry point: JUCE creates the one TarnwickApplication and runs it.
START_JUCE_APPLICATION (TarnwickApplication)
