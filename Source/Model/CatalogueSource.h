#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <juce_core/juce_core.h>

#include "Catalogue/Catalogue.h"
#include "Catalogue/TrustedKeys.h"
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
        serverError,    ///< the site answered with another status than 200

        // Refusals, only while trusted keys are set: the site's catalogue is
        // not used; the kept one (the last that verified) may be shown.
        unverified,     ///< no valid signature by a trusted key, or no Serial and Expires
        olderThanSeen,  ///< its Serial is lower than the highest accepted before
        expired,        ///< its Expires is in the past
        certificateInvalid  ///< the https site's certificate could not be verified
    };

    Status status = Status::unreachable;

    /** The catalogue's entries, in document order: online, and the kept
        catalogue's when keptShown. */
    juce::Array<FileListStruct> entries;

    /** When the kept catalogue was received: keptShown only. */
    juce::Time received;

    /** The site's HTTP status: serverError only. */
    int httpStatus = 0;

    /** The entries are the kept catalogue's: status kept, or a refusal shown
        over the kept catalogue. */
    bool keptShown = false;

    /** The accepted catalogue's Serial: online under trusted keys only. */
    std::optional<juce::int64> serial;

    /** True when there are entries to show (online or kept). */
    bool hasCatalogue() const noexcept   { return status == Status::online || keptShown; }

    /** True for a catalogue refused by the checks of a signed catalogue
        (and for a site whose certificate fails): the user is told why even
        when the kept catalogue is shown. */
    bool isRefusal() const noexcept;

    /** The title line while the kept catalogue is shown, e.g.
        "Offline - the list from 14 Dec 2026, 18:05". */
    juce::String offlineNotice() const;

    /** What the user is told when there is no catalogue ("ERROR!", closing by
        itself, with why) or it was refused ("ERROR!", until closed, with
        why, e.g. "The vendor's list could not be verified."). */
    UserMessage messageForUser() const;

    /** A short account for a log line: "Error TIMEOUT", "Error 503", "KO" (no
        catalogue in the reply), "OK", or for a refusal its message's text. */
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

    With trusted keys (setTrust) the catalogue's signature ("<address>.sig")
    is fetched beside it, and the catalogue is used only when the signature
    verifies over the bytes received and its Serial and Expires pass; the
    kept catalogue is then only ever one that verified, and it is checked
    again when read back. A refusal is reported with the kept catalogue (when
    allowed and it verifies) so that the user sees both.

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

    /** What a signed catalogue is checked with. */
    struct Trust
    {
        TrustedKeys keys;                                   ///< off: nothing is checked, no signature fetched
        std::function<juce::int64()> highestSerial;         ///< the highest Serial accepted before; -1 for none
        std::function<void (juce::int64)> acceptSerial;     ///< keeps the Serial of a catalogue just accepted
    };

    /** Sets the keys and where the highest accepted Serial is kept; before fetch(). */
    void setTrust (Trust trustToUse)                     { trust = std::move (trustToUse); }

    /** What a catalogue reply and its signature reply become under trusted
        keys, with the kept file (saved to, with the signature, when the
        catalogue is accepted; read from, and checked again, when there is
        none or it is refused and keptAllowed), the highest Serial accepted
        before (-1 for none) and the time now. */
    static CatalogueResult resultOf (const TextReply& reply, const TextReply& signature, const juce::File& keptFile,
                                     bool keptAllowed, const TrustedKeys& keys, juce::int64 highestSerial, juce::Time now);

    const juce::String& getAddress() const noexcept      { return address; }

private:
    void settle (const std::function<void (const CatalogueResult&)>& onResult);

    const juce::String address;
    const juce::File keptFile;
    bool onlineShown = false;
    Trust trust;
    std::unique_ptr<AsyncHttpStringGet> request, signatureRequest;
    std::optional<TextReply> catalogueReply, signatureReply;

    JUCE_DECLARE_NON_COPYABLE (CatalogueSource)
};
