/*
 * Runs the main component against a local HTTP server whose catalogue and pictures each test
 * chooses. The fixture points the environment at temporary folders and at the server, and its
 * handlers read the fixture's members when a request arrives, so a test fills in the catalogue
 * first and creates the component afterwards. The tests then pump the message loop until tiles or
 * a dialog appear, and compare pictures, request counts, bytes sent and peak memory with fixed
 * bounds. The handlers run on server threads, so what they share with the test is atomic, locked
 * or set beforehand.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "ProgramUnderTest.h"
#include "Network/DetachedWebRequest.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestHttpServer.h"

// The main component against a server that sends what no honest vendor
// would: pictures with huge headers, a catalogue that never ends, and a
// catalogue of 2,000 products.

// Under AddressSanitizer freed blocks are held back (256 MB by default)
// before reuse, which would count as resident memory here; a small quarantine
// keeps the memory figures close to those of a normal build.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}

namespace
{
/** Peak resident memory of this process, in MiB. */
double peakResidentMiB()
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    // Searching backwards from position 0 makes this a test for the start of the line. The value
    // behind the six characters is in kB, hence the division. It is a high-water mark, so a short
    // spike counts even if the memory was given back before the reading.
    while (std::getline (status, line))
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::atof (line.c_str() + 6) / 1024.0;

    return 0.0;
}

std::string encoded (juce::ImageFileFormat& format, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colours::darkorange);
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return std::string ((const char*) out.getData(), out.getDataSize());
}

std::string hugePng()
{
    juce::PNGImageFormat png;
    auto data = encoded (png, 1, 1);

    // The header chunk holds the width at offset 16 and the height at 20, highest byte first:
    // 1000000 is 0x000f4240 and becomes 00 0f 42 40. The chunk's checksum is left as it was.
    for (int i = 0; i < 4; ++i)
        data[(size_t) (16 + i)] = data[(size_t) (20 + i)] = (char) (1000000u >> (24 - 8 * i));

    return data;
}

std::string hugeJpeg()
{
    // The frame header states 0xfde8 = 65000 for both height and width; no picture data follows
    // before the end marker.
    const unsigned char bytes[] = { 0xff, 0xd8, 0xff, 0xc0, 0, 11, 8, 0xfd, 0xe8, 0xfd, 0xe8, 1, 1, 0x11, 0, 0xff, 0xd9 };
    return std::string ((const char*) bytes, sizeof (bytes));
}

std::string hugeGif()
{
    const unsigned char bytes[] = { 'G', 'I', 'F', '8', '9', 'a', 0xff, 0xff, 0xff, 0xff, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff,
                                    0x2c, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 2, 2, 0x44, 0x01, 0, 0x3b };
    return std::string ((const char*) bytes, sizeof (bytes));
}

// Each product's DIDN is its number i, and the tests read a tile's number back from its component
// ID. Texts go into the XML unescaped, so picture paths must not contain quotes or ampersands.
std::string catalogueOf (const juce::String& baseURL, int numProducts, const std::function<std::string (int)>& pictureFor)
{
    std::string text = "<?xml version=\"1.0\"?>\n<Downloads BaseURL=\"" + baseURL.toStdString() + "\">\n";

    for (int i = 0; i < numProducts; ++i)
        text += "<File DIDN=\"" + std::to_string (i) + "\" CAT=\"1\" Mac=\"1\" ImageURL=\"" + pictureFor (i)
              + "\" FileURL=\"files/p.pkg\" VersionString=\"1." + std::to_string (i) + "\" SizeString=\"1 MB\">Product "
              + std::to_string (i) + "</File>\n";

    return text + "</Downloads>\n";
}

class HostileCatalogueTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment.set ("HOME", home.getFile().getFullPathName());
        environment.set ("TARNWICK_APPS_ROOT", apps.getFile().getFullPathName());

        auto& s = http.server();
        // Up to 24 handlers can run at once, so 24 is also the highest peak the picture handler
        // could ever count.
        s.new_task_queue = [] { return new httplib::ThreadPool (24); };

        s.Get ("/xmldownloads.asp", [this] (const httplib::Request&, httplib::Response& res)
        {
            if (endlessCatalogue)
            {
                // The library calls this again and again with the number of bytes sent so far,
                // until it returns false. That happens when the client has dropped the connection
                // or when TearDown sets stopping.
                res.set_chunked_content_provider ("text/xml", [this] (size_t offset, httplib::DataSink& sink)
                {
                    // The File element is opened once and never closed; each later call adds 64
                    // KiB of text to it.
                    static const std::string start = "<Downloads><File Mac=\"1\">", block (65536, 'x');
                    catalogueBytesSent = offset;
                    return ! stopping && sink.write (offset == 0 ? start.data() : block.data(), offset == 0 ? start.size() : block.size());
                });
                return;
            }

            res.set_content (catalogue, "text/xml");
        });

        s.Get (R"(/pictures/(\w+)\.(\w+))", [this] (const httplib::Request& req, httplib::Response& res)
        {
            {
                // The lock covers the counting only. Held while the picture is made, it would let
                // one handler run at a time and the peak would stay at 1.
                const std::lock_guard<std::mutex> guard (lock);
                peakPictureRequests = std::max (peakPictureRequests, ++pictureRequests);
            }

            const auto name = req.matches[1].str();
            static const auto png = [] { juce::PNGImageFormat f; return encoded (f, 64, 48); }();
            static const auto jpeg = [] { juce::JPEGImageFormat f; return encoded (f, 40, 40); }();

            if (name == "hugepng")        res.set_content (hugePng(), "image/png");
            else if (name == "hugejpeg")  res.set_content (hugeJpeg(), "image/jpeg");
            else if (name == "hugegif")   res.set_content (hugeGif(), "image/gif");
            else                          res.set_content (req.matches[2] == "png" ? png : jpeg, "image/png");

            const std::lock_guard<std::mutex> guard (lock);
            --pictureRequests;
        });

        // The address is known only once the server runs, so the site variable is set after this.
        ASSERT_TRUE (http.start());
        environment.set ("TARNWICK_SITE_URL", http.url ("/"));
    }

    void TearDown() override
    {
        // Must come before the stop: an endless reply ends only when its provider sees this flag.
        stopping = true;
        http.stop();
        EXPECT_TRUE (TestSupport::pumpUntil ([] { return DetachedWebRequest::getNumRunningThreads() == 0; }, 10000));
    }

    static int numComposed (TestSupport::ProgramUnderTest& mc)
    {
        int n = 0;

        for (auto* tile : mc.getTiles())
            n += tile->hasTilePicture() ? 1 : 0;

        return n;
    }

    TestSupport::TempFolder home, apps;
    TestSupport::ScopedEnvironment environment;
    // Declared before the members its handlers use and therefore destroyed after them, which is
    // why TearDown has to stop it while they still exist.
    TestSupport::TestHttpServer http;
    std::string catalogue;
    std::atomic<bool> endlessCatalogue { false }, stopping { false };
    std::atomic<size_t> catalogueBytesSent { 0 };
    // Guards the two picture counters below.
    std::mutex lock;
    int pictureRequests = 0, peakPictureRequests = 0;
};
}

TEST_F (HostileCatalogueTest, PicturesWithHugeHeadersGiveEmptyPictureAreasAndTheOtherTilesStillShow)
{
    // Even positions have the huge headers and odd ones are ordinary; the alpha check below relies
    // on that order.
    const char* pictures[] = { "pictures/hugepng.png", "pictures/a.png", "pictures/hugejpeg.jpg",
                               "pictures/b.jpg", "pictures/hugegif.gif", "pictures/c.png" };
    catalogue = catalogueOf (http.url ("/"), 6, [&] (int i) { return std::string (pictures[i]); });

    const auto peakBefore = peakResidentMiB();
    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    mc.setBounds (0, 0, 1024, 768);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc.getTiles().size() == 6; }, 20000)) << mc.getTiles().size();
    // A single 65535 x 65535 picture at four bytes a pixel would take about 16 GiB, so decoding
    // even one of the three breaks this bound by far.
    EXPECT_LT (peakResidentMiB() - peakBefore, 200.0);

    for (auto* tile : mc.getTiles())
    {
        const auto index = tile->getComponentID().getIntValue();
        const auto image = tile->getImage();
        ASSERT_TRUE (image.isValid());

        // The middle of the picture area: transparent for a huge header, the
        // picture's colour otherwise; the caption panel is there either way.
        const auto middle = image.getPixelAt (162, 120);
        EXPECT_EQ (middle.getAlpha(), index % 2 == 0 ? 0 : 255) << pictures[index];
        EXPECT_GT (image.getPixelAt (5, 270).getAlpha(), 0) << pictures[index];
    }
}

