/*
 * Turns markup into runs of text, link ranges and picture placements. parse() walks the input
 * character by character, gathers plain text in pending and hands finished tags to handleTag() and
 * entities to handleEntity(). Tags change the style fields, from which applyFont() rebuilds
 * currentFont; emit() compares that font and runColour with the last run to decide whether to
 * extend it or begin another. insertPosition counts the characters emitted and places runs, links
 * and pictures, so pending text has to be flushed before a tag or entity takes effect.
 */
#include "Widgets/HtmlMarkupParser.h"
#include "Network/PictureData.h"

#include "Platform/Platform.h"
#include "Resources/DescriptionFiles.h"
#include "Resources/EmbeddedResources.h"
#include <cmath>

namespace
{
constexpr float defaultFontHeight = 18.0f;
const char* const defaultFontFace = "Verdana";

bool startsWithIgnoreCase (const juce::String& text, const char* prefix)
{
    return text.startsWithIgnoreCase (prefix);
}

// UTF-8 needs at most four bytes for a code point, so the buffer has room to spare. No terminator
// is written, which is why the byte count is worked out from the character.
void appendUtf8 (std::string& target, juce::juce_wchar c)
{
    char buffer[8] = {};
    juce::CharPointer_UTF8 dest (buffer);
    dest.write (c);
    target.append (buffer, (size_t) juce::CharPointer_UTF8::getBytesRequiredFor (c));
}

// Compares the last six bytes without regard to case. Every byte of a multi-byte UTF-8 character
// is above 0x7f, so none can be mistaken for part of the ASCII tag.
bool endsWithClosingPre (const std::string& text)
{
    static const char closing[] = "</pre>";

    if (text.size() < 6)
        return false;

    for (size_t i = 0; i < 6; ++i)
        if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) text[text.size() - 6 + i]) != (juce::juce_wchar) closing[i])
            return false;

    return true;
}

// Zero is refused because it would end a string, and 0xd800 to 0xdfff because those values are
// surrogate halves, not characters.
bool isValidCodePoint (juce::int64 code)
{
    return code > 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
}

// The numeric value of a heading tag's level: its last character when that is
// a digit, otherwise the first digit in the tag, so that attributes after the
// level do not change it.
// True when the system has a typeface of that name. A font of a name the
// system lacks has no glyphs of its own: JUCE draws it with a fallback face,
// losing bold and italic, and with no descent, so underlines vanish.
bool isInstalledTypeface (const juce::String& name)
{
    // The list is built on the first call and kept until the program ends, so a typeface installed
    // later is not noticed.
    static const juce::StringArray installed = []
    {
        auto names = juce::Font::findAllTypefaceNames();
        names.sortNatural();
        return names;
    }();

    // Names beginning with '<' are JUCE's placeholders for its default fonts, such as the sans
    // serif one. They are not in the list of installed names but always resolve to a real face.
    return name.startsWithChar ('<') || installed.contains (name, true);
}

// Many families name their slanted face "Oblique" rather than "Italic"; JUCE
// asks for "Italic" only and would draw such a family upright.
juce::Font withObliqueForItalic (const juce::Font& font, int styleFlags)
{
    // Styles are asked for once per family and then remembered, since this runs each time an
    // italic system font is rebuilt.
    static std::map<juce::String, juce::StringArray> stylesOfFamily;

    const auto typeface = font.getTypefacePtr();

    if (typeface == nullptr || typeface->getName().isEmpty())
        return font;

    const auto family = typeface->getName();
    auto found = stylesOfFamily.find (family);

    if (found == stylesOfFamily.end())
        found = stylesOfFamily.emplace (family, juce::Font::findAllTypefaceStyles (family)).first;

    const bool bold = (styleFlags & juce::Font::bold) != 0;
    const juce::String italicStyle (bold ? "Bold Italic" : "Italic");
    const juce::String obliqueStyle (bold ? "Bold Oblique" : "Oblique");

    // The font is replaced only when the family lacks the italic style and has the matching
    // oblique one; in every other case JUCE's own choice stands.
    if (found->second.contains (italicStyle) || ! found->second.contains (obliqueStyle))
        return font;

    // The replacement starts out plain, with its slant and weight coming from the style name
    // alone, so the underline has to be carried over separately.
    auto oblique = juce::Font (family, font.getHeight(), juce::Font::plain).withTypefaceStyle (obliqueStyle);
    oblique.setUnderline (font.isUnderlined());
    return oblique;
}

