#pragma once

#include <initializer_list>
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

/** The whole of a file's bytes (empty when it cannot be read). */
inline juce::MemoryBlock readFile (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

/** Hands `content` from `from` on to `add (data, size)` in the given piece
    sizes, cycling through them; false as soon as `add` returns false. */
template <typename Add>
bool handOverInPieces (Add&& add, const juce::MemoryBlock& content, std::initializer_list<size_t> pieces, size_t from = 0)
{
    const auto* bytes = static_cast<const char*> (content.getData());
    auto piece = pieces.begin();

    while (from < content.getSize())
    {
        const auto size = juce::jmin (*piece, content.getSize() - from);

        if (! add (bytes + from, size))
            return false;

        from += size;

        if (++piece == pieces.end())
            piece = pieces.begin();
    }

    return true;
}
} // namespace TestSupport
