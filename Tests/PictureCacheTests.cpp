/*
 * Checks the picture cache, the kept catalogue file and the program's start without its site, from
 * single calls up to whole program runs. The first tests store, look up and damage files directly
 * in temporary folders. The later ones put a local HTTP server behind a picture queue, then behind
 * the program itself, and turn server answers off, hold them back or change them. Server handlers
 * run on other threads, so what a test changes while the server runs is atomic or guarded by a
 * mutex. Results reach the test through the message loop, which it has to pump before checking.
 */
#include "TestContent.h"
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "Catalogue/KeptCatalogue.h"
#include "Network/PictureCache.h"
#include "ProgramUnderTest.h"
#include "Network/PictureQueue.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestHttpServer.h"

namespace
{
using TestSupport::makeContent;

const juce::String addressA = "http://127.0.0.1:8737/pics/a.png";
// The query holds slashes and dots that would lead out of the cache folder if an address were used
// as a file name.
const juce::String addressB = "http://127.0.0.1:8737/pics/b.png?size=large&x=../../etc";
}

TEST (PictureCache, KeepsPicturesWithTheirValidatorsUnderHashedNames)
{
    TestSupport::TempFolder folder;
    const auto pictureA = makeContent (5000, 1), pictureB = makeContent (7000, 2);

    {
        // The inner scope ends this cache before the next one opens the folder, so what is found
        // later has been read from disk.
        PictureCache cache (folder / "Pictures");
        EXPECT_FALSE (cache.find (addressA).has_value());

        // The validators are passed as ETag, then Last-Modified. One picture has the first and the
        // other the second, so each request header can be checked by itself.
        ASSERT_TRUE (cache.store (addressA, pictureA, "\"a-1\"", ""));
        ASSERT_TRUE (cache.store (addressB, pictureB, "", "Tue, 15 Dec 2026 05:00:00 GMT"));
    }

    // A new cache over the same folder (the next start) finds both.
    PictureCache cache (folder / "Pictures");
    const auto a = cache.find (addressA);
    const auto b = cache.find (addressB);
    ASSERT_TRUE (a.has_value());
    ASSERT_TRUE (b.has_value());
    EXPECT_EQ (a->data, pictureA);
    EXPECT_EQ (a->etag, "\"a-1\"");
    EXPECT_EQ (b->data, pictureB);
    EXPECT_EQ (b->lastModified, "Tue, 15 Dec 2026 05:00:00 GMT");

    EXPECT_EQ (PictureCache::revalidationHeaders (*a), "If-None-Match: \"a-1\"\r\n");
    EXPECT_EQ (PictureCache::revalidationHeaders (*b), "If-Modified-Since: Tue, 15 Dec 2026 05:00:00 GMT\r\n");
    // An entry without validators gives no header at all, which makes the request an ordinary,
    // unconditional one.
    EXPECT_EQ (PictureCache::revalidationHeaders ({}), "");

    // The address never becomes part of a path: the files are named by its hash.
    for (const auto& item : juce::RangedDirectoryIterator (folder.getFile(), true, "*", juce::File::findFilesAndDirectories))
        EXPECT_TRUE (item.getFile().getFileName() == "Pictures"
                      || item.getFile().getFileName().matchesWildcard ("????????????????????????????????????????????????????????????????.pic", false))
            << item.getFile().getFullPathName();

    // A new picture replaces the old one.
    const auto newA = makeContent (4000, 3);
    ASSERT_TRUE (cache.store (addressA, newA, "\"a-2\"", ""));
    EXPECT_EQ (cache.find (addressA)->data, newA);
    // The total counts whole files, headers included, and not just picture bytes. It matches only
    // if the size of the replaced file for addressA was taken off again when the new one came in.
    EXPECT_EQ (cache.getTotalBytes(), (cache.fileFor (addressA).getSize() + cache.fileFor (addressB).getSize()));

    cache.remove (addressA);
    EXPECT_FALSE (cache.find (addressA).has_value());
}

