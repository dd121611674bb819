#include "Network/PictureQueue.h"
#include "Network/PictureCache.h"
#include "Network/DetachedWebRequest.h"
#include "Network/PictureData.h"
#include "Network/Sha256.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace
{
    /** Lets a few threads at a time through; shared by every queue of the process. */
    class DecodeGate
    {
    public:
        class Pass
        {
        public:
            explicit Pass (DecodeGate& g) : gate (g) { gate.enter(); }
            ~Pass() { gate.leave(); }

        private:
            DecodeGate& gate;
            JUCE_DECLARE_NON_COPYABLE (Pass)
        };

        static DecodeGate& get()
        {
            // Never destroyed: a detached request may still pass it while the
            // process exits.
            static auto* gate = new DecodeGate();
            return *gate;
        }

    private:
        void enter()
        {
            std::unique_lock<std::mutex> guard (lock);
            free.wait (guard, [this] { return inside < PictureQueue::maximumConcurrentDecodes; });
            ++inside;
        }

        void leave()
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                --inside;
            }

            free.notify_one();
        }

        std::mutex lock;
        std::condition_variable free;
        int inside = 0;
    };

    /** Decodes picture data whose size and header pass the checks, a few at a
        time; null otherwise, or when the request is abandoned meanwhile. */
    juce::Image decodeChecked (const juce::MemoryBlock& data, const DetachedWebRequest& request)
    {
        if (data.getSize() <= 4 || data.getSize() > DetachedWebRequest::pictureLimit
             || ! PictureData::readHeader (data.getData(), data.getSize()).isDecodable())
            return {};

        const DecodeGate::Pass pass (DecodeGate::get());

        if (request.isCancelled())
            return {};

        return PictureData::decode (data.getData(), data.getSize());
    }

    /** Where the cache keeps what `prepare` kept of the picture of an
        address: a name no picture address can have (those begin with http). */
    juce::String preparedEntryFor (const juce::String& address)
    {
        return "prepared:" + address;
    }

    /** What ties kept prepared bytes to the picture they were made from, and
        to the rules that picture passed: bytes prepared from a picture that
        passed older rules are not used, so the picture is checked again. */
    juce::String sourceDigestOf (const juce::MemoryBlock& picture)
    {
        return Sha256::of (picture.getData(), picture.getSize()).toHex() + "/" + juce::String (PictureData::rulesVersion);
    }
}

struct PictureQueue::Job
{
    std::shared_ptr<DetachedWebRequest> request;
    Picture result;

    // Set on the request's thread before the request is sent; read on the
    // message thread once the job's last message has arrived.
    bool keptShown = false;

    // The kept picture's bytes, used on the request's thread alone.
    juce::MemoryBlock keptData;
};

PictureQueue::PictureQueue() = default;

PictureQueue::~PictureQueue()
{
    clear();
}

void PictureQueue::add (int key, const juce::String& address)
{
    waiting.emplace_back (key, address);
    startWaitingRequests();
}

void PictureQueue::clear()
{
    waiting.clear();

    for (auto& job : running)
        job->request->cancel();

    running.clear();
}

