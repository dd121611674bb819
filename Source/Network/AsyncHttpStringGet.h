#pragma once

#include <functional>
#include <memory>
#include <juce_events/juce_events.h>

#include "Common/MessageThreadPost.h"

class DetachedWebRequest;

/** What a text request ended with, handed over as a value. */
struct TextReply
{
    enum class Status
    {
        ok,             ///< status 200: body holds the whole body
        httpError,      ///< another status: statusCode says which; no body
        timedOut,       ///< no reply within the time-out (or none that could be used)
        certificateInvalid, ///< the https server's certificate could not be verified
        tooLarge        ///< the body was over the limit (reported only when asked for)
    };

    Status status = Status::timedOut;
    int statusCode = 0;     ///< the HTTP status for ok and httpError; 0 otherwise
    juce::String body;      ///< the body for ok; empty otherwise
    juce::MemoryBlock bytes;    ///< the body for ok, as the bytes received

    bool isOk() const noexcept      { return status == Status::ok; }
};

/**
    Fetches one web document as text in the background and hands the outcome
    to a reply handler on the message thread, as a TextReply.

    The object starts working in its constructor. The handler receives the
    whole body for status 200 (ok), the status code for any other status
    (httpError), and timedOut when timeoutSeconds timer ticks (one a second)
    have passed before a reply was delivered. The time-out does not stop the
    fetch: a reply that arrives later is still delivered, so the handler may
    be called twice. A request that never gets a stream (refused, unreachable,
    not an http or https address, a body over the limit) reports only the
    time-out; except that an https server whose certificate fails is
    reported at once (certificateInvalid), and a body over the limit too
    (tooLarge) when reportTooLarge is set.

    Every request carries the header "User-Agent: OzmDownloader".

    Create and destroy it on the message thread. Destroying it drops any reply
    not yet delivered (the handler is then never called) and returns at once,
    even while the server stalls: the network call is abandoned and its
    detached thread never touches this object again.
*/
class AsyncHttpStringGet  : private juce::Timer
{
public:
    using ReplyHandler = std::function<void (const TextReply&)>;

    /** Starts fetching the address; the time-out is given in seconds. A body
        longer than maximumReplyBytes fails the request: nothing is delivered
        for it, so only the time-out reports. */
    AsyncHttpStringGet (const juce::String& address,
                        ReplyHandler onReply,
                        int timeoutSeconds,
                        size_t maximumReplyBytes = textReplyLimit,
                        bool reportTooLarge = false);

    /** The limit of a reply that is not a catalogue (a counter reply). */
    static constexpr size_t textReplyLimit = 1024 * 1024;

    /** The limit of the catalogue reply. */
    static constexpr size_t catalogueReplyLimit = 16 * 1024 * 1024;

    /** Abandons the request; returns at once. */
    ~AsyncHttpStringGet() override;

    /** The reply handler, called on the message thread. */
    ReplyHandler onReply;

    /** The address being fetched. */
    const juce::String address;

    /** Seconds until the time-out is reported. */
    const int timeoutSeconds;

    /** The longest body accepted. */
    const size_t maximumReplyBytes;

    /** Timer ticks since construction (the time-out counts them). */
    int elapsedSeconds = 0;

    /** True once the network request has ended and its reply, if any, is on
        its way to the message thread. */
    bool isFinished() const noexcept;

    /** The header line every request sends. */
    static constexpr const char* userAgentHeader = "User-Agent: OzmDownloader\r\n";

private:
    void timerCallback() override;
    void deliver (const TextReply& reply);

    std::shared_ptr<DetachedWebRequest> request;
    MessageThreadPost posts;

    JUCE_DECLARE_NON_COPYABLE (AsyncHttpStringGet)
};
