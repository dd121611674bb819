/*
 * Chains two embedded resource tables into one lookup, reads the description text out of the
 * first, and turns one button's report into a change of another control.
 */
#include "Gallery/GalleryResources.h"

#include <BinaryData.h>
#include <GalleryData.h>

namespace GalleryResources
{
EmbeddedResources::Lookup lookup()
{
    return [] (const char* name, int& size) -> const char*
    {
        // An entry of size 0 falls through too, and the second table then answers alone.
        if (auto* data = GalleryData::getNamedResource (name, size); data != nullptr && size > 0)
            return data;

        return BinaryData::getNamedResource (name, size);
    };
}

juce::String description()
{
    int size = 0;
    auto* data = GalleryData::getNamedResource ("Gallery_xml", size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

void handleValue (PluginUI& engine, const juce::String& componentID, double)
{
    if (componentID == "btn_OpenSlideMenu")
        engine.Update ("mnu_Slide", 1.0, juce::sendNotification);
}
}
