#include "UIEngine/LayoutExpression.h"

#include <limits>
#include <string>

namespace LayoutExpression
{
namespace
{
    struct Parts
    {
        bool matched = false;
        juce::String word;
        juce::String sign;
        juce::int64 number = 0;
        bool percent = false;
    };

    constexpr juce::int64 intMax = std::numeric_limits<int>::max();
    constexpr juce::int64 intMin = std::numeric_limits<int>::min();

    int clampToInt (juce::int64 value)
    {
        return (int) juce::jlimit (intMin, intMax, value);
    }

    bool isLetter (char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    bool isDigit (char c) noexcept  { return c >= '0' && c <= '9'; }

    /** Reads, from position start, an optional word of letters, spaces, an
        optional sign, spaces and the digits. Each part is taken as long as
        it goes: a shorter word or fewer spaces could never be followed by a
        sign or a digit, so this one pass finds what a backtracking match
        would. Returns the position after the digits. */
    size_t readParts (const std::string& text, size_t start, Parts& parts, size_t& digitsStart)
    {
        auto p = start;
        const auto n = text.size();

        while (p < n && isLetter (text[p]))
            ++p;

        parts.word = juce::String (text.data() + start, p - start);

        while (p < n && text[p] == ' ')
            ++p;

        if (p < n && (text[p] == '+' || text[p] == '-'))
            parts.sign = juce::String::charToString ((juce::juce_wchar) (unsigned char) text[p++]);

        while (p < n && text[p] == ' ')
            ++p;

        digitsStart = p;

        // Digits are read in 64 bits and stop growing past the int range, so a
        // description with an absurd number still gives a defined (clamped) result.
        while (p < n && isDigit (text[p]))
            parts.number = juce::jmin (intMax + 1, parts.number * 10 + (text[p++] - '0'));

        return p;
    }

    /** A position: word, sign and number are all optional, so the parts are
        read from the very start of the text (a keyword after leading spaces
        is not one). */
    Parts splitPosition (const juce::String& expression)
    {
        const std::string text = expression.toStdString();
        Parts parts;
        size_t digitsStart = 0;
        readParts (text, 0, parts, digitsStart);
        parts.matched = true;
        return parts;
    }

    /** A size: the first place from which a word, a sign and at least one
        digit follow each other, then any percent signs. Every start before the
        place where one attempt failed fails the same way, so the next attempt
        begins there: one pass over the text, however long. */
    Parts splitSize (const juce::String& expression)
    {
        const std::string text = expression.toStdString();
        size_t start = 0;

        while (start < text.size())
        {
            Parts parts;
            size_t digitsStart = 0;
            auto end = readParts (text, start, parts, digitsStart);

            if (end > digitsStart)
            {
                parts.matched = true;
                parts.percent = end < text.size() && text[end] == '%';
                return parts;
            }

            start = juce::jmax (start + 1, digitsStart);
        }

        return {};
    }

    struct Keyword
    {
        const char* name;
        juce::int64 value;
    };

    template <size_t N>
    juce::int64 combine (const Parts& parts, const Keyword (&keywords)[N])
    {
        juce::int64 base = parts.number;
        bool keywordFound = false;

        for (auto& keyword : keywords)
        {
            if (parts.word.containsIgnoreCase (keyword.name))
            {
                base = keyword.value;
                keywordFound = true;
            }
        }

        // A bare signed number such as "-25" is that number: without a keyword
        // there is nothing to offset from.
        if (! keywordFound && parts.sign.isNotEmpty())
            base = 0;

        if (parts.sign == "+")
            return base + parts.number;

        if (parts.sign == "-")
            return base - parts.number;

        return base;
    }
}

int evaluatePosition (const juce::String& expression, Axis axis,
                      juce::Rectangle<int> engine, int lastValue)
{
    const auto parts = splitPosition (expression);
    const bool horizontal = (axis == Axis::horizontal);

    const Keyword keywords[] = {
        { "bottom", (juce::int64) engine.getY() + engine.getHeight() },
        { "center", (juce::int64) (horizontal ? engine.getWidth() / 2 : engine.getHeight() / 2) },
        { "last",   (juce::int64) lastValue },
        { "left",   (juce::int64) engine.getX() },
        { "right",  (juce::int64) engine.getX() + engine.getWidth() },
        { "top",    (juce::int64) engine.getY() },
    };

    return clampToInt (combine (parts, keywords));
}

int evaluateSize (const juce::String& expression, Axis axis,
                  juce::Rectangle<int> engine, int lastValue)
{
    const auto parts = splitSize (expression);

    if (! parts.matched)
        return 0;

    const bool horizontal = (axis == Axis::horizontal);
    const int extent = horizontal ? engine.getWidth() : engine.getHeight();

    if (parts.percent)
    {
        const float result = (float) parts.number * (float) extent * 0.01f;

        // 2^31 is exactly representable; anything at or beyond it saturates.
        if (result >= 2147483648.0f)
            return std::numeric_limits<int>::max();

        if (result <= -2147483648.0f)
            return std::numeric_limits<int>::min();

        return (int) result;
    }

    const Keyword keywords[] = {
        { "height", (juce::int64) engine.getHeight() },
        { "last",   (juce::int64) lastValue },
        { "width",  (juce::int64) engine.getWidth() },
    };

    return clampToInt (combine (parts, keywords));
}
}
