#include "Gallery/GalleryComponent.h"

#include "UIEngine/UIDescription.h"

GalleryComponent::GalleryComponent (PluginUI::ResourceLookup embeddedResources)
    : embedded (std::move (embeddedResources))
{
    status.setColour (juce::Label::backgroundColourId, juce::Colour (0xFF202020));
    status.setColour (juce::Label::textColourId, juce::Colours::white);
    status.setFont (juce::Font (14.0f));
    addAndMakeVisible (status);

    watcher.onChange = [this] { rebuildFromFile(); };
    engine = std::make_unique<PluginUI>();
    addAndMakeVisible (*engine);
}

GalleryComponent::~GalleryComponent()
{
    watcher.stop();
    engine.reset();
}

void GalleryComponent::showDescription (const juce::String& descriptionText)
{
    watcher.stop();
    rebuild (descriptionText, {});
}

void GalleryComponent::showFile (const juce::File& descriptionFile)
{
    watcher.watch (descriptionFile);
    rebuildFromFile();
}

void GalleryComponent::rebuildFromFile()
{
    const auto file = watcher.getFile();

    if (! file.existsAsFile())
    {
        rebuild ({}, file.getFileName());
        status.setText (file.getFullPathName() + ": no such file", juce::dontSendNotification);
        return;
    }

    if (file.getSize() > maxFileBytes)
    {
        rebuild ({}, file.getFileName());
        status.setText (file.getFileName() + ": larger than " + juce::File::descriptionOfSizeInBytes (maxFileBytes),
                        juce::dontSendNotification);
        return;
    }

    rebuild (file.loadFileAsString(), file.getFileName());
}

const char* GalleryComponent::lookUp (const char* resourceName, int& size)
{
    size = 0;

    if (embedded != nullptr)
        if (auto* data = embedded (resourceName, size); data != nullptr && size > 0)
            return data;

    const auto folder = watcher.getFile().getParentDirectory();

    if (watcher.getFile() == juce::File() || ! folder.isDirectory())
        return nullptr;

    const juce::String wanted (resourceName);
    auto it = folderResources.find (wanted);

    if (it == folderResources.end())
    {
        juce::MemoryBlock data;

        // A file beside the description whose resource name is the one asked for.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        {
            const auto name = entry.getFile().getFileName();

            if ((UIDescription::resourceName (name) == wanted || UIDescription::includeResourceName (name) == wanted)
                && entry.getFileSize() <= maxFileBytes)
            {
                entry.getFile().loadFileAsData (data);
                break;
            }
        }

        it = folderResources.emplace (wanted, std::move (data)).first;
    }

    size = (int) it->second.getSize();
    return size > 0 ? static_cast<const char*> (it->second.getData()) : nullptr;
}

void GalleryComponent::rebuild (const juce::String& descriptionText, const juce::String& sourceName)
{
    // The old engine goes before the data it may point into.
    engine.reset();
    folderResources.clear();
    problems.clear();

    // The picture cache knows pictures by the address of their data, which a
    // new build may reuse for other data.
    juce::ImageCache::releaseUnusedImages();
    ++buildCount;

    engine = std::make_unique<PluginUI>();
    engine->resourceLookup = [this] (const char* name, int& size) { return lookUp (name, size); };
    engine->onBuildProblem = [this] (const PluginUI::BuildProblem& problem) { problems.add (problem.describe()); };
    engine->setVisible (true);

    juce::XmlDocument document (descriptionText);
    const auto root = document.getDocumentElement();
    const auto prefix = sourceName.isNotEmpty() ? sourceName + ": " : juce::String();

    if (root == nullptr)
        problems.add ("not XML: " + (document.getLastParseError().isNotEmpty() ? document.getLastParseError() : "empty text"));
    else if (! root->getTagName().equalsIgnoreCase ("Product"))
        problems.add ("the root element is <" + root->getTagName() + ">, not <Product>");
    else if (UIDescription::findChildIgnoringCase (*root, "MainWindow") == nullptr)
        problems.add ("no <MainWindow> element");

    engine->ParseXmlUI (descriptionText);
    addAndMakeVisible (*engine, 0);

    if (problems.isEmpty())
        status.setText (prefix + "everything built", juce::dontSendNotification);
    else
        status.setText (prefix + juce::String (problems.size()) + (problems.size() == 1 ? " problem: " : " problems: ")
                            + problems.joinIntoString ("; "),
                        juce::dontSendNotification);

    status.setTooltip (problems.joinIntoString ("\n"));

    setSize (juce::jmax (engine->getWidth(), 320), engine->getHeight() + statusHeight);
    resized();

    if (onRebuilt != nullptr)
        onRebuilt();
}

void GalleryComponent::resized()
{
    if (engine != nullptr)
        engine->setTopLeftPosition (0, 0);

    status.setBounds (getLocalBounds().removeFromBottom (statusHeight));
}

void GalleryComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF101010));
}