// For "/h3" the last character gives 3. For a tag like h2 align="left" the last character is a
// quote, so the search from the front finds the 2. A tag without digits gives 0.
int headingLevel (const juce::String& tag)
{
    const auto last = tag.getLastCharacter();

    if (juce::CharacterFunctions::isDigit (last))
        return (int) (last - '0');

    for (auto p = tag.getCharPointer(); ! p.isEmpty(); ++p)
        if (juce::CharacterFunctions::isDigit (*p))
            return (int) (*p - '0');

    return 0;
}
}

//==============================================================================
juce::String HtmlMarkupParser::Result::getText() const
{
    juce::MemoryOutputStream text;

    for (auto& run : runs)
        text << run.text;

    return text.toUTF8();
}

//==============================================================================
HtmlMarkupParser::HtmlMarkupParser()
    : lookupResource (EmbeddedResources::builtIn())
{
    // lookupResource is already set by the initialiser list here, which matters because reset
    // (true) calls applyFont(), and that looks up the default face.
    listItemNumber = 0;
    reset (true);
}

juce::String HtmlMarkupParser::toResourceName (const juce::String& fileName)
{
    return EmbeddedResources::nameFor (fileName);
}

// The subtraction wraps around in unsigned arithmetic: "#ff0000" reads as 0x00ff0000 and becomes
// 0xffff0000, opaque red, while "80ff0000" becomes 0x7fff0000. Empty text reads as 0 and gives
// opaque black.
juce::Colour HtmlMarkupParser::parseColour (const juce::String& text)
{
    const auto value = (juce::uint32) text.removeCharacters ("#").getHexValue32();
    return juce::Colour ((juce::uint32) (value - 0x01000000u));
}

// Finds the first place where the name is followed directly by "=", respecting case. When the
// closing quote is missing, the rest of the tag is taken as the value.
juce::String HtmlMarkupParser::attributeValue (const juce::String& tag, const juce::String& name)
{
    const auto key = name + "=";
    const auto keyIndex = tag.indexOf (key);

    if (keyIndex < 0)
        return {};

    const auto valueStart = keyIndex + key.length();

    if (tag[valueStart] != '"')
        return {};

    const auto valueEnd = tag.indexOfChar (valueStart + 1, '"');
    return valueEnd < 0 ? tag.substring (valueStart + 1) : tag.substring (valueStart + 1, valueEnd);
}

//==============================================================================
void HtmlMarkupParser::reset (bool resetStyle)
{
    insertPosition = 0;
    insideComment = false;
    // A link still open is dropped without being reported, since its start refers to the text that
    // is being abandoned.
    currentLink.reset();

    if (resetStyle)
    {
        fontFace = savedFontFace = defaultFontFace;
        fontHeight = savedFontHeight = defaultFontHeight;
        textColour = savedTextColour = juce::Colours::white;
        styleFlags = 0;
        applyFont();
        runColour = juce::Colours::white;
    }
}

// Must run after any change to fontFace, fontHeight or styleFlags, because emit() looks only at
// currentFont. Embedded data is preferred; an installed system face comes next, then the default
// sans serif.
void HtmlMarkupParser::applyFont()
{
    const auto resourceName = toResourceName (fontFace);
    juce::Typeface::Ptr embedded;

    if (auto found = embeddedTypefaces.find (resourceName); found != embeddedTypefaces.end())
    {
        embedded = found->second;
    }
    else if (lookupResource != nullptr)
    {
        int size = 0;

        // Only data that is a font the font engine can open reaches the framework.
        if (auto* data = lookupResource (resourceName.toRawUTF8(), size); data != nullptr && size > 0)
            embedded = DescriptionFiles::loadTypeface (data, (size_t) size);

        // A failed lookup is stored as null too, so a name without embedded data is searched for
        // only once. A lookupResource assigned later is therefore not asked about names already in
        // this map, the default face included.
        embeddedTypefaces[resourceName] = embedded;
    }

    if (embedded != nullptr)
    {
        // A typeface made from data is one face: changing its bold or italic
        // flags would drop it for a system font of the same name, so only
        // the underline is applied to it.
        currentFont = juce::Font (embedded);
        currentFont.setHeight (fontHeight);
        currentFont.setUnderline ((styleFlags & underlinedBit) != 0);
    }
    else
    {
        const auto face = isInstalledTypeface (fontFace) ? fontFace : juce::Font::getDefaultSansSerifFontName();
        currentFont = juce::Font (face, fontHeight, styleFlags);

        if ((styleFlags & italicBit) != 0)
            currentFont = withObliqueForItalic (currentFont, styleFlags);
    }
}

