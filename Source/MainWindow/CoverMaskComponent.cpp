/*
 * Excludes the holes from both hit testing and painting, so that what shows through can also be
 * clicked.
 */
#include "MainWindow/CoverMaskComponent.h"

CoverMaskComponent::CoverMaskComponent (juce::Component* coveredComponent)
    : covered (coveredComponent)
{
}

bool CoverMaskComponent::hitTest (int x, int y)
{
    // RectangleList::containsPoint treats the right and bottom edges as outside.
    return holes.isEmpty() || ! holes.containsPoint (juce::Point<int> (x, y));
}

void CoverMaskComponent::paint (juce::Graphics& g)
{
    // Each exclusion shrinks the clip, leaving the picture outside the holes.
    for (auto& hole : holes)
        g.excludeClipRegion (hole);

    if (image.isValid() && ! g.isClipEmpty())
        g.drawImageAt (image, 0, 0);
}
