#pragma once

#include <memory>
#include <juce_core/juce_core.h>

/**
    Parses XML that comes from outside the program (a web reply, a property
    list on disk) without handing the framework's parser input it cannot cope
    with.

    The framework's parser and its element destructor recurse once per nesting
    level, so a hostile document of a few hundred kilobytes of nested tags
    would exhaust the stack; and it expands entities declared in a document
    type definition without a bound, so a declared entity can make it loop or
    build elements out of thin air. Neither is needed by any document this
    program reads, so such input is refused before it reaches the parser.
*/
namespace SafeXml
{
/** The deepest element nesting accepted; the program's documents need a handful of levels. */
constexpr int maximumDepth = 256;

/** True when the text nests no deeper than maximumDepth and declares no entities. */
bool isAcceptable (const juce::String& text);

/** The document element of the text, or null when the text is refused or is not well-formed XML. */
std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
}
