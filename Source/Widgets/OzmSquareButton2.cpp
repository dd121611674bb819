/*
 * Draws a flat button and decides from buttonMode and the pointer's movement whether a press
 * becomes a click. mouseDown sets pressed, mouseDrag clears it when the pointer strays too far,
 * and mouseUp passes the release to juce::ToggleButton only while it is still set. The fill colour
 * follows from the enabled state, the toggle state and lit, and the caption takes its contrast
 * from that fill.
 */
#include "Widgets/OzmSquareButton2.h"

#include <cstdlib>
#include "Widgets/ColourContrast.h"

OzmSquareButton2::OzmSquareButton2 (const juce::String& buttonText, int mode)
    : juce::ToggleButton (buttonText),
      textOn (buttonText),
      textOff (buttonText)
{
    setButtonMode (mode);
}

void OzmSquareButton2::setButtonMode (int mode)
{
    buttonMode = mode;
    setClickingTogglesState (buttonMode == latch);
    setMouseCursor (buttonMode == latch ? juce::MouseCursor::NormalCursor
                                        : juce::MouseCursor::PointingHandCursor);
    repaint();
}

bool OzmSquareButton2::isHighlighted() const noexcept
{
    // lit counts in each mode, so a latching button that is off can still be highlighted through
    // it.
    return (buttonMode == latch && getToggleState()) || lit;
}

juce::Colour OzmSquareButton2::getFillColour() const
{
    // Tested before the highlight, so a disabled button that is toggled on is grey as well.
    if (! isEnabled())
        return juce::Colours::grey;

    auto c = findColour (juce::TextButton::buttonColourId);

    // Lightness and saturation are replaced by fixed values instead of being scaled from the
    // button's own.
    if (isHighlighted())
        c = c.withLightness (0.75f).withSaturation (0.85f);

    return c;
}

//==============================================================================
void OzmSquareButton2::releaseButtonState()
{
    // A cancelled press skips the base class's mouseUp, which would normally end the down state,
    // so the state is put back here without a click.
    setState (isMouseOver() ? juce::Button::buttonOver : juce::Button::buttonNormal);
}

void OzmSquareButton2::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    // The mode may have been written directly; only a latching button toggles.
    setClickingTogglesState (buttonMode == latch);

    pressed = true;

    // A plain momentary press also clears a highlight that was set from elsewhere; a latching one
    // leaves lit alone.
    if (buttonMode == momentary)
        lit = false;
    else if (buttonMode == momentaryReactive)
        lit = true;

    repaint();
    juce::ToggleButton::mouseDown (e);
}

void OzmSquareButton2::mouseDrag (const juce::MouseEvent& e)
{
    // Each axis is measured alone and must exceed the threshold: with 5, a move of 5 pixels still
    // clicks and one of 6 does not. Moving back does not revive the press.
    if (noDragConflict && pressed
        && (std::abs (e.getDistanceFromDragStartX()) > dragThreshold
            || std::abs (e.getDistanceFromDragStartY()) > dragThreshold))
    {
        pressed = false;
        repaint();
    }

    juce::ToggleButton::mouseDrag (e);
}

void OzmSquareButton2::mouseUp (const juce::MouseEvent& e)
{
    // Done before the enabled test, so a button disabled while held down does not stay lit.
    if (buttonMode == momentaryReactive)
        lit = false;

    if (! isEnabled())
    {
        pressed = false;
        repaint();
        return;
    }

    if (pressed)
    {
        // Cleared before the base call, since that runs the click handlers; nothing in the button
        // is touched afterwards.
        pressed = false;
        juce::ToggleButton::mouseUp (e);
        return;
    }

    // A cancelled press ends without a click.
    releaseButtonState();
    repaint();
}

//==============================================================================
void OzmSquareButton2::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto c = getFillColour();

    g.setColour (c);

    if (isRound)
        g.fillEllipse (bounds);
    else
        g.fillRoundedRectangle (bounds, 3.0f);

    if (! icon.isValid())
    {
        g.setColour (ColourContrast::getContrastingColour (c));
        // Text is 60 % of the height but at least 14: a height of 40 gives 24, a height of 20
        // gives 14 instead of 12.
        g.setFont (juce::jmax ((float) getHeight() * 0.6f, 14.0f));
        g.drawFittedText (getToggleState() ? textOn : textOff, getLocalBounds(), juce::Justification::centred, 1);
        return;
    }

    g.setOpacity (juce::jlimit (0.0f, 1.0f, iconOpacity));

    if (iconWidth > 0 && iconHeight > 0)
    {
        // Centres the icon: 24 pixels in a width of 64 start at x 20. A larger icon gets a
        // negative start and is cut at both sides.
        const juce::Rectangle<int> iconArea ((getWidth() - iconWidth) / 2, (getHeight() - iconHeight) / 2,
                                             iconWidth, iconHeight);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (icon, iconArea.toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    else
    {
        // Without a given size the icon fills the button as far as its proportions allow.
        g.drawImage (icon, bounds, juce::RectanglePlacement::centred);
    }
}