TEST (PictureCache, ValidatorsThatCouldBreakARequestAreNotKept)
{
    TestSupport::TempFolder folder;
    PictureCache cache (folder.getFile());

    // A line break inside a validator would end the header line that revalidationHeaders builds
    // from it and start another one in the request. Such a validator is dropped while the picture
    // itself is still kept.
    ASSERT_TRUE (cache.store (addressA, makeContent (100, 1), "\"x\"\r\nCookie: stolen", "Mon\n, 1 Jan"));
    const auto kept = cache.find (addressA);
    ASSERT_TRUE (kept.has_value());
    EXPECT_EQ (kept->etag, "");
    EXPECT_EQ (kept->lastModified, "");
    EXPECT_EQ (PictureCache::revalidationHeaders (*kept), "");
}

TEST (PictureCache, DamagedFilesAreMissesAndRemoved)
{
    // One way of spoiling a kept file. The function receives the file of an entry that was stored
    // correctly, so the damage it does is the sole reason for the miss.
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> damage;
    };

    const Case cases[] = {
        { "cut short", [] (const juce::File& f) { juce::MemoryBlock b; f.loadFileAsData (b); b.setSize (b.getSize() - 10); f.replaceWithData (b.getData(), b.getSize()); } },
        { "longer than recorded", [] (const juce::File& f) { f.appendText ("more"); } },
        { "not a kept picture", [] (const juce::File& f) { f.replaceWithText ("GIF89a garbage"); } },
        { "empty", [] (const juce::File& f) { f.replaceWithText (""); } },
        { "no end of header", [] (const juce::File& f) { f.replaceWithText ("Tarnwick picture 1\naddress: x\n" + juce::String::repeatedString ("a", 20000)); } },
        { "kept for another address", [] (const juce::File& f) {
              // The size of 3 agrees with the body "abc", so nothing but the address shows that
              // this entry does not belong under the file name of addressA.
              f.replaceWithText ("Tarnwick picture 1\naddress: http://elsewhere/\netag: \nlast-modified: \nsize: 3\n\nabc"); } },
        { "size not a number", [] (const juce::File& f) {
              // Here the address is the right one and the header is complete, which leaves the
              // size of -3 as the reason to refuse the file.
              f.replaceWithText ("Tarnwick picture 1\naddress: " + addressA + "\netag: \nlast-modified: \nsize: -3\n\nabc"); } },
        { "far too large", [] (const juce::File& f) {
              // Writing a single byte far beyond the limit gives a file longer than a picture may
              // be without producing all its contents here.
              juce::FileOutputStream out (f); out.setPosition (PictureCache::maxPictureBytes + 100000); out.writeByte (1); } },
    };

    for (auto& c : cases)
    {
        // Each case gets its own folder, so the total of 0 checked at the end cannot be upset by
        // the case before it.
        TestSupport::TempFolder folder;
        PictureCache cache (folder.getFile());
        ASSERT_TRUE (cache.store (addressA, makeContent (3000, 5), "\"e\"", ""));

        const auto file = cache.fileFor (addressA);
        c.damage (file);

        // A damaged file has to be found out by the lookup itself, since nothing tells the cache
        // that the file was changed behind its back.
        EXPECT_FALSE (cache.find (addressA).has_value()) << c.name;
        EXPECT_FALSE (file.exists()) << c.name;
        // The damage may have changed the file's length since it was stored, and the total must
        // still come back to exactly 0 and not to the difference.
        EXPECT_EQ (cache.getTotalBytes(), 0) << c.name;
    }
}

