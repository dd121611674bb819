/*
 * Starts the installer's model against an in-process server and checks which catalogue it ends up
 * with, what it remembers and which files it fetches. A test usually sets the trusted keys and the
 * served texts first, may put a kept catalogue or a highest Serial in place, and then starts the
 * model and reads its first report. The fixture's folders and environment variables are shared by
 * the model and the helpers, so both see the same files. Two tests at the end call the readers of
 * stamps and key files directly, without a server.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "Catalogue/CatalogueSignature.h"
#include "Catalogue/KeptCatalogue.h"
#include "Model/InstallerModel.h"
#include "Network/Sha256.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestHttpServer.h"
#include "TestSigning.h"

// A signed catalogue, against an in-process vendor service: the catalogue is
// used only when its signature by a trusted key verifies over the bytes
// served and its Serial and Expires pass; otherwise the kept catalogue (the
// last that verified) is shown with why. Files are then bound to the
// catalogue through their published digests.

namespace
{
constexpr int waitMs = 10000;
const juce::String future = "2099-01-31T00:00:00Z";

// Makes one entry per title, numbered from 100: Alpha and Beta become DIDN 100 and 101, with
// files/Alpha.pkg and files/Beta.pkg. Titles are inserted unescaped, so they must hold no XML
// markup, and rootAttributes needs a leading space.
std::string catalogueOf (const juce::String& base, const juce::StringArray& titles, const juce::String& rootAttributes)
{
    juce::String xml = "<Downloads BaseURL=\"" + base + "\"" + rootAttributes + ">";

    for (int i = 0; i < titles.size(); ++i)
        xml << "<File DIDN=\"" << (100 + i) << "\" CAT=\"1\" Mac=\"1\" FileURL=\"files/" << titles[i] << ".pkg\">"
            << titles[i] << "</File>";

    return (xml + "</Downloads>").toStdString();
}

// Begins with the space that catalogueOf needs before further root attributes. Passing another
// `expires` lets a test use a past or malformed date.
juce::String stamp (juce::int64 serial, const juce::String& expires = future)
{
    return " Serial=\"" + juce::String (serial) + "\" Expires=\"" + expires + "\"";
}

struct Reports  : public InstallerModel::Listener
{
    std::vector<CatalogueResult> catalogues;
    std::vector<DownloadSession::Result> ends;

    void catalogueChanged (const CatalogueResult& r) override       { catalogues.push_back (r); }
    void jobEnded (const DownloadSession::Result& r) override        { ends.push_back (r); }
};

class SignedCatalogueTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& http = server.server();
        http.Get ("/xmldownloads.asp", [this] (const httplib::Request&, httplib::Response& res)
        {
            const std::lock_guard<std::mutex> guard (lock);
            res.set_content (catalogue, "text/xml");
        });
        http.Get ("/xmldownloads.asp.sig", [this] (const httplib::Request&, httplib::Response& res)
        {
            const std::lock_guard<std::mutex> guard (lock);
            // Atomic because the tests reset and read the count without taking the lock.
            ++signatureRequests;
            res.status = signatureStatus;
            res.set_content (signature, "text/plain");
        });
        // The group in the pattern catches the name after the folder, so a request for
        // files/Good.zip is recorded as Good.zip. Every name gets the same bytes, which is how an
        // entry published with another digest comes to look replaced.
        http.Get (R"(/files/(.+))", [this] (const httplib::Request& req, httplib::Response& res)
        {
            const std::lock_guard<std::mutex> guard (lock);
            fileRequests.push_back (req.matches[1]);
            res.set_content (fileContent, "application/octet-stream");
        });
        http.Get ("/", [] (const httplib::Request&, httplib::Response& res) { res.set_content ("OK", "text/plain"); });
        ASSERT_TRUE (server.start());

        environment.set ("TARNWICK_SITE_URL", server.url ("/"));
        environment.set ("TARNWICK_APPS_ROOT", home.getFile().getFullPathName());
        environment.set ("TMPDIR", tmp.getFile().getFullPathName());

        // The stand-in opener records what it was asked to open.
        opened = home / "opened.txt";
        // The script appends its first argument to opened.txt as one line. That file does not
        // exist until something is opened, so its absence proves that nothing was.
        auto opener = home.writeFile ("opener.sh", "#!/bin/sh\necho \"$1\" >> '" + opened.getFullPathName() + "'\n");
        opener.setExecutePermission (true);
        environment.set ("TARNWICK_OPEN_COMMAND", opener.getFullPathName());
    }

    // The handlers use the lock and the texts, which are declared after the server and so
    // destroyed before it. Stopping here ends the requests while those members still exist.
    void TearDown() override
    {
        server.stop();
    }

    // Gives the same paths at each call, so that keep(), the model and keptBytes() all work on the
    // same files.
    InstallerModel::Places places() const
    {
        return { home / "settings", home / "cache/catalogue.xml", home / "cache/pictures" };
    }

    /** Trusts these keys (none: the variable is unset, the build has none). */
    void trust (const std::vector<const TestSupport::SigningKey*>& keys)
    {
        if (keys.empty())
        {
            environment.unset (TrustedKeys::environmentVariable);
            return;
        }

        // The keys are joined into one PEM file, which is replaced at each call: trust ({ &vendor,
        // &second }) writes two blocks one after the other.
        std::string pem;

        for (auto* key : keys)
            pem += key->publicPem();

        environment.set (TrustedKeys::environmentVariable, home.writeFile ("trusted.pem", pem).getFullPathName());
    }

    void serve (const std::string& catalogueText, const std::string& signatureText, int status = 200)
    {
        // One lock covers all three values, so no handler reads them half replaced.
        const std::lock_guard<std::mutex> guard (lock);
        catalogue = catalogueText;
        signature = signatureText;
        signatureStatus = status;
    }

    /** Keeps a catalogue as the program would have after accepting it. */
    void keep (const std::string& bytes, const std::string& signatureText)
    {
        // Stores bytes and signature as given, even a pair that does not match, which the
        // tampering cases need. A failed ASSERT here ends only keep(), not the test that called
        // it.
        ASSERT_TRUE (KeptCatalogue::saveSigned (places().keptCatalogue, juce::MemoryBlock (bytes.data(), bytes.size()),
                                                juce::MemoryBlock (signatureText.data(), signatureText.size()), keptTime));
    }

    /** The first report of one start of the model. */
    CatalogueResult firstReport (InstallerModel& model, Reports& reports)
    {
        // The listener is added before the start, so the first report cannot be missed, and
        // removed again, so a caller that wants later events must add it once more. The wait is an
        // EXPECT because ASSERT cannot be used in a function that returns a value; after a
        // time-out a default result is returned.
        model.addListener (&reports);
        model.start();
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! reports.catalogues.empty(); }, waitMs));
        model.removeListener (&reports);
        return reports.catalogues.empty() ? CatalogueResult() : reports.catalogues.front();
    }

    juce::String keptBytes() const
    {
        const auto kept = KeptCatalogue::load (places().keptCatalogue);
        return kept.has_value() ? kept->bytes.toString() : juce::String();
    }

    TestSupport::TestHttpServer server;
    TestSupport::TempFolder home, tmp;
    TestSupport::SigningKey vendor, second, stranger;
    // juce::Time counts months from 0, so this is 14 December 2026, 18:05. The offline notice is
    // compared against the same value.
    const juce::Time keptTime { 2026, 11, 14, 18, 5 };
    juce::File opened;

    std::mutex lock;
    std::string catalogue, signature, fileContent = "the installer's bytes";
    int signatureStatus = 200;
    std::atomic<int> signatureRequests { 0 };
    std::vector<std::string> fileRequests;
    // Declared last and so destroyed first, while the folders its values point into still exist.
    TestSupport::ScopedEnvironment environment;
};
}

