#include <gtest/gtest.h>
#include <limits>

#include "UIEngine/LayoutExpression.h"

namespace
{
using LayoutExpression::Axis;

enum class Kind { position, size };

struct LayoutCase
{
    const char* expression;
    Kind kind;
    Axis axis;
    juce::Rectangle<int> engine;
    int last;
    int expected;
};

const juce::Rectangle<int> window { 0, 0, 1024, 768 };
const juce::Rectangle<int> offsetWindow { 100, 50, 1024, 768 };

constexpr auto H = Axis::horizontal;
constexpr auto V = Axis::vertical;
constexpr auto P = Kind::position;
constexpr auto S = Kind::size;
constexpr int intMax = std::numeric_limits<int>::max();

const LayoutCase cases[] = {
    // Positions: plain numbers, keywords, signs.
    { "200",             P, H, window,       0,   200 },
    { "right-100",       P, H, window,       0,   924 },
    { "bottom-80",       P, V, window,       0,   688 },
    { "last+25",         P, V, window,       5,    30 },
    { "last",            P, H, window,     924,   924 },
    { "last",            P, H, window,       0,     0 },   // nothing placed yet
    { "last-10",         P, H, window,       5,    -5 },
    { "center",          P, H, window,       0,   512 },
    { "center+10",       P, V, window,       0,   394 },
    { "center",          P, V, { 0, 0, 1024, 769 }, 0, 384 },   // integer half
    { "right",           P, V, window,       0,  1024 },   // keywords are not tied to an axis
    { "RIGHT - 24",      P, H, window,       0,  1000 },   // any case, spaces around the sign
    { "Bottom -  8",     P, V, window,       0,   760 },
    { "lastright",       P, H, window,      10,  1024 },   // the later keyword in the order wins
    { "rightlast",       P, H, window,      10,  1024 },   // table order, not word order
    { "topbottom",       P, V, window,       0,     0 },
    // Positions against an engine that is not at the origin.
    { "left+7",          P, H, offsetWindow, 0,   107 },
    { "top",             P, V, offsetWindow, 0,    50 },
    { "right",           P, H, offsetWindow, 0,  1124 },
    { "bottom",          P, V, offsetWindow, 0,   818 },
    { "center",          P, H, offsetWindow, 0,   512 },   // half the width, not offset
    // Positions: what the expression cannot say.
    { "",                P, H, window,       0,     0 },
    { "  right-100",     P, H, window,       0,     0 },   // leading spaces hide the keyword
    { "nothing",         P, H, window,      50,     0 },
    { "-25",             P, H, window,       0,   -25 },   // a bare sign makes the number signed
    { "+25",             P, H, window,       0,    25 },
    { "12abc",           P, H, window,       0,    12 },
    { "99999999999999",  P, H, window,       0, intMax },  // clamped, not wrapped
    { "right+2147483647", P, H, window,      0, intMax },

    // Sizes: plain numbers and keywords.
    { "64",              S, H, window,       0,    64 },
    { "  80",            S, H, window,       0,    80 },   // the search skips leading spaces
    { "width-20",        S, H, window,       0,  1004 },
    { "height - 8",      S, H, window,       0,   760 },
    { "last+0",          S, V, window,      30,    30 },
    { "lastwidth+0",     S, H, window,      30,  1024 },
    { "width",           S, H, window,       0,     0 },   // no digits: no match at all
    { "width+0",         S, H, window,       0,  1024 },
    { "abc",             S, H, window,       0,     0 },
    { "",                S, V, window,       0,     0 },
    // Sizes: percentages of the axis, keyword and sign ignored.
    { "50%",             S, V, window,       0,   384 },
    { "25%",             S, H, window,       0,   256 },
    { "width-25%",       S, H, window,       0,   256 },
    { "33%",             S, H, window,       0,   337 },   // truncated
    { "100%",            S, V, offsetWindow, 0,   768 },
    { "9999999999999%",  S, H, window,       0, intMax },
    // Sizes: the first place where word, sign and digits follow each other.
    { "ab-cd5",          S, H, window,       0,     5 },
    { "x--5",            S, H, window,       0,    -5 },
    { "width%5",         S, H, window,       0,     5 },
    { "w 1 0%",          S, H, window,       0,     1 },
    { "5%%",             S, H, window,       0,    51 },
};

std::string describe (const LayoutCase& c)
{
    return std::string (c.kind == P ? "position" : "size") + " \"" + c.expression + "\" "
         + (c.axis == H ? "horizontal" : "vertical") + " last=" + std::to_string (c.last);
}
}

TEST (LayoutExpression, EvaluatesTheTableOfExpressions)
{
    for (auto& c : cases)
    {
        const int result = c.kind == P ? LayoutExpression::evaluatePosition (c.expression, c.axis, c.engine, c.last)
                                       : LayoutExpression::evaluateSize (c.expression, c.axis, c.engine, c.last);
        EXPECT_EQ (result, c.expected) << describe (c);
    }
}

TEST (LayoutExpression, LongExpressionsAreReadWhole)
{
    const auto letters = juce::String::repeatedString ("a", 30000);
    const struct { juce::String expression; Kind kind; int expected; } longCases[] = {
        { letters + "+5",                                     P,    5 },
        { "right" + letters,                                  P, 1024 },
        { " " + letters + "right",                            P,    0 },
        { juce::String::repeatedString ("width", 2000),       S,    0 },   // no digits
        { juce::String::repeatedString ("width", 2000) + "-20", S, 1004 },
        { juce::String::repeatedString ("a-", 15000) + "9",   S,   -9 },
        { letters + " 50%",                                   S,  512 },
    };

    for (auto& c : longCases)
    {
        const int result = c.kind == P ? LayoutExpression::evaluatePosition (c.expression, H, window, 0)
                                       : LayoutExpression::evaluateSize (c.expression, H, window, 0);
        EXPECT_EQ (result, c.expected) << c.expression.substring (0, 40) << "... (" << c.expression.length() << " letters)";
    }
}
