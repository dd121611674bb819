#pragma once

#include <functional>
#include <memory>
#include <juce_core/juce_core.h>

/**
    One HTTP GET, handing every chunk of the response body to the caller as it
    arrives: the downloads' transfer of a file, and the transfer behind every
    background request (the catalogue, the pictures).

    The caller decides on the response before any byte of its body is handed
    over: onResponse is called once, on the final response (after redirects),
    when its headers are complete. Declining it ends the transfer without
    reading the body, so an error page or an unwanted whole file never reaches
    the caller.

    Only http and https are spoken, also after a redirect; at most
    maximumRedirects redirects are followed, and a transfer that begins on
    https follows redirects to https only. An https server's certificate is
    verified (peer and host name) against the system's store and the CA file
    named by TARNWICK_CA_FILE, if any; a certificate that fails ends the
    transfer as certificateInvalid, before any request is sent. perform() checks shouldContinue
    at least ten times a second, even while the server is silent, so a stop
    ends the transfer promptly, and a stop never waits for a name lookup to
    finish. All callbacks run on the
    thread that calls perform().

    One form on every platform, over libcurl's own interface (FileTransfer_curl.cpp;
    macOS ships libcurl with the system). The framework's web stream is not
    used: on Linux it collects the body in a growing memory block, which costs
    far more CPU than the transfer, and waits 100 ms before it first looks at
    a new connection; on macOS it would bring rules of its own (redirects, a
    body without a length) that no test here runs.
*/
class FileTransfer
{
public:
    /** The status line and the headers of a response that the caller needs. */
    struct Response
    {
        int statusCode = 0;
        juce::int64 contentLength = -1;     // -1 when the server announced none or one that does not fit
        juce::String contentRange;          // the Content-Range value, empty when absent
        juce::String eTag;                  // the ETag value, empty when absent
        juce::String lastModified;          // the Last-Modified value, empty when absent
    };

    /** Redirects followed before the transfer fails. */
    static constexpr int maximumRedirects = 5;

    /** How perform() ended. */
    enum class Result
    {
        complete,       // the body arrived and the response ended cleanly
        declined,       // onResponse declined the response
        writeFailed,    // onData refused a chunk
        stopped,        // shouldContinue returned false
        brokenOff,      // the body was accepted but the connection ended with an error or bytes missing
        unreachable,    // no response arrived (no connection, name not found, bad redirect, ...)
        certificateInvalid  // the https server's certificate could not be verified: nothing was exchanged
    };

    /** The environment variable naming a file of further CA certificates
        (PEM) that https servers are verified against, besides the system's. */
    static constexpr const char* caFileVariable = "TARNWICK_CA_FILE";

    explicit FileTransfer (const juce::URL& address);
    ~FileTransfer();

    /** Called once with the final response; return true to receive its body. */
    std::function<bool (const Response&)> onResponse;

    /** Called for each chunk of the accepted body; return false to end the transfer. */
    std::function<bool (const void* data, size_t size)> onData;

    /** Polled while the transfer runs; the transfer stops when it returns false. */
    std::function<bool()> shouldContinue;

    /** Header lines sent besides those perform() adds, each "Name: value". A
        line holding a line break, or longer than 1 KB, is not sent. */
    juce::StringArray requestHeaders;

    /** Above 0: the transfer gives up when no connection is made within this
        many milliseconds, or when fewer than 100 bytes a second arrive for as
        long. 0: only shouldContinue ends a silent transfer. */
    int timeoutMs = 0;

    /** True for a header line requestHeaders may send. */
    static bool isSendableHeaderLine (const juce::String& line);

    /** Runs the request to its end. A rangeStart above 0 adds the header
        "Range: bytes=<rangeStart>-", and a non-empty ifRange the header
        "If-Range: <ifRange>" with it. */
    Result perform (juce::int64 rangeStart, const juce::String& ifRange = {});

    /** Does nothing: perform() sees a stop through shouldContinue within a
        tenth of a second, also during a name lookup, so no blocking wait needs
        ending from another thread. Kept so that callers stay unchanged. */
    void cancel();

    /** The final response, once onResponse has been called (statusCode 0 before). */
    const Response& getResponse() const noexcept   { return response; }

private:
    struct Impl;
    friend struct Impl;

    const juce::URL url;
    Response response;
    std::unique_ptr<Impl> impl;     // null: perform() keeps its state (an Impl) on its own stack

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileTransfer)
};
