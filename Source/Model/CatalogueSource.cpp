/*
 * Turns the replies of a catalogue site into one result that says which entries to show, or why
 * there are none. A fetch stores each reply as it arrives and settles once the replies it needs
 * are there; settling judges them with or without a signature check and hands the result to the
 * caller. An accepted catalogue goes to the kept file, which a later failure can fall back on
 * until this object has accepted one from the site. Trust must be set before a fetch, since it
 * decides which requests are made.
 */
#include "Model/CatalogueSource.h"
#include "Catalogue/CatalogueSignature.h"
#include "Catalogue/KeptCatalogue.h"

bool CatalogueResult::isRefusal() const noexcept
{
    switch (status)
    {
        case Status::unverified:
        case Status::olderThanSeen:
        case Status::expired:
        case Status::certificateInvalid:
            return true;

        case Status::online:
        case Status::kept:
        case Status::invalidReply:
        case Status::unreachable:
        case Status::serverError:
            break;
    }

    return false;
}

juce::String CatalogueResult::offlineNotice() const
{
    return KeptCatalogue::offlineNotice (received);
}

UserMessage CatalogueResult::messageForUser() const
{
    switch (status)
    {
        case Status::unverified:         return { UserMessage::Kind::error, "ERROR!", "The vendor's list could not be verified." };
        case Status::olderThanSeen:      return { UserMessage::Kind::error, "ERROR!", "The vendor's list is older than one already seen." };
        case Status::expired:            return { UserMessage::Kind::error, "ERROR!", "The vendor's list has expired." };
        case Status::certificateInvalid: return { UserMessage::Kind::error, "ERROR!", "ERROR: The server's certificate is not valid." };
        case Status::invalidReply:
            return { UserMessage::Kind::selfClosing, "ERROR!", "The information received from the server is invalid. Please try again later." };

        // These statuses have no text of their own and share the general one below.
        case Status::online:
        case Status::kept:
        case Status::unreachable:
        case Status::serverError:
            break;
    }

    return { UserMessage::Kind::selfClosing, "ERROR!", "The server is temporarily unavailable, please try later." };
}

juce::String CatalogueResult::describe() const
{
    // Refusals leave here, so their labels in the switch below only complete the list of values.
    if (isRefusal())
        return messageForUser().text;

    switch (status)
    {
        case Status::online:
        case Status::kept:          return "OK";
        case Status::invalidReply:  return "KO";
        case Status::unreachable:   return "Error TIMEOUT";
        case Status::serverError:   return "Error " + juce::String (httpStatus);
        case Status::unverified:
        case Status::olderThanSeen:
        case Status::expired:
        case Status::certificateInvalid:
            break;
    }

    return {};
}

//==============================================================================
namespace
{
/** What a reply that gave no usable catalogue means: a reply that arrived
    but could not be read, an HTTP error, a certificate refused, or no reply. */
void setFailureOf (const TextReply& reply, CatalogueResult& result)
{
    using Status = CatalogueResult::Status;

    switch (reply.status)
    {
        // A reply that arrived intact counts as invalid here; the signed check overwrites this
        // when it finds a more exact reason.
        case TextReply::Status::ok:                 result.status = Status::invalidReply; break;
        case TextReply::Status::httpError:          result.status = Status::serverError; result.httpStatus = reply.statusCode; break;
        case TextReply::Status::certificateInvalid: result.status = Status::certificateInvalid; break;
        case TextReply::Status::timedOut:
        case TextReply::Status::tooLarge:           result.status = Status::unreachable; break;
    }
}
}

CatalogueSource::CatalogueSource (juce::String catalogueAddress, juce::File keptCatalogueFile)
    : address (std::move (catalogueAddress)), keptFile (std::move (keptCatalogueFile))
{
}

CatalogueSource::~CatalogueSource() = default;

void CatalogueSource::fetch (std::function<void (const CatalogueResult&)> onResult)
{
    // The requests of an earlier fetch go first, and their replies with them.
    request.reset();
    signatureRequest.reset();
    catalogueReply.reset();
    // Both stored replies must be emptied, or a new catalogue could be paired with the signature
    // of an earlier fetch.
    signatureReply.reset();

    // The signature is asked for beside the catalogue, not after it, so that
    // checking adds no round trip before the tiles.
    if (trust.keys.isOn())
        signatureRequest = std::make_unique<AsyncHttpStringGet> (CatalogueSignature::addressFor (address),
                                                                 [this, onResult] (const TextReply& reply)
        {
            // Stored even when the catalogue is not there yet; the catalogue's own handler then
            // finds it and settles.
            signatureReply = reply;

            // Only a catalogue that arrived waits for its signature.
            if (catalogueReply.has_value() && catalogueReply->isOk())
                settle (onResult);
        },
        timeoutSeconds, CatalogueSignature::maximumSignatureBytes, true);

    request = std::make_unique<AsyncHttpStringGet> (address, [this, onResult] (const TextReply& reply)
    {
        catalogueReply = reply;

        // A catalogue that arrived waits for the signature's reply, whether that succeeds or
        // fails. A failed catalogue settles at once, as no signature could help it.
        if (trust.keys.isOn() && reply.isOk() && ! signatureReply.has_value())
            return;

        settle (onResult);
    },
    timeoutSeconds, AsyncHttpStringGet::catalogueReplyLimit);
}

