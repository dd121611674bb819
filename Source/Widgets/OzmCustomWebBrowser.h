#pragma once

#include <functional>
#include <memory>
#include <juce_gui_extra/juce_gui_extra.h>

#include "Widgets/WebPageFile.h"

/**
    Shows an HTML page carried inside the program in the platform's web view.

    loadFromResources reads the page, inlines the pictures it names as data:
    URIs, writes the result to the view's page file in a private folder of the
    temporary directory (see WebPageFile) and shows that file. The view has one
    page file: a later page replaces it, and it is deleted when the view goes.

    The page may come from someone else, so it is confined: it loads nothing
    but its inlined pictures and inline styles, runs no script, and may only
    move within itself. A navigation anywhere else is refused; one to a web
    address (a link the user clicks) is opened in the user's browser through
    the platform layer instead. The web view's own error page is not shown.

    The platform's view runs in a helper process whose start makes the message
    thread wait for it, so it is not started while the interface is built: it
    starts once the widget is showing, one view at a time, spaced by
    startSpacingMs, and stays loaded while it is hidden again. Until then the
    widget paints itself white.

    Runs on the message thread.
*/
class OzmCustomWebBrowser : public juce::Component,
                            private juce::Timer
{
public:
    OzmCustomWebBrowser();
    ~OzmCustomWebBrowser() override;

    /** The page-file folder, with its trailing "/". */
    static juce::String getTempPath() { return WebPageFile::getTempPath(); }

    /** The bytes of a page or picture, from resourceLookup or below resourceFolder. */
    juce::MemoryBlock fileToData (const juce::String& name) const;

    /** Writes the named page to the view's page file (replacing the page shown
        before) and shows it, now when the view has started, or when it starts.
        A page that cannot be found gives an empty page; when no page file could
        be made at all the view shows a blank page. Returns the page file. */
    juce::File loadFromResources (const juce::String& name);

    /** The view's page file, or the null file before the first page. */
    juce::File getPageFile() const noexcept { return pageFile; }

    /** True once the platform's view has been started. */
    bool hasStarted() const noexcept { return view != nullptr; }

    /** True when the platform's view was started but its helper process did
        not come up: the widget stays blank. */
    bool hasFailedToStart() const noexcept { return startFailed; }

    /** Starts the platform's view at once, when it has not started yet. The
        widget does this by itself once it is showing. */
    void start();

    /** What happens to a navigation the page asks for (the rule of
        WebPageFile::classifyNavigation for this view's page file). */
    WebPageFile::Navigation decideNavigation (const juce::String& url) const;

    /** Where pages and pictures are looked up; the program's embedded resources by default. */
    WebPageFile::ResourceLookup resourceLookup;

    /** A folder pages and pictures that are not found through resourceLookup
        are read from (only from inside it), or the null file for none (the default). */
    juce::File resourceFolder;

    /** Opens a web address the page links to in the user's browser; by
        default through Platform::openWebAddress. */
    std::function<void (const juce::String& address)> onOpenWebAddress;

    /** Called for every navigation the page asks for, with the decision taken. */
    std::function<void (const juce::String& url, WebPageFile::Navigation decision)> onNavigation;

    /** Views start no closer together than this. */
    static constexpr int startSpacingMs = 150;

    //==============================================================================
    /** Called by the platform's view before it goes to url; returns whether it may. */
    virtual bool pageAboutToLoad (const juce::String& url);

    /** Called when the page asks for a new window (never opened here). */
    virtual void newWindowAttemptingToLoad (const juce::String& url);

    /** Called when the platform's view has finished loading a page. */
    virtual void pageFinishedLoading (const juce::String& url);

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    class View;

    void startWhenShowing();
    void showPage();
    void timerCallback() override;
    void openInBrowser (const juce::String& address);

    std::unique_ptr<View> view;
    juce::File pageFile;
    juce::String pageURL;
    bool startFailed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmCustomWebBrowser)
};
