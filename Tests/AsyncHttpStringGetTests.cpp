/*
 * Drives AsyncHttpStringGet against a local HTTP server whose routes answer properly, fail,
 * trickle or stall, and checks which replies reach the handler and when. Replies arrive through
 * the message loop, so the tests pump it to receive them and leave it idle to keep a reply queued.
 * The server's handlers and the tests share a release flag, a counter and a locked list. TearDown
 * releases the stalls, stops the server and waits until no detached request thread runs.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Network/AsyncHttpStringGet.h"
#include "Network/DetachedWebRequest.h"
#include "MessageLoop.h"
#include "TestHttpServer.h"

namespace
{
/** Every reply a request handed to its handler, with the time it came, in ms after the start. */
struct ReplyLog
{
    std::vector<TextReply> replies;
    std::vector<double> times;
    double start = juce::Time::getMillisecondCounterHiRes();

    AsyncHttpStringGet::ReplyHandler handler()
    {
        // Captures this, so the log must outlive the request and must not move: the tests declare
        // it before the request, and a vector of logs gets its full size before any handler is
        // made.
        return [this] (const TextReply& reply)
        {
            replies.push_back (reply);
            times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        };
    }
};

/** Waits for a condition without running the message loop. */
bool waitWithoutMessages (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // time-out of zero.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        juce::Thread::sleep (5);
    }

    return true;
}

// The routes are registered before the server starts, and several of their handlers keep a pointer
// to the fixture. They run on the server's threads, so what they share with a test is atomic or
// guarded by a lock, and TearDown stops the server before the members go.
class AsyncHttpStringGetTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& s = http.server();

        s.Get ("/catalogue", [] (const httplib::Request&, httplib::Response& res)
        {
            res.set_content ("<Downloads><File title=\"Rumbler\"/></Downloads>", "text/xml");
        });

        s.Get ("/empty", [] (const httplib::Request&, httplib::Response& res)
        {
            res.status = 200;
            res.set_content ("", "text/plain");
        });

        // The number in the path becomes the reply's status: /status/404 answers 404. The text
        // sent with it lets a test see that an error reply drops the body.
        s.Get (R"(/status/(\d+))", [] (const httplib::Request& req, httplib::Response& res)
        {
            res.status = std::stoi (req.matches[1]);
            res.set_content ("server says no", "text/plain");
        });

        s.Get ("/agent", [this] (const httplib::Request& req, httplib::Response& res)
        {
            {
                const std::lock_guard<std::mutex> guard (agentLock);
                userAgents.push_back (req.get_header_value ("User-Agent"));
            }
            res.set_content ("seen", "text/plain");
        });

        // The headers come at once, the body trickles in over about 3 seconds.
        s.Get ("/slow", [] (const httplib::Request&, httplib::Response& res)
        {
            res.set_chunked_content_provider ("text/plain", [] (size_t offset, httplib::DataSink& sink)
            {
                if (offset >= 15 * 100)
                {
                    sink.done();
                    return true;
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (200));
                // Each piece has its own letter, so lost or swapped pieces show: offset 0 gives a,
                // offset 100 gives b and the last, offset 1400, gives o.
                const std::string piece (100, (char) ('a' + (offset / 100) % 26));
                return sink.write (piece.data(), piece.size());
            });
        });

        // Stalls before answering at all, until released (at most 10 s).
        s.Get ("/stall", [this] (const httplib::Request&, httplib::Response& res)
        {
            // Counted before the wait, so a test knows that a request is now held here.
            ++stalledRequests;
            stallUntilReleased();
            res.set_content ("late", "text/plain");
        });

        // Sends the headers and a first piece, then stalls in the body.
        s.Get ("/stall-body", [this] (const httplib::Request&, httplib::Response& res)
        {
            res.set_chunked_content_provider ("text/plain", [this] (size_t offset, httplib::DataSink& sink)
            {
                if (offset == 0)
                {
                    ++stalledRequests;
                    return sink.write ("first piece", 11);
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
        // Set before stopping, so a handler still in its wait leaves within about 10 ms instead of
        // holding on for up to ten seconds.
        release = true;
        http.stop();

        // Abandoned requests end on their own once the server lets go of them.
        EXPECT_TRUE (TestSupport::pumpUntil ([] { return DetachedWebRequest::getNumRunningThreads() == 0; }, 5000));
    }

    void stallUntilReleased()
    {
        for (int i = 0; i < 1000 && ! release; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    TestSupport::TestHttpServer http;
    std::atomic<bool> release { false };
    std::atomic<int> stalledRequests { 0 };
    std::mutex agentLock;
    std::vector<std::string> userAgents;
};
}

TEST_F (AsyncHttpStringGetTest, DeliversTheWholeBodyOfA200OnceAndNoTimeoutAfterIt)
{
    ReplyLog log;
    AsyncHttpStringGet request (http.url ("/catalogue"), log.handler(), 2);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! log.replies.empty(); }, 5000));
    // Pumps past the two-second limit, so a timer left running after the reply would show as a
    // second entry.
    TestSupport::pumpFor (2500);

    ASSERT_EQ (log.replies.size(), 1u);
    EXPECT_EQ (log.replies[0].status, TextReply::Status::ok);
    EXPECT_EQ (log.replies[0].statusCode, 200);
    EXPECT_EQ (log.replies[0].body, "<Downloads><File title=\"Rumbler\"/></Downloads>");
}

TEST_F (AsyncHttpStringGetTest, DeliversAnEmptyBodyAsEmptyText)
{
    ReplyLog log;
    AsyncHttpStringGet request (http.url ("/empty"), log.handler(), 2);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! log.replies.empty(); }, 5000));
    EXPECT_EQ (log.replies[0].status, TextReply::Status::ok);
    EXPECT_EQ (log.replies[0].body, "");
}

