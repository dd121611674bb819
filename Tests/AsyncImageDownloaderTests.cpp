/*
 * Runs AsyncImageDownloader threads against a local HTTP server that serves small pictures, data
 * that is no picture, and stalled replies. The handler is called on the downloader's own thread,
 * so most tests read its results from a shared, locked record after that thread has exited. Two
 * outcomes are kept apart: a finished download leads to one call, with a null image when nothing
 * can be decoded, while an address that yields no stream leads to none. Destroying a downloader
 * has to return quickly, even with a request stalled or a handler waiting for the message lock.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "Network/AsyncImageDownloader.h"
#include "Network/DetachedWebRequest.h"
#include "MessageLoop.h"
#include "TestHttpServer.h"

namespace
{
std::string encode (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.toString().isEmpty() ? std::string() : std::string ((const char*) out.getData(), out.getDataSize());
}

std::string makePng()
{
    juce::Image image (juce::Image::ARGB, 6, 4, true);
    image.clear (image.getBounds(), juce::Colour (0xff2060c0));
    // The far corner of the 6 x 4 picture gets its own colour, so swapped sides or a shifted
    // picture show; PNG keeps both colours exact.
    image.setPixelAt (5, 3, juce::Colour (0xffff8000));
    juce::PNGImageFormat png;
    return encode (png, image);
}

std::string makeJpeg()
{
    juce::Image image (juce::Image::RGB, 16, 16, true);
    image.clear (image.getBounds(), juce::Colour (0xff30a040));
    juce::JPEGImageFormat jpeg;
    // JPEG loses detail: one flat colour at high quality stays close enough for the tolerance of 6
    // in the pixel test.
    jpeg.setQuality (0.95f);
    return encode (jpeg, image);
}

/** A 2 x 1 GIF written by hand: a red and a blue pixel. */
std::string makeGif()
{
    const unsigned char bytes[] = { 'G', 'I', 'F', '8', '9', 'a',
                                    2, 0, 1, 0, 0x80, 0, 0,          // screen 2 x 1, two global colours
                                    0xff, 0, 0,   0, 0, 0xff,        // red, blue
                                    0x2c, 0, 0, 0, 0, 2, 0, 1, 0, 0, // image 2 x 1 at 0, 0
                                    2, 2, 0x44, 0x0a, 0,             // LZW: clear, 0, 1, end
                                    0x3b };
    return std::string ((const char*) bytes, sizeof (bytes));
}

/** What the handler saw. */
struct Delivery
{
    // Taken by the handler on the downloader's thread and by the test when it reads the fields.
    std::mutex lock;
    int calls = 0;
    juce::Image image;
    bool onDownloaderThread = false;
};

class AsyncImageDownloaderTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // /four starts like a PNG but ends after four bytes, and /text and /empty hold no picture
        // either.
        bodies = { { "/pic.png", makePng() },
                   { "/pic.jpg", makeJpeg() },
                   { "/pic.gif", makeGif() },
                   { "/text", "this is not a picture at all" },
                   { "/four", "\x89PNG" },
                   { "/empty", "" } };

        auto& s = http.server();

        for (const auto& [path, body] : bodies)
        {
            // Each handler gets its own copy of the bytes through an init-capture, as C++17
            // lambdas cannot capture a structured binding by name.
            s.Get (path, [data = body] (const httplib::Request&, httplib::Response& res)
            {
                res.set_content (data, "application/octet-stream");
            });
        }

        s.Get ("/missing", [] (const httplib::Request&, httplib::Response& res)
        {
            res.status = 404;
            res.set_content ("<html><body>Not found</body></html>", "text/html");
        });

        s.Get ("/stall", [this] (const httplib::Request&, httplib::Response& res)
        {
            ++stalledRequests;
            stallUntilReleased();
            res.set_content (makePng(), "image/png");
        });

        s.Get ("/stall-body", [this] (const httplib::Request&, httplib::Response& res)
        {
            res.set_chunked_content_provider ("image/png", [this] (size_t offset, httplib::DataSink& sink)
            {
                if (offset == 0)
                {
                    ++stalledRequests;
                    return sink.write ("\x89PNG\r\n", 6);
                }

                stallUntilReleased();
                sink.done();
                return true;
            });
        });

        ASSERT_TRUE (http.start());
    }

    void TearDown() override
    {
        // Comes before the stop and the wait: a handler held in its stall keeps its connection
        // open, and the detached request with it.
        release = true;
        http.stop();
        EXPECT_TRUE (TestSupport::pumpUntil ([] { return DetachedWebRequest::getNumRunningThreads() == 0; }, 5000));
    }

    void stallUntilReleased()
    {
        for (int i = 0; i < 1000 && ! release; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    /** A downloader set up as the program does it, reporting into the delivery. */
    static std::unique_ptr<AsyncImageDownloader> makeDownloader (const juce::String& address,
                                                                 std::shared_ptr<Delivery> delivery)
    {
        auto downloader = std::make_unique<AsyncImageDownloader> ("AsyncImageDownloader___" + address);
        downloader->address = address;
        // self is a plain pointer that is only compared, so the handler does not own the
        // downloader that holds it; the shared delivery stays readable after the downloader has
        // gone. The handler is set before the caller starts the thread.
        downloader->onImage = [delivery, self = downloader.get()] (const juce::Image& picture)
        {
            const std::lock_guard<std::mutex> guard (delivery->lock);
            ++delivery->calls;
            delivery->image = picture;
            delivery->onDownloaderThread = juce::Thread::getCurrentThread() == self;
        };
        return downloader;
    }

    TestSupport::TestHttpServer http;
    std::map<std::string, std::string> bodies;
    std::atomic<bool> release { false };
    std::atomic<int> stalledRequests { 0 };
};
}

TEST_F (AsyncImageDownloaderTest, DecodesPngJpegAndGifAndHandsThePictureOverOnItsOwnThread)
{
    struct Case { const char* path; int width, height, x, y; juce::uint32 colour; int tolerance; };
    const Case cases[] = { { "/pic.png", 6, 4, 1, 1, 0xff2060c0, 0 },
                           { "/pic.png", 6, 4, 5, 3, 0xffff8000, 0 },
                           { "/pic.jpg", 16, 16, 8, 8, 0xff30a040, 6 },
                           { "/pic.gif", 2, 1, 0, 0, 0xffff0000, 0 },
                           { "/pic.gif", 2, 1, 1, 0, 0xff0000ff, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        auto delivery = std::make_shared<Delivery>();
        auto downloader = makeDownloader (http.url (c.path), delivery);
        downloader->startThread();
        // No messages are pumped, so this passes only if the handler is called without the message
        // loop.
        ASSERT_TRUE (downloader->waitForThreadToExit (5000));

        const std::lock_guard<std::mutex> guard (delivery->lock);
        EXPECT_EQ (delivery->calls, 1);
        EXPECT_TRUE (delivery->onDownloaderThread);
        ASSERT_TRUE (delivery->image.isValid());
        EXPECT_EQ (delivery->image.getWidth(), c.width);
        EXPECT_EQ (delivery->image.getHeight(), c.height);
        // Image's == is true for two handles to the same pixel data, so the downloader must keep
        // the very picture it handed over, not a copy.
        EXPECT_EQ (downloader->image, delivery->image);

        const auto pixel = delivery->image.getPixelAt (c.x, c.y);
        const juce::Colour expected (c.colour);
        // Checked by channel so that a tolerance can apply: with 6, a red of 0x30 (48) may come
        // back as 42 to 54.
        EXPECT_NEAR (pixel.getRed(), expected.getRed(), c.tolerance);
        EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), c.tolerance);
        EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), c.tolerance);
    }
}

TEST_F (AsyncImageDownloaderTest, DataThatIsNoPictureGivesOneCallWithANullImage)
{
    for (const auto* path : { "/text", "/four", "/empty", "/missing" })
    {
        SCOPED_TRACE (path);
        auto delivery = std::make_shared<Delivery>();
        auto downloader = makeDownloader (http.url (path), delivery);
        downloader->startThread();
        ASSERT_TRUE (downloader->waitForThreadToExit (5000));

        const std::lock_guard<std::mutex> guard (delivery->lock);
        // The single call with a null image is what tells a finished download without a picture
        // from an address that gave no stream.
        EXPECT_EQ (delivery->calls, 1);
        EXPECT_TRUE (delivery->image.isNull());
        EXPECT_TRUE (downloader->image.isNull());
    }
}

