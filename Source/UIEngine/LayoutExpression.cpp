#include "UIEngine/LayoutExpression.h"

#include <limits>
#include <regex>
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

    // Digits are read in 64 bits and stop growing past the int range, so a
    // description with an absurd number still gives a defined (clamped) result.
    juce::int64 readDigits (const std::string& digits)
    {
        juce::int64 value = 0;

        for (auto c : digits)
            value = juce::jmin (intMax + 1, value * 10 + (c - '0'));

        return value;
    }

    Parts split (const juce::String& expression, const std::regex& pattern)
    {
        const std::string text = expression.toStdString();
        std::smatch match;
        Parts parts;

        if (! std::regex_search (text, match, pattern))
            return parts;

        parts.matched = true;
        parts.word = juce::String (match[1].str());
        parts.sign = juce::String (match[2].str());

        if (match[3].matched)
            parts.number = readDigits (match[3].str());

        parts.percent = match.size() > 4 && match[4].matched && match[4].length() > 0;
        return parts;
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
    static const std::regex pattern ("([A-Za-z]+)?[ ]*([-+])?[ ]*([0-9]+)?", std::regex::ECMAScript);

    const auto parts = split (expression, pattern);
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
    static const std::regex pattern ("([A-Za-z]+)?[ ]*([-+])?[ ]*([0-9]+)([%])*", std::regex::ECMAScript);

    const auto parts = split (expression, pattern);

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
