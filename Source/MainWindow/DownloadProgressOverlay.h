#pragma once

#include <functional>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Install/DownloadSnapshot.h"
#include "MainWindow/ClickableLabelWithProgressBar.h"

/**
    The view of a running download: a dark overlay over the whole interface
    with the centred progress line, filled as far as the download has got.
    It shows the snapshots it is given and nothing else; a click on the line
    asks, through onStopRequested, for the download to be stopped.
*/
class DownloadProgressOverlay  : public juce::Component
{
public:
    DownloadProgressOverlay();
    ~DownloadProgressOverlay() override;

    /** Covers the parent and fades in. */
    void open (juce::Component& parent);

    /** Shows where the download stands. Message thread. */
    void show (const DownloadSnapshot& snapshot);

    /** Fades out and hides; nothing when already hidden. */
    void close();

    /** Called when the progress line is clicked. */
    std::function<void()> onStopRequested;

    /** The centred progress line. */
    ClickableLabelWithProgressBar& getProgressLabel() noexcept    { return *progressLabel; }

    /** Milliseconds of the fade in and out. */
    static constexpr int fadeMilliseconds = 200;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<ClickableLabelWithProgressBar> progressLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadProgressOverlay)
};
