#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "Catalogue/PictureCache.h"
#include "Network/DetachedWebRequest.h"
#include "Network/PictureQueue.h"
#include "MessageLoop.h"
#include "TempFolder.h"
#include "TestHttpServer.h"

// The picture queue against a server that counts how many picture requests
// it serves at once and in which order they come.

namespace
{
std::string pngOf (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colours::teal);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return std::string ((const char*) out.getData(), out.getDataSize());
}

class PictureQueueTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& s = http.server();

        // More server threads than the queue may use, so that too many
        // requests at once would show.
        s.new_task_queue = [] { return new httplib::ThreadPool (24); };

        s.Get (R"(/pic/(\d+)\.png)", [this] (const httplib::Request& req, httplib::Response& res)
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                order.push_back (std::stoi (req.matches[1]));
                peak = std::max (peak, ++inFlight);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));
            static const auto picture = pngOf (40, 30);
            res.set_content (picture, "image/png");

            const std::lock_guard<std::mutex> guard (lock);
            --inFlight;
        });

        // A picture with a validator; asked with it, the server says it has not changed.
        s.Get ("/kept.png", [this] (const httplib::Request& req, httplib::Response& res)
        {
            const std::lock_guard<std::mutex> guard (lock);
            conditionalRequests += req.has_header ("If-None-Match") ? 1 : 0;

            if (req.get_header_value ("If-None-Match") == "\"v1\"")
            {
                res.status = 304;
                return;
            }

            static const auto picture = pngOf (40, 30);
            res.set_header ("ETag", "\"v1\"");
            res.set_content (picture, "image/png");
        });

        s.Get ("/text", [] (const httplib::Request&, httplib::Response& res) { res.set_content ("not a picture", "text/plain"); });

        s.Get ("/big.png", [] (const httplib::Request&, httplib::Response& res)
        {
            static const auto picture = pngOf (4096, 4096);
            res.set_content (picture, "image/png");
        });

        ASSERT_TRUE (http.start());
    }

    void TearDown() override
    {
        http.stop();
        EXPECT_TRUE (TestSupport::pumpUntil ([] { return DetachedWebRequest::getNumRunningThreads() == 0; }, 10000));
    }

    TestSupport::TestHttpServer http;
    std::mutex lock;
    std::vector<int> order;
    int inFlight = 0, peak = 0, delayMs = 30, conditionalRequests = 0;
};
}

TEST_F (PictureQueueTest, AtMostEightRequestsAtOnceInTheOrderAdded)
{
    PictureQueue queue;
    std::vector<PictureQueue::Picture> delivered;
    std::atomic<int> prepared { 0 };

    queue.prepare = [&] (PictureQueue::Picture& picture)
    {
        EXPECT_FALSE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        picture.kept.append ("kept", 4);
        ++prepared;
    };
    queue.onPicture = [&] (PictureQueue::Picture&& picture)
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        EXPECT_LE (queue.getNumRunning(), PictureQueue::maximumConcurrentRequests);
        delivered.push_back (std::move (picture));
    };

    constexpr int numPictures = 40;

    for (int i = 0; i < numPictures; ++i)
        queue.add (i, http.url ("/pic/" + juce::String (i) + ".png"));

    EXPECT_EQ (queue.getNumRunning(), PictureQueue::maximumConcurrentRequests);
    EXPECT_EQ (queue.getNumWaiting(), numPictures - PictureQueue::maximumConcurrentRequests);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (int) delivered.size() == numPictures; }, 20000)) << delivered.size();

    const std::lock_guard<std::mutex> guard (lock);
    EXPECT_LE (peak, PictureQueue::maximumConcurrentRequests);
    EXPECT_GE (peak, 2);
    EXPECT_EQ (prepared, numPictures);

    // Each request starts after every one added before it has started: a
    // request can overtake another only among those running together.
    ASSERT_EQ ((int) order.size(), numPictures);

    for (int i = 0; i < numPictures; ++i)
        EXPECT_LT (std::abs (order[(size_t) i] - i), PictureQueue::maximumConcurrentRequests) << "request " << i;

    for (auto& picture : delivered)
    {
        EXPECT_TRUE (picture.received);
        EXPECT_EQ (picture.picture.getBounds(), juce::Rectangle<int> (0, 0, 40, 30)) << picture.key;
        EXPECT_EQ (picture.kept.toString(), "kept");
    }
}

