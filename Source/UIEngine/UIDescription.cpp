/*
 * Turns attribute text of a UI description into colours, names, numbers and yes-or-no decisions.
 * The functions keep no state, so they can be called in any order. Restrictions pass from
 * passesRestriction through anyTokenMatches to restrictionTokens, while the element overloads of
 * the number readers settle absence first and leave the text to the plain overloads.
 */
#include "UIEngine/UIDescription.h"
#include "Common/LenientNumbers.h"
#include "Resources/EmbeddedResources.h"


namespace UIDescription
{
juce::Colour parseColour (const juce::String& text)
{
    // getHexValue32 skips every non-hex character and keeps the last eight digits.
    return juce::Colour (text.getHexValue32());
}

juce::String resourceName (const juce::String& fileName)
{
    return EmbeddedResources::nameFor (fileName);
}

juce::String includeResourceName (const juce::String& fileName)
{
    return fileName.replace (".", "_");
}

juce::String platformTags (bool standalone)
{
    return juce::String (standalone ? "Standalone " : "") + "Mac ";
}

juce::StringArray restrictionTokens (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, " \n\r\t", "\"");

    for (auto& token : tokens)
    {
        token = token.trim();

        // addTokens keeps the quotes, so they are removed here; the length test stops a lone quote
        // from counting as both ends.
        if (token.length() >= 2 && token.startsWithChar ('"') && token.endsWithChar ('"'))
            token = token.substring (1, token.length() - 1).trim();
    }

    return tokens;
}

bool anyTokenMatches (const juce::String& tokens, const juce::String& platformTagString)
{
    for (auto& token : restrictionTokens (tokens))
        if (platformTagString.contains (token))
            return true;

    return false;
}

bool passesRestriction (const juce::String& showIf, const juce::String& hideIf,
                        const juce::String& platformTagString)
{
    if (showIf.isNotEmpty() && ! anyTokenMatches (showIf, platformTagString))
        return false;

    // HideIf wins over a matching ShowIf: with tags "Standalone Mac ", ShowIf "Mac" and HideIf
    // "Standalone" give false. An empty HideIf has no tokens and hides nothing.
    return ! anyTokenMatches (hideIf, platformTagString);
}

int readInt (const juce::String& text)
{
    return LenientNumbers::readInt (text);
}

int readInt (const juce::XmlElement& element, const juce::String& attribute, int defaultValue)
{
    // The default covers only an absent attribute; one that is present but empty reads as 0.
    if (! element.hasAttribute (attribute))
        return defaultValue;

    return readInt (element.getStringAttribute (attribute));
}

double readDouble (const juce::String& text)
{
    return LenientNumbers::readDouble (text);
}

double readDouble (const juce::XmlElement& element, const juce::String& attribute, double defaultValue)
{
    if (! element.hasAttribute (attribute))
        return defaultValue;

    return readDouble (element.getStringAttribute (attribute));
}

juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tagName)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tagName))
            return child;

    return nullptr;
}

ShadowSpec parseShadow (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, ",", "");

    // Short lists are fine: "80000000,4" gives half-transparent black, radius 4 and offset 0, 0.
    auto part = [&parts] (int index) { return index < parts.size() ? parts[index].trim() : juce::String(); };

    ShadowSpec shadow;
    shadow.colour = parseColour (part (0));
    shadow.radius = readInt (part (1));
    shadow.offset = { readInt (part (2)), readInt (part (3)) };
    return shadow;
}
}
