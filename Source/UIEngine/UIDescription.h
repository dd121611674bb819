#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Small helpers for reading a UI description: colour strings, resource names,
    platform restrictions and lenient numbers.

    They need no window and no engine, so the engine and its tests call them
    directly.
*/
namespace UIDescription
{
/** Parses a colour string: every hexadecimal digit of the text is collected
    in order (anything else, "0x" included, is skipped) and the last eight
    digits are read as 0xAARRGGBB. An empty text gives transparent black. */
juce::Colour parseColour (const juce::String& text);

/** Turns a file name of the description (an image, font or page) into the
    name of an embedded resource: every "." becomes "_", then every "-" is
    removed, so "cancel_w128.png" names cancel_w128_png. */
juce::String resourceName (const juce::String& fileName);

/** The resource name of an included description: only "." becomes "_". */
juce::String includeResourceName (const juce::String& fileName);

/** The platform tag string that restrictions are tested against:
    "Standalone " when running as a stand-alone application, then "Mac ". */
juce::String platformTags (bool standalone);

/** Splits a restriction attribute into its tokens: separated by spaces, tabs,
    newlines and carriage returns, double quotes grouping a token (the quotes
    themselves are not part of it), each token trimmed. A text that ends with a
    separator yields a final empty token. */
juce::StringArray restrictionTokens (const juce::String& text);

/** True when the platform tag string contains at least one of the tokens
    (case-sensitive substring test; an empty token is contained in any text). */
bool anyTokenMatches (const juce::String& tokens, const juce::String& platformTagString);

/** Decides whether a control with these ShowIf and HideIf attributes is built:
    not when ShowIf is non-empty and none of its tokens matches, nor when any
    token of HideIf matches. */
bool passesRestriction (const juce::String& showIf, const juce::String& hideIf,
                        const juce::String& platformTagString);

/** Reads an integer leniently: leading blanks and an optional sign, then the
    digits up to the first other character; no digits gives 0. Values beyond
    the range of int are clamped to it. */
int readInt (const juce::String& text);

/** Reads the integer attribute, or returns the default when it is absent. */
int readInt (const juce::XmlElement& element, const juce::String& attribute, int defaultValue);

/** Reads a decimal leniently like juce::String::getDoubleValue; text that is
    not a number, or that gives an infinite or undefined value, reads as 0. */
double readDouble (const juce::String& text);

/** Reads the decimal attribute, or returns the default when it is absent. */
double readDouble (const juce::XmlElement& element, const juce::String& attribute, double defaultValue);

/** Returns the first child element whose tag equals the name, ignoring case, or null. */
juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tagName);

/** A drop shadow as given by a Shadow attribute "colour,radius,dx,dy". */
struct ShadowSpec
{
    juce::Colour colour;
    int radius = 0;
    juce::Point<int> offset;
};

/** Splits a Shadow attribute at commas; a missing part counts as empty
    (colour 0, number 0). */
ShadowSpec parseShadow (const juce::String& text);
}