TEST_F (PictureQueueTest, EveryAddGetsOneOutcome)
{
    PictureQueue queue;
    std::map<int, PictureQueue::Picture> delivered;
    queue.onPicture = [&] (PictureQueue::Picture&& picture) { delivered[picture.key] = std::move (picture); };

    queue.add (1, http.url ("/pic/1.png"));
    queue.add (2, http.url ("/text"));
    queue.add (3, "ftp://127.0.0.1/pic.png");
    queue.add (4, "");
    queue.add (5, "http://127.0.0.1:9/unreachable.png");

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return delivered.size() == 5; }, 10000));

    EXPECT_TRUE (delivered[1].received && delivered[1].picture.isValid());
    EXPECT_TRUE (delivered[2].received);                 // something came back: an empty picture area
    EXPECT_FALSE (delivered[2].picture.isValid());

    for (int key : { 3, 4, 5 })                          // nothing came back: no tile
        EXPECT_FALSE (delivered[key].received) << key;
}

TEST_F (PictureQueueTest, ClearingOrDestroyingWhileDecodingEndsAtOnceAndReportsNothing)
{
    for (int delay : { 0, 30, 120 })
    {
        std::atomic<int> calls { 0 };
        auto queue = std::make_unique<PictureQueue>();
        queue->onPicture = [&] (PictureQueue::Picture&&) { ++calls; };
        queue->prepare = [] (PictureQueue::Picture& p) { p.picture = p.picture.rescaled (100, 100); };

        for (int i = 0; i < 4; ++i)
            queue->add (i, http.url ("/big.png"));

        std::this_thread::sleep_for (std::chrono::milliseconds (delay));

        const auto start = juce::Time::getMillisecondCounterHiRes();

        if (delay == 30)
            queue->clear();
        else
            queue.reset();

        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 200.0);
        TestSupport::pumpFor (400);
        EXPECT_EQ (calls, 0) << "delay " << delay;
    }
}

TEST_F (PictureQueueTest, KeptPicturesAreRevalidatedAndCheckedLikeFetchedOnes)
{
    TestSupport::TempFolder folder;
    auto cache = std::make_shared<PictureCache> (folder.getFile());
    const auto address = http.url ("/kept.png");

    const auto fetchOnce = [&]
    {
        PictureQueue queue;
        queue.cache = cache;
        std::optional<PictureQueue::Picture> delivered;
        queue.onPicture = [&] (PictureQueue::Picture&& picture) { delivered = std::move (picture); };
        queue.add (7, address);
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return delivered.has_value(); }, 10000));
        return delivered.value_or (PictureQueue::Picture());
    };

    // Fetched and kept.
    auto first = fetchOnce();
    EXPECT_EQ (first.picture.getBounds(), juce::Rectangle<int> (0, 0, 40, 30));
    ASSERT_TRUE (cache->find (address).has_value());

    // Revalidated: the server's 304 shows the kept picture.
    auto second = fetchOnce();
    EXPECT_TRUE (second.received);
    EXPECT_EQ (second.picture.getBounds(), juce::Rectangle<int> (0, 0, 40, 30));
    EXPECT_EQ (conditionalRequests, 1);

    // A kept file whose header declares a huge picture is not decoded, even
    // when the server confirms it, and is forgotten.
    juce::MemoryBlock huge;
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::RGB, 1, 1, true), out);
        huge = out.getMemoryBlock();
        auto* p = static_cast<juce::uint8*> (huge.getData());
        p[18] = p[22] = 0x13;   // 4,864 x 4,864 and more
    }
    ASSERT_TRUE (cache->store (address, huge, "\"v1\"", {}));

    auto third = fetchOnce();
    EXPECT_TRUE (third.received);
    EXPECT_FALSE (third.picture.isValid());
    EXPECT_FALSE (cache->find (address).has_value());

    // Without the server a kept picture is still shown.
    fetchOnce();
    ASSERT_TRUE (cache->find (address).has_value());
    http.stop();

    auto offline = fetchOnce();
    EXPECT_TRUE (offline.received);
    EXPECT_EQ (offline.picture.getBounds(), juce::Rectangle<int> (0, 0, 40, 30));
}