TEST (PictureCache, StaysWithinItsBoundDroppingTheLeastRecentlyUsedFirst)
{
    TestSupport::TempFolder folder;
    const juce::int64 bound = 100000;
    // Five pictures of 20,000 bytes would fill the bound of 100,000 exactly, but the files also
    // hold a header. Four therefore fit and a fifth is already too many.
    PictureCache cache (folder.getFile(), bound);

    auto address = [] (int i) { return "http://h/p" + juce::String (i) + ".png"; };

    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (cache.store (address (i), makeContent (20000, i), "", ""));

    // Use 0 and 2 (a hit and a 304), then add more than the bound allows.
    EXPECT_TRUE (cache.find (address (0)).has_value());
    // Order of use from the oldest is now 1, 3, 0, 2: the lookup moved 0 to the end and this call
    // moved 2 behind it.
    cache.markUsed (address (2));

    // Storing 4 pushes out 1, and storing 5 then pushes out 3. Without the two uses above, 0 and 1
    // would have gone instead.
    ASSERT_TRUE (cache.store (address (4), makeContent (20000, 4), "", ""));
    ASSERT_TRUE (cache.store (address (5), makeContent (20000, 5), "", ""));

    EXPECT_LE (cache.getTotalBytes(), bound);
    EXPECT_FALSE (cache.find (address (1)).has_value());
    EXPECT_FALSE (cache.find (address (3)).has_value());

    // A lookup counts as use, so this loop also sets the order 0, 2, 4, 5 that the second cache
    // has to find again.
    for (int i : { 0, 2, 4, 5 })
        EXPECT_TRUE (cache.find (address (i)).has_value()) << i;

    // The order of use survives a restart: 0 is now the least recently used.
    PictureCache again (folder.getFile(), bound);
    ASSERT_TRUE (again.store (address (6), makeContent (20000, 6), "", ""));
    EXPECT_FALSE (again.find (address (0)).has_value());
    // Dropping 0 makes enough room for 6, so the next oldest must stay.
    EXPECT_TRUE (again.find (address (2)).has_value());

    // A picture larger than the bound or than a picture may be is not kept at all.
    EXPECT_FALSE (again.store (address (7), makeContent ((size_t) bound + 1, 7), "", ""));
    EXPECT_FALSE (again.find (address (7)).has_value());
    // The refusal has to come before any room is made. Otherwise a picture that can never fit
    // would first empty the cache of the ones that do.
    EXPECT_TRUE (again.find (address (2)).has_value());
    EXPECT_FALSE (again.store (address (8), makeContent ((size_t) PictureCache::maxPictureBytes + 1, 8), "", ""));
}

TEST (PictureCache, LeftoversOfUnfinishedWritesAreCleanedUp)
{
    TestSupport::TempFolder folder;
    const auto stale = folder.writeFile ("abc_123.tmp", "half a picture");
    // Age tells an abandoned temporary file from one that another running instance is still
    // writing. Two hours counts as abandoned, while a file made just now must be left alone.
    stale.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2));
    const auto fresh = folder.writeFile ("def_456.tmp", "being written by another instance");

    PictureCache cache (folder.getFile());
    // Neither temporary file counts towards the total, not even the one that stays in the folder.
    EXPECT_EQ (cache.getTotalBytes(), 0);
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (fresh.exists());
}

TEST (PictureCache, TheFolderIsTheUsersCacheFolder)
{
    const auto folder = PictureCache::defaultFolder().getFullPathName();
    // The home folder is looked up when the test runs, so the expected path holds for whichever
    // user runs it.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();

   #if JUCE_MAC
    EXPECT_EQ (folder, home + "/Library/Caches/Brindlemoor/Tarnwick/Pictures");
   #else
    EXPECT_EQ (folder, home + "/.cache/Brindlemoor/Tarnwick/Pictures");
   #endif
}

