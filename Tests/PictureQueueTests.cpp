#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "Network/PictureCache.h"
#include "Network/DetachedWebRequest.h"
#include "Network/PictureQueue.h"
#include "Network/Sha256.h"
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

/** A JPEG of noise whose data ends half way through its picture. */
std::string cutShortJpeg()
{
    juce::Image image (juce::Image::RGB, 64, 48, true, juce::SoftwareImageType());
    juce::Random random (5);

    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()).withAlpha ((juce::uint8) 255));

    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream (image, out);
    return std::string ((const char*) out.getData(), out.getDataSize() / 2);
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

        // A picture whose version the test changes, answered 304 when asked
        // with the current version's ETag; the answer may be held back.
        s.Get ("/changing.png", [this] (const httplib::Request& req, httplib::Response& res)
        {
            for (int i = 0; i < 1000 && holdAnswers; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));

            const auto etag = "\"v" + std::to_string (version.load()) + "\"";

            if (failing)
            {
                res.status = 500;
                return;
            }

            if (req.get_header_value ("If-None-Match") == etag)
            {
                res.status = 304;
                return;
            }

            res.set_header ("ETag", etag);
            res.set_content (pngOf (40 + version, 30), "image/png");
        });

        s.Get ("/text", [] (const httplib::Request&, httplib::Response& res) { res.set_content ("not a picture", "text/plain"); });

        // A JPEG cut short, with a validator: asked with it, the server says
        // it has not changed.
        s.Get ("/cut.jpg", [this] (const httplib::Request& req, httplib::Response& res)
        {
            const std::lock_guard<std::mutex> guard (lock);
            conditionalRequests += req.has_header ("If-None-Match") ? 1 : 0;

            if (req.get_header_value ("If-None-Match") == "\"c1\"")
            {
                res.status = 304;
                return;
            }

            res.set_header ("ETag", "\"c1\"");
            res.set_content (cutShortJpeg(), "image/jpeg");
        });

        s.Get ("/big.png", [] (const httplib::Request&, httplib::Response& res)
        {
            static const auto picture = pngOf (4096, 4096);
            res.set_content (picture, "image/png");
        });

        ASSERT_TRUE (http.start());
    }

    void TearDown() override
    {
        holdAnswers = false;
        http.stop();
        EXPECT_TRUE (TestSupport::pumpUntil ([] { return DetachedWebRequest::getNumRunningThreads() == 0; }, 10000));
    }

    TestSupport::TestHttpServer http;
    std::mutex lock;
    std::vector<int> order;
    int inFlight = 0, peak = 0, delayMs = 30, conditionalRequests = 0;
    std::atomic<bool> holdAnswers { false }, failing { false };
    std::atomic<int> version { 1 };
};

/** One picture through a queue with a cache: every delivery, until the queue is idle. */
struct CachedFetch
{
    CachedFetch (std::shared_ptr<PictureCache> cache, const juce::String& address,
                 std::function<void (PictureQueue::Picture&)> prepare = {},
                 std::function<void (PictureQueue::Picture&)> restore = {})
    {
        queue.cache = std::move (cache);
        queue.prepare = std::move (prepare);
        queue.restore = std::move (restore);
        queue.onPicture = [this] (PictureQueue::Picture&& picture) { delivered.push_back (std::move (picture)); };
        queue.add (7, address);
    }

    std::vector<PictureQueue::Picture>& finish()
    {
        EXPECT_TRUE (TestSupport::pumpUntil ([this] { return queue.getNumRunning() == 0; }, 10000));
        return delivered;
    }

    PictureQueue queue;
    std::vector<PictureQueue::Picture> delivered;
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

TEST_F (PictureQueueTest, AQueueTakenDownWhilePreparingKeepsNothingMore)
{
    // A window closed while a picture is being prepared: the request's thread
    // goes on by itself, but nothing more reaches the cache, whose folder may
    // be gone with its owner.
    TestSupport::TempFolder folder;
    auto cache = std::make_shared<PictureCache> (folder.getFile());
    std::atomic<bool> entered { false }, release { false }, left { false };

    const auto keptFiles = [&] { return folder.getFile().findChildFiles (juce::File::findFiles, true).size(); };

    auto fetch = std::make_unique<CachedFetch> (cache, http.url ("/changing.png"),
        [&] (PictureQueue::Picture& picture)
        {
            entered = true;

            while (! release)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));

            juce::MemoryOutputStream out;
            juce::PNGImageFormat().writeImageToStream (picture.picture, out);
            picture.kept = out.getMemoryBlock();
            left = true;
        },
        [] (PictureQueue::Picture& picture) { picture.prepared = picture.picture; });

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return entered.load(); }, 10000));
    const auto before = keptFiles();

    fetch.reset();
    release = true;

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return left.load(); }, 10000));
    TestSupport::pumpFor (500);
    EXPECT_EQ (keptFiles(), before);
}