TEST_F (SignedCatalogueTest, OnlyACatalogueSignedByATrustedKeyIsUsed)
{
    using Status = CatalogueResult::Status;
    const auto base = server.url ("/");
    // Serial 7 is above the 3 of the kept document and the forged one has 99, so a refusal below
    // cannot be put down to an old Serial.
    const auto document = catalogueOf (base, { "Alpha", "Beta" }, stamp (7));
    auto changed = document;
    // The first "Alpha" stands in the FileURL, so this turns files/Alpha.pkg into files/Blpha.pkg.
    // The document stays well-formed and keeps its length: only the signature can show the change.
    changed[changed.find ("Alpha")] = 'B';
    const auto forged = catalogueOf (base, { "Trojan" }, stamp (99));
    const auto unstamped = catalogueOf (base, { "Alpha", "Beta" }, {});
    const auto keptDocument = catalogueOf (base, { "Kept" }, stamp (3));

    struct Case
    {
        const char* what;
        std::vector<const TestSupport::SigningKey*> keys;
        std::string catalogue, signature;
        int signatureStatus;
        Status expected;
    };

    // The accepted cases all serve two entries and the kept catalogue has one, so the size of the
    // model's list tells which was used. The large signature is 10,485,760 letters that are all
    // valid base64 characters, so its characters alone do not rule it out.
    const std::vector<Case> cases {
        { "a valid signature",                  { &vendor },          document,  vendor.sign (document),            200, Status::online },
        { "white space around the base64",      { &vendor },          document,  "\n  " + vendor.sign (document) + "\r\n", 200, Status::online },
        { "two trusted keys, signed by the second", { &vendor, &second }, document, second.sign (document),         200, Status::online },
        { "one byte of the catalogue changed",  { &vendor },          changed,   vendor.sign (document),            200, Status::unverified },
        { "signed by an untrusted key",         { &vendor },          document,  stranger.sign (document),          200, Status::unverified },
        { "a different catalogue signed by a man in the middle", { &vendor }, forged, stranger.sign (forged),       200, Status::unverified },
        { "no .sig (404)",                      { &vendor },          document,  "",                                404, Status::unverified },
        { "an empty .sig",                      { &vendor },          document,  "",                                200, Status::unverified },
        { "a .sig of 10 MB",                    { &vendor },          document,  std::string (10 << 20, 'A'),       200, Status::unverified },
        { "a .sig that is not base64",          { &vendor },          document,  "this is *not* base64 at all, no", 200, Status::unverified },
        { "signed, but no Serial and Expires",  { &vendor },          unstamped, vendor.sign (unstamped),           200, Status::unverified },
        { "no key: the .sig is not even asked", {},                   document,  "garbage",                         200, Status::online },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        (home / "settings").deleteRecursively();
        // Each case starts without a remembered Serial and with the kept catalogue of Serial 3;
        // otherwise a list accepted by one case would be the kept one of the next.
        places().keptCatalogue.deleteFile();
        keep (keptDocument, vendor.sign (keptDocument));
        trust (c.keys);

        serve (c.catalogue, c.signature, c.signatureStatus);
        signatureRequests = 0;

        const auto started = juce::Time::getMillisecondCounterHiRes();
        InstallerModel model (true, places());
        Reports reports;
        const auto result = firstReport (model, reports);

        EXPECT_EQ (result.status, c.expected);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, CatalogueSource::timeoutSeconds * 1000.0)
            << "told before the time-out: no signature reply is waited for in vain";
        // Exactly one request: a bad or absent signature is not asked for again, and without keys
        // none is made.
        EXPECT_EQ (signatureRequests.load(), c.keys.empty() ? 0 : 1);

        if (c.expected == Status::online)
        {
            EXPECT_EQ (model.getCatalogue().size(), 2);
            EXPECT_EQ (result.keptShown, false);
            EXPECT_EQ (keptBytes(), juce::String (c.catalogue)) << "kept as the last one that verified";
        }
        else
        {
            // The kept catalogue stays, and is shown with the offline notice and why.
            EXPECT_TRUE (result.keptShown);
            ASSERT_EQ (model.getCatalogue().size(), 1);
            EXPECT_EQ (model.getCatalogue()[0].title, "Kept");
            EXPECT_EQ (result.offlineNotice(), KeptCatalogue::offlineNotice (keptTime));
            EXPECT_EQ (result.messageForUser().text, "The vendor's list could not be verified.");
            EXPECT_EQ (keptBytes(), juce::String (keptDocument));
        }
    }
}

