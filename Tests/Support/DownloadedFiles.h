#pragma once

#include <unistd.h>
#include <juce_core/juce_core.h>

namespace TestSupport
{
/** The user's private download folder inside a temporary folder. */
inline juce::File privateDownloadFolder (const juce::File& temporaryFolder)
{
    return temporaryFolder.getChildFile ("Tarnwick-" + juce::String ((juce::int64) ::geteuid()));
}

/** The files of that name that downloads put into folders of their own in the
    private download folder, in no particular order. */
inline juce::Array<juce::File> downloadedFiles (const juce::File& temporaryFolder, const juce::String& name)
{
    juce::Array<juce::File> found;

    for (const auto& entry : juce::RangedDirectoryIterator (privateDownloadFolder (temporaryFolder), false, "*",
                                                            juce::File::findDirectories))
        if (const auto file = entry.getFile().getChildFile (name); file.existsAsFile())
            found.add (file);

    return found;
}

/** The one such file, or a default File while there is none (or more than one). */
inline juce::File downloadedFile (const juce::File& temporaryFolder, const juce::String& name)
{
    const auto found = downloadedFiles (temporaryFolder, name);
    return found.size() == 1 ? found.getFirst() : juce::File();
}
}