void HtmlMarkupParser::parseInlineStyle (const juce::String& css, bool saveFirst)
{
    if (saveFirst)
    {
        savedFontHeight = fontHeight;
        savedTextColour = textColour;
        savedFontFace = fontFace;
    }

    // The quote character keeps quoted text in one piece, so a ";" inside single quotes does not
    // end a declaration.
    juce::StringArray declarations;
    declarations.addTokens (css, ";", "'");

    for (auto& declaration : declarations)
    {
        juce::StringArray parts;
        parts.addTokens (declaration, ":", "'");

        if (parts.size() < 2)
            continue;

        const auto name = parts[0].trim();
        // Only the first ":" separates name from value. The remaining parts are joined again, so a
        // value that contains colons survives whole.
        parts.remove (0);
        const auto value = parts.joinIntoString (":").trim();

        if (name == "text-decoration")
        {
            // Declarations can only switch underline and bold on; other values leave the bits as
            // they were.
            if (value.contains ("underline"))
                styleFlags |= underlinedBit;
        }
        else if (name == "font-weight")
        {
            if (value.contains ("bold"))
                styleFlags |= boldBit;
        }
        else if (name == "font-size")
        {
            // Only pixel sizes count, and fractions are cut off: "14px" gives 14 and "12.5px"
            // gives 12. A size in another unit leaves the height unchanged.
            if (value.contains ("px"))
                fontHeight = (float) value.removeCharacters ("px").getIntValue();
        }
        else if (name == "font-family")
        {
            fontFace = value.removeCharacters ("'");
        }
        else if (name == "color")
        {
            textColour = parseColour (value);
            runColour = textColour;
        }
    }

    // One rebuild after the loop covers all declarations, whatever their order.
    applyFont();
}

//==============================================================================
void HtmlMarkupParser::emit (const juce::String& text)
{
    if (text.isEmpty())
        return;

    // The text of the last run grows in a byte buffer, so that appending to
    // it never copies what it already holds.
    auto& runs = out->runs;

    if (startNewRun || runs.empty() || runs.back().colour != runColour || ! (runs.back().font == currentFont))
    {
        startNewRun = false;
        // The finished text has to be stored before the new run is added, because closeRun()
        // writes to whichever run is last.
        closeRun();
        runs.push_back ({ insertPosition, {}, currentFont, runColour });
    }

    openRunText.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // Positions count characters, not bytes: "é" adds two bytes to openRunText but moves
    // insertPosition by one.
    insertPosition += text.length();
}

void HtmlMarkupParser::closeRun()
{
    if (out != nullptr && ! out->runs.empty() && ! openRunText.empty())
        out->runs.back().text = juce::String::fromUTF8 (openRunText.data(), (int) openRunText.size());

    openRunText.clear();
}

// Text is emitted in one batch for each stretch of equal style. Calling this before a tag or
// entity is handled gives the text the style that was in force when it was read and keeps it in
// order.
void HtmlMarkupParser::flushPending()
{
    if (pending.empty())
        return;

    emit (juce::String::fromUTF8 (pending.data(), (int) pending.size()));
    pending.clear();
}

