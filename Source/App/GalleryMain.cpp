// TarnwickGallery: shows the gallery of every control type, or any UI
// description file given as its argument, and rebuilds the preview whenever
// that file changes on disk.
//
//     TarnwickGallery                   the embedded gallery
//     TarnwickGallery description.xml   a description file, watched

#include <BinaryData.h>
#include <GalleryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Gallery/GalleryComponent.h"

namespace
{
/** The gallery's own resources first, then the program's. */
const char* galleryResource (const char* name, int& size)
{
    if (auto* data = GalleryData::getNamedResource (name, size))
        return data;

    return BinaryData::getNamedResource (name, size);
}

class GalleryWindow : public juce::DocumentWindow
{
public:
    GalleryWindow (const juce::String& title, const juce::StringArray& arguments)
        : juce::DocumentWindow (title, juce::Colour (0xFF101010), juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);

        auto gallery = std::make_unique<GalleryComponent> (galleryResource);
        auto* galleryPtr = gallery.get();

        // The window follows the size of each description as it is rebuilt.
        gallery->onRebuilt = [this, galleryPtr] { setContentComponentSize (galleryPtr->getWidth(), galleryPtr->getHeight()); };
        setContentOwned (gallery.release(), true);

        if (arguments.isEmpty())
        {
            int size = 0;
            auto* data = GalleryData::getNamedResource ("Gallery_xml", size);
            galleryPtr->showDescription (juce::String::fromUTF8 (data, size));
        }
        else
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]);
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

START_JUCE_APPLICATION (GalleryApplication)
