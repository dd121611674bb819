/*
 * Starts an HTTP server inside the test process whose routes send oversized, endless, redirecting
 * or misdeclared replies, and points the text and picture requests at it. The fixture registers
 * the routes before the server starts, and each fixture test then compares what a request reports
 * with what its route sent. Server handlers and the test body run on different threads and share
 * two atomics, a stop flag and a byte counter for the endless body. Teardown sets the flag, stops
 * the server, then waits for the request threads to end.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "Network/AsyncHttpStringGet.h"
#include "Network/DetachedWebRequest.h"
#include "Network/FileTransfer.h"
#include "Network/PictureQueue.h"
#include "MessageLoop.h"
#include "TestHttpServer.h"

// What a hostile or broken server can send to the text and picture requests:
// bodies past their limits (endless ones included), redirects to other
// schemes or in loops, and pictures whose headers declare huge sizes.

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

/** A small PNG whose header declares the given size (its picture data stays 1 x 1). */
std::string pngDeclaring (juce::uint32 width, juce::uint32 height)
{
    // In a PNG the width starts at byte 16 and the height at byte 20, after the signature and the
    // IHDR chunk's length and type. Both are big-endian: 1000000 is 0x000F4240, so the loop writes
    // 00, 0F, 42, 40.
    auto data = pngOf (1, 1);

    for (int i = 0; i < 4; ++i)
    {
        data[(size_t) (16 + i)] = (char) (width >> (24 - 8 * i));
        data[(size_t) (20 + i)] = (char) (height >> (24 - 8 * i));
    }

    return data;
}

/** The largest buffer the kernel gives a TCP socket of one direction
    ("tcp_rmem" or "tcp_wmem"); 8 MiB when the system does not say. */
size_t largestSocketBuffer (const char* name)
{
    const auto sizes = juce::StringArray::fromTokens (
        juce::File ("/proc/sys/net/ipv4").getChildFile (name).loadFileAsString(), true);
    // A missing file loads as an empty text and gives no fields. Any count other than three, or a
    // third field that is not positive, leads to the fallback.
    const auto largest = sizes.size() == 3 ? sizes[2].getLargeIntValue() : 0;
    return largest > 0 ? (size_t) largest : (size_t) 8 * 1024 * 1024;
}

// GoogleTest builds a new fixture for each test, so the flag and the counter start afresh every
// time.
class HostileReplyTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& s = http.server();

        // Exactly n bytes.
        s.Get (R"(/bytes/(\d+))", [] (const httplib::Request& req, httplib::Response& res)
        {
            res.set_content (std::string (std::stoul (req.matches[1]), 'x'), "text/plain");
        });

        // A body that never ends; counts what it managed to send.
        s.Get ("/endless", [this] (const httplib::Request&, httplib::Response& res)
        {
            // A chunked reply announces no length, so the client can find the body too long only
            // by counting what arrives.
            res.set_chunked_content_provider ("text/xml", [this] (size_t offset, httplib::DataSink& sink)
            {
                static const std::string block (65536, 'x');
                // The offset covers what earlier calls handed over, so the block written below is
                // not counted until the next call.
                endlessBytesSent = offset;

                // Returning false ends the reply. The write below also returns false once the
                // connection is gone, which ends it without the flag.
                if (release)
                    return false;

                return sink.write (block.data(), block.size());
            });
        });

        // Redirects: /hop/n redirects n more times, then answers.
        s.Get (R"(/hop/(\d+))", [] (const httplib::Request& req, httplib::Response& res)
        {
            // Odd steps send a relative target and even ones a host-relative target. /hop/5
            // answers "4", which resolves to /hop/4, and that answers "/hop/3"; five redirects
            // lead to /hop/0.
            const auto n = std::stoi (req.matches[1]);

            if (n == 0)
                res.set_content ("arrived", "text/plain");
            else
                res.set_redirect (n % 2 == 0 ? "/hop/" + std::to_string (n - 1) : std::to_string (n - 1), 302);
        });

        s.Get (R"(/to/(.+))", [] (const httplib::Request& req, httplib::Response& res)
        {
            // The pattern takes the whole rest of the path, slashes included, so a complete
            // address can serve as the target.
            res.set_redirect (req.matches[1].str(), 301);
        });

        s.Get ("/huge.png", [] (const httplib::Request&, httplib::Response& res)
        {
            res.set_content (pngDeclaring (1000000, 1000000), "image/png");
        });

        s.Get ("/big.png", [] (const httplib::Request&, httplib::Response& res)
        {
            // Encoded once, on the first request, and reused by later ones.
            static const auto data = pngOf (4096, 4096);
            res.set_content (data, "image/png");
        });

        // The values of the X- header lines the request came with.
        s.Get ("/echo-headers", [] (const httplib::Request& req, httplib::Response& res)
        {
            // The map puts the names in a fixed order, so the reply does not depend on how the
            // server stores headers. A repeated name keeps only one value.
            std::map<std::string, std::string> sorted;

            for (const auto& [name, value] : req.headers)
                if (name.rfind ("X-", 0) == 0)
                    sorted[name] = value;

            std::string seen;

            for (const auto& [name, value] : sorted)
                seen += name + "=" + value + ";";

            res.set_content (seen, "text/plain");
        });

        // A failure here makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_TRUE (http.start());
    }

    void TearDown() override
    {
        // Set before the server stops, so that an endless reply still being sent can finish.
        release = true;
        http.stop();
        EXPECT_TRUE (TestSupport::pumpUntil ([] { return DetachedWebRequest::getNumRunningThreads() == 0; }, 5000));
    }

    /** Runs one request to its end and returns its result. */
    DetachedWebRequest::Result fetch (const juce::String& address, size_t limit = DetachedWebRequest::textReplyLimit,
                                      int waitMs = 20000)
    {
        auto request = std::make_shared<DetachedWebRequest>();
        DetachedWebRequest::Options options;
        options.maximumBodyBytes = limit;

        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. If the wait
        // fails, a default result is returned instead of reading an unfinished one.
        EXPECT_TRUE (request->start (juce::URL (address), options));
        EXPECT_TRUE (request->waitForCompletion (waitMs));
        return request->isFinished() ? request->getResult() : DetachedWebRequest::Result();
    }

    TestSupport::TestHttpServer http;
    // Declared after the server and so destroyed before it; handlers use both atomics, which is
    // why TearDown must stop the server first.
    std::atomic<bool> release { false };
    std::atomic<size_t> endlessBytesSent { 0 };
};
}

