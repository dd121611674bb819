#include "TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace TestSupport
{
namespace
{
// Test executables run side by side: the folder's name is chosen and the
// folder made in one step, so that two processes never share a folder (and
// one never deletes it under the other).
juce::File makeUniqueFolder()
{
    auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("tarnwick-test-XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (path.data()) == nullptr)
    {
        // Without a folder of its own a test would write wherever it runs.
        std::fprintf (stderr, "cannot make a temporary folder in %s\n", path.c_str());
        std::abort();
    }

    return juce::File (juce::String (path));
}
}

TempFolder::TempFolder()
    : folder (makeUniqueFolder())
{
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
