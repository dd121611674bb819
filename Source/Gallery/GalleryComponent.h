#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Gallery/DescriptionWatcher.h"
#include "Resources/EmbeddedResources.h"
#include "UIEngine/PluginUI.h"

/**
    A live preview of a UI description: the interface the engine builds from
    it, above a status line that says what could not be built (unknown types,
    missing type elements, missing or unreadable resources), or "nothing
    missing".

    Given a file, it rebuilds the preview whenever the file changes on disk,
    so that whoever writes a description sees each saved change at once. Text
    that is no usable description (not well-formed, another root element, no
    MainWindow) keeps the last good preview on screen, and the status line
    says why. Resources are looked up first among the files beside the
    description (by the same resource names), then in the lookup given at
    construction. The value a control reports is shown at the right of the
    status line, so that the IDs and values a description sends can be checked.

    The meters, LEDs and animations of the preview are moved by a slow
    demonstration signal, so that their look can be judged.
*/
class GalleryComponent : public juce::Component,
                         private juce::Timer
{
public:
    explicit GalleryComponent (EmbeddedResources::Lookup embeddedResources);
    ~GalleryComponent() override;

    /** Builds a description given as text (nothing is watched). */
    void showDescription (const juce::String& descriptionText);

    /** Builds the description in a file and rebuilds it whenever the file changes. */
    void showFile (const juce::File& descriptionFile);

    /** The engine showing the last good description, or null before the first. */
    PluginUI* getEngine() noexcept { return preview != nullptr ? preview->engine.get() : nullptr; }

    /** What the last good build could not build, in document order. */
    const std::vector<PluginUI::BuildProblem>& getProblems() const noexcept { return problems; }

    /** The status line's text. */
    juce::String getStatusText() const { return status.getText(); }

    /** How many previews have been built (text that was refused builds none). */
    int getBuildCount() const noexcept { return buildCount; }

    /** How many times the description was read (built or refused). */
    int getAttemptCount() const noexcept { return attemptCount; }

    /** Called after each preview is built, before it is shown (for data a
        description cannot hold, such as the rows of a table). */
    std::function<void (PluginUI& engine)> onBuilt;

    /** Called after every attempt, when the preview's size may have changed. */
    std::function<void()> onRebuilt;

    /** Called when a control of the preview reports a value (after the value
        line at the right of the status line shows it). */
    std::function<void (PluginUI& engine, const juce::String& componentID, double value)> onValueChange;

    /** The value line's text: the last value a control reported, "ID = value". */
    juce::String getValueText() const { return valueLine.getText(); }

    /** Why the text is no description the engine can build, or empty when it is one. */
    static juce::String whyNotADescription (const juce::String& descriptionText);

    /** The largest the preview is shown (the rest of a larger description is
        cut off): the primary screen's usable area less the status line. */
    static juce::Rectangle<int> largestPreview();

    /** Height of the status line below the preview. */
    static constexpr int statusHeight = 26;

    /** Limit on the size of a description or of a resource read from disk. */
    static constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

    /** Limit on all the files read from disk for one build together. */
    static constexpr juce::int64 maxTotalBytes = 64 * 1024 * 1024;

    /** Limit on the files looked at beside a description. */
    static constexpr int maxFolderEntries = 10000;

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    /** One built preview with the resources read from disk for it; the
        engine goes first, as it may keep pointers into their data. */
    struct Preview
    {
        std::map<juce::String, juce::File> folderIndex;   // resource name -> file beside the description
        bool folderIndexed = false;
        juce::int64 bytesRead = 0;
        std::map<juce::String, juce::MemoryBlock> diskResources;
        std::map<juce::String, juce::String> refusedFiles;   // resource name -> why it was not read
        std::unique_ptr<PluginUI> engine;
    };

    void build (const juce::String& descriptionText);
    void readWatchedFile();
    void refuse (const juce::String& why);
    void showStatus (const juce::String& text, juce::Colour background);
    const char* lookUp (Preview& target, const char* resourceName, int& size);
    void indexFolder (Preview& target);
    static juce::String describe (const PluginUI::BuildProblem& problem, const Preview& built);
    void timerCallback() override;

    EmbeddedResources::Lookup embedded;
    std::unique_ptr<Preview> preview;
    std::vector<PluginUI::BuildProblem> problems;
    juce::Label status, valueLine;
    DescriptionWatcher watcher;
    juce::String sourceName;
    int buildCount = 0, attemptCount = 0;
    double demoPhase = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GalleryComponent)
};
