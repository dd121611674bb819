/*
 * Paints a picture over the whole component and reports undragged mouse-ups while enabled.
 */
#include "Widgets/SingleFrameImgButton.h"

SingleFrameImgButton::SingleFrameImgButton (const juce::Image& imageToShow)
    : image (imageToShow)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SingleFrameImgButton::mouseUp (const juce::MouseEvent& e)
{
    // Calling an empty std::function throws std::bad_function_call, so onClick is tested before
    // the call is made.
    if (isEnabled() && ! e.mouseWasDraggedSinceMouseDown() && onClick != nullptr)
        onClick (e);
}

void SingleFrameImgButton::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
