#include "Network/AsyncImageDownloader.h"
#include "Catalogue/PictureCache.h"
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

    // A kept picture is shown at once; the request then only asks whether it changed.
    std::optional<PictureCache::Entry> kept;

    if (cache != nullptr)
        kept = cache->find (address);

    if (kept.has_value())
    {
        image = decodePicture (kept->data);

        if (! image.isValid())
        {
            cache->remove (address);
            kept.reset();
        }
        else
        {
            if (threadShouldExit())
                return;

            if (onImage != nullptr)
                onImage (image);

            options.extraHeaders = PictureCache::revalidationHeaders (*kept);
        }
    }

    const auto* result = request->fetchFor (*this, juce::URL (address), options);

    if (result == nullptr)
        return;     // unreachable: a kept picture stays as it is

    if (kept.has_value())
    {
        if (result->statusCode == 304)
        {
            cache->markUsed (address);
            return;
        }

        // Anything but a new picture keeps the one shown.
        if (result->statusCode != 200 || result->body == kept->data)
            return;
    }

    auto fetched = decodePicture (result->body);

    if (cache != nullptr && result->statusCode == 200 && fetched.isValid())
        cache->store (address, result->body, result->headers["ETag"], result->headers["Last-Modified"]);

    if (kept.has_value() && ! fetched.isValid())
        return;

    image = fetched;

    if (threadShouldExit())
        return;

    if (onImage != nullptr)
        onImage (image);
}
