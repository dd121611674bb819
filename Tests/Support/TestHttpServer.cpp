#include "TestHttpServer.h"

#include <httplib.h>

namespace TestSupport
{
TestHttpServer::TestHttpServer()
    : impl (std::make_unique<httplib::Server>())
{
    impl->set_keep_alive_max_count (1);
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
