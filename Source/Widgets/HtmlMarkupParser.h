#pragma once

#include <functional>
#include <map>
#include <vector>
#include <juce_graphics/juce_graphics.h>

/**
    Reads the small HTML subset of the rich text view and turns it into what
    the view shows: runs of text with one font and colour each, link ranges
    and picture placements. It needs no window, so it can be used and tested
    on its own.

    The parser keeps the current style, the list state and the number of
    characters produced since the last reset from one call of parse() to the
    next, so markup can be appended piece by piece. Every call reads its input
    once, one code point at a time, and produces runs rather than single
    characters: its cost grows linearly with the input.

    Markup is never rejected: unknown tags and entities are ignored, an
    unfinished tag or entity at the end of the input is dropped.
*/
class HtmlMarkupParser
{
public:
    /** juce::Font style bits used by the markup. */
    enum StyleBits
    {
        boldBit       = juce::Font::bold,
        italicBit     = juce::Font::italic,
        underlinedBit = juce::Font::underlined
    };

    /** A piece of text shown in one font and colour. */
    struct TextRun
    {
        int start = 0;          ///< index of the run's first character in the whole text
        juce::String text;
        juce::Font font;
        juce::Colour colour;
    };

    /** A link: its address and the character range it covers (end excluded). */
    struct HyperLink
    {
        juce::String url;
        juce::Range<int> range;

        bool operator== (const HyperLink& other) const noexcept { return url == other.url && range == other.range; }
    };

    /** A picture that stands before the character at textIndex. The line
        breaks that make room for it follow it in the text. */
    struct Picture
    {
        juce::String src;
        juce::Image image;      ///< invalid when the data could not be decoded
        int width = 0;
        int height = 0;
        int textIndex = 0;
        int lineHeight = 1;     ///< the current font height, truncated, at least 1
        int lineBreaks = 0;     ///< number of line breaks inserted after it
    };

    /** What one call of parse() produced, in text order. */
    struct Result
    {
        std::vector<TextRun> runs;
        juce::Array<HyperLink> links;    ///< links completed by this call, in the order of their closing tags
        std::vector<Picture> pictures;

        /** All the text of the runs, joined. */
        juce::String getText() const;
    };

    /** Looks up an embedded resource by name; returns null when there is none.
        The data must stay valid for the life of the program, as embedded
        resources do. */
    using ResourceLookup = std::function<const char* (const char* resourceName, int& dataSizeInBytes)>;

    HtmlMarkupParser();

    /** Looks up pictures and typefaces; defaults to the program's embedded resources. */
    ResourceLookup lookupResource;

    /** The folder below which picture files are looked for when no resource
        has their name; when empty, no file is read. Symbolic links that lead
        out of it are not followed, and only regular files are read. */
    juce::File pictureFolder;

    /** The largest picture file read from the picture folder. */
    static constexpr juce::int64 maximumPictureFileBytes = 8 * 1024 * 1024;

    /** Starts again from an empty text. With resetStyle the default style
        (Verdana, 18 pixels, plain, white) is restored too; the link colour and
        the list state are kept either way. */
    void reset (bool resetStyle);

    /** Reads the markup and returns what it adds after the text produced so far. */
    Result parse (const juce::String& html);

    /** Applies the declarations of a style attribute to the current style;
        with saveFirst the current face, height and colour are saved before. */
    void parseInlineStyle (const juce::String& css, bool saveFirst);

    /** Rebuilds the current font from the face, height and style bits. A face
        whose resource name is embedded is made from the embedded data. */
    void applyFont();

    //==============================================================================
    /** Converts a file name to the name of its embedded resource: every "."
        becomes "_" and every "-" is removed. */
    static juce::String toResourceName (const juce::String& fileName);

    /** Reads a colour written as hexadecimal RRGGBB or AARRGGBB (with or
        without "#"): the number read, less 0x01000000, so six digits give an
        opaque colour and eight digits lose one step of alpha. */
    static juce::Colour parseColour (const juce::String& text);

    /** The value of name="..." in a tag; empty when absent or not in double quotes. */
    static juce::String attributeValue (const juce::String& tag, const juce::String& name);

    //==============================================================================
    // The current style. Public so that owners and tests can read it.
    juce::String fontFace, savedFontFace;
    float fontHeight = 18.0f, savedFontHeight = 18.0f;
    int styleFlags = 0;
    juce::Colour textColour, savedTextColour;
    juce::Colour linkColour { juce::Colours::yellow };
    juce::Colour runColour;         ///< colour given to new text; the link colour inside a link
    juce::Font currentFont;

    int insertPosition = 0;         ///< characters produced since the last reset
    bool listNumbered = false;
    int listItemNumber = 0;

private:
    struct OpenLink
    {
        juce::String url;
        int start = 0;
    };

    void handleTag (const juce::String& tag);
    void handleEntity (const juce::String& name);
    void handlePicture (const juce::String& tag);
    void emit (const juce::String& text);
    void flushPending();
    void closeRun();
    juce::MemoryBlock loadPictureData (const juce::String& src, bool& fromResource, const char*& resourceData, int& resourceSize) const;

    Result* out = nullptr;
    std::string openRunText;        // UTF-8 text of the last run, not yet stored in it
    bool startNewRun = false;
    std::string pending;            // UTF-8 text waiting to be emitted
    juce::juce_wchar lastEmitted = 0;
    bool insideComment = false;
    std::unique_ptr<OpenLink> currentLink;
    std::map<juce::String, juce::Typeface::Ptr> embeddedTypefaces;
};
