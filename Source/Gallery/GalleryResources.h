#pragma once

#include "Resources/EmbeddedResources.h"
#include "UIEngine/PluginUI.h"

/**
    The gallery's own embedded files (its description, the included
    description, pictures, pages), carried beside the program's.
*/
namespace GalleryResources
{
/** The gallery's resources first, then the program's. */
EmbeddedResources::Lookup lookup();

/** The text of the embedded gallery description. */
juce::String description();

/** What the gallery's own controls do when they report a value: the
    "OPEN THE MENU" button opens the slide menu. */
void handleValue (PluginUI& engine, const juce::String& componentID, double value);
}
