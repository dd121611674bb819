/*
 * Computes SHA-256 digests through one reusable OpenSSL context and converts them to and from hex
 * text. The valid flag carries a failure along: once a step fails, update() ignores further bytes
 * and finish() gives the all-zero digest, until reset() sets the context up again.
 */
#include "Network/Sha256.h"

#include <openssl/evp.h>

juce::String Sha256Digest::toHex() const
{
    // Group size 0 keeps blanks out between the bytes.
    return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0);
}

std::optional<Sha256Digest> Sha256Digest::fromHex (const juce::String& text)
{
    if (text.length() != 64 || ! text.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;

    Sha256Digest digest;

    // Byte i comes from characters 2i and 2i + 1, so a text starting "0aff" gives 10 and 255. The
    // length check above guarantees two digits for each byte.
    for (size_t i = 0; i < digest.bytes.size(); ++i)
        digest.bytes[i] = (juce::uint8) text.substring ((int) i * 2, (int) i * 2 + 2).getHexValue32();

    return digest;
}

//==============================================================================
struct Sha256::Context
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free (ctx); }
};

Sha256::Sha256()
    : context (std::make_unique<Context>())
{
    reset();
}

// Defined here because unique_ptr needs the complete Context to delete it.
Sha256::~Sha256() = default;

void Sha256::reset()
{
    valid = context->ctx != nullptr && EVP_DigestInit_ex (context->ctx, EVP_sha256(), nullptr) == 1;
}

void Sha256::update (const void* data, size_t size)
{
    if (valid && size > 0)
        valid = EVP_DigestUpdate (context->ctx, data, size) == 1;
}

Sha256Digest Sha256::finish()
{
    Sha256Digest digest;
    unsigned int length = 0;

    if (valid && EVP_DigestFinal_ex (context->ctx, digest.bytes.data(), &length) != 1)
        valid = false;

    // Noted before reset(), which overwrites valid.
    const auto wasValid = valid && length == digest.bytes.size();
    reset();

    // A digest that could not be computed must never match a published one:
    // the all-zero digest stands for it, and isValid() tells the caller.
    if (! wasValid)
    {
        valid = false;
        return {};
    }

    return digest;
}

Sha256Digest Sha256::of (const void* data, size_t size)
{
    Sha256 sha;
    sha.update (data, size);
    return sha.finish();
}

Sha256Digest Sha256::of (const juce::String& text)
{
    return of (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Adds to what was fed before, without a reset. After false, part of the file may already be in
// the digest, so call reset() before using the object again.
bool Sha256::updateFromFile (const juce::File& file, juce::int64 length,
                             const std::function<bool()>& shouldContinue)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    const auto total = length < 0 ? in.getTotalLength() : length;
    constexpr int blockSize = 1 << 20;
    juce::HeapBlock<char> buffer (blockSize);
    juce::int64 done = 0;

    while (done < total)
    {
        if (shouldContinue != nullptr && ! shouldContinue())
            return false;

        // The minimum is taken in 64 bits, so the cast to int cannot overflow. A file of 2,500,000
        // bytes is read in blocks of at most 1,048,576, 1,048,576 and 402,848 bytes.
        const auto wanted = (int) juce::jmin ((juce::int64) blockSize, total - done);
        const auto numRead = in.read (buffer, wanted);

        if (numRead <= 0)
            return false;

        update (buffer, (size_t) numRead);
        done += numRead;
    }

    return valid;
}

//==============================================================================
std::optional<Sha256Digest> publishedDigestOf (const juce::String& attributeValue, const juce::String& entryTitle)
{
    const auto value = attributeValue.trim();

    if (value.isEmpty())
        return std::nullopt;

    auto digest = Sha256Digest::fromHex (value);

    if (! digest.has_value())
        juce::Logger::writeToLog ("Catalogue entry \"" + entryTitle.trim()
                                  + "\": its SHA256 value is not 64 hex digits and is ignored: \""
                                  + value.substring (0, 80) + "\"");

    return digest;
}
