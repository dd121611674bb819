#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    A centred label with a translucent progress fill behind its text and an
    optional picture at its right edge; a click on it calls onClick.

    SetProgress may be called from any thread: the values are stored under a
    small lock and shown when the label's own change message arrives on the
    message thread.
*/
class ClickableLabelWithProgressBar  : public juce::Label,
                                       public juce::ChangeBroadcaster,
                                       public juce::ChangeListener
{
public:
    /** Creates the label; the name is also its component ID. */
    ClickableLabelWithProgressBar (const juce::String& name, const juce::String& initialText);
    ~ClickableLabelWithProgressBar() override;

    /** Called with the mouse event when the label is clicked without the mouse moving. */
    std::function<void (const juce::MouseEvent&)> onClick;

    /** Optional picture drawn at the right edge; null by default. */
    juce::Image icon;

    /** Stores the fill fraction (0 to 1) and, when it is not empty, the text to
        show next; then asks for an update on the message thread. Any thread. */
    void SetProgress (double fraction, const juce::String& text);

    /** The fill fraction last stored. */
    double getProgress() const;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::CriticalSection valueLock;
    double progress = 0.0;
    juce::String pendingText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickableLabelWithProgressBar)
};
