/*
 * Carries progress from the calling thread to the screen: SetProgress stores the values and sends
 * a change message, and the label, registered as its own listener, then takes over the text and
 * repaints. Painting reads the fraction through the same lock.
 */
#include "MainWindow/ClickableLabelWithProgressBar.h"

ClickableLabelWithProgressBar::ClickableLabelWithProgressBar (const juce::String& name, const juce::String& initialText)
    : juce::Label (name, initialText)
{
    setComponentID (name);
    setJustificationType (juce::Justification::centred);
    // A solid background would be painted over the progress fill, since paint draws the label
    // last.
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
    addChangeListener (this);
}

ClickableLabelWithProgressBar::~ClickableLabelWithProgressBar()
{
    removeChangeListener (this);
}

void ClickableLabelWithProgressBar::SetProgress (double fraction, const juce::String& text)
{
    {
        const juce::ScopedLock sl (valueLock);
        progress = fraction;

        // An empty text keeps the previous one, so a caller can move the bar alone.
        if (text.isNotEmpty())
            pendingText = text;
    }

    sendChangeMessage();
}

double ClickableLabelWithProgressBar::getProgress() const
{
    const juce::ScopedLock sl (valueLock);
    return progress;
}

void ClickableLabelWithProgressBar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != this)
        return;

    juce::String text;
    {
        const juce::ScopedLock sl (valueLock);
        // Copied out so that setText runs without the lock held.
        text = pendingText;
    }

    if (text.isNotEmpty())
        setText (text, juce::dontSendNotification);

    repaint();
}

void ClickableLabelWithProgressBar::mouseUp (const juce::MouseEvent& e)
{
    if (e.getPosition() == e.getMouseDownPosition() && onClick != nullptr)
        onClick (e);
}

void ClickableLabelWithProgressBar::paint (juce::Graphics& g)
{
    const auto fraction = getProgress();

    if (fraction > 0.0)
    {
        g.setColour (juce::Colours::lightblue.withAlpha ((juce::uint8) 0x80));
        // A fraction of 0.5 on a label 800 pixels wide fills 400.
        g.fillRect (0, 0, (int) std::floor (getWidth() * fraction), getHeight());
    }

    if (icon.isValid())
        g.drawImage (icon, getWidth() - icon.getWidth(), 0, icon.getWidth(), getHeight(),
                     0, 0, icon.getWidth(), icon.getHeight());

    juce::Label::paint (g);
}
