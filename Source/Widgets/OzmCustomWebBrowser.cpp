#include "Widgets/OzmCustomWebBrowser.h"

#include <BinaryData.h>

OzmCustomWebBrowser::OzmCustomWebBrowser()
    : juce::WebBrowserComponent (juce::WebBrowserComponent::Options{}),
      resourceLookup ([] (const char* name, int& size) { return BinaryData::getNamedResource (name, size); })
{
}

juce::MemoryBlock OzmCustomWebBrowser::fileToData (const juce::String& name) const
{
    return WebPageFile::fileToData (name, resourceLookup, resourceFolder);
}

juce::File OzmCustomWebBrowser::loadFromResources (const juce::String& name)
{
    const auto page = WebPageFile::makePageFile (name, resourceLookup, resourceFolder);

    if (page == juce::File())
        goToURL ("about:blank");
    else
        goToURL (juce::URL (page).toString (false));

    return page;
}
