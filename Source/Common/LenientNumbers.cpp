#include "Common/LenientNumbers.h"

#include <cmath>
#include <limits>

namespace LenientNumbers
{
int readInt (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = (*p == '-');

    if (negative || *p == '+')
        ++p;

    // Accumulate in 64 bits and stop growing at the int limit, so that an
    // absurdly long number clamps instead of wrapping around.
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 value = 0;

    for (;;)
    {
        auto c = *p;

        if (c < '0' || c > '9')
            break;

        value = juce::jmin (limit, value * 10 + (juce::int64) (c - '0'));
        ++p;
    }

    if (negative)
        return (int) -value;

    return (int) juce::jmin (value, (juce::int64) std::numeric_limits<int>::max());
}

double readDouble (const juce::String& text)
{
    const auto value = text.getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}
}
