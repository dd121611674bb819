#include "Widgets/OzmCustomWebBrowser.h"

#include <BinaryData.h>

#include "Platform/Platform.h"
#include "Widgets/WebViewHelper.h"

//==============================================================================
/** The platform's view, reporting to the widget that owns it while it does. */
class OzmCustomWebBrowser::View : public juce::WebBrowserComponent
{
public:
    explicit View (OzmCustomWebBrowser& o)
        : juce::WebBrowserComponent (juce::WebBrowserComponent::Options{}), owner (&o)
    {
    }

    /** The widget is gone: from now on every navigation is refused. */
    void disown() noexcept { owner = nullptr; }

    bool pageAboutToLoad (const juce::String& url) override
    {
        return owner != nullptr && owner->pageAboutToLoad (url);
    }

    void newWindowAttemptingToLoad (const juce::String& url) override
    {
        if (owner != nullptr)
            owner->newWindowAttemptingToLoad (url);
    }

    void pageFinishedLoading (const juce::String& url) override
    {
        // The relay thread has surely named itself by now.
        WebViewHelper::calmRelayThreads();

        if (owner != nullptr)
            owner->pageFinishedLoading (url);
    }

    // The page stays loaded while the view is hidden; the view's own error page is not shown.
    void visibilityChanged() override {}
    bool pageLoadHadNetworkError (const juce::String&) override { return false; }

private:
    OzmCustomWebBrowser* owner;
};

namespace
{
/** Views whose widget has gone, deleted on the next turn of the message loop.

    The framework's view hands each message of its helper process to the
    message thread and waits until it has been handled; a view deleted while
    such a message is still queued would wait for it for ever. A message
    queued before the view is retired is handled before this deletion, which
    comes as a later message, and every message relayed until the moment of
    deletion is handled just before it. What is still here when the program
    shuts down goes with the framework's other objects deleted at shutdown,
    after the message loop has ended, in the same way.
*/
class RetiredViews : private juce::AsyncUpdater,
                     private juce::DeletedAtShutdown
{
public:
    static void retire (std::unique_ptr<juce::Component> view)
    {
        auto& self = instance();
        self.views.add (std::move (view));
        self.triggerAsyncUpdate();
    }

    ~RetiredViews() override
    {
        cancelPendingUpdate();

        // Nothing handled below may retire a view into this list as it goes.
        current = nullptr;
        deleteViews (views);
    }

private:
    static RetiredViews& instance()
    {
        if (current == nullptr)
            current = new RetiredViews();

        return *current;
    }

    void handleAsyncUpdate() override
    {
        // Deleting a view may let further messages in; the list is taken
        // first. A view tells its helper process to quit, which may have
        // ended already.
        juce::OwnedArray<juce::Component> going;
        going.swapWith (views);
        deleteViews (going);
    }

    static void deleteViews (juce::OwnedArray<juce::Component>& going)
    {
        if (going.isEmpty())
            return;

        WebViewHelper::handOverRelayedMessages();
        WebViewHelper::withoutBrokenPipeSignal ([&going] { going.clear(); });
    }

    juce::OwnedArray<juce::Component> views;
    static inline RetiredViews* current = nullptr;
};

/** When the last view was started (message thread only). */
juce::uint32 lastViewStart = 0;
bool anyViewStarted = false;
}

//==============================================================================
OzmCustomWebBrowser::OzmCustomWebBrowser()
    : resourceLookup ([] (const char* name, int& size) { return BinaryData::getNamedResource (name, size); }),
      onOpenWebAddress ([] (const juce::String& address) { Platform::openWebAddress (address); })
{
    setOpaque (true);
}

OzmCustomWebBrowser::~OzmCustomWebBrowser()
{
    stopTimer();

    if (view != nullptr)
    {
        view->disown();
        removeChildComponent (view.get());
        RetiredViews::retire (std::move (view));
    }

    // The page file is this view's alone.
    if (pageFile != juce::File())
        pageFile.deleteFile();
}

