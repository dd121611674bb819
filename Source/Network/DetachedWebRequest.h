#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <juce_core/juce_core.h>

class FileTransfer;

/**
    One HTTP GET performed on a detached thread that owns everything it touches.

    A blocked network call can take a moment to notice a cancellation, longer
    than its owner may wait when it is destroyed. So AsyncHttpStringGet and
    PictureQueue start one of these and, when they go, cancel it and leave at
    once: the detached thread shares only this object (through a shared
    pointer) and ends by itself once the network call returns. Its result
    reaches the owner through the owner's MessageThreadPost, from
    Options::processResult.

    The request goes through FileTransfer: only http and https addresses are
    fetched, also after a redirect, and at most FileTransfer::maximumRedirects
    redirects are followed. The body is taken in pieces up to a limit: a longer body (or an
    announced length beyond it) ends the request as failed, so an endless body
    cannot grow memory.

    Create it with std::make_shared, start it once, then poll or wait for it.
    cancel() may be called from any thread at any time, before or after start().
*/
class DetachedWebRequest  : public std::enable_shared_from_this<DetachedWebRequest>
{
public:
    /** Body limits: a catalogue, a picture and any other text reply. */
    static constexpr size_t catalogueLimit = 16 * 1024 * 1024,
                            pictureLimit   = 8 * 1024 * 1024,
                            textReplyLimit = 1024 * 1024;

    struct Result;

    /** What a request is sent with. */
    struct Options
    {
        /** Extra header lines, each ending with "\r\n". */
        juce::String extraHeaders;

        /** Above 0: the request fails when no connection is made within this
            many milliseconds, or when fewer than 100 bytes a second arrive for
            as long. */
        int connectionTimeoutMs = 0;

        /** When set, the body is read only when the status is 200. */
        bool readBodyOnlyOnStatus200 = false;

        /** The most body bytes accepted; a longer body fails the request. */
        size_t maximumBodyBytes = textReplyLimit;

        /** Called on the detached thread before the request is sent, unless
            the request was cancelled; the header lines it returns (each
            ending with "\r\n") are added to extraHeaders. The place for work
            that decides what to ask for (such as reading a kept copy) and
            must not run on its owner's thread. */
        std::function<juce::String()> prepareRequest;

        /** Called on the detached thread with the result, whether or not a
            stream was opened, unless the request was cancelled, and before
            the request counts as finished: the place for work on the body
            (such as decoding) that must not run on its owner's thread. */
        std::function<void (Result&)> processResult;

        /** Name of the detached thread. */
        juce::String threadName { "DetachedWebRequest" };
    };

    /** The outcome; complete once isFinished() returns true. */
    struct Result
    {
        /** False when no stream could be opened (refused, unreachable, broken
            before the headers, not http or https, too many redirects) or the
            body was longer than the limit. */
        bool streamOpened = false;

        /** The body was longer than Options::maximumBodyBytes; reading stopped there. */
        bool bodyTooLarge = false;

        /** The https server's certificate could not be verified; no stream was opened. */
        bool certificateInvalid = false;

        /** The response status; meaningful when streamOpened is set. */
        int statusCode = 0;

        /** The body bytes received (all of them, or up to a broken transfer). */
        juce::MemoryBlock body;

        /** The response's ETag and Last-Modified values (after redirects); empty when absent. */
        juce::String eTag, lastModified;
    };

    DetachedWebRequest() = default;
    ~DetachedWebRequest();

    /** Starts the request on a detached thread. Does nothing when the request was
        cancelled or started before. Returns true when a thread was started. */
    bool start (const juce::URL& url, const Options& options);

    /** Waits up to the given time (-1: for ever) for the request to finish or be
        cancelled; returns true when it has finished or been cancelled. */
    bool waitForCompletion (int timeoutMs);

    /** True once the detached thread has stored its result. */
    bool isFinished() const noexcept { return finished.load(); }

    /** True once cancel() has been called. */
    bool isCancelled() const noexcept { return cancelled.load(); }

    /** The outcome. Only to be read after isFinished() returned true. */
    const Result& getResult() const noexcept { return result; }

    /** Abandons the request: interrupts a blocking connect or read and wakes
        anyone waiting. The detached thread then ends on its own. */
    void cancel();

    /** The number of detached request threads still running in the process. */
    static int getNumRunningThreads() noexcept;

    /** True for an address that begins with "http://" or "https://", in any letter case. */
    static bool isHttpAddress (const juce::String& address);

private:
    static void perform (std::shared_ptr<DetachedWebRequest> self, juce::URL url, Options options);

    std::mutex lock;                       // guards transfer and started
    FileTransfer* transfer = nullptr;
    bool started = false;

    std::atomic<bool> cancelled { false }, finished { false };
    juce::WaitableEvent done { true };
    Result result;

    static std::atomic<int> runningThreads;

    JUCE_DECLARE_NON_COPYABLE (DetachedWebRequest)
};
