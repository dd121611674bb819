#include <gtest/gtest.h>
#include <cstdlib>
#include <mutex>

#include "Catalogue/Catalogue.h"
#include "Network/PictureCache.h"
#include "Install/OzmFileDownloaderWithResume.h"
#include "Network/PictureQueue.h"
#include "MessageLoop.h"
#include "TempFolder.h"

// Against the bundled vendor service (TARNWICK_SITE_URL, state folder in
// TARNWICK_SERVICE_DIR): its catalogue publishes a SHA-256 for every file but
// one, the published digests match the files served, and the product pictures
// are kept and revalidated with nginx's own validators.

namespace
{
juce::Array<FileListStruct> fetchCatalogue()
{
    const auto site = juce::SystemStats::getEnvironmentVariable ("TARNWICK_SITE_URL", {});
    const auto text = juce::URL (site + "xmldownloads.asp").readEntireTextStream();
    juce::Array<FileListStruct> entries;
    Catalogue::parse (text, entries);
    return entries;
}

juce::String download (const FileListStruct& entry, const juce::File& destination, std::optional<Sha256Digest> digest)
{
    std::mutex mutex;
    juce::String status;

    OzmFileDownloaderWithResume downloader (juce::URL (entry.FileURL), destination, [&] (const juce::String& s)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        status = s;
    });
    downloader.setExpectedDigest (digest);
    downloader.StartTransfer ({});

    TestSupport::pumpUntil ([&] { const std::lock_guard<std::mutex> lock (mutex); return status.isNotEmpty(); }, 60000);
    const std::lock_guard<std::mutex> lock (mutex);
    return status;
}

const FileListStruct* find (const juce::Array<FileListStruct>& entries, const juce::String& fileName)
{
    for (auto& e : entries)
        if (e.FileURL.endsWith ("/" + fileName))
            return &e;

    return nullptr;
}
}

TEST (VendorServiceDigests, EveryFileButOneCarriesAValidDigest)
{
    const auto entries = fetchCatalogue();
    ASSERT_GT (entries.size(), 10);

    juce::StringArray without;

    for (auto& e : entries)
    {
        if (e.SHA256.isEmpty())
            without.add (e.title);
        else
            EXPECT_TRUE (Sha256Digest::fromHex (e.SHA256).has_value()) << e.title << ": " << e.SHA256;
    }

    EXPECT_EQ (without, juce::StringArray { "Levelor Command-Line Tools" });
}

TEST (VendorServiceDigests, PublishedDigestsMatchTheFilesServed)
{
    TestSupport::TempFolder folder;
    const auto entries = fetchCatalogue();

    for (const auto* name : { "BrackenfoldEcho.pkg", "EmberTones_User_Guide.pdf", "levelor-cli-linux.tar.gz" })
    {
        const auto* entry = find (entries, name);
        ASSERT_NE (entry, nullptr) << name;

        const auto destination = folder / name;
        EXPECT_EQ (download (*entry, destination, publishedDigestOf (entry->SHA256, entry->title)), "OK") << name;
        EXPECT_TRUE (destination.existsAsFile()) << name;
    }

    // The same file against another file's digest is refused.
    const auto* manual = find (entries, "EmberTones_User_Guide.pdf");
    const auto* other = find (entries, "Halcyon-II_2023_Edition_Manual.pdf");
    ASSERT_TRUE (manual != nullptr && other != nullptr);

    const auto destination = folder / "again/EmberTones_User_Guide.pdf";
    destination.getParentDirectory().createDirectory();
    EXPECT_EQ (download (*manual, destination, publishedDigestOf (other->SHA256, other->title)),
               OzmFileDownloaderWithResume::checksumMismatchStatus);
    EXPECT_FALSE (destination.exists());
}

namespace
{
/** One product of the service's catalogue, and an empty picture cache of its own. */
class VendorServicePictures  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        entries = fetchCatalogue();
        entry = find (entries, "Halcyon-II_2023_Edition.pkg");
        ASSERT_NE (entry, nullptr);
    }

    TestSupport::TempFolder folder;
    std::shared_ptr<PictureCache> cache = std::make_shared<PictureCache> (folder.getFile());
    juce::Array<FileListStruct> entries;
    const FileListStruct* entry = nullptr;
};
}