TEST_F (PictureQueueTest, KeptPicturesAreRevalidatedAndCheckedLikeFetchedOnes)
{
    TestSupport::TempFolder folder;
    auto cache = std::make_shared<PictureCache> (folder.getFile());
    const auto address = http.url ("/kept.png");
    const juce::Rectangle<int> fullSize (0, 0, 40, 30);

    // Fetched and kept.
    {
        CachedFetch fetch (cache, address);
        auto& first = fetch.finish();
        ASSERT_EQ (first.size(), 1u);
        EXPECT_EQ (first[0].picture.getBounds(), fullSize);
        EXPECT_FALSE (first[0].fromCache);
        ASSERT_TRUE (cache->find (address).has_value());
    }

    // Shown from the cache and confirmed by the server's 304: handed over once.
    {
        CachedFetch fetch (cache, address);
        auto& second = fetch.finish();
        ASSERT_EQ (second.size(), 1u);
        EXPECT_TRUE (second[0].received && second[0].fromCache);
        EXPECT_EQ (second[0].picture.getBounds(), fullSize);
        EXPECT_EQ (conditionalRequests, 1);
    }

    // A kept file whose header declares a huge picture is not decoded; it is
    // forgotten and the picture fetched afresh, without validators.
    juce::MemoryBlock huge;
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::RGB, 1, 1, true), out);
        huge = out.getMemoryBlock();
        auto* p = static_cast<juce::uint8*> (huge.getData());
        p[18] = p[22] = 0x13;   // 4,864 x 4,864 and more
    }
    ASSERT_TRUE (cache->store (address, huge, "\"v1\"", {}));

    {
        CachedFetch fetch (cache, address);
        auto& third = fetch.finish();
        ASSERT_EQ (third.size(), 1u);
        EXPECT_FALSE (third[0].fromCache);
        EXPECT_EQ (third[0].picture.getBounds(), fullSize);
        EXPECT_EQ (conditionalRequests, 1);
        ASSERT_TRUE (cache->find (address).has_value());
        EXPECT_NE (cache->find (address)->data, huge);
    }

    // Without the server a kept picture is still shown.
    http.stop();
    CachedFetch offline (cache, address);
    auto& shown = offline.finish();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_TRUE (shown[0].fromCache);
    EXPECT_EQ (shown[0].picture.getBounds(), fullSize);
}

TEST_F (PictureQueueTest, AKeptPictureIsShownBeforeTheServerAnswersAndReplacedOnlyByANewOne)
{
    TestSupport::TempFolder folder;
    auto cache = std::make_shared<PictureCache> (folder.getFile());
    const auto address = http.url ("/changing.png");

    ASSERT_EQ (CachedFetch (cache, address).finish().size(), 1u);

    // The server holds its answer: the kept picture is handed over meanwhile,
    // prepared on the worker like a fetched one.
    holdAnswers = true;
    {
        CachedFetch fetch (cache, address, [] (PictureQueue::Picture& picture) { picture.kept.append ("prepared", 8); });
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! fetch.delivered.empty(); }, 5000));
        EXPECT_EQ (fetch.queue.getNumRunning(), 1) << "still waiting for the server";
        EXPECT_TRUE (fetch.delivered[0].fromCache);
        EXPECT_EQ (fetch.delivered[0].picture.getWidth(), 41);
        EXPECT_EQ (fetch.delivered[0].kept.toString(), "prepared");

        holdAnswers = false;
        EXPECT_EQ (fetch.finish().size(), 1u) << "a 304 adds nothing";
    }

    // A changed picture follows the kept one, replaces it and is kept.
    version = 2;
    {
        CachedFetch fetch (cache, address);
        auto& delivered = fetch.finish();
        ASSERT_EQ (delivered.size(), 2u);
        EXPECT_TRUE (delivered[0].fromCache);
        EXPECT_EQ (delivered[0].picture.getWidth(), 41);
        EXPECT_TRUE (delivered[1].replacesKept);
        EXPECT_FALSE (delivered[1].fromCache);
        EXPECT_EQ (delivered[1].picture.getWidth(), 42);
        EXPECT_EQ (cache->find (address)->etag, "\"v2\"");
    }

    // A server error keeps the kept picture, in the cache too.
    failing = true;
    {
        CachedFetch fetch (cache, address);
        auto& delivered = fetch.finish();
        ASSERT_EQ (delivered.size(), 1u);
        EXPECT_TRUE (delivered[0].fromCache);
        EXPECT_EQ (delivered[0].picture.getWidth(), 42);
        EXPECT_EQ (cache->find (address)->etag, "\"v2\"");
    }
}

