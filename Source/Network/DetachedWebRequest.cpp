#include "Network/DetachedWebRequest.h"

#include <thread>

std::atomic<int> DetachedWebRequest::runningThreads { 0 };

DetachedWebRequest::~DetachedWebRequest() = default;

bool DetachedWebRequest::start (const juce::URL& url, const Options& options)
{
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (started || cancelled.load())
            return false;

        started = true;
    }

    ++runningThreads;

    try
    {
        std::thread (&DetachedWebRequest::perform, shared_from_this(), url, options).detach();
        return true;
    }
    catch (...)
    {
        // No thread could be made: the request ends without a stream.
        --runningThreads;
        finished = true;
        done.signal();
        return false;
    }
}

bool DetachedWebRequest::waitForCompletion (int timeoutMs)
{
    if (finished.load() || cancelled.load())
        return true;

    done.wait ((double) timeoutMs);
    return finished.load() || cancelled.load();
}

const DetachedWebRequest::Result* DetachedWebRequest::fetchFor (juce::Thread& worker, const juce::URL& url, const Options& options)
{
    if (! start (url, options))
        return nullptr;

    // Short waits, so that a worker being stopped is let go at once.
    while (! waitForCompletion (20))
    {
        if (worker.threadShouldExit())
        {
            cancel();
            return nullptr;
        }
    }

    if (worker.threadShouldExit() || ! isFinished() || ! result.streamOpened)
        return nullptr;

    return &result;
}

void DetachedWebRequest::cancel()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        cancelled = true;

        if (stream != nullptr)
            stream->cancel();
    }

    done.signal();
}

int DetachedWebRequest::getNumRunningThreads() noexcept
{
    return runningThreads.load();
}

bool DetachedWebRequest::isHttpAddress (const juce::String& address)
{
    return address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://");
}

juce::String DetachedWebRequest::resolveRedirect (const juce::String& from, const juce::String& location)
{
    const auto target = location.trim();
    const auto schemeEnd = target.indexOfChar (':');
    const auto firstSlash = target.indexOfChar ('/');

    // "scheme:..." with the colon before any slash is absolute, whatever the scheme.
    if (schemeEnd > 0 && (firstSlash < 0 || schemeEnd < firstSlash))
        return target;

    const auto fromScheme = from.upToFirstOccurrenceOf ("://", false, false);
    const auto afterScheme = from.fromFirstOccurrenceOf ("://", false, false);

    if (target.startsWith ("//"))
        return fromScheme + ":" + target;

    const auto hostEnd = afterScheme.indexOfAnyOf ("/?#");
    const auto host = hostEnd < 0 ? afterScheme : afterScheme.substring (0, hostEnd);
    const auto origin = fromScheme + "://" + host;

    if (target.startsWithChar ('/'))
        return origin + target;

    auto path = hostEnd < 0 ? juce::String ("/") : afterScheme.substring (hostEnd);
    path = path.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    return origin + path.upToLastOccurrenceOf ("/", true, false) + target;
}

namespace
{
    bool isRedirect (int status) noexcept
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }
}

void DetachedWebRequest::perform (std::shared_ptr<DetachedWebRequest> self, juce::URL url, Options options)
{
    juce::Thread::setCurrentThreadName (options.threadName);

    if (options.prepareRequest != nullptr && ! self->cancelled.load())
        options.extraHeaders += options.prepareRequest();

    Result outcome;
    std::unique_ptr<juce::WebInputStream> webStream;
    auto address = url.toString (true);

    // Redirects are followed here, one request per hop, so that every address
    // is checked to be http or https before anything is sent to it.
    for (int hop = 0; hop <= maximumRedirects && ! self->cancelled.load(); ++hop)
    {
        if (! isHttpAddress (address))
            break;

        webStream = std::make_unique<juce::WebInputStream> (hop == 0 ? url : juce::URL (address), false);

        if (options.extraHeaders.isNotEmpty())
            webStream->withExtraHeaders (options.extraHeaders);

        if (options.connectionTimeoutMs != 0)
            webStream->withConnectionTimeout (options.connectionTimeoutMs);

        webStream->withNumRedirectsToFollow (0);

        {
            // From here on cancel() can interrupt the stream, even during connect.
            const std::lock_guard<std::mutex> guard (self->lock);

            if (self->cancelled.load())
                break;

            self->stream = webStream.get();
        }

        const bool connected = webStream->connect (nullptr) && ! webStream->isError() && ! self->cancelled.load();
        const auto status = webStream->getStatusCode();

        if (connected && isRedirect (status))
        {
            const auto location = webStream->getResponseHeaders().getValue ("Location", {});

            {
                const std::lock_guard<std::mutex> guard (self->lock);
                self->stream = nullptr;
            }

            webStream.reset();

            if (location.isEmpty() || hop == maximumRedirects)
                break;

            address = resolveRedirect (address, location);
            continue;
        }

        outcome.statusCode = status;
        outcome.streamOpened = connected;

        if (connected)
            outcome.headers = webStream->getResponseHeaders();

        break;
    }

    if (outcome.streamOpened && (! options.readBodyOnlyOnStatus200 || outcome.statusCode == 200))
    {
        // Read in steps rather than trusting a Content-Length for a buffer size,
        // stop as soon as the request is abandoned, and give up on a body
        // longer than the limit. The body grows through a stream, which
        // enlarges its block in large steps rather than once per read.
        constexpr int step = 65536;
        juce::HeapBlock<char> buffer (step);

        {
            juce::MemoryOutputStream bodyStream (outcome.body, false);

            while (! self->cancelled.load())
            {
                const auto numRead = webStream->read (buffer.get(), step);

                if (numRead <= 0)
                    break;

                if ((size_t) numRead > options.maximumBodyBytes - (size_t) bodyStream.getDataSize())
                {
                    outcome.bodyTooLarge = true;
                    outcome.streamOpened = false;
                    break;
                }

                bodyStream.write (buffer.get(), (size_t) numRead);
            }
        }   // the stream trims the block to what was written

        if (outcome.bodyTooLarge)
            outcome.body.reset();
    }

    {
        const std::lock_guard<std::mutex> guard (self->lock);
        self->stream = nullptr;
    }

    webStream.reset();

    if (! self->cancelled.load() && options.processResult != nullptr)
        options.processResult (outcome);

    self->result = std::move (outcome);
    self->finished = true;
    self->done.signal();
    --runningThreads;
}
