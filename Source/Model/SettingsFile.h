#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The program's settings file: Brindlemoor/Tarnwick/Tarnwick.globals in the
    user's application-data folder, in the framework's XML properties format.

    The framework's properties reader parses the file with its own XML parser,
    which recurses once per nesting level, so a file planted or damaged on
    disk could end the program. screen() checks the file with the program's
    own bounded parser first; a file it refuses is moved aside and the program
    starts with empty settings.
*/
namespace SettingsFile
{
/** The largest settings file read; the program writes a few hundred bytes. */
constexpr juce::int64 maximumBytes = 1 << 20;

/** The properties-file options for the settings folder (ending with a separator). */
juce::PropertiesFile::Options optionsFor (const juce::String& settingsFolder);

/** Checks the settings file before the framework reads it. A missing file,
    or an XML document with a PROPERTIES root that the program's parser
    accepts, passes. Anything else (larger than maximumBytes, not well-formed,
    nested too deeply, declaring entities, another root, a folder)
    is moved aside to "<name>.unreadable", replacing an older one, so that it
    is kept for the user but never read. Returns true when the file passed. */
bool screen (const juce::File& file);
}
