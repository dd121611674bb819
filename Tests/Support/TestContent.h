#pragma once

#include <juce_core/juce_core.h>

namespace TestSupport
{
/** Returns size bytes of repeatable random content: the same seed gives the same bytes. */
inline juce::MemoryBlock makeContent (size_t size, juce::int64 seed)
{
    juce::MemoryBlock block (size);
    juce::Random random (seed);
    random.fillBitsRandomly (block.getData(), block.getSize());
    return block;
}
} // namespace TestSupport