HtmlMarkupParser::Result HtmlMarkupParser::parse (const juce::String& input)
{
    Result result;
    // The handlers add to the result through this pointer, which is valid only until parse()
    // returns.
    out = &result;

    const auto html = input.replace ("\r\n", "\n");

    std::string tag, entity;
    bool inTag = false, inEntity = false, preformatted = false, closingPrePending = false;
    // Folding starts afresh with each call, so a space at the very beginning of the input is kept.
    lastEmitted = 0;
    pending.clear();
    openRunText.clear();
    startNewRun = false;

    for (auto p = html.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (closingPrePending)
        {
            // The end of a preformatted block takes effect with the next
            // character, which it uses up unless that begins a tag or entity.
            closingPrePending = false;
            // The block's text was flushed when its end was found, so restoring the style here
            // cannot affect it. In "</pre>" followed by a line feed, the line feed is the
            // character used up, and no space appears for it.
            handleTag ("/pre");

            if (c != '<' && c != '&')
                continue;
        }

        // Inside the block, tags and entities are plain text and spaces are not folded. Only the
        // closing tag is looked for, by checking the tail of pending after each character.
        if (preformatted)
        {
            if (c == '\t')
            {
                pending += "   ";
            }
            else
            {
                appendUtf8 (pending, c);
            }

            if (endsWithClosingPre (pending))
            {
                // The closing tag has already been collected as text and is cut off again: from
                // "x</pre>", seven bytes, one remains.
                pending.resize (pending.size() - 6);
                flushPending();
                preformatted = false;
                closingPrePending = true;
            }

            continue;
        }

        if (inTag)
        {
            if (c == '>')
            {
                // A comment ends only at a ">" that directly follows "--". In "<!-- a > b -->" the
                // first ">" is skipped and reading goes on.
                const bool closesComment = tag.size() >= 2 && tag.compare (tag.size() - 2, 2, "--") == 0;

                if (insideComment && ! closesComment)
                {
                    continue;
                }

                const auto tagText = juce::String::fromUTF8 (tag.data(), (int) tag.size());
                inTag = false;
                tag.clear();

                if (insideComment)
                {
                    insideComment = false;
                    continue;
                }

                handleTag (tagText);

                // Checked after handleTag() has set up the block's font, and with the same prefix
                // test that handleTag() uses, so that style and reading mode change together.
                if (tagText.startsWithIgnoreCase ("pre"))
                    preformatted = true;

                continue;
            }

            appendUtf8 (tag, c);

            // The test fires only when the third byte arrives, so "!--" further inside a tag does
            // not open a comment.
            if (tag.size() == 3 && tag == "!--")
                insideComment = true;

            continue;
        }

        if (inEntity)
        {
            if (c == ';')
            {
                inEntity = false;
                handleEntity (juce::String::fromUTF8 (entity.data(), (int) entity.size()));
                entity.clear();
                // An entity counts as visible text for folding, so a space directly after it is
                // kept even when a space came before it.
                lastEmitted = ';';
            }
            else
            {
                appendUtf8 (entity, c);
            }

            continue;
        }

        // Outside preformatted blocks a tab vanishes without leaving a space: "a", tab, "b" reads
        // as "ab".
        if (c == '\t')
            continue;

        if (c == '<')
        {
            flushPending();
            inTag = true;
            tag.clear();
            continue;
        }

        if (c == '&')
        {
            flushPending();
            inEntity = true;
            entity.clear();
            continue;
        }

        // Plain text, with white space folded as a browser does.
        const bool isSpace = (c == ' ' || c == '\n');

        // White space after a line break is dropped, so indentation in the markup does not show at
        // the start of a line.
        if (isSpace && lastEmitted == '\n')
            continue;

        if (isSpace && lastEmitted == ' ')
            continue;

        // A line feed in the source only separates words; line breaks in the text come from tags
        // and pictures. "a", line feed, space, "b" becomes "a b".
        const auto shown = (c == '\n') ? (juce::juce_wchar) ' ' : c;
        appendUtf8 (pending, shown);
        lastEmitted = shown;
    }

    // This also emits the text of a preformatted block that is still open. The next call begins in
    // normal mode but keeps the block's style until it meets the closing tag.
    flushPending();

    // A block that ends with the input still restores the style it changed.
    if (closingPrePending)
        handleTag ("/pre");

    // Has to follow the last emit() and come before out is cleared, or the text of the final run
    // would be lost.
    closeRun();

    // Nothing of the reading modes outlives the call, an open comment included.
    insideComment = false;
    out = nullptr;
    return result;
}

