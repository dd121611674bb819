#include "TestHttpServer.h"

#include <httplib.h>
#include <sys/socket.h>

namespace TestSupport
{
TestHttpServer::TestHttpServer()
    : impl (std::make_unique<httplib::Server>())
{
    impl->set_keep_alive_max_count (1);

    // The listening socket is remembered, so that start() can lengthen its queue.
    impl->set_socket_options ([this] (socket_t socket)
    {
        httplib::default_socket_options (socket);
        listeningSocket = (int) socket;
    });
}

TestHttpServer::~TestHttpServer()
{
    stop();
}

bool TestHttpServer::start()
{
    boundPort = impl->bind_to_any_port ("127.0.0.1");

    if (boundPort <= 0)
        return false;

    // The library listens with a queue of 5 connections. A client opening
    // more at once on a loaded machine, before the server thread accepts them,
    // would have the rest of its connections wait for a second TCP attempt;
    // listening again lengthens the queue.
    if (listeningSocket >= 0)
        ::listen (listeningSocket, SOMAXCONN);

    thread = std::thread ([this] { impl->listen_after_bind(); });
    while (! impl->is_running())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    return true;
}

void TestHttpServer::stop()
{
    if (thread.joinable())
    {
        impl->stop();
        thread.join();
    }
}

juce::String TestHttpServer::url (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (boundPort) + path;
}
}
