#pragma once

#include <memory>
#include <juce_graphics/juce_graphics.h>

/**
    Checks on the files a UI description names (pictures, fonts, SVG
    documents) before anything of the framework's sees their bytes. A
    description may come from anyone, so each file is taken as hostile: a
    picture's dimensions are read from its header and it is decoded by the
    program's own decoders; a font must be a well-formed font file that the
    font engine can open; an SVG document is bounded in size, depth and
    references and may not reach outside itself.

    Plain functions that need no window; usable from any thread.
*/
namespace DescriptionFiles
{
//==============================================================================
/** What became of a picture. */
enum class PictureOutcome
{
    decoded,      ///< image is the picture
    tooLarge,     ///< the header names a picture beyond PictureData::maximumSide
    unreadable    ///< not a PNG, JPEG or GIF, or damaged
};

struct Picture
{
    juce::Image image;
    PictureOutcome outcome = PictureOutcome::unreadable;
    juce::int64 width = 0, height = 0;   ///< from the header, when it could be read

    /** "65535 x 65535, more than 4096 on a side" for a picture too large; else empty. */
    juce::String whyRefused() const;
};

/** Decodes a picture through the checked path (header first, size limit,
    the program's own decoders). */
Picture decodePicture (const void* data, size_t numBytes);

//==============================================================================
/** True when the data is a TrueType or OpenType font, or a collection of
    them, whose table directory lies within the data. */
bool isFontFile (const void* data, size_t numBytes);

/** The typeface in the data, or null when it is no font the font engine can
    open (checked before the framework's loader, which does not survive a
    file it cannot read). */
juce::Typeface::Ptr loadTypeface (const void* data, size_t numBytes);

//==============================================================================
/** The largest SVG document read. */
constexpr size_t maximumSvgBytes = 2 * 1024 * 1024;

/** The deepest element nesting of an SVG document. */
constexpr int maximumSvgDepth = 64;

/** The most elements of an SVG document. */
constexpr int maximumSvgElements = 50000;

/** The most references (use, gradient links, url(#...)) of an SVG document. */
constexpr int maximumSvgReferences = 2000;

struct Svg
{
    std::unique_ptr<juce::XmlElement> document;   ///< null when refused
    juce::String whyRefused;                      ///< one line when refused
};

/** Reads an SVG document for the framework's SVG reader. Refused: text larger
    than maximumSvgBytes, no well-formed XML or another root than <svg>,
    nesting deeper than maximumSvgDepth, more than maximumSvgElements
    elements or maximumSvgReferences references, and any reference that leads
    back to the element it stands in or one around it (which the reader would
    follow without end). Embedded and linked pictures (<image>) are taken out
    and every link that is not to an element of the document itself is
    dropped, so the reader never opens a file or decodes a picture. */
Svg readSvg (const char* utf8, size_t numBytes);
}