//==============================================================================
TEST (KeptCatalogue, KeepsTheDocumentWithItsDate)
{
    TestSupport::TempFolder folder;
    const auto file = folder / "cache/catalogue.xml";
    const juce::String document = "<Downloads BaseURL=\"http://h/\">\n<File>Ä-Ü \"RX\"</File>\n</Downloads>\n";
    // JUCE counts months from 0, so 11 is December, as the expected notice below shows.
    const auto received = juce::Time (2026, 11, 14, 18, 5, 0);

    // A file that does not exist yet is an ordinary empty result, as on a first start.
    EXPECT_FALSE (KeptCatalogue::load (file).has_value());
    ASSERT_TRUE (KeptCatalogue::save (file, document, received));

    const auto kept = KeptCatalogue::load (file);
    ASSERT_TRUE (kept.has_value());
    EXPECT_EQ (kept->document, document);
    EXPECT_EQ (kept->received, received);
    EXPECT_EQ (KeptCatalogue::offlineNotice (received), "Offline - the list from 14 Dec 2026, 18:05");

    // A newer one replaces it; nothing is left beside it.
    ASSERT_TRUE (KeptCatalogue::save (file, "<Downloads/>", received + juce::RelativeTime::days (1)));
    EXPECT_EQ (KeptCatalogue::load (file)->document, "<Downloads/>");
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (KeptCatalogue, DamagedOrForeignFilesAreNotRead)
{
    TestSupport::TempFolder folder;

    // The contents are, in order: nothing, a document without the first line, a first line without
    // a time, a time that is not a number, and a valid time with no document after it.
    for (const auto* content : { "", "<Downloads/>", "Tarnwick catalogue received \n<Downloads/>",
                                 "Tarnwick catalogue received 12x4\n<Downloads/>",
                                 "Tarnwick catalogue received 1234" })
    {
        const auto file = folder.writeFile ("catalogue.xml", content);
        EXPECT_FALSE (KeptCatalogue::load (file).has_value()) << content;
    }

    // A folder in place of the file must also give an empty result.
    EXPECT_FALSE (KeptCatalogue::load (folder.getFile()).has_value());
}

//==============================================================================
namespace
{
// The width serves as the picture's identity: tests give their pictures different widths and read
// back from the widths which one was shown. The colour matters where two pictures have to be
// equally wide.
std::string pngOfWidth (int width, juce::Colour colour = juce::Colour (0xff2080c0))
{
    juce::Image image (juce::Image::ARGB, width, 10, true);
    image.clear (image.getBounds(), colour);
    juce::PNGImageFormat png;
    juce::MemoryOutputStream out;
    png.writeImageToStream (image, out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** A picture server whose picture, validators and readiness the test sets. */
class PictureServer
{
public:
    PictureServer()
    {
        // The handler runs on a server thread. It notes the request, waits while answers are held,
        // and then answers from the values set at that moment, not from those at the request's
        // arrival.
        http.server().Get ("/pic.png", [this] (const httplib::Request& req, httplib::Response& res)
        {
            {
                // The request is noted before the wait, so requests() shows it even while its
                // answer is held. The lock ends with this block, because keeping it through the
                // wait would block set() and requests() on the test's thread.
                const std::lock_guard<std::mutex> lock (mutex);
                // Both headers go into one string with a bar between them, so a lone "|" stands
                // for a request without any condition.
                conditionalHeaders.push_back (req.get_header_value ("If-None-Match") + "|" + req.get_header_value ("If-Modified-Since"));
            }

            // The wait ends by itself after 500 steps of 10 ms, about 5 seconds, so a test that
            // fails before releasing the answers does not hang.
            for (int i = 0; i < 500 && holdAnswers; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));

            const std::lock_guard<std::mutex> lock (mutex);

            // An empty validator means that the server does not offer it. Without the check for
            // empty, a request lacking the header would match the empty string and get a 304 for a
            // picture it never had.
            if ((! etag.empty() && req.get_header_value ("If-None-Match") == etag)
                 || (! lastModified.empty() && req.get_header_value ("If-Modified-Since") == lastModified))
            {
                res.status = 304;
                return;
            }

            if (! etag.empty())
                res.set_header ("ETag", etag);

            if (! lastModified.empty())
                res.set_header ("Last-Modified", lastModified);

            res.set_content (picture, "image/png");
        });
        // ASSERT_TRUE cannot be used in a constructor, so the result is kept for the test to
        // check.
        started = http.start();
    }

    ~PictureServer()
    {
        // Releasing the hold first lets a waiting handler finish within one 10 ms step instead of
        // sleeping out its 5 seconds while the server is being stopped.
        holdAnswers = false;
        // The mutex and strings used by the handler are declared after http and so are destroyed
        // before it. The server therefore has to be stopped here and not left to its own
        // destructor.
        http.stop();
    }

    void set (const std::string& newPicture, const std::string& newEtag, const std::string& newLastModified)
    {
        // All three change under one lock, and the handler answers under the same lock, so no
        // reply can pair a new picture with an old validator.
        const std::lock_guard<std::mutex> lock (mutex);
        picture = newPicture;
        etag = newEtag;
        lastModified = newLastModified;
    }

    std::vector<std::string> requests()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // The list is copied while the lock is held, so the caller can read it while further
        // requests arrive.
        return conditionalHeaders;
    }

    juce::String url() const   { return http.url ("/pic.png"); }

    // Written by the test and read in the handler's wait loop, which does not hold the mutex.
    std::atomic<bool> holdAnswers { false };
    bool started = false;
    TestSupport::TestHttpServer http;

private:
    std::mutex mutex;
    std::string picture, etag, lastModified;
    std::vector<std::string> conditionalHeaders;
};

/** Runs one picture through a picture queue to its end and returns the widths of the pictures handed over. */
struct PictureFetch
{
    PictureFetch (const juce::String& address, std::shared_ptr<PictureCache> cache)
    {
        // The cache and the callback are in place before the address is added, so that nothing
        // handed over can be missed.
        queue.cache = std::move (cache);
        queue.onPicture = [this] (PictureQueue::Picture&& picture) { widths.push_back (picture.picture.getWidth()); };
        queue.add (1, address);
    }

    // Pumps messages until nothing is running or waiting, or the time is up, and returns the
    // widths in the order they arrived. On a timeout the list is simply what came until then.
    std::vector<int> finish()
    {
        TestSupport::pumpUntil ([this] { return queue.getNumRunning() == 0 && queue.getNumWaiting() == 0; }, 10000);
        return shown();
    }

    std::vector<int> shown() const   { return widths; }

    // Declared before the queue so that it is destroyed after it: the queue's callback writes into
    // this list.
    std::vector<int> widths;
    PictureQueue queue;
};
}

TEST (PictureCacheDownload, AKeptPictureIsShownAtOnceThenRevalidated)
{
    TestSupport::TempFolder folder;
    auto cache = std::make_shared<PictureCache> (folder.getFile());
    PictureServer server;
    ASSERT_TRUE (server.started);

    // First start: fetched and kept with its ETag.
    server.set (pngOfWidth (20), "\"v1\"", "");
    EXPECT_EQ (PictureFetch (server.url(), cache).finish(), std::vector<int> { 20 });
    EXPECT_EQ (server.requests().back(), "|");
    ASSERT_TRUE (cache->find (server.url()).has_value());

    // Next start: shown from the cache while the server has not answered yet,
    // then confirmed with a 304; the picture is handed over once.
    server.holdAnswers = true;
    {
        PictureFetch fetch (server.url(), cache);
        // The server's answer is held, so a width that arrives now can only come from the cache.
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! fetch.shown().empty(); }, 3000));
        EXPECT_EQ (fetch.shown(), std::vector<int> { 20 });
        server.holdAnswers = false;
        // The list still has one entry after the 304, so a confirmed picture is not handed over a
        // second time.
        EXPECT_EQ (fetch.finish(), std::vector<int> { 20 });
    }
    EXPECT_EQ (server.requests().back(), "\"v1\"|");

    // The picture has changed on the server: the kept one first, then the new one, which is kept.
    server.set (pngOfWidth (30), "\"v2\"", "");
    // The request carries "v1", the server now has "v2", and so the full picture comes back. The
    // extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ (PictureFetch (server.url(), cache).finish(), (std::vector<int> { 20, 30 }));
    EXPECT_EQ (PictureCache::revalidationHeaders (*cache->find (server.url())), "If-None-Match: \"v2\"\r\n");

    // A server with Last-Modified only is asked with If-Modified-Since.
    server.set (pngOfWidth (40), "", "Mon, 14 Dec 2026 10:00:00 GMT");
    // The kept entry still has the ETag "v2", which the server no longer offers, so this first run
    // fetches the whole picture. Only the next run can send the date and get a 304.
    EXPECT_EQ (PictureFetch (server.url(), cache).finish(), (std::vector<int> { 30, 40 }));
    EXPECT_EQ (PictureFetch (server.url(), cache).finish(), std::vector<int> { 40 });
    EXPECT_EQ (server.requests().back(), "|Mon, 14 Dec 2026 10:00:00 GMT");

    // The server gone: the kept picture is still shown.
    const auto address = server.url();
    server.http.stop();
    // The queue must still come to an end when the request fails, and the failure must not take
    // the kept picture back.
    EXPECT_EQ (PictureFetch (address, cache).finish(), std::vector<int> { 40 });
}

