/*
 * Reads the base addresses from the environment, giving each a closing slash and a fallback.
 */
#include "Model/SiteAddresses.h"

namespace
{
juce::String withTrailingSlash (juce::String address)
{
    return address.endsWithChar ('/') ? address : address + "/";
}

juce::String fromVariable (const char* name)
{
    // Trimmed first, so a variable holding only blanks counts as unset instead of becoming "/".
    const auto value = juce::SystemStats::getEnvironmentVariable (name, {}).trim();
    return value.isNotEmpty() ? withTrailingSlash (value) : juce::String();
}
}

SiteAddresses SiteAddresses::fromEnvironment()
{
    SiteAddresses addresses;
    addresses.site = fromVariable ("TARNWICK_SITE_URL");

    if (addresses.site.isEmpty())
        addresses.site = "http://127.0.0.1:" + juce::String (defaultServicePort) + "/";

    addresses.helpDesk = fromVariable ("TARNWICK_HELPDESK_URL");

    // The site's own default is settled by now, so this copy is never empty.
    if (addresses.helpDesk.isEmpty())
        addresses.helpDesk = addresses.site;

    return addresses;
}