TEST_F (PictureQueueTest, AKeptPictureComesBackFromWhatPrepareKeptOfItWhileThatStillMatches)
{
    TestSupport::TempFolder folder;
    auto cache = std::make_shared<PictureCache> (folder.getFile());
    const auto address = http.url ("/changing.png");
    std::atomic<int> prepared { 0 }, restored { 0 };

    // Keeps a half-sized copy, as the tiles keep their compact pictures.
    const auto fetch = [&]
    {
        return std::make_unique<CachedFetch> (cache, address,
            [&] (PictureQueue::Picture& picture)
            {
                ++prepared;
                const auto half = picture.picture.rescaled (picture.picture.getWidth() / 2, picture.picture.getHeight() / 2);
                juce::MemoryOutputStream out;
                juce::PNGImageFormat().writeImageToStream (half, out);
                picture.kept = out.getMemoryBlock();
                picture.prepared = half;
            },
            [&] (PictureQueue::Picture& picture)
            {
                ++restored;
                picture.prepared = picture.picture;
            });
    };

    ASSERT_EQ (fetch()->finish().size(), 1u);
    EXPECT_EQ (prepared, 1);
    EXPECT_EQ (restored, 0);

    // Shown again from the kept copy alone, confirmed by a 304.
    {
        auto f = fetch();
        auto& delivered = f->finish();
        ASSERT_EQ (delivered.size(), 1u);
        EXPECT_TRUE (delivered[0].fromCache);
        EXPECT_EQ (delivered[0].prepared.getWidth(), 20);
        EXPECT_GT (delivered[0].kept.getSize(), 0u);
        EXPECT_EQ (prepared, 1);
        EXPECT_EQ (restored, 1);
    }

    // A changed picture: the old copy is shown first, then the new picture is
    // prepared, and its copy kept in place of the old one.
    version = 2;
    {
        auto f = fetch();
        auto& delivered = f->finish();
        ASSERT_EQ (delivered.size(), 2u);
        EXPECT_EQ (delivered[0].prepared.getWidth(), 20);
        EXPECT_TRUE (delivered[1].replacesKept);
        EXPECT_EQ (delivered[1].prepared.getWidth(), 21);
        EXPECT_EQ (prepared, 2);
        EXPECT_EQ (restored, 2);
    }

    ASSERT_EQ (fetch()->finish().size(), 1u);
    EXPECT_EQ (restored, 3);

    // A kept picture that is not the one the copy was made from is prepared
    // afresh; the copy made from the new picture then takes over.
    const auto other = pngOf (60, 30);
    ASSERT_TRUE (cache->store (address, juce::MemoryBlock (other.data(), other.size()), "\"v2\"", {}));
    {
        auto f = fetch();
        auto& delivered = f->finish();
        ASSERT_EQ (delivered.size(), 1u);
        EXPECT_EQ (delivered[0].prepared.getWidth(), 30);
        EXPECT_EQ (prepared, 3);
        EXPECT_EQ (restored, 3);
    }

    ASSERT_EQ (fetch()->finish().size(), 1u);
    EXPECT_EQ (prepared, 3);
    EXPECT_EQ (restored, 4);
}

TEST_F (PictureQueueTest, ARefusedPictureIsNeverKeptAndAKeptOneThatNoLongerPassesIsForgotten)
{
    TestSupport::TempFolder folder;
    auto cache = std::make_shared<PictureCache> (folder.getFile());
    const auto address = http.url ("/cut.jpg");
    const auto cut = cutShortJpeg();
    const juce::MemoryBlock cutData (cut.data(), cut.size());
    std::atomic<int> prepared { 0 }, restored { 0 };

    const auto fetch = [&]
    {
        return std::make_unique<CachedFetch> (cache, address,
            [&] (PictureQueue::Picture& picture)
            {
                ++prepared;

                if (picture.picture.isValid())
                    picture.kept.append ("copy", 4);
            },
            [&] (PictureQueue::Picture&) { ++restored; });
    };

    // Fetched: an empty picture, and nothing kept.
    {
        auto f = fetch();
        auto& delivered = f->finish();
        ASSERT_EQ (delivered.size(), 1u);
        EXPECT_TRUE (delivered[0].received);
        EXPECT_FALSE (delivered[0].picture.isValid());
        EXPECT_FALSE (cache->find (address).has_value());
        EXPECT_EQ (cache->getTotalBytes(), 0);
    }

    // Kept by an earlier program, which took cut-short pictures, together with
    // a copy of it made then: neither is shown, both are forgotten, and the
    // picture is fetched without validators (no 304 can keep it).
    ASSERT_TRUE (cache->store (address, cutData, "\"c1\"", {}));
    const auto png = pngOf (40, 30);
    ASSERT_TRUE (cache->store ("prepared:" + address, juce::MemoryBlock (png.data(), png.size()),
                               Sha256::of (cutData.getData(), cutData.getSize()).toHex(), {}));
    {
        auto f = fetch();
        auto& delivered = f->finish();
        ASSERT_EQ (delivered.size(), 1u);
        EXPECT_FALSE (delivered[0].fromCache);
        EXPECT_FALSE (delivered[0].picture.isValid());
        EXPECT_EQ (restored, 0);
        EXPECT_EQ (conditionalRequests, 0);
        EXPECT_EQ (cache->getTotalBytes(), 0);
    }
}
