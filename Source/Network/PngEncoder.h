#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Encodes pictures the program made itself as PNG data with the system's
    libpng, at a chosen speed.

    The framework's PNG writer always uses zlib's default level with every
    row filter tried: for the compact copy of each product picture that was
    most of the CPU time of showing a catalogue's tiles. Every libpng error
    leaves the encoding through a jump set up in the function that called
    libpng, as the decoder does.
*/
namespace PngEncoder
{
/** The picture as 8-bit RGBA (RGB when it has no alpha channel) PNG data,
    compressed at `compressionLevel` (zlib's 1, fastest, to 9, smallest).
    Empty for a null picture or when libpng fails. */
juce::MemoryBlock encode (const juce::Image& picture, int compressionLevel = 1);
}