TEST_F (HostileReplyTest, BodiesUpToTheLimitArriveLongerOnesFail)
{
    struct Case { size_t bodySize, limit; bool arrives; };

    // Each limit is tried with a body of exactly that size and with one byte more.
    for (const auto& c : { Case { 1000, 1000, true }, Case { 1001, 1000, false },
                           Case { DetachedWebRequest::textReplyLimit, DetachedWebRequest::textReplyLimit, true },
                           Case { DetachedWebRequest::textReplyLimit + 1, DetachedWebRequest::textReplyLimit, false } })
    {
        const auto result = fetch (http.url ("/bytes/" + juce::String ((juce::int64) c.bodySize)), c.limit);
        EXPECT_EQ (result.streamOpened, c.arrives) << c.bodySize << " bytes, limit " << c.limit;
        EXPECT_EQ (result.bodyTooLarge, ! c.arrives) << c.bodySize;
        // A body over the limit must leave nothing behind, not its first part.
        EXPECT_EQ (result.body.getSize(), c.arrives ? c.bodySize : 0) << c.bodySize;
    }
}

TEST_F (HostileReplyTest, AnEndlessBodyStopsAtTheLimitAndTheReadingEnds)
{
    // 16 MiB through the sanitizers on a busy machine can take a while.
    const auto result = fetch (http.url ("/endless"), DetachedWebRequest::catalogueLimit, 90000);
    EXPECT_TRUE (result.bodyTooLarge);
    EXPECT_FALSE (result.streamOpened);
    EXPECT_EQ (result.body.getSize(), 0u);

    // The connection is dropped: the server soon cannot send any more.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    // The first pause lets the socket buffers fill; an unchanged count after the second shows that
    // sending has stopped.
    const size_t sentThen = endlessBytesSent;
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_EQ ((size_t) endlessBytesSent, sentThen);

    // What the server could hand over beyond the limit is what the kernel
    // holds for a loopback connection that nobody reads any more: the
    // receiving socket's buffer, which grows up to tcp_rmem's largest size
    // (32 MiB on some machines), and the sending socket's.
    EXPECT_LT (sentThen, DetachedWebRequest::catalogueLimit + largestSocketBuffer ("tcp_rmem")
                             + largestSocketBuffer ("tcp_wmem") + 1024 * 1024);
}

TEST_F (HostileReplyTest, AnEndlessCatalogueReportsOnlyTheTimeout)
{
    // Declared before the request, whose callback refers to it, so it outlives the request.
    std::vector<TextReply::Status> replies;
    AsyncHttpStringGet request (http.url ("/endless"), [&] (const TextReply& r) { replies.push_back (r.status); },
                                2, AsyncHttpStringGet::catalogueReplyLimit);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! replies.empty(); }, 6000));
    // Keeps pumping after the first reply so that a second one would show up in the comparison.
    TestSupport::pumpFor (300);
    EXPECT_EQ (replies, std::vector<TextReply::Status> { TextReply::Status::timedOut });
}