TEST_F (VendorServicePictures, AKeptPictureIsRevalidatedWithNginxsValidators)
{

    // Pictures handed over: valid ones count 1, anything else 100.
    auto fetch = [&]
    {
        int handedOver = 0;
        PictureQueue queue;
        queue.cache = cache;
        queue.onPicture = [&] (PictureQueue::Picture&& picture) { handedOver += picture.picture.isValid() ? 1 : 100; };
        queue.add (1, entry->ImageURL);
        TestSupport::pumpUntil ([&] { return queue.getNumRunning() == 0; }, 10000);
        return handedOver;
    };

    EXPECT_EQ (fetch(), 1);
    const auto kept = cache->find (entry->ImageURL);
    ASSERT_TRUE (kept.has_value());
    EXPECT_TRUE (kept->etag.isNotEmpty());
    EXPECT_TRUE (kept->lastModified.isNotEmpty());

    EXPECT_EQ (fetch(), 1);

    // nginx answered the second request with 304. It writes its log line
    // after the reply has gone out, so the line may come a moment later.
    const auto serviceDir = juce::SystemStats::getEnvironmentVariable ("TARNWICK_SERVICE_DIR", {});
    ASSERT_TRUE (juce::File::isAbsolutePath (serviceDir)) << "TARNWICK_SERVICE_DIR is not set";
    const auto logFile = juce::File (serviceDir).getChildFile ("logs/access.log");
    const auto path = juce::URL (entry->ImageURL).getSubPath();
    const auto line = "\"GET /" + path + " HTTP/1.1\" 304";
    TestSupport::pumpUntil ([&] { return logFile.loadFileAsString().contains (line); }, 5000);
    EXPECT_TRUE (logFile.loadFileAsString().contains (line)) << path << " in " << logFile.getFullPathName();
}

TEST_F (VendorServicePictures, TheTileQueueShowsAKeptPictureAtOnceAndTakesOnlyAChangedOne)
{

    // Runs the picture through a queue until it is idle; every picture handed over.
    auto fetch = [&]
    {
        std::vector<PictureQueue::Picture> delivered;
        PictureQueue queue;
        queue.cache = cache;
        queue.onPicture = [&] (PictureQueue::Picture&& picture) { delivered.push_back (std::move (picture)); };
        queue.add (1, entry->ImageURL);
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return queue.getNumRunning() == 0; }, 10000));
        return delivered;
    };

    const auto first = fetch();
    ASSERT_EQ (first.size(), 1u);
    EXPECT_FALSE (first[0].fromCache);
    ASSERT_TRUE (first[0].picture.isValid());
    const auto served = cache->find (entry->ImageURL);
    ASSERT_TRUE (served.has_value());

    // Kept and unchanged: shown from the cache, nginx's 304 adds nothing.
    const auto second = fetch();
    ASSERT_EQ (second.size(), 1u);
    EXPECT_TRUE (second[0].fromCache);
    EXPECT_EQ (second[0].picture.getBounds(), first[0].picture.getBounds());

    // A kept picture the server no longer has (another picture under an old
    // ETag): shown first, then replaced by the one nginx serves.
    juce::Image old (juce::Image::RGB, 20, 10, true);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (old, out);
    ASSERT_TRUE (cache->store (entry->ImageURL, out.getMemoryBlock(), "\"0-0\"", {}));

    const auto third = fetch();
    ASSERT_EQ (third.size(), 2u);
    EXPECT_TRUE (third[0].fromCache);
    EXPECT_EQ (third[0].picture.getWidth(), 20);
    EXPECT_TRUE (third[1].replacesKept);
    EXPECT_EQ (third[1].picture.getBounds(), first[0].picture.getBounds());
    EXPECT_EQ (cache->find (entry->ImageURL)->data, served->data);
}
