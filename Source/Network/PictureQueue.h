#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>
#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include "Common/MessageThreadPost.h"

class DetachedWebRequest;
class PictureCache;

/**
    Fetches and decodes the catalogue's product pictures with a fixed number
    of requests at a time, in the order they were added, so that the pictures
    of the first tiles come first and a catalogue of thousands of products
    starts no more than maximumConcurrentRequests network threads.

    Each request runs on a detached thread that fetches the picture (http or
    https only, at most DetachedWebRequest::pictureLimit bytes), reads its
    header, decodes it when its dimensions are acceptable and then runs
    `prepare` on the result, still on that thread. Decoding is limited to a
    few pictures at once, so that large pictures cannot add up in memory. The
    outcome is handed to `onPicture` on the message thread.

    With a picture cache, a picture kept from an earlier start is read and
    decoded (or restored from what `prepare` kept of it, see `restore`) on
    the request's thread and handed to `onPicture` at once, before
    the server is asked with its validators (If-None-Match or
    If-Modified-Since) whether it has changed. A 304, no usable answer or an
    error keeps it; a new picture that decodes replaces it in the cache and is
    handed over a second time (Picture::replacesKept). A kept picture goes
    through the same size limit, header check and decoder as one from the
    network (what `prepare` kept of it stands in for decoding only while the
    decoders' rules are those it was made under), and one that fails them is
    forgotten and fetched afresh without validators, so that no 304 can keep
    it. Only pictures that decode are kept.

    Create, use and destroy it on the message thread. clear() and the
    destructor abandon every request at once: a detached thread still busy
    ends by itself and never touches the queue again.
*/
class PictureQueue
{
public:
    /** The most picture requests running at once. */
    static constexpr int maximumConcurrentRequests = 8;

    /** The most pictures decoded at once, across every queue. */
    static constexpr int maximumConcurrentDecodes = 2;

    /** One picture's outcome. */
    struct Picture
    {
        /** The key given to add(). */
        int key = 0;

        /** False when nothing came back: no stream, not an http or https
            address, or a body longer than the limit. */
        bool received = false;

        /** The decoded picture; null when the data was no picture, had a
            header beyond PictureData::maximumSide, or `prepare` released it. */
        juce::Image picture;

        /** Whatever `prepare` made of the picture on the worker. */
        juce::Image prepared;

        /** Bytes `prepare` chose to keep (for example a compressed copy). */
        juce::MemoryBlock kept;

        /** The picture kept from an earlier start, handed over before the
            server has been asked whether it changed. */
        bool fromCache = false;

        /** A new picture from the server in place of the kept one handed
            over before under the same key. */
        bool replacesKept = false;
    };

    PictureQueue();
    ~PictureQueue();

    /** Runs on the worker thread after decoding (also for a null picture);
        may fill `prepared` and `kept` and release `picture`. Set it before
        the first add(). It must be safe to call on several threads at once. */
    std::function<void (Picture&)> prepare;

    /** Like `prepare`, for a picture decoded from the bytes `prepare` kept of
        the same picture at an earlier start; `kept` holds those bytes and
        stays. When set (with a cache), the bytes `prepare` keeps are kept in
        the cache too, under the digest of the picture they were made from,
        and a kept picture whose kept bytes are still there is shown from
        them, without the picture itself being decoded and prepared again.
        It must be safe to call on several threads at once. */
    std::function<void (Picture&)> restore;

    /** Called on the message thread with each picture that was received or
        not, once per add(), in the order the requests end; with a kept
        picture, first at once with it and a second time only when the
        server sends a new picture. Not called for requests abandoned by
        clear() or the destructor. */
    std::function<void (Picture&&)> onPicture;

    /** Where pictures are kept between starts; none: every picture is
        fetched. Set it before the first add(). */
    std::shared_ptr<PictureCache> cache;

    /** Queues a picture; it is requested once the requests before it have
        made room. */
    void add (int key, const juce::String& address);

    /** Abandons every queued and running request. */
    void clear();

    /** Requests running now. */
    int getNumRunning() const noexcept { return (int) running.size(); }

    /** Requests waiting for their turn. */
    int getNumWaiting() const noexcept { return (int) waiting.size(); }

private:
    struct Job;

    void startWaitingRequests();
    void finished (const std::shared_ptr<Job>& job);
    void keptPictureArrived (const std::shared_ptr<Job>& job, Picture&& picture);

    std::deque<std::pair<int, juce::String>> waiting;
    std::vector<std::shared_ptr<Job>> running;

    // Last, so that it goes first: nothing posted runs once the queue is going.
    MessageThreadPost posts;

    JUCE_DECLARE_NON_COPYABLE (PictureQueue)
};
