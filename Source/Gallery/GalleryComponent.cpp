#include "Gallery/GalleryComponent.h"

#include <cmath>

#include "Common/SafeXml.h"
#include "Platform/Platform.h"
#include "UIEngine/UIDescription.h"

namespace
{
const juce::Colour statusGood (0xFF1E3A28), statusProblems (0xFF4A3A12), statusRefused (0xFF5A1E1E);
}

GalleryComponent::GalleryComponent (EmbeddedResources::Lookup embeddedResources)
    : embedded (std::move (embeddedResources))
{
    status.setColour (juce::Label::textColourId, juce::Colours::white);
    status.setFont (juce::Font (14.0f));
    status.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (status);

    valueLine.setColour (juce::Label::textColourId, juce::Colour (0xFFD0D0D0));
    valueLine.setColour (juce::Label::backgroundColourId, juce::Colour (0xFF202020));
    valueLine.setFont (juce::Font (14.0f));
    valueLine.setJustificationType (juce::Justification::centredRight);
    valueLine.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (valueLine);

    watcher.onChange = [this] { readWatchedFile(); };
    setSize (320, statusHeight);
}

GalleryComponent::~GalleryComponent()
{
    stopTimer();
    watcher.stop();
    preview.reset();
}

//==============================================================================
juce::String GalleryComponent::whyNotADescription (const juce::String& descriptionText)
{
    juce::String why;
    const auto root = SafeXml::parse (descriptionText, &why);

    if (root == nullptr)
        return why.isNotEmpty() ? "not XML: " + why : juce::String ("not XML");

    if (! root->getTagName().equalsIgnoreCase ("Product"))
        return "the root element is <" + root->getTagName() + ">, not <Product>";

    if (UIDescription::findChildIgnoringCase (*root, "MainWindow") == nullptr)
        return "no <MainWindow> element";

    return {};
}

void GalleryComponent::showDescription (const juce::String& descriptionText)
{
    watcher.stop();
    sourceName = {};
    build (descriptionText);
}

void GalleryComponent::showFile (const juce::File& descriptionFile)
{
    sourceName = descriptionFile.getFileName();
    watcher.watch (descriptionFile);
    readWatchedFile();
}

void GalleryComponent::readWatchedFile()
{
    // The file the user named is followed where it leads; what is read there
    // must be a regular file of bounded size (a pipe or device is refused
    // without waiting on it).
    const auto file = Platform::resolvedPath (watcher.getFile());
    juce::MemoryBlock data;

    switch (file == juce::File() ? Platform::FileRead::missing : Platform::readRegularFile (file, maxFileBytes, data))
    {
        case Platform::FileRead::missing:        refuse ("no such file"); break;
        case Platform::FileRead::notRegularFile: refuse ("not a regular file"); break;
        case Platform::FileRead::tooLarge:       refuse ("larger than " + juce::File::descriptionOfSizeInBytes (maxFileBytes)); break;
        case Platform::FileRead::read:           build (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize())); break;
    }
}

