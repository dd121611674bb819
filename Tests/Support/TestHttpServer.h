#pragma once

#include <memory>
#include <thread>
#include <juce_core/juce_core.h>

namespace httplib { class Server; }

namespace TestSupport
{
/**
    An HTTP server on a free loopback port, running on its own thread for the
    life of the object. Tests register handlers on server() before calling
    start(); handlers run on the server's threads and can stall, drop the
    connection, ignore ranges or answer with any status.
*/
class TestHttpServer
{
public:
    TestHttpServer();
    ~TestHttpServer();

    httplib::Server& server() noexcept { return *impl; }

    /** Binds to 127.0.0.1 on a free port and starts serving; returns false when binding failed. */
    bool start();

    /** Stops serving and waits for the server thread. Called by the destructor too. */
    void stop();

    int port() const noexcept { return boundPort; }

    /** "http://127.0.0.1:<port>" followed by the path, which should begin with "/". */
    juce::String url (const juce::String& path) const;

private:
    std::unique_ptr<httplib::Server> impl;
    std::thread thread;
    int boundPort = -1;
    int listeningSocket = -1;
};
}