void CatalogueSource::settle (const std::function<void (const CatalogueResult&)>& onResult)
{
    CatalogueResult result;

    if (trust.keys.isOn())
    {
        const auto highest = trust.highestSerial != nullptr ? trust.highestSerial() : (juce::int64) -1;
        // Both callers have stored the catalogue reply before they get here. The signature may
        // still be missing when the catalogue failed, and a default reply then takes its place.
        result = resultOf (*catalogueReply, signatureReply.value_or (TextReply()), keptFile, ! onlineShown,
                           trust.keys, highest, juce::Time::getCurrentTime());

        // The larger value is handed on, so the stored Serial cannot go down through this call:
        // with 12 stored, accepting 12 again leaves 12.
        if (result.status == CatalogueResult::Status::online && result.serial.has_value() && trust.acceptSerial != nullptr)
            trust.acceptSerial (juce::jmax (highest, *result.serial));
    }
    else
    {
        result = resultOf (*catalogueReply, keptFile, ! onlineShown);
    }

    // Set before the handler runs, so that a fetch started from it already does without the kept
    // catalogue.
    if (result.status == CatalogueResult::Status::online)
        onlineShown = true;

    // Called through a copy: the handler may start the next fetch.
    if (auto handler = onResult)
        handler (result);
}

CatalogueResult CatalogueSource::resultOf (const TextReply& reply, const juce::File& keptFile, bool keptAllowed)
{
    using Status = CatalogueResult::Status;
    CatalogueResult result;

    if (reply.isOk() && Catalogue::parse (reply.body, result.entries))
    {
        // Saved only after it has parsed, so a reply that is no catalogue leaves the kept file as
        // it was.
        KeptCatalogue::save (keptFile, reply.body, juce::Time::getCurrentTime());
        result.status = Status::online;
        return result;
    }

    // Without a catalogue from the site the last one that arrived is shown,
    // marked as such, rather than nothing.
    if (keptAllowed)
        if (const auto kept = KeptCatalogue::load (keptFile))
            if (Catalogue::parse (kept->document, result.entries))
            {
                // A certificate that fails is said even over the kept catalogue.
                result.status = reply.status == TextReply::Status::certificateInvalid ? Status::certificateInvalid : Status::kept;
                result.keptShown = true;
                result.received = kept->received;
                return result;
            }

    // A failed parse may have left entries behind, and a failure must hand over none.
    result.entries.clear();

    // Reached when no kept catalogue could stand in: a 503 ends here as serverError with
    // httpStatus 503, where a readable kept file would have given the status kept.
    setFailureOf (reply, result);

    return result;
}

CatalogueResult CatalogueSource::resultOf (const TextReply& reply, const TextReply& signature, const juce::File& keptFile,
                                           bool keptAllowed, const TrustedKeys& keys, juce::int64 highestSerial, juce::Time now)
{
    using Status = CatalogueResult::Status;
    CatalogueResult result;

    // Set first as a starting point: a reply that arrived begins as invalidReply, which stays if
    // the signature verifies but the text does not parse.
    setFailureOf (reply, result);

    if (reply.isOk())
    {
        // The bytes as received are checked before anything reads them.
        const auto& signatureText = signature.isOk() ? signature.bytes : juce::MemoryBlock();
        const auto check = CatalogueSignature::verify (reply.bytes.getData(), reply.bytes.getSize(), signatureText, keys);

        CatalogueStamp stamp;

        // Tested before the outcome of the check, so that a certificate problem on the signature
        // request is named as such and not as an unverified list.
        if (signature.status == TextReply::Status::certificateInvalid)
            result.status = Status::certificateInvalid;
        else if (check != CatalogueSignature::Check::verified)
            result.status = Status::unverified;
        else if (Catalogue::parse (reply.body, result.entries, stamp))
        {
            switch (CatalogueSignature::judgeStamp (stamp, highestSerial, now))
            {
                case CatalogueSignature::Refusal::none:
                    // The bytes are saved as received and together with their signature, because
                    // the copy is verified again when it is read back.
                    KeptCatalogue::saveSigned (keptFile, reply.bytes, signature.bytes, now);
                    result.status = Status::online;
                    result.serial = stamp.serial;
                    return result;

                case CatalogueSignature::Refusal::unstamped:      result.status = Status::unverified; break;
                case CatalogueSignature::Refusal::olderThanSeen:  result.status = Status::olderThanSeen; break;
                case CatalogueSignature::Refusal::expired:        result.status = Status::expired; break;
            }
        }
    }

    // A catalogue refused for its stamp has already been parsed into the result, and its entries
    // must not be shown.
    result.entries.clear();

    // The kept catalogue is shown only when it still verifies with the keys
    // trusted now and is not older than the newest one accepted.
    if (keptAllowed)
        if (const auto kept = KeptCatalogue::load (keptFile))
        {
            CatalogueStamp stamp;

            // Verification comes first, so unverified bytes are never parsed. An equal Serial
            // passes, since the kept catalogue may be the newest one accepted: with a highest of
            // 12, a kept 12 is shown and an 11 is not.
            if (CatalogueSignature::verify (kept->bytes.getData(), kept->bytes.getSize(), kept->signature, keys)
                    == CatalogueSignature::Check::verified
                 && Catalogue::parse (juce::String::createStringFromData (kept->bytes.getData(), (int) kept->bytes.getSize()),
                                      result.entries, stamp)
                 && stamp.serial.has_value() && *stamp.serial >= highestSerial)
            {
                // A refusal stays as the status over the kept entries, so that its reason still
                // reaches the user; other failures, such as a time-out, become kept.
                if (! result.isRefusal())
                    result.status = Status::kept;

                result.keptShown = true;
                result.received = kept->received;
                return result;
            }

            // The parse may have filled the entries before the Serial was found too low.
            result.entries.clear();
        }

    return result;
}