//==============================================================================
void GalleryComponent::build (const juce::String& descriptionText)
{
    if (const auto why = whyNotADescription (descriptionText); why.isNotEmpty())
    {
        refuse (why);
        return;
    }

    auto next = std::make_unique<Preview>();
    auto* target = next.get();
    std::vector<PluginUI::BuildProblem> found;

    next->engine = std::make_unique<PluginUI>();
    auto& engine = *next->engine;
    engine.resourceLookup = [this, target] (const char* name, int& size) { return lookUp (*target, name, size); };
    engine.onBuildProblem = [&found] (const PluginUI::BuildProblem& problem) { found.push_back (problem); };
    engine.setVisible (true);
    engine.ParseXmlUI (descriptionText);
    engine.onBuildProblem = nullptr;

    engine.onValueChange = [this, &engine] (const juce::String&, const juce::String& id, double value)
    {
        valueLine.setText (id + " = " + juce::String (value, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."),
                           juce::dontSendNotification);
        resized();

        if (onValueChange != nullptr)
            onValueChange (engine, id, value);
    };

    if (onBuilt != nullptr)
        onBuilt (engine);

    // The old preview goes, and with it the pictures it held: the picture
    // cache knows pictures by the address of their data, which later data
    // read from disk may reuse.
    if (preview != nullptr)
        removeChildComponent (preview->engine.get());

    preview = std::move (next);
    juce::ImageCache::releaseUnusedImages();

    problems = std::move (found);
    valueLine.setText ({}, juce::dontSendNotification);
    ++buildCount;
    ++attemptCount;
    addAndMakeVisible (engine, 0);

    const auto prefix = sourceName.isNotEmpty() ? sourceName + ": " : juce::String();

    if (problems.empty())
    {
        showStatus (prefix + "nothing missing", statusGood);
    }
    else
    {
        juce::StringArray lines;

        for (auto& problem : problems)
            lines.add (describe (problem, *preview));

        showStatus (prefix + juce::String ((int) problems.size()) + " not built: " + lines.joinIntoString ("; "), statusProblems);
        status.setTooltip (lines.joinIntoString ("\n"));
    }

    // A description larger than the screen is shown cut at the screen's size.
    const auto limit = largestPreview();
    setSize (juce::jlimit (320, limit.getWidth(), engine.getWidth()),
             juce::jmin (engine.getHeight(), limit.getHeight()) + statusHeight);
    resized();

    if (! isTimerRunning())
        startTimerHz (25);

    if (onRebuilt != nullptr)
        onRebuilt();
}

void GalleryComponent::refuse (const juce::String& why)
{
    const auto prefix = sourceName.isNotEmpty() ? sourceName + ": " : juce::String();
    const auto kept = preview != nullptr ? " - showing the last good version" : " - nothing to show";
    ++attemptCount;

    showStatus (prefix + "not built, " + why + kept, statusRefused);

    if (preview == nullptr)
        problems.clear();

    if (onRebuilt != nullptr)
        onRebuilt();
}

void GalleryComponent::showStatus (const juce::String& text, juce::Colour background)
{
    status.setText (text, juce::dontSendNotification);
    status.setTooltip (text);
    status.setColour (juce::Label::backgroundColourId, background);
}

//==============================================================================
void GalleryComponent::indexFolder (Preview& target)
{
    target.folderIndexed = true;
    const auto folder = Platform::resolvedPath (watcher.getFile().getParentDirectory());

    if (folder == juce::File())
        return;

    int entries = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        if (++entries > maxFolderEntries)
            break;

        // A symbolic link is taken only when it leads to a file in the folder
        // itself or below it; the file is then known by the link's name.
        const auto name = entry.getFile().getFileName();
        const auto file = Platform::resolvedPath (entry.getFile());

        if (file == juce::File() || ! file.isAChildOf (folder))
            continue;

        target.folderIndex.emplace (UIDescription::resourceName (name), file);
        target.folderIndex.emplace (UIDescription::includeResourceName (name), file);
    }
}