TEST_F (SignedCatalogueTest, SerialsOnlyRiseAndAnExpiredListIsRefused)
{
    using Status = CatalogueResult::Status;
    const auto base = server.url ("/");
    trust ({ &vendor });

    struct Case
    {
        const char* what;
        juce::String rootAttributes;
        Status expected;
        // The remembered Serial after the case. It rises only with an accepted list: the expired
        // one has Serial 6, yet the value must stay at 5, or a refused list could shut out later
        // good ones.
        juce::int64 highestAfter;
        const char* message;
    };

    // Each case starts from a highest accepted Serial of 5.
    const std::vector<Case> cases {
        { "a lower serial",                     stamp (4),      Status::olderThanSeen, 5, "The vendor's list is older than one already seen." },
        { "the same serial",                    stamp (5),      Status::online,        5, "" },
        { "a higher serial",                    stamp (6),      Status::online,        6, "" },
        { "expired",                            stamp (6, "2020-01-31T00:00:00Z"), Status::expired, 5, "The vendor's list has expired." },
        { "an expiry not in the exact form",    stamp (6, "2099-01-31"),           Status::unverified, 5, "The vendor's list could not be verified." },
        { "a serial that is no number",         " Serial=\"-6\" Expires=\"" + future + "\"", Status::unverified, 5, "The vendor's list could not be verified." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        (home / "settings").deleteRecursively();
        // With no kept catalogue to fall back on, a refused list must leave the result without
        // one.
        places().keptCatalogue.deleteFile();

        const auto document = catalogueOf (base, { "Alpha" }, c.rootAttributes);
        serve (document, vendor.sign (document));

        {
            // This model is destroyed at the end of the block, before `next` opens the same
            // settings, so the Serial checked there has come from the disk. The 5 is set before
            // firstReport() starts the model, in time for the check.
            InstallerModel model (true, places());
            model.getSettings().setValue (InstallerModel::highestSerialKey, 5);
            Reports reports;
            const auto result = firstReport (model, reports);
            EXPECT_EQ (result.status, c.expected);
            EXPECT_EQ (result.hasCatalogue(), c.expected == Status::online) << "nothing verified was kept before";

            if (c.expected != Status::online)
            {
                EXPECT_TRUE (result.isRefusal());
                EXPECT_EQ (result.messageForUser().text, c.message);
            }
        }

        // Kept with the settings, on the disk, for the next start.
        InstallerModel next (true, places());
        EXPECT_EQ (next.getSetting (InstallerModel::highestSerialKey), juce::String (c.highestAfter));
        EXPECT_TRUE (next.getSettings().getFile().isAChildOf (home / "settings"));
        EXPECT_TRUE (next.getSettings().getFile().loadFileAsString().contains (InstallerModel::highestSerialKey));
    }
}

TEST_F (SignedCatalogueTest, TheKeptCatalogueIsCheckedAgainWhenRead)
{
    using Status = CatalogueResult::Status;
    const auto base = server.url ("/");
    trust ({ &vendor });
    const auto keptDocument = catalogueOf (base, { "Kept" }, stamp (3));

    // The site has no catalogue at this address: only the kept one can be shown.
    environment.set ("TARNWICK_SITE_URL", server.url ("/gone/"));

    // `highest` is the Serial planted in the settings; -1 plants none. The kept document has
    // Serial 3, so a planted 4 makes it too old although its signature is right.
    struct Case { const char* what; std::string bytes, signature; juce::int64 highest; bool shown; };

    auto tampered = keptDocument;
    // Changes files/Kept.pkg to files/Lept.pkg inside the signed bytes, while the case still uses
    // the signature of the unchanged document.
    tampered[tampered.find ("Kept")] = 'L';

    const std::vector<Case> cases {
        { "as the program kept it",             keptDocument, vendor.sign (keptDocument),   -1, true },
        { "changed on the disk",                tampered,     vendor.sign (keptDocument),   -1, false },
        { "signed by a key no longer trusted",  keptDocument, stranger.sign (keptDocument), -1, false },
        { "older than the newest accepted",     keptDocument, vendor.sign (keptDocument),    4, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        (home / "settings").deleteRecursively();
        keep (c.bytes, c.signature);

        InstallerModel model (true, places());

        if (c.highest >= 0)
            model.getSettings().setValue (InstallerModel::highestSerialKey, c.highest);

        Reports reports;
        const auto result = firstReport (model, reports);
        // The server has no handler under /gone/, so the fetch fails in each case. The status then
        // tells whether the kept catalogue passed its own checks (kept) or only the server's error
        // is left.
        EXPECT_EQ (result.status, c.shown ? Status::kept : Status::serverError);
        EXPECT_EQ (model.getCatalogue().size(), c.shown ? 1 : 0);
    }
}

TEST_F (SignedCatalogueTest, UnderAKeyOnlyFilesWithAPublishedDigestAreFetched)
{
    using Kind = DownloadOutcome::Kind;
    const auto base = server.url ("/");
    trust ({ &vendor });

    // Computed from the very bytes the server sends for every file, so it fits Good.zip; the
    // digest below is of another text and cannot fit.
    const auto rightDigest = Sha256::of (fileContent.data(), fileContent.size()).toHex();
    const auto otherDigest = Sha256::of (juce::String ("the vendor's original")).toHex();
    const auto document = ("<Downloads BaseURL=\"" + base + "\"" + stamp (1) + ">"
                           "<File DIDN=\"1\" CAT=\"3\" FileURL=\"files/NoDigest.zip\">No digest</File>"
                           "<File DIDN=\"2\" CAT=\"3\" FileURL=\"files/Replaced.zip\" SHA256=\"" + otherDigest + "\">Replaced on the server</File>"
                           "<File DIDN=\"3\" CAT=\"3\" FileURL=\"files/Good.zip\" SHA256=\"" + rightDigest + "\">Published digest</File>"
                           "</Downloads>").toStdString();
    serve (document, vendor.sign (document));

    struct Case { const char* what; int entry; const char* file; Kind expected; const char* text; };

    const std::vector<Case> cases {
        { "no SHA256",                      0, "NoDigest.zip", Kind::unverifiable,     "ERROR: This file cannot be verified." },
        { "a file replaced on the server",  1, "Replaced.zip", Kind::checksumMismatch, "ERROR: The downloaded file is damaged (checksum mismatch)." },
        { "the published file",             2, "Good.zip",     Kind::complete,         "OK" },
    };

    InstallerModel model (true, places());
    Reports reports;
    firstReport (model, reports);
    // Added again because firstReport() took the listener off; without this no jobEnded would
    // arrive. One model serves all the cases.
    model.addListener (&reports);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // An end left from the case before would satisfy the wait below at once. The block after
        // this releases the lock before the download starts, as the file handler needs it.
        reports.ends.clear();
        { const std::lock_guard<std::mutex> guard (lock); fileRequests.clear(); }

        // The start is accepted even for the entry without a digest: that refusal comes as the
        // job's end, so all three cases are judged in the same place.
        ASSERT_EQ (model.startDownload (c.entry, [] { return false; }), InstallerModel::StartRefusal::none);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! reports.ends.empty(); }, waitMs));

        const auto& end = reports.ends.front();
        EXPECT_EQ (end.outcome.kind, c.expected);
        EXPECT_EQ (end.outcome.statusText(), c.text);

        if (c.expected != Kind::complete)
        {
            ASSERT_TRUE (end.message.has_value());
            EXPECT_TRUE (end.message->text.contains (c.text));
            EXPECT_TRUE (end.reason.contains (c.text));
            // The one file that may be opened is the last case, so nothing before it can have
            // created opened.txt.
            EXPECT_FALSE (opened.existsAsFile()) << "nothing unverified is opened";
            EXPECT_EQ (tmp.getFile().findChildFiles (juce::File::findFiles, true, c.file).size(), 0) << "nor kept";
        }

        const std::lock_guard<std::mutex> guard (lock);
        // The file without a digest is never requested. The damaged one is requested once and not
        // fetched again.
        EXPECT_EQ (fileRequests.size(), c.expected == Kind::unverifiable ? 0u : 1u);
    }

    model.removeListener (&reports);
}