//==============================================================================
void HtmlMarkupParser::handleEntity (const juce::String& name)
{
    juce::String text;

    if (name == "nbsp")        text = " ";
    else if (name == "amp")    text = "&";
    else if (name == "quot")   text = "\"";
    else if (name == "lt")     text = "<";
    else if (name == "gt")     text = ">";
    else if (name == "laquo")  text = juce::String::charToString ((juce::juce_wchar) 0xab);
    else if (name == "raquo")  text = juce::String::charToString ((juce::juce_wchar) 0xbb);
    else if (name.startsWithChar ('#'))
    {
        const auto digits = name.substring (1);

        // Only a plain decimal number naming a valid character inserts anything.
        if (digits.isNotEmpty() && digits.length() <= 7 && digits.containsOnly ("0123456789"))
        {
            const auto code = digits.getLargeIntValue();

            if (isValidCodePoint (code))
                text = juce::String::charToString ((juce::juce_wchar) code);
        }
    }

    emit (text);
}

// Expects the text between "<" and ">". Each style property has one saved value, not a stack, so
// an opening tag that saves overwrites what an outer tag had saved. Names compared with == must be
// in lower case, while those tested by prefix may be in either.
void HtmlMarkupParser::handleTag (const juce::String& tag)
{
    // Marking a line break in lastEmitted makes parse() skip the white space that follows it in
    // the markup.
    auto insert = [this] (const juce::String& text, bool isLineBreak)
    {
        emit (text);

        if (isLineBreak)
            lastEmitted = '\n';
    };

    if (tag == "br" || startsWithIgnoreCase (tag, "br "))
    {
        insert ("\n", true);
    }
    else if (tag == "i" || tag == "em")
    {
        styleFlags |= italicBit;
        applyFont();
    }
    else if (tag == "/i" || tag == "/em")
    {
        styleFlags ^= italicBit;
        applyFont();
    }
    else if (tag == "b" || tag == "strong")
    {
        styleFlags |= boldBit;
        applyFont();
    }
    else if (tag == "/b" || tag == "/strong")
    {
        styleFlags ^= boldBit;
        applyFont();
    }
    else if (tag == "u")
    {
        styleFlags |= underlinedBit;
        applyFont();
    }
    else if (tag == "/u")
    {
        styleFlags ^= underlinedBit;
        applyFont();
    }
    else if (startsWithIgnoreCase (tag, "a "))
    {
        savedTextColour = textColour;
        // Assigning rather than adding the bit takes bold and italic off inside a link. textColour
        // stays as it is; only runColour turns to the link colour.
        styleFlags = underlinedBit;
        runColour = linkColour;
        applyFont();

        if (tag.containsIgnoreCase ("href"))
        {
            const auto hrefIndex = tag.indexOfIgnoreCase ("href=");
            currentLink = std::make_unique<OpenLink>();
            currentLink->url = hrefIndex >= 0 ? tag.substring (hrefIndex + 5).removeCharacters ("\"") : juce::String();
            // Text before the tag is already flushed, so the position is exact: with "go " ahead
            // of it, a link around "on" gets start 3 and end 5.
            currentLink->start = insertPosition;
        }
    }
    else if (tag == "/a")
    {
        styleFlags ^= underlinedBit;
        runColour = savedTextColour;
        applyFont();

        // An anchor without href has no open link to finish. A link may also have been opened by
        // an earlier parse() call, in which case this call reports it.
        if (currentLink != nullptr)
        {
            out->links.add ({ currentLink->url, { currentLink->start, insertPosition } });
            currentLink.reset();
        }
    }
    else if (startsWithIgnoreCase (tag, "font "))
    {
        if (tag.containsIgnoreCase ("size"))
        {
            savedFontHeight = fontHeight;
            fontHeight = attributeValue (tag, "size").getFloatValue();
        }

        if (tag.containsIgnoreCase ("color"))
        {
            savedTextColour = textColour;
            textColour = parseColour (attributeValue (tag, "color"));
            runColour = textColour;
        }

        if (tag.containsIgnoreCase ("face"))
        {
            savedFontFace = fontFace;
            fontFace = attributeValue (tag, "face");
        }

        applyFont();
    }
    else if (tag == "/font")
    {
        fontFace = savedFontFace;
        fontHeight = savedFontHeight;
        textColour = savedTextColour;
        runColour = textColour;
        applyFont();
    }
    else if (tag == "small")
    {
        savedFontHeight = fontHeight;
        // From the default height of 18 this gives 13.5, and "big" gives 22.5.
        fontHeight *= 0.75f;
        applyFont();
    }
    else if (tag == "big")
    {
        savedFontHeight = fontHeight;
        fontHeight *= 1.25f;
        applyFont();
    }
    else if (tag == "/small" || tag == "/big")
    {
        fontHeight = savedFontHeight;
        applyFont();
    }
    else if (startsWithIgnoreCase (tag, "ul"))
    {
        listNumbered = false;
        listItemNumber = 1;
    }
    else if (startsWithIgnoreCase (tag, "ol"))
    {
        listNumbered = true;
        listItemNumber = 1;
    }
    else if (startsWithIgnoreCase (tag, "li"))
    {
        // The second item of a numbered list begins with a line break and "  2. ". Items in a
        // dashed list are counted as well, but the number is not shown.
        insert (listNumbered ? "\n  " + juce::String (listItemNumber) + ". " : juce::String ("\n  - "), false);
        ++listItemNumber;
    }
    else if (startsWithIgnoreCase (tag, "/ul") || startsWithIgnoreCase (tag, "/ol"))
    {
        insert ("\n", true);
        listNumbered = false;
    }
    else if (startsWithIgnoreCase (tag, "h") && tag.containsAnyOf ("1234"))
    {
        savedFontHeight = fontHeight;
        // The height falls by 4 per level: 36 for h1, 32 for h2, 28 for h3 and 24 for h4.
        fontHeight = (float) (40 - 4 * headingLevel (tag));
        applyFont();
    }
    else if (startsWithIgnoreCase (tag, "/h") && tag.containsAnyOf ("1234"))
    {
        // The height is restored before the two line breaks are inserted, so they take the height
        // of the surrounding text and not that of the heading.
        fontHeight = savedFontHeight;
        applyFont();
        insert ("\n\n", true);
    }
    else if (tag == "p" || startsWithIgnoreCase (tag, "p "))
    {
        // The break goes in before the style is read, so it still belongs to the style of the
        // preceding text.
        insert ("\n", true);

        if (tag.containsIgnoreCase ("style"))
            parseInlineStyle (attributeValue (tag, "style"), true);
    }
    else if (tag == "/p")
    {
        insert ("\n", true);
    }
    else if (startsWithIgnoreCase (tag, "span "))
    {
        if (tag.containsIgnoreCase ("style"))
            parseInlineStyle (attributeValue (tag, "style"), true);
    }
    else if (tag == "/span")
    {
        fontHeight = savedFontHeight;
        textColour = savedTextColour;
        fontFace = savedFontFace;
        // No earlier style bits are saved, so the end of a span clears bold, italic and underline,
        // including those set outside it.
        styleFlags = 0;
        runColour = textColour;
        applyFont();
    }
    else if (startsWithIgnoreCase (tag, "pre"))
    {
        styleFlags = 0;
        savedFontFace = fontFace;
        savedFontHeight = fontHeight;
        fontHeight = 12.0f;
        fontFace = juce::Font::getDefaultMonospacedFontName();

        if (tag.containsIgnoreCase ("style"))
            parseInlineStyle (attributeValue (tag, "style"), false);
        else
            applyFont();
    }
    else if (tag == "/pre")
    {
        fontHeight = savedFontHeight;
        fontFace = savedFontFace;
        textColour = savedTextColour;
        runColour = textColour;
        applyFont();
    }
    else if (startsWithIgnoreCase (tag, "img "))
    {
        handlePicture (tag);
    }
}

