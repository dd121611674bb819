/*
 * Runs the signed catalogue, the file transfers and the automatic install against live servers and
 * compares what each reports. The first tests reach the bundled service through the https port
 * noted in its state folder. The fixture after them serves a list and its signature from an
 * in-process server, plants a highest accepted Serial, and starts the whole program with std::cerr
 * captured. Environment variables steer the code under test, so they are set before the objects
 * that are to see them are built.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <iostream>
#include <mutex>
#include <sstream>

#include "Install/OzmFileDownloaderWithResume.h"
#include "Network/FileTransfer.h"
#include "ProgramUnderTest.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestHttpServer.h"
#include "TestSigning.h"

// The signed catalogue over https against the bundled vendor service (its
// state folder in TARNWICK_SERVICE_DIR holds the https port, the local CA and
// the catalogue's public key), and the automatic install's refusals: status 1
// and one line "tarnwick: <reason>".

namespace
{
constexpr int waitMs = 10000;

juce::File serviceFile (const juce::String& path)
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("TARNWICK_SERVICE_DIR", {})).getChildFile (path);
}

// The port is trimmed because a line end after it would land inside the address. The result ends
// in a slash, so callers append paths without one.
juce::String httpsSite()
{
    return "https://127.0.0.1:" + serviceFile ("https_port").loadFileAsString().trim() + "/";
}

struct Reports  : public InstallerModel::Listener
{
    std::vector<CatalogueResult> catalogues;
    std::vector<DownloadSession::Result> ends;
    juce::StringArray captions;

    void catalogueChanged (const CatalogueResult& r) override       { catalogues.push_back (r); }
    void jobChanged (const DownloadSnapshot& s) override             { captions.add (s.caption); }
    void jobEnded (const DownloadSession::Result& r) override        { ends.push_back (r); }
};

int indexOf (const juce::Array<FileListStruct>& entries, const juce::String& title)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].title == title)
            return i;

    return -1;
}
}

TEST (SignedCatalogueService, HttpsIsVerifiedAgainstTheStoreAndTheGivenCA)
{
    using Status = CatalogueResult::Status;
    TestSupport::TempFolder home;
    const auto ca = serviceFile ("keys/ca.pem").getFullPathName();

    struct Case { const char* what; juce::String caFile; Status expected; };

    const std::vector<Case> cases {
        { "the service's CA given",                  ca,                                        Status::online },
        { "an unknown CA (the system's store only)", {},                                        Status::certificateInvalid },
        { "a CA file that does not exist",           (home / "none.pem").getFullPathName(),      Status::certificateInvalid },
    };

    // The signing key is the service's own in every case, so the cases differ only in the CA file.
    CatalogueSource::Trust trust;
    trust.keys = TrustedKeys::fromFile (serviceFile ("keys/signing.pub"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestSupport::ScopedEnvironment environment { { "TARNWICK_CA_FILE", c.caFile } };

        CatalogueSource source (httpsSite() + "xmldownloads.asp", home / "catalogue.xml");
        source.setTrust (trust);
        std::vector<CatalogueResult> results;
        source.fetch ([&] (const CatalogueResult& r) { results.push_back (r); });
        // The callback fills `results` while the loop is pumped. The assertion ends the test if
        // nothing came, so results[0] below is never read from an empty vector.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! results.empty(); }, waitMs));

        // Told as such, not as the time-out (unreachable) of a failed request.
        EXPECT_EQ (results[0].status, c.expected);

        if (c.expected == Status::online)
        {
            // The whole chain: https, the signature by the service's key, https addresses inside.
            EXPECT_GT (results[0].entries.size(), 10);
            EXPECT_TRUE (results[0].entries[0].FileURL.startsWith (httpsSite()));
            EXPECT_TRUE (results[0].serial.has_value());
        }
        else
        {
            EXPECT_EQ (results[0].messageForUser().text, "ERROR: The server's certificate is not valid.");
        }
    }
}

TEST (SignedCatalogueService, AFileFromAServerWithoutAValidCertificateIsRefusedForGood)
{
    TestSupport::TempFolder folder;
    TestSupport::ScopedEnvironment environment { { "TARNWICK_CA_FILE", {} } };
    std::mutex mutex;
    std::optional<DownloadOutcome> ended;
    juce::StringArray captions;

    // Both callbacks write under the mutex, so the test can read what they stored whichever thread
    // calls them.
    OzmFileDownloaderWithResume downloader (juce::URL (httpsSite() + "files/BrackenfoldEcho.pkg"), folder / "BrackenfoldEcho.pkg",
                                            [&] (const juce::String& caption)
                                            {
                                                const std::lock_guard<std::mutex> guard (mutex);
                                                captions.add (caption);
                                            });
    downloader.onOutcome = [&] (const DownloadOutcome& outcome)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        ended = outcome;
    };
    // Started only after onOutcome is set, so that an early end cannot be missed.
    downloader.StartTransfer ({});

    // A retry would show its countdown for a second at least before the next attempt.
    bool retried = false;
    // The caption is looked at on each pass, because a countdown could come and go before the end.
    // The snapshot is taken before the mutex is locked, so the test does not call into the
    // downloader while holding a lock its callbacks need.
    ASSERT_TRUE (TestSupport::pumpUntil ([&]
    {
        retried = retried || downloader.snapshot().caption.contains ("retrying");
        const std::lock_guard<std::mutex> guard (mutex);
        return ended.has_value();
    }, waitMs));
    const std::lock_guard<std::mutex> guard (mutex);
    EXPECT_FALSE (retried) << "no automatic retry";
    EXPECT_EQ (ended->kind, DownloadOutcome::Kind::certificateInvalid);
    EXPECT_EQ (ended->statusText(), "ERROR: The server's certificate is not valid.");
    EXPECT_EQ (folder.getFile().findChildFiles (juce::File::findFiles, true).size(), 0) << "nothing written";
}

TEST (SignedCatalogueService, ARedirectFromHttpsToHttpIsNotFollowed)
{
    // The service's CA is given, so the certificate is no reason for the redirected case to fail;
    // the two straight cases show that both sites do serve the list.
    TestSupport::ScopedEnvironment environment { { "TARNWICK_CA_FILE", serviceFile ("keys/ca.pem").getFullPathName() } };
    const auto http = juce::SystemStats::getEnvironmentVariable ("TARNWICK_SITE_URL", {});

    struct Case { const char* what; juce::String address; FileTransfer::Result expected; };

    const std::vector<Case> cases {
        { "https, straight",             httpsSite() + "xmldownloads.asp",          FileTransfer::Result::complete },
        { "https redirected to http",    httpsSite() + "to-http/xmldownloads.asp",  FileTransfer::Result::unreachable },
        { "http, straight",              http + "xmldownloads.asp",                 FileTransfer::Result::complete },
    };

    for (const auto& c : cases)
    {
        FileTransfer transfer { juce::URL (c.address) };
        juce::MemoryOutputStream body;
        transfer.onData = [&] (const void* data, size_t size) { return body.write (data, size); };
        EXPECT_EQ (transfer.perform (0), c.expected) << c.what;
        EXPECT_EQ (body.getDataSize() > 0, c.expected == FileTransfer::Result::complete) << c.what;
    }
}

namespace
{
/** The automatic install of "Test Synth" against an in-process site (or the
    service's https site), trusting the key `vendor`, after a list with
    Serial 5 was accepted. */