TEST_F (AsyncHttpStringGetTest, ReportsOtherStatusCodesAsErrorAndNoTimeoutAfterwards)
{
    const std::vector<int> codes { 404, 500, 503 };
    // Sized once: each handler points into this vector, and growing it would leave those pointers
    // dangling.
    std::vector<ReplyLog> logs (codes.size());
    std::vector<std::unique_ptr<AsyncHttpStringGet>> requests;

    for (size_t i = 0; i < codes.size(); ++i)
        requests.push_back (std::make_unique<AsyncHttpStringGet> (http.url ("/status/" + juce::String (codes[i])),
                                                                  logs[i].handler(), 2));

    // Long enough for a time-out to have come if the timer were still running.
    TestSupport::pumpFor (3000);

    for (size_t i = 0; i < codes.size(); ++i)
    {
        ASSERT_EQ (logs[i].replies.size(), 1u) << codes[i];
        EXPECT_EQ (logs[i].replies[0].status, TextReply::Status::httpError) << codes[i];
        EXPECT_EQ (logs[i].replies[0].statusCode, codes[i]);
        EXPECT_EQ (logs[i].replies[0].body, "") << codes[i];
    }
}

TEST_F (AsyncHttpStringGetTest, SlowBodyGivesTimeoutFirstAndTheBodyAfterIt)
{
    ReplyLog log;
    AsyncHttpStringGet request (http.url ("/slow"), log.handler(), 2);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return log.replies.size() >= 2; }, 10000));
    TestSupport::pumpFor (200);

    ASSERT_EQ (log.replies.size(), 2u);
    EXPECT_EQ (log.replies[0].status, TextReply::Status::timedOut);
    // Looser than the limit of two seconds, to allow for coarse timing, yet high enough to catch a
    // time-out given after one second.
    EXPECT_GE (log.times[0], 1500.0);
    EXPECT_EQ (log.replies[1].status, TextReply::Status::ok);
    // 15 pieces of 100 characters: the part read before the time-out is kept, and the reply holds
    // the whole text.
    EXPECT_EQ (log.replies[1].body.length(), 1500);
    EXPECT_TRUE (log.replies[1].body.startsWith (juce::String::repeatedString ("a", 100) + "b"));
    // The count stays at the limit although the body took about a second longer.
    EXPECT_EQ (request.elapsedSeconds, 2);
}

