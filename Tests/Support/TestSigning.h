#pragma once

// Ed25519 key pairs and catalogue signatures for the tests, made with the
// same library calls a vendor's `openssl pkeyutl -sign -rawin` makes.

#include <memory>
#include <string>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <juce_core/juce_core.h>

namespace TestSupport
{
class SigningKey
{
public:
    SigningKey() : key (EVP_PKEY_Q_keygen (nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {}

    /** The public key as PEM ("-----BEGIN PUBLIC KEY-----"). */
    std::string publicPem() const
    {
        std::unique_ptr<BIO, decltype (&BIO_free)> bio (BIO_new (BIO_s_mem()), &BIO_free);
        PEM_write_bio_PUBKEY (bio.get(), key.get());
        char* data = nullptr;
        const auto size = BIO_get_mem_data (bio.get(), &data);
        return std::string (data, (size_t) size);
    }

    /** The base64 of the signature over the bytes, as a .sig file holds it. */
    std::string sign (const std::string& bytes) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> context (EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        unsigned char signature[64];
        size_t length = sizeof (signature);
        EVP_DigestSignInit (context.get(), nullptr, nullptr, nullptr, key.get());
        EVP_DigestSign (context.get(), signature, &length, reinterpret_cast<const unsigned char*> (bytes.data()), bytes.size());
        return juce::Base64::toBase64 (signature, length).toStdString();
    }

private:
    std::unique_ptr<EVP_PKEY, decltype (&EVP_PKEY_free)> key;
};
}
