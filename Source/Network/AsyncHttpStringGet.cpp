#include "Network/AsyncHttpStringGet.h"
#include "Network/DetachedWebRequest.h"

AsyncHttpStringGet::AsyncHttpStringGet (const juce::String& addressToFetch,
                                        std::function<void (const juce::String&)> replyHandler,
                                        int timeoutInSeconds,
                                        size_t replyLimit)
    : juce::Thread ("AsyncHttpGet"),
      onReply (std::move (replyHandler)),
      address (addressToFetch),
      timeoutSeconds (timeoutInSeconds),
      maximumReplyBytes (replyLimit),
      request (std::make_shared<DetachedWebRequest>())
{
    addActionListener (this);
    elapsedSeconds = 0;
    startThread (juce::Thread::Priority::normal);
    startTimer (1000);
}

AsyncHttpStringGet::~AsyncHttpStringGet()
{
    // Abandon the network call first: the worker, which only waits for it in
    // short steps, then leaves at once, so the wait without a limit is short.
    signalThreadShouldExit();
    request->cancel();
    stopThread (-1);
    stopTimer();
    removeActionListener (this);
}

void AsyncHttpStringGet::run()
{
    if (address.isEmpty() || ! address.substring (0, 4).equalsIgnoreCase ("http"))
        return;

    DetachedWebRequest::Options options;
    options.extraHeaders = userAgentHeader;
    options.connectionTimeoutMs = timeoutSeconds * 1000;
    options.readBodyOnlyOnStatus200 = true;
    options.maximumBodyBytes = maximumReplyBytes;
    options.threadName = getThreadName();

    const auto* result = request->fetchFor (*this, juce::URL (address), options);

    if (result == nullptr)
        return;

    if (result->statusCode == 200)
        sendActionMessage (juce::String::createStringFromData (result->body.getData(), (int) result->body.getSize()));
    else
        sendActionMessage ("Error " + juce::String (result->statusCode));
}

void AsyncHttpStringGet::actionListenerCallback (const juce::String& message)
{
    stopTimer();
    deliver (message);
}

void AsyncHttpStringGet::timerCallback()
{
    ++elapsedSeconds;

    if (elapsedSeconds >= timeoutSeconds)
    {
        // The timer stops before the handler runs: the handler may replace and
        // so destroy this object.
        stopTimer();
        deliver ("Error TIMEOUT");
    }
}

void AsyncHttpStringGet::deliver (const juce::String& text)
{
    // Called through a copy, so that a handler which destroys this object (by
    // starting the next request in its place) does not pull the function out
    // from under its own call.
    if (auto handler = onReply)
        handler (text);
}
