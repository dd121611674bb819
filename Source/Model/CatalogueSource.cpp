#include "Model/CatalogueSource.h"
#include "Catalogue/KeptCatalogue.h"

juce::String CatalogueResult::offlineNotice() const
{
    return KeptCatalogue::offlineNotice (received);
}

UserMessage CatalogueResult::messageForUser() const
{
    if (status == Status::invalidReply)
        return { UserMessage::Kind::selfClosing, "ERROR!", "The information received from the server is invalid. Please try again later." };

    return { UserMessage::Kind::selfClosing, "ERROR!", "The server is temporarily unavailable, please try later." };
}

juce::String CatalogueResult::describe() const
{
    switch (status)
    {
        case Status::online:
        case Status::kept:          return "OK";
        case Status::invalidReply:  return "KO";
        case Status::unreachable:   return "Error TIMEOUT";
        case Status::serverError:   return "Error " + juce::String (httpStatus);
    }

    return {};
}

//==============================================================================
CatalogueSource::CatalogueSource (juce::String catalogueAddress, juce::File keptCatalogueFile)
    : address (std::move (catalogueAddress)), keptFile (std::move (keptCatalogueFile))
{
}

CatalogueSource::~CatalogueSource() = default;

void CatalogueSource::fetch (std::function<void (const CatalogueResult&)> onResult)
{
    request = std::make_unique<AsyncHttpStringGet> (address, [this, onResult] (const TextReply& reply)
    {
        const auto result = resultOf (reply, keptFile, ! onlineShown);

        if (result.status == CatalogueResult::Status::online)
            onlineShown = true;

        if (onResult != nullptr)
            onResult (result);
    },
    timeoutSeconds, AsyncHttpStringGet::catalogueReplyLimit);
}

CatalogueResult CatalogueSource::resultOf (const TextReply& reply, const juce::File& keptFile, bool keptAllowed)
{
    using Status = CatalogueResult::Status;
    CatalogueResult result;

    if (reply.isOk() && Catalogue::parse (reply.body, result.entries))
    {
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
                result.status = Status::kept;
                result.received = kept->received;
                return result;
            }

    result.entries.clear();

    switch (reply.status)
    {
        case TextReply::Status::ok:         result.status = Status::invalidReply; break;
        case TextReply::Status::httpError:  result.status = Status::serverError; result.httpStatus = reply.statusCode; break;
        case TextReply::Status::timedOut:   result.status = Status::unreachable; break;
    }

    return result;
}
