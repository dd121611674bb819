#pragma once

#include <memory>
#include <juce_core/juce_core.h>

/**
    The program's one parser for XML that comes from outside the program: the
    catalogue reply, property lists on disk, UI descriptions and the SVG
    documents they carry.

    The text is parsed by expat, a strict, non-validating parser that never
    fetches anything, and the framework's juce::XmlElement tree is built from
    expat's events with an explicit stack, so the callers keep their
    juce::XmlElement interface. The framework's own parser, which recurses once
    per nesting level and expands entities without a bound, never sees the text.

    Refused (parse returns null): text that is not well-formed XML; any entity
    declaration (internal, external or parameter entity), so no entity can be
    expanded; nesting deeper than maximumDepth; more than maximumItems
    elements, text runs and attributes in all. A document type declaration
    without entity declarations is accepted and ignored.

    Text is read as the framework's parser reads it: a text run between tags
    becomes one text element, with comments inside it left out and line ends
    normalised; a run of white space only is dropped; each CDATA section
    becomes a text element of its own.

    Everything here may be called from any thread.
*/
namespace SafeXml
{
/** The deepest element nesting accepted; the program's documents need a handful of levels. */
constexpr int maximumDepth = 256;

/** The most elements, text runs and attributes a document may have together. */
constexpr int maximumItems = 1000000;

/** The document element of the text, or null when the text is refused or is
    not well-formed XML; then, when whyRefused is given, it is set to one line
    saying why (with the line and column for text that is not well-formed). */
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String* whyRefused = nullptr);

/** The same for UTF-8 bytes (an encoding declaration in the text is not followed). */
std::unique_ptr<juce::XmlElement> parse (const char* utf8, size_t numBytes, juce::String* whyRefused = nullptr);
}