void PictureQueue::startWaitingRequests()
{
    while ((int) running.size() < maximumConcurrentRequests && ! waiting.empty())
    {
        const auto [key, address] = waiting.front();
        waiting.pop_front();

        auto job = std::make_shared<Job>();
        job->request = std::make_shared<DetachedWebRequest>();
        job->result.key = key;

        // Results reach the queue on the message thread, and only while it lives.
        const auto post = posts.poster();
        const std::weak_ptr<Job> weakJob (job);

        DetachedWebRequest::Options options;
        options.threadName = "AsyncImageDownloader___" + address;
        options.maximumBodyBytes = DetachedWebRequest::pictureLimit;

        // A kept picture is read, decoded and handed over on the request's
        // thread before the server is asked whether it has changed, so the
        // tile shows it without waiting for the round trip.
        if (cache != nullptr)
        {
            options.prepareRequest = [this, post, weakJob, prepareFunction = prepare, restoreFunction = restore,
                                      pictureCache = cache, address]() -> juce::String
            {
                const auto current = weakJob.lock();

                if (current == nullptr)
                    return {};

                auto kept = pictureCache->find (address);

                if (! kept.has_value())
                    return {};

                auto shown = std::make_shared<Picture>();
                shown->key = current->result.key;
                shown->fromCache = true;

                // What prepare kept of this very picture at an earlier start
                // spares decoding and preparing the picture itself.
                const auto sourceDigest = restoreFunction != nullptr ? sourceDigestOf (kept->data) : juce::String();

                if (restoreFunction != nullptr)
                {
                    if (auto prepared = pictureCache->find (preparedEntryFor (address));
                        prepared.has_value() && prepared->etag == sourceDigest)
                    {
                        shown->picture = decodeChecked (prepared->data, *current->request);

                        if (shown->picture.isValid())
                        {
                            shown->kept = std::move (prepared->data);
                            restoreFunction (*shown);
                        }
                    }
                }

                const auto restored = shown->picture.isValid() || shown->prepared.isValid();

                if (! restored)
                {
                    shown->kept.reset();
                    shown->picture = decodeChecked (kept->data, *current->request);
                }

                if (current->request->isCancelled())
                    return {};

                if (! restored && ! shown->picture.isValid())
                {
                    // Damaged, or beyond the size limit: forgotten and fetched afresh.
                    pictureCache->remove (address);
                    pictureCache->remove (preparedEntryFor (address));
                    return {};
                }

                shown->received = true;

                if (! restored && prepareFunction != nullptr)
                {
                    prepareFunction (*shown);

                    if (restoreFunction != nullptr && shown->kept.getSize() > 0 && ! current->request->isCancelled())
                        pictureCache->store (preparedEntryFor (address), shown->kept, sourceDigest, {});
                }

                current->keptShown = true;
                current->keptData = std::move (kept->data);

                post ([this, weakJob, shown]
                {
                    if (auto keptJob = weakJob.lock())
                        keptPictureArrived (keptJob, std::move (*shown));
                });

                return PictureCache::revalidationHeaders (*kept);
            };
        }

        // Runs on the detached thread. It holds the job only weakly, so an
        // abandoned job (and its picture) goes as soon as the queue drops it.
        options.processResult = [this, post, weakJob, prepareFunction = prepare, restoreFunction = restore,
                                 pictureCache = cache, address] (DetachedWebRequest::Result& response)
        {
            const auto current = weakJob.lock();

            if (current == nullptr)
                return;

            auto& picture = current->result;
            const auto isNew = response.streamOpened && response.statusCode == 200;

            // Set when a new picture is kept: what prepare keeps of it is kept too.
            juce::String keptSourceDigest;

            // A request abandoned by its queue (a view taken down, a window
            // closed) stores nothing more: its owner may be gone, and with it
            // the folder the cache was set up for.
            const auto abandoned = [&] { return current->request->isCancelled(); };

            const auto keep = [&]
            {
                if (abandoned())
                    return;

                pictureCache->store (address, response.body, response.eTag, response.lastModified);

                if (restoreFunction != nullptr)
                    keptSourceDigest = sourceDigestOf (response.body);
            };

            if (current->keptShown)
            {
                // The kept picture is shown: a 304, no answer or an error
                // keeps it; only a new picture that decodes replaces it.
                if (response.streamOpened && response.statusCode == 304)
                {
                    pictureCache->markUsed (address);
                    pictureCache->markUsed (preparedEntryFor (address));
                }
                else if (isNew && response.body == current->keptData)
                {
                    // The same bytes (a server without validators): kept with
                    // whatever validators came with them.
                    if (! abandoned())
                        pictureCache->store (address, response.body, response.eTag, response.lastModified);
                }
                else if (isNew)
                {
                    picture.picture = decodeChecked (response.body, *current->request);

                    if (picture.picture.isValid())
                    {
                        picture.received = true;
                        picture.replacesKept = true;
                        keep();
                    }
                }

                current->keptData.reset();
            }
            else if (response.streamOpened)
            {
                picture.received = true;
                picture.picture = decodeChecked (response.body, *current->request);

                if (pictureCache != nullptr && isNew && picture.picture.isValid())
                    keep();
            }

            response.body.reset();

            if (picture.received && prepareFunction != nullptr && ! current->request->isCancelled())
            {
                prepareFunction (picture);

                if (keptSourceDigest.isNotEmpty() && picture.kept.getSize() > 0 && ! abandoned())
                    pictureCache->store (preparedEntryFor (address), picture.kept, keptSourceDigest, {});
            }

            post ([this, weakJob]
            {
                if (auto finishedJob = weakJob.lock())
                    finished (finishedJob);
            });
        };

        if (! DetachedWebRequest::isHttpAddress (address) || ! job->request->start (juce::URL (address), options))
        {
            // Nothing to fetch: reported like an unreachable picture, later,
            // so that onPicture never runs inside add().
            running.push_back (job);
            post ([this, weakJob]
            {
                if (auto finishedJob = weakJob.lock())
                    finished (finishedJob);
            });
            continue;
        }

        running.push_back (std::move (job));
    }
}

void PictureQueue::finished (const std::shared_ptr<Job>& job)
{
    const auto it = std::find (running.begin(), running.end(), job);

    // A job abandoned by clear() is no longer listed.
    if (it == running.end())
        return;

    running.erase (it);
    auto picture = std::move (job->result);

    startWaitingRequests();

    // A kept picture already shown stands unless a new one came.
    if (job->keptShown && ! picture.received)
        return;

    if (onPicture != nullptr)
        onPicture (std::move (picture));
}

void PictureQueue::keptPictureArrived (const std::shared_ptr<Job>& job, Picture&& picture)
{
    // Not for a job abandoned by clear().
    if (std::find (running.begin(), running.end(), job) == running.end())
        return;

    if (onPicture != nullptr)
        onPicture (std::move (picture));
}
