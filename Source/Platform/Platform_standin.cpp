// The stand-in for hosts other than macOS: see Platform.h.

#include "Platform/Platform.h"

namespace Platform
{
namespace
{
juce::String environmentValue (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {});
}

juce::String openCommand()
{
    // A variable holding only blanks counts as unset, so xdg-open is used.
    auto command = environmentValue ("TARNWICK_OPEN_COMMAND").trim();
    return command.isNotEmpty() ? command : juce::String ("xdg-open");
}
}

bool isMacOS()
{
    return true;
}

juce::Array<juce::File> applicationFolders()
{
    const auto root = environmentValue ("TARNWICK_APPS_ROOT");

    if (root.isNotEmpty())
    {
        // A relative root is taken from the working directory; an absolute one is used as it
        // stands.
        const juce::File base (juce::File::getCurrentWorkingDirectory().getChildFile (root));
        // Only the user's folder is replaced by its target when it is a symbolic link, here and in
        // the list below.
        return { base.getChildFile ("Applications"),
                 base.getChildFile ("home/Applications").getLinkedTarget(),
                 base.getChildFile ("System/Applications") };
    }

    return { juce::File ("/Applications"),
             juce::File ("~/Applications").getLinkedTarget(),
             juce::File ("/System/Applications") };
}

juce::File userCacheFolder()
{
    // Only names the folder; nothing is created here.
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
             .getChildFile (".cache/Brindlemoor/Tarnwick");
}

// Uses a ChildProcess rather than launchDetached, which reports only whether the start worked and
// gives the caller nothing to wait on. Flags of 0 ask for neither output stream, so no pipe has to
// be emptied while the program runs.
std::unique_ptr<juce::ChildProcess> openInstallerPackage (const juce::File& package)
{
    auto process = std::make_unique<juce::ChildProcess>();

    // The process object is watched until the program has ended, which is
    // how long the installer is taken to run.
    if (! process->start (juce::StringArray { openCommand(), package.getFullPathName() }, 0))
        return nullptr;

    return process;
}

bool openDocument (const juce::File& document)
{
    // True means the program was started, not that it managed to show the document.
    return launchDetached ({ openCommand(), document.getFullPathName() });
}

bool revealInFileBrowser (const juce::File& file)
{
    // xdg-open cannot select a file: show the folder that holds it.
    return launchDetached ({ openCommand(), (file.isDirectory() ? file : file.getParentDirectory()).getFullPathName() });
}

bool openFolder (const juce::File& folder)
{
    return launchDetached ({ openCommand(), folder.getFullPathName() });
}

bool openWebAddress (const juce::String& address)
{
    if (! (address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://")))
        return false;

    return launchDetached ({ openCommand(), address });
}
}
