#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Evaluates the layout expressions of a UI description: the PosX and PosY
    position expressions and the Width and Height size expressions.

    A position is an optional keyword, an optional sign and an optional number
    ("right-100", "last+25", "200"); a size is the same with a required number
    and an optional percent sign ("width-20", "50%"). Keywords refer to the
    engine's bounds within its parent and to the previous control's value on
    the same axis.

    Both are read in one pass over the text, whatever its length.
*/
namespace LayoutExpression
{
enum class Axis
{
    horizontal,
    vertical
};

/** Evaluates a position expression.

    The text is read from its start as an optional word of letters A-Z and
    a-z, spaces, an optional sign, spaces and optional digits, so a keyword is
    only recognised at the very start. The base is the number,
    replaced by the value of each keyword the word contains (ignoring case),
    tried in the order bottom, center, last, left, right, top, so the last one
    that matches wins:
    bottom = y + height, center = half the width or height of the axis,
    last = lastValue, left = x, right = x + width, top = y.
    The number is then added for "+" and subtracted for "-". A sign without a
    keyword makes the number signed ("-25" is -25).
*/
int evaluatePosition (const juce::String& expression, Axis axis,
                      juce::Rectangle<int> engineBounds, int lastValue);

/** Evaluates a size expression.

    The text is searched for the first place where an optional word of
    letters, spaces, an optional sign, spaces and at least one digit follow
    each other, then optional percent signs; a text without digits gives 0. With a percent sign the result is the number
    times the engine's width or height of the axis times 0.01 (single
    precision, truncated), keyword and sign ignored. Otherwise the keywords
    height, last and width (in that order; the last match wins) give the base,
    and the sign applies the number as for positions.
*/
int evaluateSize (const juce::String& expression, Axis axis,
                  juce::Rectangle<int> engineBounds, int lastValue);
}