juce::MemoryBlock OzmCustomWebBrowser::fileToData (const juce::String& name) const
{
    return WebPageFile::fileToData (name, resourceLookup, resourceFolder);
}

juce::File OzmCustomWebBrowser::loadFromResources (const juce::String& name)
{
    const auto page = WebPageFile::makePageFile (name, resourceLookup, resourceFolder, pageFile);

    if (page != juce::File())
        pageFile = page;

    pageURL = page == juce::File() ? juce::String ("about:blank") : juce::URL (page).toString (false);

    if (view != nullptr)
        showPage();
    else
        startWhenShowing();

    return page;
}

//==============================================================================
void OzmCustomWebBrowser::start()
{
    if (view != nullptr)
        return;

    stopTimer();

    // The framework starts the view's helper process here and waits for its window.
    WebViewHelper::keepLibrariesLoaded();
    view = std::make_unique<View> (*this);
    addAndMakeVisible (*view);
    view->setBounds (getLocalBounds());

    // A helper that could not be started (its program gone, no display)
    // gives a view without its embedded window: it is left blank and sent
    // nothing, and is not started again.
    startFailed = view->getNumChildComponents() == 0;
    showPage();

    WebViewHelper::calmRelayThreads();

    // The spacing to the next start counts from the end of this one.
    lastViewStart = juce::Time::getMillisecondCounter();
    anyViewStarted = true;
}

void OzmCustomWebBrowser::startWhenShowing()
{
    // A page on a tab that is not shown, or in a window not yet open, starts
    // nothing; the widget looks again now and then (the framework tells a
    // component when it is shown itself, not when a parent is).
    if (view == nullptr && pageURL.isNotEmpty() && ! isTimerRunning())
        startTimer (50);
}

void OzmCustomWebBrowser::timerCallback()
{
    if (view != nullptr)
    {
        stopTimer();
        return;
    }

    if (! isShowing())
        return;

    // One view at a time: the message thread handles what came meanwhile
    // before the next one starts.
    const auto now = juce::Time::getMillisecondCounter();

    if (anyViewStarted && now - lastViewStart < (juce::uint32) startSpacingMs)
        return;

    start();
}

void OzmCustomWebBrowser::showPage()
{
    if (view == nullptr || startFailed || pageURL.isEmpty())
        return;

    // The helper may have ended since: a failed write must not end the program.
    WebViewHelper::withoutBrokenPipeSignal ([this] { view->goToURL (pageURL); });
}

//==============================================================================
WebPageFile::Navigation OzmCustomWebBrowser::decideNavigation (const juce::String& url) const
{
    return WebPageFile::classifyNavigation (url, pageFile);
}

bool OzmCustomWebBrowser::pageAboutToLoad (const juce::String& url)
{
    const auto decision = decideNavigation (url);

    if (onNavigation != nullptr)
        onNavigation (url, decision);

    if (decision == WebPageFile::Navigation::openInBrowser)
        openInBrowser (url);

    return decision == WebPageFile::Navigation::allow;
}

void OzmCustomWebBrowser::newWindowAttemptingToLoad (const juce::String& url)
{
    // A link that asks for a window of its own: a web address goes to the
    // user's browser like any other; nothing else is opened.
    const auto decision = decideNavigation (url);

    if (onNavigation != nullptr)
        onNavigation (url, decision == WebPageFile::Navigation::allow ? WebPageFile::Navigation::refuse : decision);

    if (decision == WebPageFile::Navigation::openInBrowser)
        openInBrowser (url);
}

void OzmCustomWebBrowser::pageFinishedLoading (const juce::String&) {}

void OzmCustomWebBrowser::openInBrowser (const juce::String& address)
{
    if (onOpenWebAddress != nullptr)
        onOpenWebAddress (address.trim());
}

//==============================================================================
void OzmCustomWebBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void OzmCustomWebBrowser::resized()
{
    if (view != nullptr)
        view->setBounds (getLocalBounds());
}

void OzmCustomWebBrowser::visibilityChanged()
{
    startWhenShowing();
}

void OzmCustomWebBrowser::parentHierarchyChanged()
{
    startWhenShowing();
}
