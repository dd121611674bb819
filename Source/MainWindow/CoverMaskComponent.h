#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Lies over a page and shows a picture (a blurred snapshot of the page)
    everywhere except in rectangular holes, through which the components
    beneath are seen and can be clicked. Clicks outside the holes are taken
    and do nothing.
*/
class CoverMaskComponent : public juce::Component
{
public:
    explicit CoverMaskComponent (juce::Component* coveredComponent);

    juce::RectangleList<int> holes;
    juce::Image image;
    juce::Component* covered = nullptr;

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoverMaskComponent)
};
