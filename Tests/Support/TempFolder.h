#pragma once

#include <juce_core/juce_core.h>

namespace TestSupport
{
/** A fresh folder below the system temporary directory, deleted with its contents when the object goes. */
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    const juce::File& getFile() const noexcept { return folder; }
    juce::File operator/ (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

    /** Writes text into a file below the folder, creating the folders on its way. */
    juce::File writeFile (const juce::String& relativePath, const juce::String& content) const;

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};
}