class AutomaticRefusalTest  : public ::testing::Test
{
protected:
    // The handlers are registered before the server starts and read the served texts under `lock`,
    // as httplib answers on threads of its own while run() replaces them. Only the vendor's key
    // goes into the trusted file, so a signature by `stranger` must be refused.
    void SetUp() override
    {
        server.server().Get ("/xmldownloads.asp", [this] (const httplib::Request&, httplib::Response& res)
        {
            const std::lock_guard<std::mutex> guard (lock);
            res.set_content (catalogue, "text/xml");
        });
        server.server().Get ("/xmldownloads.asp.sig", [this] (const httplib::Request&, httplib::Response& res)
        {
            const std::lock_guard<std::mutex> guard (lock);
            res.set_content (signature, "text/plain");
        });
        server.server().Get ("/", [] (const httplib::Request&, httplib::Response& res) { res.set_content ("OK", "text/plain"); });
        ASSERT_TRUE (server.start());
        keys = home.writeFile ("trusted.pem", vendor.publicPem());
    }

    // The stamp needs a leading space, since it directly follows the closing quote of BaseURL. The
    // one entry carries no SHA256, which the last case of the second test relies on.
    std::string document (const juce::String& stampText) const
    {
        return ("<Downloads BaseURL=\"" + server.url ("/") + "\"" + stampText + ">"
                "<File DIDN=\"1\" CAT=\"1\" FileURL=\"files/Synth.pkg\" Installer=\"1\" Mac=\"1\">Test Synth</File>"
                "</Downloads>").toStdString();
    }

    struct Case { const char* what; juce::String site; std::string catalogue, signature; juce::String line; };