TEST (PictureCacheDownload, AKeptFileThatIsNoLongerAPictureIsFetchedAgain)
{
    TestSupport::TempFolder folder;
    auto cache = std::make_shared<PictureCache> (folder.getFile());
    PictureServer server;
    ASSERT_TRUE (server.started);
    server.set (pngOfWidth (25), "\"v1\"", "");

    // As a cache entry this is in order, with matching address and size, so the lookup succeeds
    // and the fault appears only on decoding.
    ASSERT_TRUE (cache->store (server.url(), juce::MemoryBlock ("not a picture at all", 20), "\"v1\"", ""));

    EXPECT_EQ (PictureFetch (server.url(), cache).finish(), std::vector<int> { 25 });
    // Sending the kept "v1" would bring a 304, and there would be no picture to show. The
    // validators of a kept file that does not decode must therefore not be used.
    EXPECT_EQ (server.requests().back(), "|") << "an unconditional request";
}

//==============================================================================
namespace
{
// Runs the program against a local site and a temporary home folder. The tests take the site down
// with siteUp, hold back picture replies with holdPictures and switch to a changed picture with
// pictureVersion.
class OfflineStartTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both pictures have the same size and differ in colour, so a change has to be seen in the
        // pixels. They are written before the server starts and not afterwards, so the handlers
        // can read them without a lock.
        picture = pngOfWidth (60);
        changedPicture = pngOfWidth (60, juce::Colours::orange);

