#include "Model/SettingsFile.h"

#include "Common/SafeXml.h"

namespace SettingsFile
{
juce::PropertiesFile::Options optionsFor (const juce::String& settingsFolder)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tarnwick";
    options.filenameSuffix = ".globals";
    options.folderName = settingsFolder;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

namespace
{
bool isReadable (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    const auto size = file.getSize();

    if (size > maximumBytes)
        return false;

    juce::MemoryBlock bytes;

    if (size > 0 && ! file.loadFileAsData (bytes))
        return false;

    // The file could have grown between the size check and the read.
    if ((juce::int64) bytes.getSize() > maximumBytes)
        return false;

    const auto document = SafeXml::parse (static_cast<const char*> (bytes.getData()), bytes.getSize());
    return document != nullptr && document->hasTagName ("PROPERTIES");
}
}

bool screen (const juce::File& file)
{
    if (! file.exists())
        return true;

    if (isReadable (file))
        return true;

    const auto aside = file.getSiblingFile (file.getFileName() + ".unreadable");

    if (aside.existsAsFile() || aside.isSymbolicLink())
        aside.deleteFile();

    // Should the move fail, a file is removed rather than read; a folder in
    // its place is left, and the framework finds no file to read there.
    if (! file.moveFileTo (aside) && file.existsAsFile())
        file.deleteFile();

    return false;
}
}
