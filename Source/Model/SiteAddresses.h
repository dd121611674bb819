#pragma once

#include <juce_core/juce_core.h>

/**
    The vendor's addresses the program talks to, every one ending with "/"
    where it is a folder: the web site ($TARNWICK_SITE_URL, else the bundled
    local service) and the help desk ($TARNWICK_HELPDESK_URL, else the site).
*/
struct SiteAddresses
{
    juce::String site;
    juce::String helpDesk;

    /** The port of the bundled local service, the site when none is given. */
    static constexpr int defaultServicePort = 8737;

    /** The addresses the environment gives, or their defaults. */
    static SiteAddresses fromEnvironment();

    /** The catalogue document. */
    juce::String catalogue() const              { return site + "xmldownloads.asp"; }

    /** The download counter's address for a download identifier. */
    juce::String counter (const juce::String& downloadId) const  { return site + "?a=dl&b=" + downloadId; }

    /** The help pages. */
    juce::String help() const                   { return helpDesk + "help/"; }
};