TEST_F (AsyncHttpStringGetTest, AddressesThatGiveNoStreamReportOnlyTheTimeout)
{
    // A port that was free a moment ago: nothing listens there any more.
    int closedPort = 0;
    {
        TestSupport::TestHttpServer gone;
        ASSERT_TRUE (gone.start());
        closedPort = gone.port();
    }

    // The ftp address points at the running server and a route that exists, so what fails is the
    // scheme and not the connection; the last one has the right scheme but no listener.
    const juce::StringArray addresses { "ftp://127.0.0.1:" + juce::String (http.port()) + "/catalogue",
                                        "",
                                        "file:///etc/hostname",
                                        "http://127.0.0.1:" + juce::String (closedPort) + "/catalogue" };

    std::vector<ReplyLog> logs ((size_t) addresses.size());
    std::vector<std::unique_ptr<AsyncHttpStringGet>> requests;

    for (int i = 0; i < addresses.size(); ++i)
        requests.push_back (std::make_unique<AsyncHttpStringGet> (addresses[i], logs[(size_t) i].handler(), 2));

    TestSupport::pumpFor (3200);

    for (int i = 0; i < addresses.size(); ++i)
    {
        ASSERT_EQ (logs[(size_t) i].replies.size(), 1u) << addresses[i];
        EXPECT_EQ (logs[(size_t) i].replies[0].status, TextReply::Status::timedOut) << addresses[i];
    }
}

TEST_F (AsyncHttpStringGetTest, SendsTheDownloaderUserAgent)
{
    ReplyLog log;
    AsyncHttpStringGet request (http.url ("/agent?a=dl&b=42"), log.handler(), 2);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! log.replies.empty(); }, 5000));
    EXPECT_EQ (log.replies[0].body, "seen");

    const std::lock_guard<std::mutex> guard (agentLock);
    ASSERT_EQ (userAgents.size(), 1u);
    EXPECT_EQ (userAgents[0], "OzmDownloader");
}

TEST_F (AsyncHttpStringGetTest, ReplyQueuedBeforeDestructionIsDropped)
{
    // Shared with the handler, so the count can still be read once the request and its handler are
    // gone.
    auto calls = std::make_shared<std::atomic<int>> (0);
    auto request = std::make_unique<AsyncHttpStringGet> (http.url ("/catalogue"),
                                                         [calls] (const TextReply&) { ++*calls; }, 2);

    // The worker posts its reply while the message loop is not running.
    ASSERT_TRUE (waitWithoutMessages ([&] { return request->isFinished(); }, 5000));
    // Destroyed with the reply still queued; the pumping below would show a call if the queued
    // message still reached the handler.
    request.reset();

    TestSupport::pumpFor (2500);
    EXPECT_EQ (calls->load(), 0);
}

TEST_F (AsyncHttpStringGetTest, DestroyingWhileTheServerStallsReturnsAtOnceAndNothingIsCalledLater)
{
    // One path stalls before the headers and the other inside the body, since a request can be
    // blocked at either point.
    for (const auto* path : { "/stall", "/stall-body" })
    {
        SCOPED_TRACE (path);
        stalledRequests = 0;

        auto calls = std::make_shared<std::atomic<int>> (0);
        auto request = std::make_unique<AsyncHttpStringGet> (http.url (path),
                                                             [calls] (const TextReply&) { ++*calls; }, 2);

        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return stalledRequests.load() > 0; }, 5000));
        TestSupport::pumpFor (100);

        const auto before = juce::Time::getMillisecondCounterHiRes();
        request.reset();
        const auto took = juce::Time::getMillisecondCounterHiRes() - before;

        // The owner waits at most 100 ms; the generous bound only tells "at once" from "after the stall".
        EXPECT_LT (took, 1000.0);

        // Let the server answer now: the abandoned request must not deliver it anywhere.
        release = true;
        EXPECT_TRUE (TestSupport::pumpUntil ([] { return DetachedWebRequest::getNumRunningThreads() == 0; }, 5000));
        // Also runs past the two-second limit, so a late time-out would be counted as well as a
        // late body.
        TestSupport::pumpFor (2500);
        EXPECT_EQ (calls->load(), 0);
        // Reset only after the wait for the request threads, so that the next path stalls again.
        release = false;
    }
}
