// The embedded web view: a page carried inside the program is shown with its
// picture inlined, as the screen shows it; the view keeps one page file and
// deletes it when it goes; it starts its browser only once shown, one view at
// a time; and its page, confined, loads nothing from anywhere and goes
// nowhere: a link to a web address is opened in the user's browser instead.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>

#include "MessageLoop.h"
#include "OwnTemporaryDirectory.h"
#include "TempFolder.h"
#include "TestHttpServer.h"
#include "TestResources.h"
#include "WidgetTestSupport.h"
#include "Widgets/OzmCustomWebBrowser.h"

namespace
{
/** The colour of one pixel of the screen, read with ImageMagick's import. */
juce::Colour screenPixel (juce::Point<int> at)
{
    juce::ChildProcess import;

    if (! import.start (juce::StringArray { "import", "-window", "root", "-crop",
                                            "1x1+" + juce::String (at.x) + "+" + juce::String (at.y),
                                            "-depth", "8", "txt:-" }))
        return {};

    // "0,0: (224,32,32)  #E02020  srgb(...)"
    const auto text = import.readAllProcessOutput();
    const auto numbers = juce::StringArray::fromTokens (text.fromFirstOccurrenceOf ("(", false, false)
                                                            .upToFirstOccurrenceOf (")", false, false), ",", {});
    if (numbers.size() < 3)
        return {};

    return juce::Colour ((juce::uint8) numbers[0].getIntValue(), (juce::uint8) numbers[1].getIntValue(),
                         (juce::uint8) numbers[2].getIntValue());
}

juce::MemoryBlock pngFilledWith (juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, 10, 10, false);
    juce::Graphics (image).fillAll (colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** The view, noting when a page has finished loading. */
struct WatchedBrowser : OzmCustomWebBrowser
{
    void pageFinishedLoading (const juce::String&) override { ++pagesLoaded; }
    int pagesLoaded = 0;
};

/** A temporary directory of the test's own (TMPDIR) for the page files. */
struct PageFolder  : public TestSupport::OwnTemporaryDirectory
{
    PageFolder()  { setenv ("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1); }

    juce::File pageFolder() const { return juce::File (OzmCustomWebBrowser::getTempPath()); }
    int pageFiles() const { return pageFolder().getNumberOfChildFiles (juce::File::findFiles, "*"); }
};

juce::MemoryBlock bytes (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

/** A window on the desktop holding one view that fills it. */
struct ViewWindow
{
    explicit ViewWindow (OzmCustomWebBrowser& b, juce::Rectangle<int> area = { 100, 100, 400, 300 }) : browser (b)
    {
        window.setBounds (area);
        window.addAndMakeVisible (browser);
        browser.setBounds (window.getLocalBounds());
    }

    void show()
    {
        window.setVisible (true);
        window.addToDesktop (0);
    }

    /** The view leaves the window before the window's own X window goes, and
        the view's retired browser is let go. */
    ~ViewWindow()
    {
        window.removeChildComponent (&browser);
        TestSupport::pumpFor (100);
        window.removeFromDesktop();
    }

    OzmCustomWebBrowser& browser;
    juce::Component window;
};

/** Clicks the first mouse button at a point of the screen, as a person would. */
bool clickOnScreen (juce::Point<int> at)
{
    juce::ChildProcess xdotool;

    if (! xdotool.start (juce::StringArray { "xdotool", "mousemove", juce::String (at.x), juce::String (at.y), "click", "1" }))
        return false;

    xdotool.waitForProcessToFinish (10000);
    return xdotool.getExitCode() == 0;
}
}

//==============================================================================
TEST (WebBrowserPageFile, ALaterPageReplacesTheViewsOneFileWhichGoesWithTheView)
{
    PageFolder tmp;
    TestSupport::ResourceMap resources;
    resources["first_html"] = bytes ("<p>first</p>");
    resources["second_html"] = bytes ("<p>second</p>");

    juce::File file;
    {
        OzmCustomWebBrowser browser;
        browser.resourceLookup = TestSupport::lookupIn (resources);

        file = browser.loadFromResources ("first.html");
        EXPECT_EQ (file, browser.getPageFile());
        EXPECT_EQ (file.getParentDirectory(), tmp.pageFolder());
        EXPECT_TRUE (file.loadFileAsString().contains ("<p>first</p>"));

        for (auto* name : { "second.html", "first.html", "second.html" })
            EXPECT_EQ (browser.loadFromResources (name), file);

        EXPECT_TRUE (file.loadFileAsString().contains ("<p>second</p>"));
        EXPECT_EQ (tmp.pageFiles(), 1);

        // Another view has a file of its own.
        OzmCustomWebBrowser other;
        other.resourceLookup = browser.resourceLookup;
        EXPECT_NE (other.loadFromResources ("first.html"), file);
        EXPECT_EQ (tmp.pageFiles(), 2);
    }

    EXPECT_FALSE (file.exists());
    EXPECT_EQ (tmp.pageFiles(), 0);
}

TEST (WebBrowserNavigation, OnlyThePageItselfIsShownAndWebAddressesGoToTheUsersBrowser)
{
    PageFolder tmp;
    TestSupport::ResourceMap resources;
    resources["page_html"] = bytes ("<p>page</p>");
    resources["other_html"] = bytes ("<p>other</p>");

    OzmCustomWebBrowser browser, neighbour;
    browser.resourceLookup = neighbour.resourceLookup = TestSupport::lookupIn (resources);

    juce::StringArray opened;
    browser.onOpenWebAddress = [&opened] (const juce::String& address) { opened.add (address); };

    const auto page = juce::URL (browser.loadFromResources ("page.html")).toString (false);
    const auto otherPage = juce::URL (neighbour.loadFromResources ("other.html")).toString (false);

    struct Row { juce::String url; bool allowed; const char* openedAs; };
    const Row rows[] = {
        { page,                                  true,  nullptr },
        { page + "#part",                        true,  nullptr },
        { "about:blank",                         true,  nullptr },
        { "http://127.0.0.1:9/away",             false, "http://127.0.0.1:9/away" },
        { "HTTPS://example.invalid/x?y=1",       false, "HTTPS://example.invalid/x?y=1" },
        { otherPage,                             false, nullptr },   // another page file beside it
        { "file:///etc/passwd",                  false, nullptr },
        { "file://" + tmp.getFile().getFullPathName() + "/x.html", false, nullptr },
        { "data:text/html,<p>x</p>",             false, nullptr },
        { "javascript:alert(1)",                 false, nullptr },
        { "ftp://example.invalid/file",          false, nullptr },
        { "",                                    false, nullptr },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.url);
        opened.clear();
        EXPECT_EQ (browser.pageAboutToLoad (row.url), row.allowed);
        EXPECT_EQ (opened.joinIntoString (" "), juce::String (row.openedAs != nullptr ? row.openedAs : ""));

        // A new window is never opened; a web address it asks for goes to the browser too.
        opened.clear();
        browser.newWindowAttemptingToLoad (row.url);
        EXPECT_EQ (opened.joinIntoString (" "), juce::String (row.openedAs != nullptr ? row.openedAs : ""));
    }
}

TEST (WebBrowserWindow, ViewsStartOnlyOnceShownOneAtATime)
{
    PageFolder tmp;
    TestSupport::ResourceMap resources;
    resources["page_html"] = bytes ("<p>page</p>");

    WatchedBrowser first, second;
    first.resourceLookup = second.resourceLookup = TestSupport::lookupIn (resources);

    {
        ViewWindow window (first, { 100, 100, 300, 200 });
        window.window.addAndMakeVisible (second);
        second.setBounds (150, 0, 150, 200);
        first.setSize (150, 200);

        first.loadFromResources ("page.html");
        second.loadFromResources ("page.html");

        // Not on the screen: nothing starts.
        TestSupport::pumpFor (400);
        EXPECT_FALSE (first.hasStarted());
        EXPECT_FALSE (second.hasStarted());

        window.show();
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return first.hasStarted() || second.hasStarted(); }, 30000));
        EXPECT_NE (first.hasStarted(), second.hasStarted()) << "the second view started with the first";

        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return first.hasStarted() && second.hasStarted(); }, 30000));
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return first.pagesLoaded > 0 && second.pagesLoaded > 0; }, 60000));

        window.window.removeChildComponent (&second);
    }

    TestSupport::pumpFor (300);
}