        server.server().Get ("/xmldownloads.asp", [this] (const httplib::Request&, httplib::Response& res)
        {
            if (! siteUp)
            {
                res.status = 503;
                return;
            }

            // The base address is the test server's own, so the relative picture names lead back
            // to it. Three entries, two of them with a picture, are what the tests later count as
            // a catalogue of 3 with 2 tiles.
            res.set_content ("<Downloads BaseURL=\"" + server.url ("/").toStdString() + "\">"
                             "<File CAT=\"1\" ImageURL=\"a.png\" FileURL=\"files/A.pkg\" Installer=\"1\" Mac=\"1\">Product A</File>"
                             "<File CAT=\"1\" ImageURL=\"b.png\" FileURL=\"files/B.pkg\" Installer=\"1\" Mac=\"1\">Product B</File>"
                             "<File CAT=\"3\" FileURL=\"files/M.pdf\">Manual</File>"
                             "</Downloads>", "text/xml");
        });
        server.server().Get (R"(/(a|b)\.png)", [this] (const httplib::Request& req, httplib::Response& res)
        {
            // Holds a reply for at most 1,000 steps of 10 ms, about 10 seconds. The site's state
            // and the picture version are read after the wait, so a held request is answered by
            // what applies on its release.
            for (int i = 0; i < 1000 && holdPictures; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));

            if (! siteUp)
            {
                res.status = 503;
                return;
            }

            // Version 1 gives the ETag "p1" and version 2 gives "p2". Raising the version is thus
            // enough to turn the 304 for a kept picture into a full reply.
            const auto etag = "\"p" + std::to_string (pictureVersion.load()) + "\"";

            if (req.get_header_value ("If-None-Match") == etag)
            {
                res.status = 304;
                return;
            }

            res.set_header ("ETag", etag);
            res.set_content (pictureVersion == 1 ? picture : changedPicture, "image/png");
        });
        // The root address answers whatever siteUp says, so a site that is down here is still a
        // reachable host whose catalogue and pictures fail with 503.
        server.server().Get ("/", [] (const httplib::Request&, httplib::Response& res) { res.set_content ("OK", "text/plain"); });
        ASSERT_TRUE (server.start());

        // These are set before a test creates its program. The fixture and its home folder are new
        // for each test, so no list or picture is left over from another one.
        environment.set ("HOME", home.getFile().getFullPathName());
        environment.set ("TARNWICK_APPS_ROOT", home.getFile().getFullPathName());
        environment.set ("TARNWICK_SITE_URL", server.url ("/"));
    }

    void TearDown() override
    {
        // Handlers still waiting are let go before the server is stopped.
        holdPictures = false;
        server.stop();
    }

    // A missing label gives a text that no expected title matches, so the check fails with a
    // readable message instead of using a null pointer.
    static juce::String titleOf (TestSupport::ProgramUnderTest& mc)
    {
        auto* title = mc.getUI()->getLabel ("lbl_Title");
        return title != nullptr ? title->getText() : juce::String ("(no title)");
    }

    /** A sum over the picture's pixels, to tell two pictures apart. */
    static juce::uint64 pixelSum (const juce::Image& image)
    {
        // The sum is multiplied by 31 before a pixel is added, so the same pixels in another order
        // give another value. Overflow just wraps, as it is defined to for unsigned numbers.
        juce::uint64 sum = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum = sum * 31 + image.getPixelAt (x, y).getARGB();

        return sum;
    }

    std::string picture, changedPicture;
    std::atomic<bool> siteUp { true }, holdPictures { false };
    std::atomic<int> pictureVersion { 1 };
    TestSupport::TestHttpServer server;
    TestSupport::TempFolder home;
    TestSupport::ScopedEnvironment environment;
};
}

