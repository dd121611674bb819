#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_MAC

#include <functional>
#include <string_view>

/**
    One HTTP GET through libcurl's own interface, handing every chunk of the
    response body to the caller as it arrives.

    It exists because the framework's stream on Linux collects the body in a
    growing memory block and shifts it on every read, which costs far more
    CPU than the transfer itself. Here the body is never copied by this class:
    onData sees libcurl's receive buffer directly.

    The caller decides on the response before any byte of its body is handed
    over: onResponse is called once, on the final response (after redirects),
    when its headers are complete. Declining it ends the transfer without
    reading the body, so an error page or an unwanted whole file never reaches
    the caller.

    Only http and https are spoken, also after a redirect; at most 5 redirects
    are followed. perform() checks shouldContinue at least ten times a second,
    even while the server is silent, so a stop ends the transfer promptly.
    All callbacks run on the thread that calls perform().
*/
class CurlFileTransfer
{
public:
    /** The status line and the length headers of a response. */
    struct Response
    {
        int statusCode = 0;
        juce::int64 contentLength = -1;     // -1 when the server announced none
        juce::String contentRange;          // the Content-Range value, empty when absent
    };

    /** How perform() ended. */
    enum class Result
    {
        complete,       // the body arrived and the response ended cleanly
        declined,       // onResponse declined the response
        writeFailed,    // onData refused a chunk
        stopped,        // shouldContinue returned false
        brokenOff,      // the body was accepted but the connection ended with an error or bytes missing
        unreachable     // no response arrived (no connection, name not found, bad redirect, ...)
    };

    explicit CurlFileTransfer (const juce::URL& address);
    ~CurlFileTransfer();

    /** Called once with the final response; return true to receive its body. */
    std::function<bool (const Response&)> onResponse;

    /** Called for each chunk of the accepted body; return false to end the transfer. */
    std::function<bool (const void* data, size_t size)> onData;

    /** Polled while the transfer runs; the transfer stops when it returns false. */
    std::function<bool()> shouldContinue;

    /** Runs the request to its end. A rangeStart above 0 adds the single header
        "Range: bytes=<rangeStart>-". */
    Result perform (juce::int64 rangeStart);

    /** The final response, once onResponse has been called (statusCode 0 before). */
    const Response& getResponse() const noexcept   { return response; }

private:
    static size_t headerCallback (char* data, size_t size, size_t count, void* user);
    static size_t writeCallback (char* data, size_t size, size_t count, void* user);
    bool handleHeaderLine (std::string_view line);

    const juce::URL url;
    Response response;
    bool headersComplete = false;
    bool bodyAccepted = false;
    bool declined = false;
    bool writeFailed = false;
    bool locationGiven = false;
    int redirectsSeen = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurlFileTransfer)
};

#endif
