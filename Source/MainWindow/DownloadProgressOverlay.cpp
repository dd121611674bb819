/*
 * Relays download snapshots to a centred progress line and passes clicks on it to the owner,
 * fading the whole overlay in and out around that.
 */
#include "MainWindow/DownloadProgressOverlay.h"

DownloadProgressOverlay::DownloadProgressOverlay()
    : progressLabel (std::make_unique<ClickableLabelWithProgressBar> ("ProgressBar", "Downloading"))
{
    addAndMakeVisible (*progressLabel);

    progressLabel->onClick = [this] (const juce::MouseEvent&)
    {
        if (onStopRequested != nullptr)
            onStopRequested();
    };
}

DownloadProgressOverlay::~DownloadProgressOverlay() = default;

void DownloadProgressOverlay::open (juce::Component& parent)
{
    setBounds (parent.getLocalBounds());
    parent.addAndMakeVisible (*this);
    toFront (false);
    // Starting from zero alpha is what makes the animation to 1.0 a fade; the target bounds equal
    // the current ones, so nothing moves.
    setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().animateComponent (this, getBounds(), 1.0f, fadeMilliseconds, false, 1.0, 1.0);
}

void DownloadProgressOverlay::show (const DownloadSnapshot& snapshot)
{
    progressLabel->SetProgress (snapshot.progress, snapshot.caption);
}

void DownloadProgressOverlay::close()
{
    if (isVisible())
        juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeMilliseconds);
}

void DownloadProgressOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xe0000000));
}

void DownloadProgressOverlay::resized()
{
    // The line keeps its 800 x 60 size whatever the overlay measures.
    progressLabel->setBounds (getLocalBounds().withSizeKeepingCentre (800, 60));
}