const char* GalleryComponent::lookUp (Preview& target, const char* resourceName, int& size)
{
    size = 0;
    const juce::String wanted (resourceName);

    // A file beside the watched description comes first, so that a changed
    // picture can be tried without building the program again. The folder is
    // listed once per build (up to a bound) and each file read once: only a
    // regular file, up to a limit on what is read, and all of them together
    // up to a limit too.
    if (watcher.getFile() != juce::File())
    {
        if (! target.folderIndexed)
            indexFolder (target);

        auto it = target.diskResources.find (wanted);

        if (it == target.diskResources.end())
        {
            juce::MemoryBlock data;

            if (const auto found = target.folderIndex.find (wanted); found != target.folderIndex.end())
            {
                const auto left = maxTotalBytes - target.bytesRead;

                switch (Platform::readRegularFile (found->second, juce::jmin (maxFileBytes, left), data))
                {
                    case Platform::FileRead::read:
                        target.bytesRead += (juce::int64) data.getSize();
                        break;

                    case Platform::FileRead::tooLarge:
                        target.refusedFiles[wanted] = left < maxFileBytes ? "the files read for this build pass "
                                                                              + juce::File::descriptionOfSizeInBytes (maxTotalBytes)
                                                                          : "larger than " + juce::File::descriptionOfSizeInBytes (maxFileBytes);
                        break;

                    case Platform::FileRead::notRegularFile:
                        target.refusedFiles[wanted] = "not a regular file";
                        break;

                    case Platform::FileRead::missing:
                        break;
                }
            }

            it = target.diskResources.emplace (wanted, std::move (data)).first;
        }

        if (it->second.getSize() > 0)
        {
            size = (int) it->second.getSize();
            return static_cast<const char*> (it->second.getData());
        }

        // A file beside the description that was refused is not replaced by
        // an embedded one of the same name.
        if (target.refusedFiles.count (wanted) > 0)
            return nullptr;
    }

    if (embedded != nullptr)
        if (auto* data = embedded (resourceName, size); data != nullptr && size > 0)
            return data;

    size = 0;
    return nullptr;
}

juce::String GalleryComponent::describe (const PluginUI::BuildProblem& problem, const Preview& built)
{
    // A file that is there but was not read is named with the reason.
    if (problem.kind == PluginUI::BuildProblem::Kind::missingResource)
    {
        for (const auto& name : { UIDescription::resourceName (problem.resource), UIDescription::includeResourceName (problem.resource) })
            if (const auto refused = built.refusedFiles.find (name); refused != built.refusedFiles.end())
                return problem.type + " '" + problem.controlID + "': '" + problem.resource + "' not read, " + refused->second;
    }

    return problem.describe();
}

juce::Rectangle<int> GalleryComponent::largestPreview()
{
    // The preview, with its status line, fits the screen's usable area.
    juce::Rectangle<int> area (PluginUI::maximumSide, PluginUI::maximumSide + statusHeight);

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea.withZeroOrigin();

    return { juce::jmax (320, area.getWidth()), juce::jmax (0, area.getHeight() - statusHeight) };
}

//==============================================================================
void GalleryComponent::timerCallback()
{
    auto* engine = getEngine();

    if (engine == nullptr || ! isShowing())
        return;

    // A slow swell with a faster flutter on it, between 0 and 1.
    demoPhase += 0.04;
    const auto level = juce::jlimit (0.0, 1.0, 0.5 + 0.4 * std::sin (demoPhase) + 0.1 * std::sin (demoPhase * 7.3));

    auto& lists = engine->getComponentLists();

    for (auto* meter : lists.barMeters)         meter->setValue (level);
    for (auto* meter : lists.threeColourMeters) meter->setValue (level);
    for (auto* meter : lists.needleMeters)      meter->setValue (level);
    for (auto* animation : lists.imageAnimations) animation->setValue ((float) std::fmod (demoPhase * 0.25, 1.0));

    for (int i = 0; i < lists.leds.size(); ++i)
    {
        auto* led = lists.leds[i];
        led->brightness = (float) juce::jlimit (0.0, 1.0, 0.5 + 0.5 * std::sin (demoPhase * 2.0 + i * 1.7));
        led->repaint();
    }
}

void GalleryComponent::resized()
{
    if (auto* engine = getEngine())
        engine->setTopLeftPosition (0, 0);

    auto line = getLocalBounds().removeFromBottom (statusHeight);
    // The value line takes room only once a control has reported something.
    valueLine.setBounds (line.removeFromRight (valueLine.getText().isEmpty() ? 0 : juce::jmin (220, line.getWidth() / 3)));
    status.setBounds (line);
}

void GalleryComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF101010));
}