TEST (CatalogueStamp, SerialAndExpiryAreReadInTheirExactForm)
{
    struct Case { const char* value; bool valid; };

    // Only plain digits count: no sign, space, point or hexadecimal prefix. The 18-digit value
    // passes and the 19-digit one does not, although it would still fit in 64 bits, so the limit
    // is on the length; the largest number of 18 digits is far below the 64-bit maximum.
    for (const auto& c : std::vector<Case> { { "0", true }, { "42", true }, { "123456789012345678", true },
                                             { "", false }, { "-1", false }, { "+1", false }, { " 1", false },
                                             { "1.5", false }, { "1234567890123456789", false }, { "0x10", false } })
        EXPECT_EQ (CatalogueStamp::readSerial (c.value).has_value(), c.valid) << c.value;

    // The date has to exist as well as have the form: 29 February passes in 2028, a leap year, but
    // not in 2027, and April has no 31st. Hour 24, a space for the T, a missing Z, a zone offset
    // and a one-digit month are refused.
    for (const auto& c : std::vector<Case> { { "2027-01-31T00:00:00Z", true }, { "2028-02-29T23:59:59Z", true },
                                             { "2027-02-29T00:00:00Z", false }, { "2027-04-31T00:00:00Z", false },
                                             { "2027-01-31T24:00:00Z", false }, { "2027-01-31 00:00:00Z", false },
                                             { "2027-01-31T00:00:00", false }, { "2027-01-31T00:00:00+01:00", false },
                                             { "2027-1-31T00:00:00Z", false }, { "", false } })
        EXPECT_EQ (CatalogueStamp::readExpiry (c.value).has_value(), c.valid) << c.value;

    // Read as UTC, whatever the machine's zone: 20,849 days from 1970 to this date make
    // 1,801,353,600 seconds, and 12:30 adds 45,000, which gives 1,801,398,600 seconds, here in
    // milliseconds.
    EXPECT_EQ (CatalogueStamp::readExpiry ("2027-01-31T12:30:00Z")->toMilliseconds(), 1801398600000);
}

