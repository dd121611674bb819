#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "TestHttpServer.h"

namespace TestSupport
{
/**
    Serves one file at "/file" on loopback with a strong ETag, as real
    servers do, honouring "Range: bytes=N-", and misbehaves as a plan says:
    each response can ignore the range, be cut after some bytes (the
    connection then ends with bytes missing), go silent at the cut, or be
    throttled. Every request is recorded with its time and Range header, and
    every cut with its time, so that tests can see how long a client waited
    before it came back.
*/
class DroppingFileServer
{
public:
    /** What one response does. */
    struct Plan
    {
        juce::int64 cutAfter = -1;      // bytes of the body sent before the connection ends; -1: all
        bool stallAtCut = false;        // at the cut, go silent until released instead of closing
        bool announceLength = true;     // false: chunked, no Content-Length
        int bytesPerSecond = 0;         // 0: as fast as possible
        bool ignoreRange = false;       // answer a range with 200 and the whole file
    };

    /** The ETag every response carries. */
    static constexpr const char* eTag = "\"dropping-file-1\"";

    struct Request
    {
        double timeMs;
        std::string range;
    };

    explicit DroppingFileServer (juce::MemoryBlock fileContent)
        : content (std::move (fileContent))
    {
        http.server().Get ("/file", [this] (const httplib::Request& req, httplib::Response& res) { answer (req, res); });
        started = http.start();
    }

    ~DroppingFileServer()
    {
        release();
    }

    /** Decides each response from its number (0 for the first request) and its start offset. */
    std::function<Plan (int requestNumber, juce::int64 start)> plan;

    juce::String url() const    { return http.url ("/file"); }

    /** Ends every stall. */
    void release()              { released = true; }

    std::vector<Request> requests()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return requestLog;
    }

    std::vector<double> cutTimes()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return cuts;
    }

    const juce::MemoryBlock content;
    bool started = false;

private:
    static double nowMs()   { return juce::Time::getMillisecondCounterHiRes(); }

    void answer (const httplib::Request& req, httplib::Response& res)
    {
        int number = 0;
        const auto range = req.get_header_value ("Range");

        {
            const std::lock_guard<std::mutex> lock (mutex);
            number = (int) requestLog.size();
            requestLog.push_back ({ nowMs(), range });
        }

        // The server library would otherwise cut the body to the range itself.
        const_cast<httplib::Request&> (req).ranges.clear();

        const auto size = (juce::int64) content.getSize();
        juce::int64 start = 0;
        std::smatch match;
        const auto first = std::regex_match (range, match, std::regex (R"(bytes=(\d+)-)")) ? std::stoll (match[1].str()) : -1;
        const auto p = plan != nullptr ? plan (number, juce::jmax ((juce::int64) 0, (juce::int64) first)) : Plan {};

        res.set_header ("ETag", eTag);

        if (first >= 0 && ! p.ignoreRange)
        {
            start = first;
            res.status = 206;
            res.set_header ("Content-Range", "bytes " + std::to_string (start) + "-"
                                                 + std::to_string (size - 1) + "/" + std::to_string (size));
        }
        else
        {
            res.status = 200;
        }

        const auto* data = static_cast<const char*> (content.getData()) + start;
        const auto length = size - start;

        auto send = [this, data, length, p] (size_t offset, httplib::DataSink& sink)
        {
            const auto end = p.cutAfter >= 0 ? juce::jmin (p.cutAfter, length) : length;

            if ((juce::int64) offset >= end)
            {
                if (p.stallAtCut)
                    for (int i = 0; i < 1000 && ! released; ++i)
                        std::this_thread::sleep_for (std::chrono::milliseconds (10));

                if ((juce::int64) offset < length)
                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    cuts.push_back (nowMs());
                    return false;   // ends the connection with bytes missing
                }

                if (! p.announceLength)
                    sink.done();

                return true;
            }

            auto n = (size_t) juce::jmin ((juce::int64) 65536, end - (juce::int64) offset);

            if (p.bytesPerSecond > 0)
            {
                n = juce::jmin (n, (size_t) juce::jmax (1, p.bytesPerSecond / 20));
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
            }

            return sink.write (data + offset, n);
        };

        if (p.announceLength)
            res.set_content_provider ((size_t) length, "application/octet-stream",
                                      [send] (size_t offset, size_t, httplib::DataSink& sink) { return send (offset, sink); });
        else
            res.set_chunked_content_provider ("application/octet-stream",
                                              [send] (size_t offset, httplib::DataSink& sink) { return send (offset, sink); });
    }

    std::mutex mutex;
    std::vector<Request> requestLog;
    std::vector<double> cuts;
    std::atomic<bool> released { false };
    TestHttpServer http;
};
}
