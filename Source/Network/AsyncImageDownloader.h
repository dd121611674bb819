#pragma once

#include <functional>
#include <memory>
#include <juce_graphics/juce_graphics.h>

class DetachedWebRequest;
class PictureCache;

/**
    Downloads one picture on a thread of its own and decodes it (PNG, JPEG or GIF).

    Set address and onImage, then start the thread. Once the picture has been
    read, onImage is called on this thread, once, with the decoded picture or
    a null image when the data could not be decoded (or was 4 bytes or fewer).
    It is not called at all for an address that is not http or https, when no
    stream could be opened, or when the downloader is being destroyed.

    The handler runs on the downloader's thread: to touch components it must
    take a juce::MessageManagerLock constructed with juce::Thread::getCurrentThread(),
    which gives up when the downloader is being destroyed.

    With a picture cache, a picture kept from an earlier start is handed to
    onImage at once and then revalidated with the server (If-None-Match or
    If-Modified-Since). A 304, or no answer at all, keeps it; a changed
    picture is kept instead and handed to onImage a second time, so that
    the tile can be updated. A picture fetched anew is kept for next time.

    Destroying the downloader returns at once even while the server stalls:
    the network call is abandoned and its detached thread never touches this
    object again.
*/
class AsyncImageDownloader  : public juce::Thread
{
public:
    /** Names the thread; the program uses "AsyncImageDownloader___" followed by the address. */
    explicit AsyncImageDownloader (const juce::String& nameOfThread);

    /** Abandons the network call and waits for the thread, which notices at once. */
    ~AsyncImageDownloader() override;

    /** Called on this thread with the decoded picture or a null image. Set before the thread starts. */
    std::function<void (const juce::Image&)> onImage;

    /** The picture's address. Set before the thread starts. */
    juce::String address;

    /** The decoded picture; null until decoded or when decoding failed. */
    juce::Image image;

    /** Where pictures are kept between starts; none: every picture is fetched. Set before the thread starts. */
    std::shared_ptr<PictureCache> cache;

    /** Decodes picture data as the downloader does: null for 4 bytes or fewer,
        an unknown format, or a header of more than 4096 pixels on a side. */
    static juce::Image decodePicture (const juce::MemoryBlock& data);

    //==============================================================================
    /** @internal */
    void run() override;

private:
    std::shared_ptr<DetachedWebRequest> request;

    JUCE_DECLARE_NON_COPYABLE (AsyncImageDownloader)
};
