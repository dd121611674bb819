#include "TempFolder.h"

namespace TestSupport
{
TempFolder::TempFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("tarnwick-test-", {}, false))
{
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively (false);
}

juce::File TempFolder::writeFile (const juce::String& relativePath, const juce::String& content) const
{
    auto file = folder.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (content, false, false, "\n");
    return file;
}
}
