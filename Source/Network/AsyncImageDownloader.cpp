#include "Network/AsyncImageDownloader.h"
#include "Catalogue/PictureCache.h"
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

    DetachedWebRequest::Options options;
    options.threadName = getThreadName();
    options.maximumBodyBytes = DetachedWebRequest::pictureLimit;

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

    // A new picture is decoded (and kept) on the request's detached thread,
    // so that this thread only waits and a destructor never waits for a decoder.
    struct Fetched
    {
        bool show = false;
        juce::Image image;
    };

    auto fetched = std::make_shared<Fetched>();

    options.processResult = [fetched, kept, keeper = cache, url = address] (DetachedWebRequest::Result& result)
    {
        if (! result.streamOpened)
            return;

        if (kept.has_value())
        {
            if (result.statusCode == 304)
            {
                keeper->markUsed (url);
                return;
            }

            // Anything but a new picture keeps the one shown.
            if (result.statusCode != 200 || result.body == kept->data)
                return;
        }

        fetched->image = decodePicture (result.body);

        if (keeper != nullptr && result.statusCode == 200 && fetched->image.isValid())
            keeper->store (url, result.body, result.eTag, result.lastModified);

        fetched->show = ! kept.has_value() || fetched->image.isValid();
        result.body.reset();
    };

    if (request->fetchFor (*this, juce::URL (address), options) == nullptr || ! fetched->show)
        return;     // unreachable, unchanged or undecodable: a kept picture stays as it is

    image = fetched->image;

    if (threadShouldExit())
        return;

    if (onImage != nullptr)
        onImage (image);
}