TEST_F (HostileCatalogueTest, AnEndlessCatalogueGivesTheServerMessageWithBoundedMemory)
{
    endlessCatalogue = true;

    const auto peakBefore = peakResidentMiB();
    TestSupport::ProgramUnderTest mc (juce::StringArray {});

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc.getDialog()->title == "ERROR!"; }, 8000)) << mc.getDialog()->title;
    EXPECT_EQ (mc.getDialog()->text, "The server is temporarily unavailable, please try later.");
    EXPECT_TRUE (mc.getCatalogue().isEmpty());

    // The reading stops at the limit (on a slow machine after the message):
    // the connection is dropped and the server cannot send more.
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return DetachedWebRequest::getNumRunningThreads() == 0; }, 60000));
    TestSupport::pumpFor (300);
    // Two equal readings 300 ms apart show that the server has stopped sending, not merely that
    // the client has stopped listening.
    const size_t sent = catalogueBytesSent;
    TestSupport::pumpFor (300);
    EXPECT_EQ ((size_t) catalogueBytesSent, sent);
    // The server may have handed over more than the client read, as data waits in socket buffers;
    // 8 MiB are allowed for that.
    EXPECT_LT (sent, DetachedWebRequest::catalogueLimit + 8 * 1024 * 1024);
    EXPECT_LT (peakResidentMiB() - peakBefore, 120.0);
}

TEST_F (HostileCatalogueTest, TwoThousandProductsEndToEnd)
{
    catalogue = catalogueOf (http.url ("/"), 2000, [] (int i) { return "pictures/p" + std::to_string (i) + (i % 2 == 0 ? ".png" : ".jpg"); });

    TestSupport::ProgramUnderTest mc (juce::StringArray {});
    mc.setBounds (0, 0, 1024, 768);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc.getTiles().size() == 2000; }, 120000)) << mc.getTiles().size();

    {
        const std::lock_guard<std::mutex> guard (lock);
        EXPECT_LE (peakPictureRequests, PictureQueue::maximumConcurrentRequests);
    }

    // Every tile sits in its own cell; the container reaches the last row.
    for (auto* tile : mc.getTiles())
    {
        const auto index = tile->getComponentID().getIntValue();
        // Compared by the tile's own number, so the order in which getTiles() returns them does
        // not matter.
        EXPECT_EQ (tile->getBounds(), TileGrid::tileBounds (index)) << index;
    }

    EXPECT_EQ (mc.getTileContainer().getHeight(), TileGrid::containerHeight (0, 1999));

    // Only the tiles near the view hold a composed picture; scrolling to the
    // end composes the last ones and lets go of the first.
    const auto composedAtTop = numComposed (mc);
    EXPECT_GT (composedAtTop, 0);
    EXPECT_LE (composedAtTop, 30);

    for (auto* tile : mc.getTiles())
        if (tile->getComponentID() == "0")
            EXPECT_TRUE (tile->hasTilePicture());

    // The viewport limits this position to the last full view, so asking for the container's whole
    // height lands on the final row. No messages are pumped before the checks below, so composing
    // and letting go must happen within this call.
    mc.getTileViewport().setViewPosition (0, mc.getTileContainer().getHeight());

    const ClickableImage* last = nullptr;

    for (auto* tile : mc.getTiles())
        if (tile->getComponentID() == "1999")
            last = tile;

    ASSERT_NE (last, nullptr);
    EXPECT_TRUE (last->hasTilePicture());
    EXPECT_LE (numComposed (mc), 30);

    for (auto* tile : mc.getTiles())
        if (tile->getComponentID() == "0")
            EXPECT_FALSE (tile->hasTilePicture());

    // A recomposed tile shows its picture and its caption panel again.
    const auto image = last->getImage();
    EXPECT_EQ (image.getPixelAt (162, 120).getAlpha(), 255);
}
