#include "Widgets/OzmRockerSwitch.h"
#include "Widgets/WidgetMouse.h"

#include <cmath>

namespace
{
constexpr int compactBodyWidth = 80;
constexpr int animationIntervalMs = 33;
}

OzmRockerSwitch::OzmRockerSwitch (juce::String buttonName)
    : juce::ToggleButton (buttonName)
{
}

OzmRockerSwitch::~OzmRockerSwitch()
{
    stopTimer();
}

//==============================================================================
int OzmRockerSwitch::getBodyWidth() const noexcept
{
    return fullSize ? getWidth() : compactBodyWidth;
}

int OzmRockerSwitch::getHalfWidth() const noexcept
{
    return fullSize ? getWidth() / 2 : compactBodyWidth / 2;
}

float OzmRockerSwitch::getKnobOffset() const noexcept
{
    return std::abs (knobTravel - knobTarget);
}

juce::Path OzmRockerSwitch::getShape() const
{
    // The shadow follows the body actually drawn, so a full-size switch gets a
    // shadow as wide as itself.
    juce::Path shape;
    shape.addRoundedRectangle (0.0f, 0.0f, (float) getBodyWidth(), (float) getHeight(), cornerSize);
    return shape;
}

void OzmRockerSwitch::setPaintVersion (int version)
{
    paintFunction = version == 1 ? &OzmRockerSwitch::paint_Version1
                                 : &OzmRockerSwitch::paint_Version2;
    repaint();
}

//==============================================================================
void OzmRockerSwitch::releaseButtonState()
{
    // The button's own mouse-up handling is bypassed, so the pressed state it
    // entered at mouse-down is left here; otherwise later state changes from
    // code would be taken for a press in progress.
    setState (isMouseOver() ? juce::Button::buttonOver : juce::Button::buttonNormal);
}

void OzmRockerSwitch::mouseUp (const juce::MouseEvent& e)
{
    // A press dragged away and released elsewhere cancels the click.
    if (! isEnabled() || WidgetMouse::isPopupMenuClick (e.mods) || ! WidgetMouse::isReleasedOver (e, *this))
    {
        releaseButtonState();
        return;
    }

    juce::Component::SafePointer<OzmRockerSwitch> safeThis (this);
    setToggleState (! getToggleState(), juce::sendNotification);

    if (safeThis == nullptr)
        return;

    // The listeners may have set the state again; the knob heads for the final one.
    knobTravel = 0.0f;
    knobTarget = getToggleState() ? 0.0f : 1.0f;

    if (! isTimerRunning())
        startTimer (animationIntervalMs);

    releaseButtonState();
    repaint();
}

void OzmRockerSwitch::buttonStateChanged()
{
    if (isDown() || isTimerRunning())
        return;

    knobTarget = getToggleState() ? 0.0f : 1.0f;
    knobTravel = 1.0f;
    repaint();
}

void OzmRockerSwitch::timerCallback()
{
    knobTravel += knobStep;

    if (knobTravel >= 1.0f)
    {
        knobTravel = 1.0f;
        stopTimer();
    }

    repaint();
}

//==============================================================================
void OzmRockerSwitch::paint (juce::Graphics& g)
{
    // A switch of no size has nothing to show (and its outline would be
    // drawn outside it).
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const bool dimmed = ! isEnabled();

    if (dimmed)
        g.beginTransparencyLayer (0.5f);

    if (paintFunction != nullptr)
        (this->*paintFunction) (g);

    if (dimmed)
        g.endTransparencyLayer();
}

void OzmRockerSwitch::drawOutlineAndCaptions (juce::Graphics& g, juce::Colour outline, juce::Colour captions)
{
    const auto W = (float) getBodyWidth();
    const auto H = (float) getHeight();
    const auto h = getHalfWidth();

    g.setColour (outline);

    // A switch too small for the inset outline gets the plain one.
    if (cornerSize > 0.0f && W > 2.0f && H > 2.0f)
        g.drawRoundedRectangle (1.0f, 1.0f, W - 2.0f, H - 2.0f, cornerSize, 2.0f);
    else
        g.drawRect (0.0f, 0.0f, W, H, 1.0f);

    g.setColour (captions);
    g.setFont (juce::jmin (H * 0.75f, 15.0f));
    g.drawText (onLabel, 0, 0, h, getHeight(), juce::Justification::centred, true);
    g.drawText (offLabel, h, 0, h, getHeight(), juce::Justification::centred, true);
}

void OzmRockerSwitch::paint_Version1 (juce::Graphics& g)
{
    const auto W = (float) getBodyWidth();
    const auto H = (float) getHeight();
    const auto h = (float) getHalfWidth();
    const auto k = getKnobOffset();

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, cornerSize);

    drawOutlineAndCaptions (g, switchColour, switchColour);

    g.setColour (switchColour.interpolatedWith (onColour, k));
    g.fillRoundedRectangle (k * h, 0.0f, h, H, cornerSize);
}

void OzmRockerSwitch::paint_Version2 (juce::Graphics& g)
{
    const auto W = (float) getBodyWidth();
    const auto H = (float) getHeight();
    const auto h = (float) getHalfWidth();
    const auto k = getKnobOffset();

    g.setColour (backgroundColour.interpolatedWith (onColour, k));
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, cornerSize);

    drawOutlineAndCaptions (g, outlineColour, textColour);

    g.setColour (switchColour);

    // The inset knob needs more than its 4 px margins; a smaller switch
    // gets a knob that fills its half.
    if (cornerSize == 0.0f)
        g.fillRect (k * h, 0.0f, h, H);
    else if (h > 8.0f && H > 8.0f)
        g.fillRoundedRectangle (k * h + 4.0f, 4.0f, h - 8.0f, H - 8.0f, juce::jmax (0.0f, cornerSize - 2.0f));
    else
        g.fillRoundedRectangle (k * h, 0.0f, h, H, cornerSize);
}
