#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <juce_core/juce_core.h>

/**
    One HTTP GET performed on a detached thread that owns everything it touches.

    A blocked network call (a stalled connect or read) can take up to about a
    second to notice a cancellation, longer than a worker's owner may wait when
    it is destroyed. So the worker threads of AsyncHttpStringGet and
    AsyncImageDownloader do not talk to the network themselves: they start one
    of these, wait for it in short steps and, when they are asked to stop,
    cancel it and leave at once. The detached thread shares only this object
    (through a shared pointer) and ends by itself once the network call returns.

    Create it with std::make_shared, start it once, then poll or wait for it.
    cancel() may be called from any thread at any time, before or after start().
*/
class DetachedWebRequest  : public std::enable_shared_from_this<DetachedWebRequest>
{
public:
    /** What a request is sent with. */
    struct Options
    {
        /** Extra header lines, each ending with "\r\n". */
        juce::String extraHeaders;

        /** Connection time-out in milliseconds; 0 keeps the framework's default. */
        int connectionTimeoutMs = 0;

        /** When set, the body is read only when the status is 200. */
        bool readBodyOnlyOnStatus200 = false;

        /** Name of the detached thread. */
        juce::String threadName { "DetachedWebRequest" };
    };

    /** The outcome; complete once isFinished() returns true. */
    struct Result
    {
        /** False when no stream could be opened (refused, unreachable, broken before the headers). */
        bool streamOpened = false;

        /** The response status; meaningful when streamOpened is set. */
        int statusCode = 0;

        /** The body bytes received (all of them, or up to a broken transfer). */
        juce::MemoryBlock body;

        /** The response's header fields (of the last response after redirects). */
        juce::StringPairArray headers;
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

    /** Starts the request and waits for it on behalf of a worker thread,
        abandoning it as soon as that thread is asked to stop. Returns the
        result when a response stream was opened and the worker may go on,
        otherwise null. */
    const Result* fetchFor (juce::Thread& worker, const juce::URL& url, const Options& options);

    /** The number of detached request threads still running in the process. */
    static int getNumRunningThreads() noexcept;

private:
    static void perform (std::shared_ptr<DetachedWebRequest> self, juce::URL url, Options options);

    std::mutex lock;                       // guards stream and started
    juce::WebInputStream* stream = nullptr;
    bool started = false;

    std::atomic<bool> cancelled { false }, finished { false };
    juce::WaitableEvent done { true };
    Result result;

    static std::atomic<int> runningThreads;

    JUCE_DECLARE_NON_COPYABLE (DetachedWebRequest)
};
