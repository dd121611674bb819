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

void DetachedWebRequest::perform (std::shared_ptr<DetachedWebRequest> self, juce::URL url, Options options)
{
    juce::Thread::setCurrentThreadName (options.threadName);

    auto webStream = std::make_unique<juce::WebInputStream> (url, false);

    if (options.extraHeaders.isNotEmpty())
        webStream->withExtraHeaders (options.extraHeaders);

    if (options.connectionTimeoutMs != 0)
        webStream->withConnectionTimeout (options.connectionTimeoutMs);

    webStream->withNumRedirectsToFollow (5);

    bool abandoned = false;

    {
        // From here on cancel() can interrupt the stream, even during connect.
        const std::lock_guard<std::mutex> guard (self->lock);
        abandoned = self->cancelled.load();
        self->stream = webStream.get();
    }

    Result outcome;

    if (! abandoned)
    {
        const bool connected = webStream->connect (nullptr);
        outcome.statusCode = webStream->getStatusCode();
        outcome.streamOpened = connected && ! webStream->isError() && ! self->cancelled.load();

        if (outcome.streamOpened)
            outcome.headers = webStream->getResponseHeaders();

        if (outcome.streamOpened && (! options.readBodyOnlyOnStatus200 || outcome.statusCode == 200))
        {
            // Read in steps rather than trusting a Content-Length for a buffer size,
            // and stop as soon as the request is abandoned.
            juce::MemoryOutputStream bodyStream (outcome.body, false);
            juce::HeapBlock<char> buffer (65536);

            while (! self->cancelled.load())
            {
                const auto numRead = webStream->read (buffer.get(), 65536);

                if (numRead <= 0)
                    break;

                bodyStream.write (buffer.get(), (size_t) numRead);
            }

            bodyStream.flush();
        }
    }

    {
        const std::lock_guard<std::mutex> guard (self->lock);
        self->stream = nullptr;
    }

    webStream.reset();

    self->result = std::move (outcome);
    self->finished = true;
    self->done.signal();
    --runningThreads;
}
