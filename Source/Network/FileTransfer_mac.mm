#include "Network/FileTransfer.h"

namespace
{
constexpr int bufferSize = 1 << 16;

/** The header's value, or an empty string when it is absent or longer than any real one. */
juce::String headerValue (const juce::StringPairArray& headers, const juce::String& name)
{
    for (int i = 0; i < headers.size(); ++i)
        if (headers.getAllKeys()[i].equalsIgnoreCase (name))
        {
            const auto value = headers.getAllValues()[i].trim();
            return value.length() <= 512 ? value : juce::String();
        }

    return {};
}

juce::int64 strictLength (const juce::String& text)
{
    const auto value = text.trim();

    if (value.isEmpty() || value.length() > 18 || ! value.containsOnly ("0123456789"))
        return -1;

    return value.getLargeIntValue();
}
}

/** The response being read. The transfer's thread alone creates and releases
    it; cancel() from another thread ends a blocking read at once. */
struct FileTransfer::Impl
{
    juce::CriticalSection lock;
    std::unique_ptr<juce::WebInputStream> stream;
    bool cancelled = false;

    void release()
    {
        std::unique_ptr<juce::WebInputStream> old;
        const juce::ScopedLock sl (lock);
        old = std::move (stream);
    }
};

FileTransfer::FileTransfer (const juce::URL& address)
    : url (address),
      impl (std::make_unique<Impl>())
{
}

FileTransfer::~FileTransfer() = default;

void FileTransfer::cancel()
{
    const juce::ScopedLock sl (impl->lock);
    impl->cancelled = true;

    if (impl->stream != nullptr)
        impl->stream->cancel();
}

FileTransfer::Result FileTransfer::perform (juce::int64 rangeStart, const juce::String& ifRange)
{
    response = {};

    if (! url.toString (false).startsWithIgnoreCase ("http://") && ! url.toString (false).startsWithIgnoreCase ("https://"))
        return Result::unreachable;

    auto newStream = std::make_unique<juce::WebInputStream> (url, false);

    juce::StringArray headers;

    if (rangeStart > 0)
    {
        headers.add ("Range: bytes=" + juce::String (rangeStart) + "-");

        if (ifRange.isNotEmpty() && ifRange.length() <= 512 && ! ifRange.containsAnyOf ("\r\n"))
            headers.add ("If-Range: " + ifRange);
    }

    for (const auto& line : requestHeaders)
        if (isSendableHeaderLine (line))
            headers.add (line);

    if (! headers.isEmpty())
        newStream->withExtraHeaders (headers.joinIntoString ("\r\n"));

    if (timeoutMs > 0)
        newStream->withConnectionTimeout (timeoutMs);

    newStream->withNumRedirectsToFollow (maximumRedirects);
    auto& stream = *newStream;

    {
        const juce::ScopedLock sl (impl->lock);

        if (impl->cancelled)
            return Result::stopped;

        impl->stream = std::move (newStream);
    }

    const auto result = [&]
    {
        const auto keepGoing = [this] { return shouldContinue == nullptr || shouldContinue(); };

        if (! keepGoing())
            return Result::stopped;

        if (! stream.connect (nullptr) || stream.getStatusCode() <= 0)
            return keepGoing() ? Result::unreachable : Result::stopped;

        const auto headers = stream.getResponseHeaders();
        response.statusCode = stream.getStatusCode();
        response.contentLength = strictLength (headerValue (headers, "Content-Length"));
        response.contentRange = headerValue (headers, "Content-Range");
        response.eTag = headerValue (headers, "ETag");
        response.lastModified = headerValue (headers, "Last-Modified");

        if (onResponse != nullptr && ! onResponse (response))
            return Result::declined;

        juce::HeapBlock<char> buffer (bufferSize);
        juce::int64 received = 0;

        for (;;)
        {
            if (! keepGoing())
                return Result::stopped;

            const auto numRead = stream.read (buffer, bufferSize);

            if (numRead > 0)
            {
                received += numRead;

                if (onData != nullptr && ! onData (buffer, (size_t) numRead))
                    return Result::writeFailed;

                continue;
            }

            if (stream.isExhausted())
                break;

            juce::Thread::sleep (5);
        }

        // The framework's stream ends a broken-off body like a finished one:
        // only the announced length tells them apart. A body without a length
        // can never be known to be complete, so it is not taken as complete.
        return response.contentLength >= 0 && received == response.contentLength ? Result::complete
                                                                                  : Result::brokenOff;
    }();

    impl->release();
    return result;
}