    // Plays one case from a clean start: settings and cache are deleted first, as files left by
    // one case could decide the next. The program then runs until it reports its exit status.
    void run (const Case& c)
    {
        SCOPED_TRACE (c.what);
        (home / ".config").deleteRecursively();
        (home / ".cache").deleteRecursively();
        {
            const std::lock_guard<std::mutex> guard (lock);
            catalogue = c.catalogue;
            signature = c.signature;
        }

        // Set before any model exists and kept until run() returns, so the model that plants the
        // Serial and the program that reads it share one home folder.
        TestSupport::ScopedEnvironment environment { { "HOME", home.getFile().getFullPathName() },
                                  { "TMPDIR", tmp.getFile().getFullPathName() },
                                  { "TARNWICK_APPS_ROOT", home.getFile().getFullPathName() },
                                  { "TARNWICK_SITE_URL", c.site },
                                  { "TARNWICK_CA_FILE", {} },
                                  { "XDG_CONFIG_HOME", {} },
                                  { "XDG_CACHE_HOME", {} },
                                  { "TARNWICK_TRUSTED_KEYS", keys.getFullPathName() } };
        {
            // Saved, and the model destroyed, before the program starts, so the 5 is on the disk
            // when the settings are loaded. A list with Serial 2 is then older, while 8 and 9 pass
            // that check.
            InstallerModel before (true);
            before.getSettings().setValue (InstallerModel::highestSerialKey, 5);
            before.getSettings().saveIfNeeded();
        }

        std::stringstream errors;
        // The old buffer has to be put back before `errors` goes out of scope, or std::cerr would
        // keep a pointer to a destroyed one. The checks in between are therefore EXPECT: an ASSERT
        // would return early and skip that step.
        auto* previous = std::cerr.rdbuf (errors.rdbuf());
        int exitStatus = -1;

        {
            // The program is destroyed at the end of this block, while the error output is still
            // captured, so what it writes on closing is compared too.
            TestSupport::ProgramUnderTest mc (juce::StringArray { "Test Synth" });
            mc.onAutomaticInstallEnd = [&] (int status) { exitStatus = status; };

            // The reason is shown until its dialog is closed.
            EXPECT_TRUE (TestSupport::pumpUntil ([&] { return errors.str().find ("tarnwick: ") != std::string::npos; }, waitMs));
            mc.getDialog()->Close();
            EXPECT_TRUE (TestSupport::pumpUntil ([&] { return exitStatus >= 0; }, waitMs));
        }

        std::cerr.rdbuf (previous);
        EXPECT_EQ (exitStatus, 1);
        EXPECT_EQ (errors.str(), (c.line + "\n").toStdString());
    }

    TestSupport::TestHttpServer server;
    TestSupport::SigningKey vendor, stranger;
    TestSupport::TempFolder home, tmp;
    juce::File keys;
    std::mutex lock;
    std::string catalogue, signature;
};
}

TEST_F (AutomaticRefusalTest, ARefusedListEndsTheInstallWithItsReason)
{
    // Each case has one reason for refusal. This list passes on Serial (8 is above 5) and date, so
    // only the foreign signature counts; the next is in date but has Serial 2, and the last has
    // Serial 9 but a past date.
    const auto current = document (" Serial=\"8\" Expires=\"2099-01-01T00:00:00Z\"");
    const auto older = document (" Serial=\"2\" Expires=\"2099-01-01T00:00:00Z\"");
    const auto expired = document (" Serial=\"9\" Expires=\"2021-01-01T00:00:00Z\"");

    for (const auto& c : std::vector<Case> {
            { "a signature by another key", server.url ("/"), current, stranger.sign (current), "tarnwick: The vendor's list could not be verified." },
            { "an older list",              server.url ("/"), older,   vendor.sign (older),     "tarnwick: The vendor's list is older than one already seen." },
            { "an expired list",            server.url ("/"), expired, vendor.sign (expired),   "tarnwick: The vendor's list has expired." } })
        run (c);
}

TEST_F (AutomaticRefusalTest, AServerOrAFileThatCannotBeVerifiedEndsTheInstall)
{
    // The list is current and signed by the vendor, so the refusal must come from elsewhere: in
    // the first case from the https service, asked instead of the in-process site, in the second
    // from the entry's missing digest.
    const auto current = document (" Serial=\"8\" Expires=\"2099-01-01T00:00:00Z\"");

    for (const auto& c : std::vector<Case> {
            { "a certificate not valid", httpsSite(),      current, vendor.sign (current), "tarnwick: ERROR: The server's certificate is not valid." },
            { "a file without SHA256",   server.url ("/"), current, vendor.sign (current),
              "tarnwick: the download of " + server.url ("/files/Synth.pkg") + " ended with ERROR: This file cannot be verified." } })
        run (c);
}