TEST (WebBrowserWindow, AViewWhoseHelperCannotStartStaysBlankAndTheProgramGoesOn)
{
    PageFolder tmp;
    TestSupport::ResourceMap resources;
    resources["page_html"] = bytes ("<p>page</p>");

    WatchedBrowser browser;
    browser.resourceLookup = TestSupport::lookupIn (resources);

    {
        ViewWindow window (browser);
        window.show();

        // The helper process finds no display and ends before it has a window;
        // this process keeps its own connection.
        bool started = false;
        {
            const TestSupport::ScopedEnvironment noDisplay { { "DISPLAY", ":65000" } };
            browser.loadFromResources ("page.html");
            started = TestSupport::pumpUntil ([&] { return browser.hasStarted(); }, 30000);
        }

        ASSERT_TRUE (started);
        EXPECT_TRUE (browser.hasFailedToStart());

        // Another page for the view that has no helper: nothing is sent, and
        // nothing ends this process.
        browser.loadFromResources ("page.html");
        TestSupport::pumpFor (300);
        EXPECT_EQ (browser.pagesLoaded, 0);
    }

    TestSupport::pumpFor (300);
}

TEST (WebBrowserWindow, AConfinedPageLoadsNothingElseAndItsLinkOpensInTheUsersBrowser)
{
    PageFolder tmp;

    // Every request the page could make lands here, and is counted.
    std::atomic<int> requests { 0 };
    juce::String requestedPaths;
    std::mutex pathsLock;
    TestSupport::TestHttpServer server;
    server.server().set_pre_routing_handler ([&] (const httplib::Request& request, httplib::Response& response)
    {
        ++requests;
        { const std::lock_guard<std::mutex> lock (pathsLock); requestedPaths << request.path.c_str() << " "; }
        response.set_content ("x", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    ASSERT_TRUE (server.start());

    const auto canary = tmp.writeFile ("canary.html", "<p>canary</p>");
    const juce::String page ("<!DOCTYPE html>\n<html><head>\n"
                             "<meta http-equiv=\"refresh\" content=\"0; url=" + server.url ("/refresh") + "\">\n"
                             "<link rel=\"stylesheet\" href=\"" + server.url ("/style.css") + "\">\n"
                             "<script src=\"" + server.url ("/script.js") + "\"></script>\n"
                             "<script>fetch ('" + server.url ("/fetch") + "'); new Image().src = '" + server.url ("/scripted.png") + "';"
                             " location.href = '" + server.url ("/scripted-navigation") + "';</script>\n"
                             "</head><body style=\"margin:0\">\n"
                             "<img src=\"" + server.url ("/picture.png") + "\">\n"
                             "<iframe src=\"" + server.url ("/frame") + "\"></iframe>\n"
                             "<iframe name=\"named\" src=\"" + juce::URL (canary).toString (false) + "\"></iframe>\n"
                             "<div style=\"background-image:url(" + server.url ("/background.png") + ")\">.</div>\n"
                             "<a href=\"" + server.url ("/link") + "\" style=\"position:fixed; left:0; top:0; width:100%; height:100%;"
                             " display:block; background:#2040a0\">link</a>\n"
                             "</body></html>\n");

    TestSupport::ResourceMap resources;
    resources["confined_html"] = bytes (page);

    WatchedBrowser browser;
    browser.resourceLookup = TestSupport::lookupIn (resources);

    juce::StringArray opened, refused, allowed;
    browser.onOpenWebAddress = [&opened] (const juce::String& address) { opened.add (address); };
    browser.onNavigation = [&] (const juce::String& url, WebPageFile::Navigation decision)
    {
        (decision == WebPageFile::Navigation::allow ? allowed : refused).add (url);
    };

    {
        ViewWindow window (browser);
        window.show();
        browser.loadFromResources ("confined.html");

        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return browser.pagesLoaded > 0; }, 60000));
        TestSupport::pumpFor (1500);

        EXPECT_EQ (requests.load(), 0) << requestedPaths;
        EXPECT_TRUE (opened.isEmpty()) << opened.joinIntoString (" ");

        // The link covers the view: a click on it opens it in the user's
        // browser, and the view stays on its page.
        const auto loadsBefore = browser.pagesLoaded;
        ASSERT_TRUE (clickOnScreen (window.window.localPointToGlobal (juce::Point<int> (200, 150))));
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return opened.contains (server.url ("/link")); }, 20000))
            << "opened: " << opened.joinIntoString (" ") << "; refused: " << refused.joinIntoString (" ");
        TestSupport::pumpFor (500);

        EXPECT_EQ (requests.load(), 0) << requestedPaths;
        EXPECT_EQ (browser.pagesLoaded, loadsBefore);

        for (auto& url : allowed)
            EXPECT_EQ (browser.decideNavigation (url), WebPageFile::Navigation::allow) << url;
    }

    TestSupport::pumpFor (300);
}

