#pragma once

#include <juce_core/juce_core.h>

/**
    Numbers read the lenient way the catalogue and the UI descriptions write
    them: whatever follows the number is ignored, and text that is no number
    reads as 0. Both the catalogue and the UI engine read their numbers here.
*/
namespace LenientNumbers
{
/** Reads an integer: leading blanks and an optional sign, then the digits up
    to the first other character; no digits gives 0. Values beyond the range
    of int are clamped to it. */
int readInt (const juce::String& text);

/** Reads a decimal like juce::String::getDoubleValue; text that is not a
    number, or that gives an infinite or undefined value, reads as 0. */
double readDouble (const juce::String& text);
}
