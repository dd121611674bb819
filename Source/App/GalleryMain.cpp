// TarnwickGallery: shows the gallery of every control type, or the UI
// description file given as its argument, and rebuilds the preview whenever
// that file changes on disk.
//
//     TarnwickGallery                   the embedded gallery
//     TarnwickGallery description.xml   a description file, watched

#include <juce_gui_basics/juce_gui_basics.h>

#include "Gallery/GalleryComponent.h"
#include "Gallery/GalleryResources.h"
#include "Widgets/WebViewHelper.h"

namespace
{
class GalleryWindow : public juce::DocumentWindow
{
public:
    GalleryWindow (const juce::String& title, const juce::StringArray& arguments)
        : juce::DocumentWindow (title, juce::Colour (0xFF101010), juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);

        auto gallery = std::make_unique<GalleryComponent> (GalleryResources::lookup());
        auto* galleryPtr = gallery.get();

        // The window follows the size of each description as it is rebuilt.
        gallery->onRebuilt = [this, galleryPtr]
        {
            if (getContentComponent() == galleryPtr)
                setContentComponentSize (galleryPtr->getWidth(), galleryPtr->getHeight());
        };

        setContentOwned (gallery.release(), true);

        if (arguments.isEmpty())
        {
            galleryPtr->onValueChange = GalleryResources::handleValue;
            galleryPtr->showDescription (GalleryResources::description());
        }
        else
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0].unquoted());
            setName (title + " - " + file.getFileName());
            galleryPtr->showFile (file);
        }

        setResizable (false, false);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override
    {
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GalleryWindow)
};

class GalleryApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "TarnwickGallery"; }
    const juce::String getApplicationVersion() override { return JUCE_APPLICATION_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<GalleryWindow> ("Tarnwick Gallery", getCommandLineParameterArray());
    }

    void shutdown() override
    {
        window.reset();
    }

private:
    std::unique_ptr<GalleryWindow> window;
};
}

// The web view's helper process, when this start is one, is handed over
// first; otherwise the gallery runs.
int main (int argc, char* argv[])
{
    WebViewHelper::runIfAsked (argc, argv);

    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new GalleryApplication(); };
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