TEST (WebBrowserWindow, APageIsShownWithItsInlinedPicture)
{
    const PageFolder tmp;

    const juce::Colour pageColour (0xFF3366CC), pictureColour (0xFFE02020);
    const juce::String page ("<html><body style=\"margin:0; background:#3366cc\">\n"
                             "<img src=\"pictures/square.png\" style=\"display:block; width:100px; height:100px\">\n"
                             "</body></html>\n");

    TestSupport::ResourceMap resources;
    resources["shown_html"] = juce::MemoryBlock (page.toRawUTF8(), page.getNumBytesAsUTF8());
    resources["square_png"] = pngFilledWith (pictureColour);

    {
        juce::Component window;
        WatchedBrowser browser;
        browser.resourceLookup = TestSupport::lookupIn (resources);
        window.setBounds (100, 100, 400, 300);
        window.addAndMakeVisible (browser);
        browser.setBounds (window.getLocalBounds());
        window.setVisible (true);
        window.addToDesktop (0);

        const auto file = browser.loadFromResources ("pages/shown.html");
        EXPECT_TRUE (file.loadFileAsString().contains ("data:image/png;base64,"));

        const auto onPicture = window.localPointToGlobal (juce::Point<int> (50, 50));
        const auto onPage = window.localPointToGlobal (juce::Point<int> (300, 200));

        const bool shown = TestSupport::pumpUntil ([&]
        {
            TestSupport::pumpFor (200);
            return WidgetTest::near (screenPixel (onPicture), pictureColour, 8)
                && WidgetTest::near (screenPixel (onPage), pageColour, 8);
        }, 60000);

        EXPECT_TRUE (shown) << "picture " << screenPixel (onPicture).toDisplayString (false)
                            << ", page " << screenPixel (onPage).toDisplayString (false);

        // The framework's view blocks its reading thread until the message
        // thread has handled each message of the browser process, and joins that
        // thread when it goes: the load's last message is let in before the view
        // is taken down. The view leaves the window before the window's own X
        // window is destroyed, so the browser process never draws into a
        // window that is gone.
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return browser.pagesLoaded > 0; }, 30000));
        TestSupport::pumpFor (200);
        window.removeChildComponent (&browser);
        TestSupport::pumpFor (100);
        window.removeFromDesktop();
    }
}
