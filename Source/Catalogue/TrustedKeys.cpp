#include "Catalogue/TrustedKeys.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstring>

TrustedKeys TrustedKeys::fromPem (const void* text, size_t numBytes)
{
    TrustedKeys result;
    result.on = true;

    if (text == nullptr || numBytes == 0 || numBytes > (size_t) maximumFileBytes)
        return result;

    auto* bio = BIO_new_mem_buf (text, (int) numBytes);

    if (bio == nullptr)
        return result;

    // One key after the other; anything between the PEM blocks is skipped
    // by the reader, and the first block it cannot read ends the list.
    while (auto* key = PEM_read_bio_PUBKEY (bio, nullptr, nullptr, nullptr))
    {
        PublicKey raw {};
        size_t rawLength = raw.size();

        if (EVP_PKEY_get_id (key) == EVP_PKEY_ED25519
             && EVP_PKEY_get_raw_public_key (key, raw.data(), &rawLength) == 1
             && rawLength == raw.size())
            result.keys.push_back (raw);

        EVP_PKEY_free (key);
    }

    BIO_free (bio);
    ERR_clear_error();
    return result;
}

TrustedKeys TrustedKeys::fromFile (const juce::File& file)
{
    juce::MemoryBlock content;

    if (! file.existsAsFile() || file.getSize() > maximumFileBytes || ! file.loadFileAsData (content))
    {
        TrustedKeys none;
        none.on = true;
        return none;
    }

    return fromPem (content.getData(), content.getSize());
}

TrustedKeys TrustedKeys::forProgram()
{
    // An empty value counts as unset, as with the program's other variables.
    if (const auto* named = std::getenv (environmentVariable); named != nullptr && *named != 0)
        return fromFile (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (named)));

    if (const auto* pem = builtInPem(); pem != nullptr && *pem != 0)
        return fromPem (pem, std::strlen (pem));

    return {};
}
