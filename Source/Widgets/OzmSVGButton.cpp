#include "Widgets/OzmSVGButton.h"

#include "Widgets/ColourContrast.h"
#include "Resources/DescriptionFiles.h"

#include <cstring>

namespace
{
constexpr int fadeIntervalMs = 40;
constexpr int ticksPerSecond = 1000 / fadeIntervalMs;
}

OzmSVGButton::OzmSVGButton (const juce::String& name, bool shouldLatch, int fadeOutMs)
    : juce::ToggleButton (name),
      isLatching (shouldLatch)
{
    // A momentary button never keeps a toggled state of its own.
    setClickingTogglesState (isLatching);

    if (! isLatching)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);

    setFadeOutTime (fadeOutMs);
}

OzmSVGButton::~OzmSVGButton()
{
    stopTimer();
}

float OzmSVGButton::getFadeStepFor (int fadeOutMs) noexcept
{
    // No fade time means no visible flash: the level drops to 0 at the first tick.
    if (fadeOutMs <= 0)
        return 1.0f;

    return 1000.0f / (float) fadeOutMs / (float) ticksPerSecond;
}

void OzmSVGButton::setFadeOutTime (int milliseconds)
{
    fadeStep = getFadeStepFor (milliseconds);
}

bool OzmSVGButton::setSVG (const juce::String& svgDocument)
{
    drawable.reset();
    unscaledOutline.clear();
    outlinePath.clear();

    // The document is checked and cleaned first: the framework's reader
    // follows references without a bound and opens the files and decodes
    // the pictures a document names.
    const auto* utf8 = svgDocument.toRawUTF8();
    auto svg = DescriptionFiles::readSvg (utf8, std::strlen (utf8));
    whyNotLoaded = svg.whyRefused;

    if (svg.document == nullptr)
        return false;

    drawable = juce::Drawable::createFromSVG (*svg.document);

    if (drawable == nullptr)
    {
        whyNotLoaded = "not an SVG drawing";
        return false;
    }

    unscaledOutline = drawable->getOutlineAsPath();
    fitOutlineToBounds();
    repaint();
    return ! unscaledOutline.isEmpty();
}

void OzmSVGButton::fitOutlineToBounds()
{
    outlinePath = unscaledOutline;

    const auto bounds = getLocalBounds().toFloat();

    if (outlinePath.isEmpty() || bounds.isEmpty())
        return;

    outlinePath.applyTransform (outlinePath.getTransformToScaleToFit (bounds, true, juce::Justification::centred));
}

void OzmSVGButton::resized()
{
    // The shape follows the button's size, whether it was placed before or
    // after the picture was given.
    fitOutlineToBounds();
}

//==============================================================================
void OzmSVGButton::mouseDown (const juce::MouseEvent& e)
{
    if (isEnabled() && ! isLatching)
    {
        juce::Component::SafePointer<OzmSVGButton> safeThis (this);

        if (onPress != nullptr)
            onPress (e);

        if (safeThis == nullptr)
            return;

        fadeLevel = 1.0f;

        if (! isTimerRunning())
            startTimer (fadeIntervalMs);

        repaint();
    }

    juce::ToggleButton::mouseDown (e);
}

void OzmSVGButton::timerCallback()
{
    fadeLevel -= fadeStep;

    if (fadeLevel <= 0.0f)
    {
        fadeLevel = 0.0f;
        stopTimer();
    }

    repaint();
}

//==============================================================================
juce::Colour OzmSVGButton::getFillColour() const
{
    if (! isEnabled())
        return juce::Colours::grey;

    if (isLatching)
        return getToggleState() ? activeColour : normalColour;

    return normalColour.interpolatedWith (activeColour, juce::jlimit (0.0f, 1.0f, fadeLevel));
}

void OzmSVGButton::paint (juce::Graphics& g)
{
    const bool on = isLatching && getToggleState();
    const auto fill = getFillColour();

    g.setColour (fill.withMultipliedAlpha (juce::jlimit (0.0f, 1.0f, opacity)));
    g.fillPath (outlinePath);

    if (textOn.isEmpty() && textOff.isEmpty())
        return;

    // The caption lies over the filled shape, so it contrasts with that fill.
    g.setColour (ColourContrast::getContrastingColour (fill));
    g.setFont (18.0f);
    g.drawFittedText (on ? textOn : textOff, getLocalBounds(), juce::Justification::centred, 1);
}
