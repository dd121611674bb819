/*
 * Screens XML text before JUCE's parser sees it. parse first runs isAcceptable, a single forward
 * pass that refuses entity declarations and elements nested deeper than maximumDepth, and builds
 * the tree only if that passes. The pass does not judge whether the text is well formed; that
 * stays with the parser, which returns null for malformed text.
 */
#include "Catalogue/SafeXml.h"

#include <cstring>

namespace SafeXml
{
namespace
{
    bool startsWith (const char* p, const char* prefix) noexcept
    {
        return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
    }

    bool startsWithIgnoreCase (const char* p, const char* prefix) noexcept
    {
        // The end of the text counts as a mismatch, so the comparison does not read beyond the
        // terminating zero.
        for (; *prefix != 0; ++p, ++prefix)
            if (*p == 0 || juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) *p)
                              != juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) *prefix))
                return false;

        return true;
    }

    /** The position just after the terminator, or null when the terminator never comes. */
    const char* skipPast (const char* p, const char* terminator) noexcept
    {
        if (auto* found = std::strstr (p, terminator))
            return found + std::strlen (terminator);

        return nullptr;
    }

    /** Skips a tag or declaration up to its closing '>', honouring quoted values.
        Returns the position of the '>' or null at the end of the text. */
    const char* findTagEnd (const char* p) noexcept
    {
        // Holds the quote character that is open, or 0. A '>' inside a quoted value does not end
        // the tag, and an apostrophe inside double quotes does not close them.
        char quote = 0;

        for (; *p != 0; ++p)
        {
            if (quote != 0)
            {
                if (*p == quote)
                    quote = 0;
            }
            else if (*p == '"' || *p == '\'')
            {
                quote = *p;
            }
            else if (*p == '>')
            {
                return p;
            }
        }

        return nullptr;
    }

    /** Skips a declaration such as a document type, including an internal
        subset in brackets. Sets declaresEntity when an entity is declared. */
    const char* skipDeclaration (const char* p, bool& declaresEntity) noexcept
    {
        // Inside the brackets of an internal subset, a '>' ends only an inner declaration; the
        // outer one ends at the first unquoted '>' after the brackets have closed.
        int brackets = 0;
        char quote = 0;

        for (p += 2; *p != 0; ++p)
        {
            if (quote != 0)
            {
                if (*p == quote)
                    quote = 0;
            }
            else if (*p == '"' || *p == '\'')
            {
                quote = *p;
            }
            else if (*p == '[')
            {
                ++brackets;
            }
            else if (*p == ']')
            {
                --brackets;
            }
            else if (*p == '<' && startsWithIgnoreCase (p, "<!ENTITY"))
            {
                declaresEntity = true;
            }
            else if (*p == '>' && brackets <= 0)
            {
                return p + 1;
            }
        }

        return nullptr;
    }
}

bool isAcceptable (const juce::String& text)
{
    const char* p = text.toRawUTF8();
    int depth = 0;

    while (*p != 0)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "<!--"))
        {
            // Comments, CDATA sections and processing instructions are skipped whole, so markup
            // quoted inside them changes neither the depth nor the entity check.
            p = skipPast (p + 4, "-->");
        }
        else if (startsWith (p, "<![CDATA["))
        {
            p = skipPast (p + 9, "]]>");
        }
        else if (startsWith (p, "<?"))
        {
            p = skipPast (p + 2, "?>");
        }
        else if (startsWith (p, "<!"))
        {
            bool declaresEntity = false;
            p = skipDeclaration (p, declaresEntity);

            // Tested before the null check below, so a declared entity refuses the text even when
            // the declaration is never closed. Entities can expand a short text into a huge one.
            if (declaresEntity)
                return false;
        }
        else if (startsWith (p, "</"))
        {
            --depth;
            p = findTagEnd (p);

            if (p != nullptr)
                ++p;
        }
        else
        {
            auto* end = findTagEnd (p);

            // A self-closing tag adds no level. With a limit of 2, two nested elements pass, also
            // with a self-closing one inside the second, while a third open element is refused.
            // The limit bounds recursion over the tree, such as that of getAllSubText. Reading one
            // character back stays inside the tag, because the scan began at its '<'.
            if (end != nullptr && end[-1] != '/' && ++depth > maximumDepth)
                return false;

            p = end != nullptr ? end + 1 : nullptr;
        }

        // An unterminated construct: the parser reports it as malformed.
        if (p == nullptr)
            return true;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    // Empty, refused and malformed text all give a null pointer, so callers need a single test and
    // cannot tell the causes apart.
    if (text.isEmpty() || ! isAcceptable (text))
        return {};

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}
}