TEST_F (HostileReplyTest, RedirectsAreFollowedOnlyToHttpAndAtMostFiveTimes)
{
    struct Case { const char* what; juce::String address; bool arrives; };

    // The loop case works through two targets: the escaped path redirects to /to/x, which answers
    // "x", and that resolves to /to/x again.
    const std::vector<Case> cases {
        { "five hops, relative and host-relative", http.url ("/hop/5"), true },
        { "six hops", http.url ("/hop/6"), false },
        { "to itself for ever", http.url ("/to/" + juce::URL::addEscapeChars ("/to/x", false)), false },
        { "to an absolute http address", http.url ("/to/") + http.url ("/hop/0"), true },
        { "to ftp", http.url ("/to/ftp://127.0.0.1/file"), false },
        { "to a local file", http.url ("/to/file:///etc/hostname"), false },
        { "to a scheme curl does not know", http.url ("/to/gopher://127.0.0.1/"), false },
        { "not http in the first place", "ftp://127.0.0.1/file", false },
    };

    for (const auto& c : cases)
    {
        const auto result = fetch (c.address);
        EXPECT_EQ (result.streamOpened, c.arrives) << c.what;

        if (c.arrives)
        {
            // Status and body show that the final reply came back, not one of the redirects.
            EXPECT_EQ (result.statusCode, 200) << c.what;
            EXPECT_EQ (result.body.toString(), "arrived") << c.what;
        }
    }
}

TEST_F (HostileReplyTest, HeaderLinesThatCouldBreakTheRequestAreNotSent)
{
    FileTransfer request (juce::URL (http.url ("/echo-headers")));
    // A CR LF inside a value would end the header and start a second request line. The long line
    // has 2008 characters.
    request.requestHeaders = { "X-Good: yes",
                               "X-Smuggled: a\r\nGET /other HTTP/1.1",
                               "X-Carriage: a\rb",
                               "X-Long: " + juce::String::repeatedString ("y", 2000),
                               "no header at all",
                               "X-Also: 2" };

    juce::MemoryOutputStream body;
    request.onData = [&] (const void* data, size_t size) { return body.write (data, size); };

    // Unsuitable lines are dropped one by one; the transfer itself must still complete.
    ASSERT_EQ (request.perform (0), FileTransfer::Result::complete);
    EXPECT_EQ (body.toString(), "X-Also=2;X-Good=yes;");
}

TEST (HttpAddress, OnlyHttpAndHttpsAddressesAreFetched)
{
    // The first element names std::pair to fix the element type for the bare braces after it.
    // "httpx" shows that a matching start is not enough, and upper case must be accepted.
    for (const auto& [address, isHttp] : { std::pair { "http://x", true }, { "HTTPS://x", true }, { "httpx://x", false },
                                           { "ftp://x", false }, { "http:/x", false }, { "", false } })
        EXPECT_EQ (DetachedWebRequest::isHttpAddress (address), isHttp) << address;
}

TEST_F (HostileReplyTest, APictureWithAHugeHeaderIsAnUndecodablePicture)
{
    int calls = 0;
    // Both start as the opposite of what is expected, so only the callback can make the checks
    // pass.
    bool received = false, valid = true;

    PictureQueue queue;
    queue.onPicture = [&] (PictureQueue::Picture&& picture)
    {
        received = picture.received;
        valid = picture.picture.isValid();
        ++calls;
    };
    queue.add (1, http.url ("/huge.png"));

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return calls > 0; }, 10000));
    EXPECT_TRUE (received);
    EXPECT_FALSE (valid);
}

TEST_F (HostileReplyTest, DestroyingAPictureQueueWhileItDecodesReturnsAtOnce)
{
    // The delays aim at different moments of the download and decoding.
    for (int delayMs : { 0, 20, 60, 150 })
    {
        auto queue = std::make_unique<PictureQueue>();
        queue->onPicture = [] (PictureQueue::Picture&&) {};
        queue->add (1, http.url ("/big.png"));
        std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));

        // Only the destruction is timed, not the wait before it.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        queue.reset();
        const auto destroyMs = juce::Time::getMillisecondCounterHiRes() - start;

        EXPECT_LT (destroyMs, 200.0) << "after " << delayMs << " ms";
        // Runs messages still pending after the destruction, so that a late delivery to the
        // destroyed queue would happen within this test.
        TestSupport::pumpFor (50);
    }
}
