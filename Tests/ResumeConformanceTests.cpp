#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "Install/OzmFileDownloaderWithResume.h"
#include "MessageLoop.h"
#include "TempFolder.h"

// A peer client's resume cases, replayed byte for byte from the public
// conformance set: each case's raw replies are sent in request order on
// loopback, and the downloader must ask for the ranges the case lists, carry
// the validator it lists as If-Range, end each run with the listed status and
// leave exactly the listed bytes. A partial file without a validator is
// resumed only when the file's SHA-256 is published, so those cases publish
// the digest of the bytes they expect.

#ifndef TARNWICK_CONFORMANCE_DIR
 #error "the build passes the conformance folder in"
#endif

namespace
{
/** Sends the given raw replies, one per connection, in request order (the last one again once they are used up). */
class ReplayServer
{
public:
    explicit ReplayServer (juce::Array<juce::MemoryBlock> replyBytes) : replies (std::move (replyBytes))
    {
        listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof (address);

        if (::bind (listener, (sockaddr*) &address, sizeof (address)) != 0 || ::listen (listener, 8) != 0
             || ::getsockname (listener, (sockaddr*) &address, &length) != 0)
            return;

        port = ntohs (address.sin_port);
        thread = std::thread ([this] { serve(); });
    }

    ~ReplayServer()
    {
        stopping = true;
        ::shutdown (listener, SHUT_RDWR);
        ::close (listener);

        if (thread.joinable())
            thread.join();
    }

    juce::String url (const juce::String& path) const   { return "http://127.0.0.1:" + juce::String (port) + path; }

    /** The Range and If-Range header of every request, in order ("" when absent). */
    std::vector<std::pair<juce::String, juce::String>> requests()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return seen;
    }

    int port = 0;

private:
    static juce::String header (const juce::StringArray& lines, const juce::String& name)
    {
        for (auto& line : lines)
            if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name))
                return line.fromFirstOccurrenceOf (":", false, false).trim();

        return {};
    }

    void serve()
    {
        while (! stopping)
        {
            const auto connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

            if (connection < 0)
                return;

            // The request's head, up to its blank line.
            std::string head;
            char c;

            while (head.find ("\r\n\r\n") == std::string::npos && head.size() < 16384 && ::read (connection, &c, 1) == 1)
                head += c;

            juce::StringArray lines;
            lines.addLines (juce::String (head));

            size_t index = 0;
            {
                const std::lock_guard<std::mutex> lock (mutex);
                index = juce::jmin (seen.size(), (size_t) replies.size() - 1);
                seen.push_back ({ header (lines, "Range"), header (lines, "If-Range") });
            }

            const auto& reply = replies.getReference ((int) index);
            auto* bytes = static_cast<const char*> (reply.getData());
            size_t sent = 0;

            while (sent < reply.getSize())
            {
                const auto n = ::send (connection, bytes + sent, reply.getSize() - sent, MSG_NOSIGNAL);

                if (n <= 0)
                    break;

                sent += (size_t) n;
            }

            // The connection ends with the reply: a body shorter than announced is broken off.
            ::shutdown (connection, SHUT_WR);
            ::usleep (20000);
            ::close (connection);
        }
    }

    const juce::Array<juce::MemoryBlock> replies;
    int listener = -1;
    std::atomic<bool> stopping { false };
    std::thread thread;
    std::mutex mutex;
    std::vector<std::pair<juce::String, juce::String>> seen;
};

/** One case folder: its replies and expectations as case.txt lists them. */
struct ReplayCase
{
    juce::File folder;
    juce::StringArray replyFiles, ranges;
    std::vector<std::pair<int, juce::String>> runs;     // automatic attempts, status (a trailing "*": prefix)
    juce::String ifRange;
    juce::String file, part;

    static ReplayCase read (const juce::File& folder)
    {
        ReplayCase c;
        c.folder = folder;
        juce::StringArray lines;
        lines.addLines (folder.getChildFile ("case.txt").loadFileAsString());

        for (auto& line : lines)
        {
            const auto key = line.upToFirstOccurrenceOf (":", false, false).trim();
            const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();

            if (key == "replies")       c.replyFiles.addTokens (value, " ", {});
            else if (key == "ranges")   c.ranges.addTokens (value, " ", {});
            else if (key == "ifrange")  c.ifRange = value == "none" ? juce::String() : value;
            else if (key == "file")     c.file = value == "none" ? juce::String() : value;
            else if (key == "part")     c.part = value;
            else if (key == "run")      c.runs.push_back ({ value.upToFirstOccurrenceOf (" ", false, false).getIntValue(),
                                                            value.fromFirstOccurrenceOf (" ", false, false) });
        }

        c.replyFiles.removeEmptyStrings();
        c.ranges.removeEmptyStrings();
        return c;
    }

