#pragma once

#include <functional>
#include <memory>
#include <juce_events/juce_events.h>

/**
    The one way work on another thread hands a result back to an object that
    lives on the message thread.

    The owner keeps a MessageThreadPost as a member (declared after what the
    posted functions use, so it goes first) and gives copies of its
    `poster()` to its workers. A worker calls `post` with a function that
    carries its result by value; the function runs on the message thread if,
    and only if, the owner still exists (and has not revoked its posts) by
    then. The owner is created and destroyed on the message thread, so the
    check and the call cannot race with its destruction.

        struct Owner
        {
            void resultArrived (Result r);
            MessageThreadPost posts;
        };
        worker = std::thread ([post = posts.poster(), ...]
        {
            auto r = compute();
            post ([r] (Owner& o) { o.resultArrived (r); });   // sketch
        });
*/
class MessageThreadPost
{
public:
    MessageThreadPost() = default;
    ~MessageThreadPost()                { revoke(); }

    /** A copyable handle for workers; posting through it is safe from any
        thread at any time, also after the owner has gone. */
    class Poster
    {
    public:
        Poster() = default;

        /** Runs `function` on the message thread while the owner lives; drops it otherwise. */
        void post (std::function<void()> function) const
        {
            auto flag = alive.lock();

            if (flag == nullptr || function == nullptr)
                return;

            juce::MessageManager::callAsync ([weak = std::weak_ptr<const bool> (flag), function = std::move (function)]
            {
                if (auto stillAlive = weak.lock(); stillAlive != nullptr && *stillAlive)
                    function();
            });
        }

        void operator() (std::function<void()> function) const   { post (std::move (function)); }

        /** False once the owner has gone or revoked its posts. */
        bool isLive() const                 { auto flag = alive.lock(); return flag != nullptr && *flag; }

    private:
        friend class MessageThreadPost;
        explicit Poster (std::weak_ptr<const bool> flag) : alive (std::move (flag)) {}
        std::weak_ptr<const bool> alive;
    };

    /** A handle for a worker. Message thread. */
    Poster poster() const                   { return Poster (token); }

    /** Posts directly (the owner's own deferred calls). */
    void post (std::function<void()> function) const   { poster().post (std::move (function)); }

    /** Drops every post not yet run and every later one. Message thread. */
    void revoke()
    {
        if (token != nullptr)
            *token = false;

        token.reset();
    }

private:
    std::shared_ptr<bool> token { std::make_shared<bool> (true) };

    JUCE_DECLARE_NON_COPYABLE (MessageThreadPost)
};
