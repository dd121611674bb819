#pragma once

#include <functional>
#include <memory>
#include <juce_core/juce_core.h>

#include "Catalogue/Catalogue.h"
#include "Common/UserMessage.h"
#include "Network/AsyncHttpStringGet.h"

/** What a fetch of the catalogue gave: the entries to show, or why there are none. */
struct CatalogueResult
{
    enum class Status
    {
        online,         ///< the site's catalogue, just received (and kept for later)
        kept,           ///< the site gave none: the last one received, from the disk
        invalidReply,   ///< the site answered with something that is no catalogue
        unreachable,    ///< no answer within the time-out
        serverError     ///< the site answered with another status than 200
    };

    Status status = Status::unreachable;

    /** The catalogue's entries, in document order: online and kept only. */
    juce::Array<FileListStruct> entries;

    /** When the kept catalogue was received: kept only. */
    juce::Time received;

    /** The site's HTTP status: serverError only. */
    int httpStatus = 0;

    /** True when there are entries to show (online or kept). */
    bool hasCatalogue() const noexcept   { return status == Status::online || status == Status::kept; }

    /** The title line while the kept catalogue is shown, e.g.
        "Offline - the list from 14 Dec 2026, 18:05". */
    juce::String offlineNotice() const;

    /** What the user is told when there is no catalogue: "ERROR!", closing by
        itself, with why. */
    UserMessage messageForUser() const;

    /** A short account for a log line: "Error TIMEOUT", "Error 503", "KO" (no
        catalogue in the reply) or "OK". */
    juce::String describe() const;
};

/**
    The catalogue from the vendor's site, or else the last one received.

    fetch() asks the site; the reply (on the message thread) becomes one
    CatalogueResult. A catalogue that parses is kept on the disk with the time
    it arrived. When the site gives none, the kept one is handed over instead,
    as long as no catalogue from the site has been shown in this session;
    otherwise the error is, and whoever shows the catalogue keeps the one it has.

    As the reply may come after its time-out, one fetch can report twice: the
    time-out (or the kept catalogue) first, then the site's catalogue.

    Create, use and destroy it on the message thread.
*/
class CatalogueSource
{
public:
    CatalogueSource (juce::String catalogueAddress, juce::File keptCatalogueFile);
    ~CatalogueSource();

    /** Seconds before a fetch that has had no reply reports. */
    static constexpr int timeoutSeconds = 2;

    /** Asks the site; a fetch still running is abandoned. */
    void fetch (std::function<void (const CatalogueResult&)> onResult);

    /** What a reply becomes, with the kept file (saved to when the reply is a
        catalogue, read from when it is none and keptAllowed). */
    static CatalogueResult resultOf (const TextReply& reply, const juce::File& keptFile, bool keptAllowed);

    const juce::String& getAddress() const noexcept      { return address; }

private:
    const juce::String address;
    const juce::File keptFile;
    bool onlineShown = false;
    std::unique_ptr<AsyncHttpStringGet> request;

    JUCE_DECLARE_NON_COPYABLE (CatalogueSource)
};
