// What checking a signed catalogue costs once it has arrived: one Ed25519
// verification over catalogues of several sizes, and the whole step from the
// reply to the entries (verify, parse, keep the copy) with and without a key.

#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "Catalogue/CatalogueSignature.h"
#include "Model/CatalogueSource.h"

namespace
{
// A catalogue with its signature as Base64 text and the public key in PEM form. The three fit
// together only when they come from the same makeCatalogue call, since each call generates a new
// key pair.
struct Signed
{
    std::string document, signature, publicPem;
};

Signed makeCatalogue (int products)
{
    juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Downloads BaseURL=\"http://127.0.0.1:1/\""
                       " Serial=\"1\" Expires=\"2099-01-01T00:00:00Z\">\n";

    for (int i = 1; i <= products; ++i)
        xml << "  <File DIDN=\"" << i << "\" CAT=\"1\" ImageURL=\"images/p" << i << ".png\" FileURL=\"files/p" << i
            << ".pkg\" VersionString=\"1." << i << "\" SizeString=\"" << i << " MB\" SHA256=\""
            << juce::String::repeatedString ("ab", 32) << "\" Installer=\"1\" Mac=\"1\">Product " << i << "</File>\n";

    xml << "</Downloads>\n";

    Signed result;
    // The signature covers exactly these bytes; changing or re-encoding the document afterwards
    // would make verification fail.
    result.document = xml.toStdString();

    auto* key = EVP_PKEY_Q_keygen (nullptr, nullptr, "ED25519");
    auto* context = EVP_MD_CTX_new();
    // An Ed25519 signature is 64 bytes, which become 88 Base64 characters. length goes in as the
    // buffer's capacity and comes back as the number of bytes written.
    unsigned char signature[64];
    size_t length = sizeof (signature);
    // Ed25519 does its own hashing, so no digest is named here, and the message has to be signed
    // in one EVP_DigestSign call instead of in pieces.
    EVP_DigestSignInit (context, nullptr, nullptr, nullptr, key);
    EVP_DigestSign (context, signature, &length, reinterpret_cast<const unsigned char*> (result.document.data()), result.document.size());
    result.signature = juce::Base64::toBase64 (signature, length).toStdString();

    auto* bio = BIO_new (BIO_s_mem());
    PEM_write_bio_PUBKEY (bio, key);
    char* pem = nullptr;
    const auto pemLength = BIO_get_mem_data (bio, &pem);
    // pem points into memory owned by the BIO, so the text is copied before BIO_free.
    result.publicPem.assign (pem, (size_t) pemLength);
    BIO_free (bio);
    EVP_MD_CTX_free (context);
    EVP_PKEY_free (key);
    return result;
}

// Imitates a successful HTTP reply, filling both the raw bytes and the text decoded from them.
TextReply replyOf (const std::string& text)
{
    TextReply reply;
    reply.status = TextReply::Status::ok;
    reply.statusCode = 200;
    reply.bytes = juce::MemoryBlock (text.data(), text.size());
    reply.body = juce::String::createStringFromData (text.data(), (int) text.size());
    return reply;
}
}

static void BM_VerifyOneSignature (benchmark::State& state)
{
    const auto catalogue = makeCatalogue ((int) state.range (0));
    // Reading the key from PEM happens before the loop, so only the verification is timed.
    const auto keys = TrustedKeys::fromPem (catalogue.publicPem.data(), catalogue.publicPem.size());
    const juce::MemoryBlock signature (catalogue.signature.data(), catalogue.signature.size());

    for (auto _ : state)
        benchmark::DoNotOptimize (CatalogueSignature::verify (catalogue.document.data(), catalogue.document.size(), signature, keys));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) catalogue.document.size());
    state.counters["catalogue_bytes"] = (double) catalogue.document.size();
}

/** From the reply to the entries: with a key (verify, parse with the stamp,
    keep the copy and its signature) or without (parse, keep). */
static void BM_ReplyToEntries (benchmark::State& state)
{
    const auto withKey = state.range (1) != 0;
    const auto catalogue = makeCatalogue ((int) state.range (0));
    const auto keys = TrustedKeys::fromPem (catalogue.publicPem.data(), catalogue.publicPem.size());
    const auto reply = replyOf (catalogue.document);
    const auto signature = replyOf (catalogue.signature);
    // TemporaryFile deletes its own file when it goes out of scope, but not the .sig file next to
    // it, which is removed by hand at the end.
    juce::TemporaryFile kept ("catalogue.xml");

    for (auto _ : state)
    {
        // Both branches get the same reply and target file, so the runs differ only in the
        // signature work.
        const auto result = withKey ? CatalogueSource::resultOf (reply, signature, kept.getFile(), true, keys, -1, juce::Time::getCurrentTime())
                                    : CatalogueSource::resultOf (reply, kept.getFile(), true);

        if (result.status != CatalogueResult::Status::online)
            state.SkipWithError ("the catalogue was not accepted");
    }

    kept.getFile().getSiblingFile (kept.getFile().getFileName() + ".sig").deleteFile();
}

BENCHMARK (BM_VerifyOneSignature)->Arg (19)->Arg (300)->Arg (3000)->Unit (benchmark::kMicrosecond);
// The first number is the product count, the second switches the key: { 300, 0 } against { 300, 1
// } shows what signing adds for 300 products.
BENCHMARK (BM_ReplyToEntries)->Args ({ 300, 0 })->Args ({ 300, 1 })->Args ({ 3000, 0 })->Args ({ 3000, 1 })->Unit (benchmark::kMillisecond);