//==============================================================================
juce::MemoryBlock HtmlMarkupParser::loadPictureData (const juce::String& src, bool& fromResource,
                                                     const char*& resourceData, int& resourceSize) const
{
    fromResource = false;
    resourceData = nullptr;
    resourceSize = 0;

    if (lookupResource != nullptr && src.isNotEmpty())
    {
        resourceData = lookupResource (toResourceName (src).toRawUTF8(), resourceSize);

        if (resourceData != nullptr && resourceSize > 0)
        {
            fromResource = true;
            return {};
        }
    }

    // A file is only read from below the picture folder, when there is one:
    // markup must not be able to reach other files through an absolute path,
    // "..", or a symbolic link that leads out of the folder.
    if (src.isEmpty() || pictureFolder == juce::File() || juce::File::isAbsolutePath (src))
        return {};

    // Both sides are resolved so that the test below compares real locations. An empty path from
    // either one ends the attempt.
    const auto folder = Platform::resolvedPath (pictureFolder);
    const auto file = Platform::resolvedPath (pictureFolder.getChildFile (src));

    if (folder == juce::File() || file == juce::File() || ! file.isAChildOf (folder))
        return {};

    // A picture file larger than any picture the view can show is not read;
    // only a regular file is read at all.
    juce::MemoryBlock data;

    if (Platform::readRegularFile (file, maximumPictureFileBytes, data) != Platform::FileRead::read)
        return {};

    return data;
}

