#include "Network/PictureQueue.h"
#include "Catalogue/PictureCache.h"
#include "Network/DetachedWebRequest.h"
#include "Network/PictureData.h"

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
}

struct PictureQueue::Job
{
    std::shared_ptr<DetachedWebRequest> request;
    Picture result;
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

        juce::WeakReference<PictureQueue> queue (this);
        const std::weak_ptr<Job> weakJob (job);

        DetachedWebRequest::Options options;
        options.threadName = "AsyncImageDownloader___" + address;
        options.maximumBodyBytes = DetachedWebRequest::pictureLimit;

        // A kept picture is only revalidated. Reading it here is one small
        // local file per request started.
        std::optional<PictureCache::Entry> kept;

        if (cache != nullptr)
            kept = cache->find (address);

        if (kept.has_value())
            options.extraHeaders = PictureCache::revalidationHeaders (*kept);

        // Runs on the detached thread. It holds the job only weakly, so an
        // abandoned job (and its picture) goes as soon as the queue drops it.
        options.processResult = [queue, weakJob, prepareFunction = prepare, pictureCache = cache,
                                 address, kept = std::move (kept)] (DetachedWebRequest::Result& response)
        {
            const auto current = weakJob.lock();

            if (current == nullptr)
                return;

            auto& picture = current->result;

            const auto decode = [&current] (const juce::MemoryBlock& data)
            {
                if (data.getSize() <= 4 || data.getSize() > DetachedWebRequest::pictureLimit
                     || ! PictureData::readHeader (data.getData(), data.getSize()).isDecodable())
                    return juce::Image();

                const DecodeGate::Pass pass (DecodeGate::get());

                if (current->request->isCancelled())
                    return juce::Image();

                return PictureData::decode (data.getData(), data.getSize());
            };

            const bool newPicture = response.streamOpened && response.statusCode != 304
                                     && (! kept.has_value() || response.statusCode == 200);

            if (newPicture)
            {
                picture.received = true;
                picture.picture = decode (response.body);

                if (pictureCache != nullptr && response.statusCode == 200 && picture.picture.isValid())
                    pictureCache->store (address, response.body,
                                         response.headers["ETag"], response.headers["Last-Modified"]);
            }

            // A 304, no answer, an error status or a new picture that does
            // not decode: the kept picture is shown.
            if (kept.has_value() && ! picture.picture.isValid())
            {
                picture.picture = decode (kept->data);
                picture.received = picture.received || picture.picture.isValid();

                if (! picture.picture.isValid())
                    pictureCache->remove (address);
                else if (response.statusCode == 304)
                    pictureCache->markUsed (address);
            }

            if (! picture.received)
                picture.received = response.streamOpened;

            response.body.reset();

            if (picture.received && prepareFunction != nullptr && ! current->request->isCancelled())
                prepareFunction (picture);

            juce::MessageManager::callAsync ([queue, weakJob]
            {
                if (auto* q = queue.get())
                    if (auto finishedJob = weakJob.lock())
                        q->finished (finishedJob);
            });
        };

        if (! DetachedWebRequest::isHttpAddress (address) || ! job->request->start (juce::URL (address), options))
        {
            // Nothing to fetch: reported like an unreachable picture, later,
            // so that onPicture never runs inside add().
            running.push_back (job);
            juce::MessageManager::callAsync ([queue, weakJob]
            {
                if (auto* q = queue.get())
                    if (auto finishedJob = weakJob.lock())
                        q->finished (finishedJob);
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

    if (onPicture != nullptr)
        onPicture (std::move (picture));
}
