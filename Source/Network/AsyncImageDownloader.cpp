#include "Network/AsyncImageDownloader.h"
#include "Network/DetachedWebRequest.h"
#include "Network/PictureData.h"

AsyncImageDownloader::AsyncImageDownloader (const juce::String& nameOfThread)
    : juce::Thread (nameOfThread),
      request (std::make_shared<DetachedWebRequest>())
{
}

AsyncImageDownloader::~AsyncImageDownloader()
{
    // Abandon the network call first; the thread then only has to notice the
    // stop request (or give up waiting for the message-manager lock in onImage).
    signalThreadShouldExit();
    request->cancel();
    stopThread (-1);
}

juce::Image AsyncImageDownloader::decodePicture (const juce::MemoryBlock& data)
{
    if (data.getSize() <= 4)
        return {};

    return PictureData::decode (data.getData(), data.getSize());
}

void AsyncImageDownloader::run()
{
    if (address.isEmpty() || ! address.substring (0, 4).equalsIgnoreCase ("http"))
        return;

    // The picture is decoded on the request's detached thread, so that this
    // thread only waits and a destructor never has to wait for a decoder.
    auto decoded = std::make_shared<juce::Image>();

    DetachedWebRequest::Options options;
    options.threadName = getThreadName();
    options.maximumBodyBytes = DetachedWebRequest::pictureLimit;
    options.processResult = [decoded] (DetachedWebRequest::Result& result)
    {
        *decoded = decodePicture (result.body);
        result.body.reset();
    };

    const auto* result = request->fetchFor (*this, juce::URL (address), options);

    if (result == nullptr)
        return;

    image = *decoded;

    if (threadShouldExit())
        return;

    if (onImage != nullptr)
        onImage (image);
}