void HtmlMarkupParser::handlePicture (const juce::String& tag)
{
    const auto src = attributeValue (tag, "src");

    bool fromResource = false;
    const char* resourceData = nullptr;
    int resourceSize = 0;
    const auto fileData = loadPictureData (src, fromResource, resourceData, resourceSize);

    if (! fromResource && fileData.isEmpty())
    {
        // The message is ordinary text in the current style and moves insertPosition, so later
        // positions take it into account.
        emit ("[NOT FOUND: " + src + "]\n");
        lastEmitted = '\n';
        return;
    }

    Picture picture;
    picture.src = src;
    picture.image = fromResource ? DescriptionFiles::decodePicture (resourceData, (size_t) resourceSize).image
                                 : DescriptionFiles::decodePicture (fileData.getData(), fileData.getSize()).image;
    // An image that could not be decoded measures 0 by 0. It is still recorded, but the width
    // attribute is ignored and no line breaks follow it.
    picture.width = picture.image.getWidth();
    picture.height = picture.image.getHeight();

    if (tag.containsIgnoreCase ("width") && picture.width > 0)
    {
        // Only plain digits are accepted, so "50%" leaves the picture at its own size.
        const auto widthText = attributeValue (tag, "width").trim();
        const auto requested = widthText.getLargeIntValue();

        // A picture is shown no wider than the largest picture decoded, and
        // the height that follows from the width is held to the same bound.
        if (requested > 0 && widthText.containsOnly ("0123456789"))
        {
            const auto shownWidth = (int) juce::jmin ((juce::int64) PictureData::maximumSide, requested);
            // The height is worked out while picture.width still holds the original width. A
            // picture of 400 by 300 with width 200 gets 200 * 300 / 400 = 150.
            picture.height = (int) juce::jmin ((double) PictureData::maximumSide,
                                               (double) shownWidth * picture.height / picture.width);
            picture.width = shownWidth;
        }
    }

    // The lower bound of 1 keeps the division below from dividing by zero when the font is less
    // than one pixel high.
    picture.lineHeight = juce::jmax (1, (int) currentFont.getHeight());
    // Rounded to the nearest whole line: at a line height of 18, a height of 100 gives 5.56 and so
    // 6 breaks, while a height of 8 gives none.
    picture.lineBreaks = (int) std::lround ((double) picture.height / picture.lineHeight);
    // Taken before the line breaks are emitted, so the picture stands in front of them.
    picture.textIndex = insertPosition;
    out->pictures.push_back (picture);

    // Text after a picture begins a run of its own, so that a run never
    // spans the place where a picture stands.
    startNewRun = true;

    if (picture.lineBreaks > 0)
    {
        emit (juce::String::repeatedString ("\n", picture.lineBreaks));
        lastEmitted = '\n';
    }
}
