/*
 * Runs one web request on a detached thread and hands back its outcome through shared state.
 * start() launches perform(), which holds a shared pointer to the object, so the owner may let go
 * while the transfer still runs. The atomic flags and the event carry completion and cancellation
 * between the threads, and the mutex covers the one-time start and the pointer to the running
 * transfer. The result is stored before the finished flag is set, so readers must check that flag
 * first.
 */
#include "Network/DetachedWebRequest.h"
#include "Network/FileTransfer.h"

#include <thread>

std::atomic<int> DetachedWebRequest::runningThreads { 0 };

DetachedWebRequest::~DetachedWebRequest() = default;

bool DetachedWebRequest::start (const juce::URL& url, const Options& options)
{
    {
        // Checking and setting started under one lock lets only one of two simultaneous calls
        // launch a thread.
        const std::lock_guard<std::mutex> guard (lock);

        if (started || cancelled.load())
            return false;

        started = true;
    }

    // Counted before the thread exists, so its own decrement at the end cannot come first and take
    // the count below zero.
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

    // The event is manual-reset, so one signal releases every waiter, including later ones. The
    // flags are read again because the wait may simply have timed out.
    done.wait ((double) timeoutMs);
    return finished.load() || cancelled.load();
}

void DetachedWebRequest::cancel()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Set under the lock that perform() holds while it checks the flag and publishes its
        // transfer: either perform() sees the flag and does not begin, or the pointer is found
        // here. The transfer itself stops through shouldContinue, which reads this flag.
        cancelled = true;

        if (transfer != nullptr)
            transfer->cancel();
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

namespace
{
    bool isRedirect (int status) noexcept
    {
        // 304 is not listed, so a "not modified" reply still counts as a response.
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }
}

void DetachedWebRequest::perform (std::shared_ptr<DetachedWebRequest> self, juce::URL url, Options options)
{
    juce::Thread::setCurrentThreadName (options.threadName);

    if (options.prepareRequest != nullptr && ! self->cancelled.load())
        options.extraHeaders += options.prepareRequest();

    Result outcome;

    if (isHttpAddress (url.toString (false)))
    {
        // Stays at stopped when a cancellation comes before the transfer begins, which keeps
        // streamOpened false.
        auto ended = FileTransfer::Result::stopped;

        {
            FileTransfer request (url);
            request.timeoutMs = options.connectionTimeoutMs;
            request.shouldContinue = [&self] { return ! self->cancelled.load(); };

            for (const auto& line : juce::StringArray::fromLines (options.extraHeaders))
                if (line.isNotEmpty())
                    request.requestHeaders.add (line);

            // The body grows through a stream, which enlarges its block in
            // large steps rather than once per piece, and trims it to what was
            // written when it goes.
            juce::MemoryOutputStream bodyStream (outcome.body, false);

            request.onResponse = [&] (const FileTransfer::Response& response)
            {
                outcome.statusCode = response.statusCode;
                outcome.eTag = response.eTag;
                outcome.lastModified = response.lastModified;

                // A body announced longer than the limit is not even begun.
                if (response.contentLength > (juce::int64) options.maximumBodyBytes)
                {
                    outcome.bodyTooLarge = true;
                    return false;
                }

                // A declined status, such as 404, still leaves streamOpened true, with its code
                // and an empty body.
                return ! options.readBodyOnlyOnStatus200 || response.statusCode == 200;
            };

            request.onData = [&] (const void* data, size_t size)
            {
                // Subtracting cannot wrap, since the stored size never exceeds the limit. With a
                // limit of 1000 and 900 bytes held, a chunk of 100 fits and one of 101 ends the
                // transfer.
                if (size > options.maximumBodyBytes - (size_t) bodyStream.getDataSize())
                {
                    outcome.bodyTooLarge = true;
                    return false;
                }

                return bodyStream.write (data, size);
            };

            bool begun = false;

            {
                // From here on cancel() reaches the transfer.
                const std::lock_guard<std::mutex> guard (self->lock);
                begun = ! self->cancelled.load();

                if (begun)
                    self->transfer = &request;
            }

            if (begun)
            {
                // Runs without the lock, or cancel() would block until the transfer ended.
                ended = request.perform (0);

                const std::lock_guard<std::mutex> guard (self->lock);
                // Cleared under the lock before request is destroyed, so cancel() cannot reach a
                // dead object.
                self->transfer = nullptr;
            }
        }

        // A response arrived, and it is not a redirect left over when the
        // redirects ran out. A body broken off keeps what arrived.
        outcome.certificateInvalid = ended == FileTransfer::Result::certificateInvalid;
        outcome.streamOpened = ended != FileTransfer::Result::unreachable
                                && ! outcome.certificateInvalid
                                && ended != FileTransfer::Result::stopped
                                && ! outcome.bodyTooLarge
                                && outcome.statusCode > 0
                                && ! isRedirect (outcome.statusCode);

        if (outcome.bodyTooLarge)
            outcome.body.reset();
    }

    if (! self->cancelled.load() && options.processResult != nullptr)
        options.processResult (outcome);

    self->result = std::move (outcome);
    self->finished = true;
    self->done.signal();
    --runningThreads;
}