    juce::MemoryBlock bytesOf (const juce::String& name) const
    {
        juce::MemoryBlock block;
        folder.getChildFile (name).loadFileAsData (block);
        return block;
    }
};

juce::String runOnce (const juce::String& address, const juce::File& destination, int attempts, std::optional<Sha256Digest> digest)
{
    std::mutex mutex;
    juce::String status;

    OzmFileDownloaderWithResume downloader (juce::URL (address), destination, [&] (const juce::String& s)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        status = s;
    });
    downloader.setAutomaticResume (AutomaticResume::Schedule (0.0, attempts));
    downloader.setExpectedDigest (digest);
    downloader.StartTransfer ({});

    TestSupport::pumpUntil ([&] { const std::lock_guard<std::mutex> lock (mutex); return status.isNotEmpty(); }, 20000);
    const std::lock_guard<std::mutex> lock (mutex);
    return status.isEmpty() ? juce::String ("(none)") : status;
}
}

TEST (ResumeConformance, APeerClientsResumeCasesReplayed)
{
    const juce::File root (juce::String (TARNWICK_CONFORMANCE_DIR) + "/curl-resume");
    ASSERT_TRUE (root.isDirectory()) << root.getFullPathName();

    int replayed = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (root, false, "*", juce::File::findDirectories))
    {
        if (! entry.getFile().getChildFile ("case.txt").existsAsFile())
            continue;

        const auto c = ReplayCase::read (entry.getFile());
        SCOPED_TRACE (c.folder.getFileName());
        ++replayed;

        juce::Array<juce::MemoryBlock> replies;

        for (auto& name : c.replyFiles)
            replies.add (c.bytesOf (name));

        ASSERT_FALSE (replies.isEmpty());
        ReplayServer server (replies);
        ASSERT_GT (server.port, 0);

        TestSupport::TempFolder temp;
        const auto destination = temp / "replayed.bin";

        // Without a validator only a published digest allows a resume: the
        // digest of the expected file, or of nothing that can arrive when no
        // file is expected.
        std::optional<Sha256Digest> digest;

        if (c.ifRange.isEmpty())
        {
            const auto expected = c.file.isNotEmpty() ? c.bytesOf (c.file) : juce::MemoryBlock ("never", 5);
            digest = Sha256::of (expected.getData(), expected.getSize());
        }

        for (const auto& [attempts, status] : c.runs)
        {
            const auto got = runOnce (server.url ("/file.bin"), destination, attempts, digest);

            if (status.endsWithChar ('*'))
                EXPECT_TRUE (got.startsWith (status.dropLastCharacters (1))) << got;
            else
                EXPECT_EQ (got, status);
        }

        const auto requests = server.requests();

        for (size_t i = 0; i < requests.size(); ++i)
        {
            const auto expectedRange = (int) i < c.ranges.size() && c.ranges[(int) i] != "-" ? c.ranges[(int) i] : juce::String();
            EXPECT_EQ (requests[i].first, expectedRange) << "request " << i;
            EXPECT_EQ (requests[i].second, requests[i].first.isNotEmpty() ? c.ifRange : juce::String()) << "request " << i;
        }

        EXPECT_GE ((int) requests.size(), c.ranges.size());

        if (c.file.isNotEmpty())
        {
            juce::MemoryBlock arrived;
            destination.loadFileAsData (arrived);
            EXPECT_EQ (arrived, c.bytesOf (c.file));
        }
        else
        {
            EXPECT_FALSE (destination.exists());
        }

        if (const auto partial = OzmFileDownloaderWithResume::partialFileFor (destination); c.part.isNotEmpty() && partial.exists())
        {
            juce::MemoryBlock kept;
            partial.loadFileAsData (kept);
            EXPECT_EQ (kept, c.bytesOf (c.part));
        }
    }

    EXPECT_GE (replayed, 10);
}