TEST_F (OfflineStartTest, WithoutTheSiteTheLastCatalogueIsShownWithItsDate)
{
    juce::String onlineTitle;

    {
        TestSupport::ProgramUnderTest mc (juce::StringArray {});
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc.getTiles().size() == 2; }, 10000));
        // Kept to recognise the usual title again after the offline start.
        onlineTitle = titleOf (mc);
        EXPECT_FALSE (onlineTitle.startsWith ("Offline"));
    }

    const auto kept = KeptCatalogue::load (KeptCatalogue::defaultFile());
    ASSERT_TRUE (kept.has_value());
    EXPECT_TRUE (kept->document.contains ("Product B"));
    // The recorded time is when the list was received, so it has to lie within a minute of now.
    EXPECT_LT (std::abs ((juce::Time::getCurrentTime() - kept->received).inSeconds()), 60.0);

    // The site is down: the kept list, its pictures from the cache, and the notice.
    siteUp = false;
    {
        TestSupport::ProgramUnderTest mc (juce::StringArray {});
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc.getTiles().size() == 2; }, 10000));
        EXPECT_EQ (mc.getCatalogue().size(), 3);
        // The notice must show the date stored with the list, not the time of this start.
        EXPECT_EQ (titleOf (mc), KeptCatalogue::offlineNotice (kept->received));
        // This is the tile's own image, 324 wide, and not the served picture, which is 60 wide.
        EXPECT_EQ (mc.getTiles()[0]->getImage().getWidth(), 324) << "a tile with its picture";
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! mc.getDialog()->isVisible(); }, 3000)) << "no error dialog over the list";

        // Back online: the next start shows the current list under the usual title.
        siteUp = true;
        mc.getUI()->onValueChange (mc.getUI()->productCode, "lbl_Title", 0.0);   // a click on the title starts again
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return titleOf (mc) == onlineTitle; }, 10000)) << titleOf (mc);
        // Still 3 and not 6: starting again replaces the list instead of adding to it.
        EXPECT_EQ (mc.getCatalogue().size(), 3);
    }
}

TEST_F (OfflineStartTest, WithoutTheSiteAndWithoutAKeptListTheErrorIsShownAsBefore)
{
    siteUp = false;
    TestSupport::ProgramUnderTest mc (juce::StringArray {});

    // The title is checked along with visibility, so another dialog shown during the start does
    // not end the wait.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc.getDialog()->isVisible() && mc.getDialog()->title == "ERROR!"; }, 10000));
    EXPECT_TRUE (mc.getCatalogue().isEmpty());
    EXPECT_FALSE (titleOf (mc).startsWith ("Offline"));
}

TEST_F (OfflineStartTest, KeptPicturesAreOnTheirTilesBeforeTheServerAnswersAndAChangedOneReplacesThem)
{
    {
        TestSupport::ProgramUnderTest mc (juce::StringArray {});
        // This first run is there to fill the cache for the second one.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc.getTiles().size() == 2; }, 10000));
    }

    // Every picture reply is held back: the tiles come with their kept pictures.
    holdPictures = true;
    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc.getTiles().size() == 2; }, 5000));
    EXPECT_TRUE (holdPictures.load());

    // The pointer is kept across the change on purpose: the new picture has to appear on this same
    // tile object, not on one built anew.
    auto* tile = mc.getTiles()[0];
    EXPECT_EQ (tile->getImage().getWidth(), 324) << "a tile with its picture";
    const auto keptLook = pixelSum (tile->getImage());

    // The server then sends a changed picture: the same tile shows it.
    pictureVersion = 2;
    // The version is raised before the replies are released, so a request already waiting is
    // answered with the changed picture and not with a 304.
    holdPictures = false;
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return pixelSum (tile->getImage()) != keptLook; }, 10000));
    // Pumping a little longer gives late messages the chance to add a tile or alter one before the
    // final counts.
    TestSupport::pumpFor (300);
    EXPECT_EQ (mc.getTiles().size(), 2);
    EXPECT_EQ (tile->getImage().getWidth(), 324);
}
