#include "Network/AsyncHttpStringGet.h"
#include "Network/DetachedWebRequest.h"

AsyncHttpStringGet::AsyncHttpStringGet (const juce::String& addressToFetch,
                                        ReplyHandler replyHandler,
                                        int timeoutInSeconds,
                                        size_t replyLimit,
                                        bool reportTooLarge)
    : onReply (std::move (replyHandler)),
      address (addressToFetch),
      timeoutSeconds (timeoutInSeconds),
      maximumReplyBytes (replyLimit),
      request (std::make_shared<DetachedWebRequest>())
{
    startTimer (1000);

    if (! DetachedWebRequest::isHttpAddress (address))
        return;

    DetachedWebRequest::Options options;
    options.extraHeaders = userAgentHeader;
    options.connectionTimeoutMs = timeoutSeconds * 1000;
    options.readBodyOnlyOnStatus200 = true;
    options.maximumBodyBytes = maximumReplyBytes;
    options.threadName = "AsyncHttpGet";

    // Runs on the request's detached thread; the reply travels to the
    // message thread by value and is dropped there if this object has gone.
    options.processResult = [this, reportTooLarge, post = posts.poster()] (DetachedWebRequest::Result& result)
    {
        TextReply reply;
        reply.statusCode = result.statusCode;

        if (result.certificateInvalid)
        {
            reply.status = TextReply::Status::certificateInvalid;
            reply.statusCode = 0;
        }
        else if (result.bodyTooLarge && reportTooLarge)
        {
            reply.status = TextReply::Status::tooLarge;
        }
        else if (! result.streamOpened)
        {
            return;
        }
        else if (result.statusCode == 200)
        {
            reply.status = TextReply::Status::ok;
            reply.body = juce::String::createStringFromData (result.body.getData(), (int) result.body.getSize());
            reply.bytes = std::move (result.body);
        }
        else
        {
            reply.status = TextReply::Status::httpError;
        }

        post ([this, reply]
        {
            stopTimer();
            deliver (reply);
        });
    };

    request->start (juce::URL (address), options);
}

AsyncHttpStringGet::~AsyncHttpStringGet()
{
    // Replies still on their way are dropped with the posts; the network call
    // is abandoned and its detached thread ends by itself.
    posts.revoke();
    request->cancel();
    stopTimer();
}

bool AsyncHttpStringGet::isFinished() const noexcept
{
    return request->isFinished();
}

void AsyncHttpStringGet::timerCallback()
{
    ++elapsedSeconds;

    if (elapsedSeconds >= timeoutSeconds)
    {
        // The timer stops before the handler runs: the handler may replace and
        // so destroy this object.
        stopTimer();
        deliver ({});
    }
}

void AsyncHttpStringGet::deliver (const TextReply& reply)
{
    // Called through a copy, so that a handler which destroys this object (by
    // starting the next request in its place) does not pull the function out
    // from under its own call.
    if (auto handler = onReply)
        handler (reply);
}
