#pragma once

#include <map>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Gallery/DescriptionWatcher.h"
#include "UIEngine/PluginUI.h"

/**
    A live preview of a UI description: the interface the engine builds from
    it, above a status line that says what could not be built (unknown types,
    missing type elements and resources, text that is not a description).

    Given a file, it rebuilds the preview whenever the file changes on disk,
    so that whoever writes a description sees each saved change at once.
    Resources come from the lookup given at construction and, for a file,
    from the files beside it (looked up by the same resource names).
*/
class GalleryComponent : public juce::Component
{
public:
    explicit GalleryComponent (PluginUI::ResourceLookup embeddedResources);
    ~GalleryComponent() override;

    /** Builds a description given as text (nothing is watched). */
    void showDescription (const juce::String& descriptionText);

    /** Builds the description in a file and rebuilds it whenever the file changes. */
    void showFile (const juce::File& descriptionFile);

    /** The engine showing the present description. */
    PluginUI& getEngine() noexcept { return *engine; }

    /** What the last build could not do, one line each. */
    const juce::StringArray& getProblems() const noexcept { return problems; }

    /** The status line's text. */
    juce::String getStatusText() const { return status.getText(); }

    /** How many times the preview has been built. */
    int getBuildCount() const noexcept { return buildCount; }

    /** Called after every build, when the engine's size may have changed. */
    std::function<void()> onRebuilt;

    /** Height of the status line below the engine. */
    static constexpr int statusHeight = 24;

    /** Limit on the size of a description or of a resource read from disk. */
    static constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void rebuild (const juce::String& descriptionText, const juce::String& sourceName);
    void rebuildFromFile();
    const char* lookUp (const char* resourceName, int& size);

    PluginUI::ResourceLookup embedded;
    std::unique_ptr<PluginUI> engine;
    juce::Label status;
    DescriptionWatcher watcher;
    juce::StringArray problems;
    int buildCount = 0;

    // Files beside a watched description, read on demand and kept for the
    // engine's lifetime (it may keep pointers into their data).
    std::map<juce::String, juce::MemoryBlock> folderResources;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GalleryComponent)
};
