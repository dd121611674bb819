#pragma once

#include <functional>
#include <memory>
#include <juce_events/juce_events.h>

class DetachedWebRequest;

/**
    Fetches one web document as text in the background and hands the outcome
    to a reply handler on the message thread.

    The object starts working in its constructor. The handler receives the
    whole body for status 200, "Error " followed by the status code for any
    other status, and "Error TIMEOUT" when timeoutSeconds timer ticks (one a
    second) have passed before a reply was delivered. The time-out does not
    stop the fetch: a reply that arrives later is still delivered, so the
    handler may be called twice. A request that never gets a stream (refused,
    unreachable, not an http or https address) reports only "Error TIMEOUT".

    Every request carries the header "User-Agent: OzmDownloader".

    Create and destroy it on the message thread. Destroying it drops any reply
    not yet delivered (the handler is then never called) and returns at once,
    even while the server stalls: the network call is abandoned and its
    detached thread never touches this object again.
*/
class AsyncHttpStringGet  : public juce::Thread,
                            public juce::ActionBroadcaster,
                            public juce::ActionListener,
                            public juce::Timer
{
public:
    /** Starts fetching the address; the time-out is given in seconds. A body
        longer than maximumReplyBytes fails the request: nothing is delivered
        for it, so only the time-out reports. */
    AsyncHttpStringGet (const juce::String& address,
                        std::function<void (const juce::String&)> onReply,
                        int timeoutSeconds,
                        size_t maximumReplyBytes = textReplyLimit);

    /** The limit of a reply that is not a catalogue (a counter reply). */
    static constexpr size_t textReplyLimit = 1024 * 1024;

    /** The limit of the catalogue reply. */
    static constexpr size_t catalogueReplyLimit = 16 * 1024 * 1024;

    /** Stops the worker and the timer; returns at once. */
    ~AsyncHttpStringGet() override;

    /** The reply handler, called on the message thread. */
    std::function<void (const juce::String&)> onReply;

    /** The address being fetched. */
    const juce::String address;

    /** Seconds until "Error TIMEOUT" is reported. */
    const int timeoutSeconds;

    /** The longest body accepted. */
    const size_t maximumReplyBytes;

    /** Timer ticks since construction (the time-out counts them). */
    int elapsedSeconds = 0;

    /** The header line every request sends. */
    static constexpr const char* userAgentHeader = "User-Agent: OzmDownloader\r\n";

    //==============================================================================
    /** @internal */
    void run() override;
    /** @internal */
    void actionListenerCallback (const juce::String& message) override;
    /** @internal */
    void timerCallback() override;

private:
    void deliver (const juce::String& text);

    std::shared_ptr<DetachedWebRequest> request;

    JUCE_DECLARE_NON_COPYABLE (AsyncHttpStringGet)
};
