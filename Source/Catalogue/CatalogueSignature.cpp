/*
 * Checks a catalogue in two separate steps. verify decodes the signature text and tries it against
 * the trusted keys over the raw bytes, while judgeStamp compares the parsed serial and expiry with
 * what the caller remembers and the current time. Neither function calls the other or keeps state,
 * so the caller runs both and stores the highest serial itself.
 */
#include "Catalogue/CatalogueSignature.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace CatalogueSignature
{
namespace
{
// Sizes the decoded block and, through encodedLength, fixes the one text length that decode
// accepts.
constexpr size_t signatureBytes = 64;

int base64Value (char c) noexcept
{
    if (c >= 'A' && c <= 'Z')   return c - 'A';
    if (c >= 'a' && c <= 'z')   return c - 'a' + 26;
    if (c >= '0' && c <= '9')   return c - '0' + 52;
    if (c == '+')               return 62;
    if (c == '/')               return 63;
    return -1;
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// unique_ptr runs these only for non-null pointers, so a failed OpenSSL allocation needs no
// special handling.
struct KeyFree  { void operator() (EVP_PKEY* k) const noexcept     { EVP_PKEY_free (k); } };
struct ContextFree { void operator() (EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free (c); } };
}

juce::String addressFor (const juce::String& catalogueAddress)
{
    return catalogueAddress + ".sig";
}

std::optional<juce::MemoryBlock> decode (const juce::MemoryBlock& signatureText)
{
    if (signatureText.getSize() > maximumSignatureBytes)
        return std::nullopt;

    const auto* text = static_cast<const char*> (signatureText.getData());
    size_t begin = 0, end = signatureText.getSize();

    while (begin < end && isSpace (text[begin]))    ++begin;
    while (end > begin && isSpace (text[end - 1]))  --end;

    // 64 bytes are 88 characters of standard base64, the last two "=".
    constexpr size_t encodedLength = (signatureBytes + 2) / 3 * 4;

    // Exactly two padding characters are required, which leaves 86 data characters for the loop;
    // white space inside the base64 makes the length wrong or fails in base64Value.
    if (end - begin != encodedLength || text[end - 1] != '=' || text[end - 2] != '=')
        return std::nullopt;

    juce::MemoryBlock decoded (signatureBytes);
    auto* out = static_cast<unsigned char*> (decoded.getData());
    size_t written = 0;
    unsigned int accumulator = 0;
    int bits = 0;

    for (auto i = begin; i < end - 2; ++i)
    {
        const auto value = base64Value (text[i]);

        if (value < 0)
            return std::nullopt;

        // Six bits enter per character and a byte leaves once eight are waiting. "TW" is 19 then
        // 22, which gives 1238 in 12 bits; shifted right by 4 that is 77, and 4 bits wait for the
        // next character. Older bits drift upwards and are masked off when a byte is written.
        accumulator = (accumulator << 6) | (unsigned int) value;
        bits += 6;

        if (bits >= 8)
        {
            bits -= 8;

            if (written == signatureBytes)
                return std::nullopt;

            out[written++] = (unsigned char) ((accumulator >> bits) & 0xff);
        }
    }

    // The bits left over from the last character before the padding are zero
    // in a canonical encoding.
    if (written != signatureBytes || (accumulator & ((1u << bits) - 1)) != 0)
        return std::nullopt;

    return decoded;
}

Check verify (const void* data, size_t numBytes, const juce::MemoryBlock& signatureText, const TrustedKeys& keys)
{
    const auto signature = decode (signatureText);

    if (! signature.has_value())
        return Check::malformed;

    for (const auto& raw : keys.getKeys())
    {
        // A key that OpenSSL cannot load gives null and is passed over, so one bad key does not
        // stop the others from being tried.
        std::unique_ptr<EVP_PKEY, KeyFree> key (EVP_PKEY_new_raw_public_key (EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()));
        std::unique_ptr<EVP_MD_CTX, ContextFree> context (EVP_MD_CTX_new());

        if (key == nullptr || context == nullptr)
            continue;

        // Ed25519 is one-shot: no digest is named, the whole message goes in at once.
        if (EVP_DigestVerifyInit (context.get(), nullptr, nullptr, nullptr, key.get()) == 1
             && EVP_DigestVerify (context.get(),
                                  static_cast<const unsigned char*> (signature->getData()), signature->getSize(),
                                  static_cast<const unsigned char*> (data), numBytes) == 1)
        {
            ERR_clear_error();
            return Check::verified;
        }
    }

    // Keys that did not match may leave entries in OpenSSL's per-thread error queue; clearing it
    // keeps them from being taken for errors of a later, unrelated call.
    ERR_clear_error();
    return Check::notTrusted;
}

Refusal judgeStamp (const CatalogueStamp& stamp, juce::int64 highestSerialSeen, juce::Time now)
{
    if (! stamp.serial.has_value() || ! stamp.expires.has_value())
        return Refusal::unstamped;

    // An equal serial passes, so the same catalogue can be fetched again: with 12 seen, 12 is
    // accepted and 11 refused. With -1, any serial that readSerial yields passes.
    if (*stamp.serial < highestSerialSeen)
        return Refusal::olderThanSeen;

    // The expiry moment itself already counts as expired.
    if (*stamp.expires <= now)
        return Refusal::expired;

    return Refusal::none;
}
}
