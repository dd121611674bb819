#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Where the product tiles sit: three columns of 324 x 298 tiles, 10 pixels
    apart, in a container that grows downwards as tiles are added.
*/
namespace TileGrid
{
/** Size of one tile. */
inline constexpr int tileWidth = 324, tileHeight = 298;

/** Distance between the left edges of two columns and the tops of two rows. */
inline constexpr int columnStep = 334, rowStep = 318;

/** Number of tile columns. */
inline constexpr int columns = 3;

/** The grid cell of a tile within the tile container. */
inline juce::Rectangle<int> tileBounds (int tileIndex)
{
    const auto cell = juce::jmax (0, tileIndex);
    return { (cell % columns) * columnStep, (cell / columns) * rowStep, tileWidth, tileHeight };
}

/** The tile container's height once the tile is in: the container never
    shrinks and reaches 10 pixels below the tile's row. */
inline int containerHeight (int currentHeight, int tileIndex)
{
    return juce::jmax (currentHeight, tileBounds (tileIndex).getY() + tileHeight + 10);
}
}
