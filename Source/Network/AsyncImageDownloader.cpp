#include "Network/AsyncImageDownloader.h"
#include "Network/DetachedWebRequest.h"
#include "Network/GifDecoder.h"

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
    stopThread (100);
}

juce::Image AsyncImageDownloader::decodePicture (const juce::MemoryBlock& data)
{
    if (data.getSize() <= 4)
        return {};

    // GIF goes through our own reader: the framework's reads before the start
    // of its buffer on every file.
    if (GifDecoder::isGif (data.getData(), data.getSize()))
        return GifDecoder::decode (data.getData(), data.getSize());

    return juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
}

void AsyncImageDownloader::run()
{
    if (address.isEmpty() || ! address.substring (0, 4).equalsIgnoreCase ("http"))
        return;

    DetachedWebRequest::Options options;
    options.threadName = getThreadName();

    const auto* result = request->fetchFor (*this, juce::URL (address), options);

    if (result == nullptr)
        return;

    image = decodePicture (result->body);

    if (threadShouldExit())
        return;

    if (onImage != nullptr)
        onImage (image);
}
