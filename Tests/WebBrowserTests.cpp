// The embedded web view in a real window under Xvfb: a page carried inside
// the program is shown with its picture inlined, as the screen shows it.

#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "TempFolder.h"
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
}

TEST (WebBrowserWindow, APageIsShownWithItsInlinedPicture)
{
    TestSupport::TempFolder tmp;
    const auto savedTmp = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});
    setenv ("TMPDIR", tmp.getFile().getFullPathName().toRawUTF8(), 1);
    setenv ("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);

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

    if (savedTmp.isEmpty())
        unsetenv ("TMPDIR");
    else
        setenv ("TMPDIR", savedTmp.toRawUTF8(), 1);
}
