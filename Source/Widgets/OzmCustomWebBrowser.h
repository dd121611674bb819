#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include "Widgets/WebPageFile.h"

/**
    Shows an HTML page carried inside the program in the platform's web view.

    loadFromResources reads the page, inlines the pictures it names as data:
    URIs, writes the result to a fresh file in a private folder of the
    temporary directory (see WebPageFile) and shows that file. Every
    navigation is allowed; the web view's own error page is not shown; the
    page stays loaded while the view is hidden.

    Runs on the message thread.
*/
class OzmCustomWebBrowser : public juce::WebBrowserComponent
{
public:
    OzmCustomWebBrowser();

    /** The page-file folder, with its trailing "/". */
    static juce::String getTempPath() { return WebPageFile::getTempPath(); }

    /** The bytes of a page or picture, from resourceLookup or below resourceFolder. */
    juce::MemoryBlock fileToData (const juce::String& name) const;

    /** Writes a fresh page file for the named page and shows it. A page that
        cannot be found gives an empty page; when no page file could be made
        at all the view shows a blank page. Returns the page file. */
    juce::File loadFromResources (const juce::String& name);

    /** Where pages and pictures are looked up; the program's embedded resources by default. */
    WebPageFile::ResourceLookup resourceLookup;

    /** Where pages and pictures that are not embedded are read from. */
    juce::File resourceFolder = WebPageFile::defaultResourceFolder();

    //==============================================================================
    void visibilityChanged() override {}
    bool pageAboutToLoad (const juce::String&) override { return true; }
    bool pageLoadHadNetworkError (const juce::String&) override { return false; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmCustomWebBrowser)
};