TEST_F (AsyncImageDownloaderTest, AddressesThatGiveNoStreamNeverCallTheHandler)
{
    int closedPort = 0;
    {
        TestSupport::TestHttpServer gone;
        ASSERT_TRUE (gone.start());
        closedPort = gone.port();
    }

    // The ftp address uses the live port and an existing route, so its scheme alone is at fault;
    // the http one has nothing listening.
    const juce::StringArray addresses { "",
                                        "ftp://127.0.0.1:" + juce::String (http.port()) + "/pic.png",
                                        "file:///usr/share/pixmaps/debian-logo.png",
                                        "http://127.0.0.1:" + juce::String (closedPort) + "/pic.png" };

    for (const auto& address : addresses)
    {
        SCOPED_TRACE (address);
        auto delivery = std::make_shared<Delivery>();
        auto downloader = makeDownloader (address, delivery);
        downloader->startThread();
        ASSERT_TRUE (downloader->waitForThreadToExit (5000));

        const std::lock_guard<std::mutex> guard (delivery->lock);
        EXPECT_EQ (delivery->calls, 0);
    }
}

TEST_F (AsyncImageDownloaderTest, DestroyingWhileTheServerStallsReturnsAtOnceAndNothingIsCalledLater)
{
    for (const auto* path : { "/stall", "/stall-body" })
    {
        SCOPED_TRACE (path);
        stalledRequests = 0;

        auto delivery = std::make_shared<Delivery>();
        auto downloader = makeDownloader (http.url (path), delivery);
        downloader->startThread();

        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return stalledRequests.load() > 0; }, 5000));
        TestSupport::pumpFor (100);

        const auto before = juce::Time::getMillisecondCounterHiRes();
        downloader.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 1000.0);

        release = true;
        // With the stall lifted, a late answer could arrive; the count is read after the wait for
        // the request threads to end.
        EXPECT_TRUE (TestSupport::pumpUntil ([] { return DetachedWebRequest::getNumRunningThreads() == 0; }, 5000));

        const std::lock_guard<std::mutex> guard (delivery->lock);
        EXPECT_EQ (delivery->calls, 0);
        release = false;
    }
}

TEST_F (AsyncImageDownloaderTest, HandlerWaitingForTheMessageLockGivesUpWhenTheDownloaderIsDestroyed)
{
    // Captured by reference, which relies on the downloader's destruction waiting for the handler
    // to return; one still running later would write to dead variables.
    std::atomic<bool> entered { false }, gained { false }, finished { false };

    auto downloader = std::make_unique<AsyncImageDownloader> ("AsyncImageDownloader___lock");
    downloader->address = http.url ("/pic.png");
    downloader->onImage = [&] (const juce::Image&)
    {
        entered = true;
        // Passing the thread lets the wait end when that thread is told to stop. Without it the
        // handler would wait for the message thread while the destructor, on that thread, waits
        // for the handler.
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
        gained = lock.lockWasGained();
        finished = true;
    };
    downloader->startThread();

    // The message thread does not run its loop here, as when it is busy destroying the owner.
    const auto end = juce::Time::getMillisecondCounterHiRes() + 5000;
    // Sleeps instead of pumping: a running message loop could grant the lock, and the case would
    // be lost.
    while (! entered && juce::Time::getMillisecondCounterHiRes() < end)
        juce::Thread::sleep (5);
    ASSERT_TRUE (entered.load());

    const auto before = juce::Time::getMillisecondCounterHiRes();
    downloader.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 1000.0);
    EXPECT_TRUE (finished.load());
    // finished being true with gained false shows that the handler gave up on the lock and ran on
    // to its end, not that it was cut off.
    EXPECT_FALSE (gained.load());
}