TEST (TrustedKeys, EveryEd25519KeyOfTheFileIsTrustedAndAMistakeTrustsNothing)
{
    TestSupport::SigningKey first, second;

    // A P-256 key in PEM, which is no Ed25519 key.
    std::unique_ptr<EVP_PKEY, decltype (&EVP_PKEY_free)> ec (EVP_PKEY_Q_keygen (nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free);
    std::unique_ptr<BIO, decltype (&BIO_free)> bio (BIO_new (BIO_s_mem()), &BIO_free);
    PEM_write_bio_PUBKEY (bio.get(), ec.get());
    char* data = nullptr;
    const auto length = BIO_get_mem_data (bio.get(), &data);
    // BIO_get_mem_data only points `data` into the buffer that `bio` owns, and the text has no
    // closing zero, so it is copied with its length.
    const std::string ecPem (data, (size_t) length);

    struct Case { const char* what; std::string pem; size_t keys; };

    for (const auto& c : std::vector<Case> {
            { "two keys",                       first.publicPem() + second.publicPem(),          2 },
            { "a comment between them",         first.publicPem() + "# next\n" + second.publicPem(), 2 },
            { "another kind of key is passed over", ecPem + first.publicPem(),                    1 },
            { "no PEM at all",                  "not a key",                                      0 },
            { "empty",                          "",                                               0 } })
    {
        const auto keys = TrustedKeys::fromPem (c.pem.data(), c.pem.size());
        // Checking is on even when no key was found, so a broken key file leads to refusing every
        // list and not to accepting unsigned ones. Only a TrustedKeys made without any source, as
        // in the last line of this test, is off.
        EXPECT_TRUE (keys.isOn()) << c.what;
        EXPECT_EQ (keys.getKeys().size(), c.keys) << c.what;
    }

    TestSupport::TempFolder folder;
    EXPECT_TRUE (TrustedKeys::fromFile (folder / "missing.pem").isOn());
    EXPECT_TRUE (TrustedKeys::fromFile (folder / "missing.pem").getKeys().empty());
    EXPECT_FALSE (TrustedKeys().isOn());
}

TEST_F (SignedCatalogueTest, AKeyFileThatCannotBeReadRefusesEveryCatalogue)
{
    // The list is served with a good signature, so the missing key file is the only reason to
    // refuse it. Nothing was kept before, so the model's list stays empty.
    const auto document = catalogueOf (server.url ("/"), { "Alpha" }, stamp (1));
    serve (document, vendor.sign (document));
    environment.set (TrustedKeys::environmentVariable, (home / "no-such-file.pem").getFullPathName());

    InstallerModel model (true, places());
    Reports reports;
    EXPECT_EQ (firstReport (model, reports).status, CatalogueResult::Status::unverified);
    EXPECT_TRUE (model.getCatalogue().isEmpty());
}
