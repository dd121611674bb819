/*
 * Builds small GIF files byte by byte and checks what GifDecoder::decode makes of them. GifWriter
 * turns its settings and colour indices into a file, the helper decode passes the bytes on, and
 * the tests compare single pixels or expect a null image. Damaged input comes from cutting or
 * overwriting a valid file at fixed offsets, so those tests depend on the exact layout that
 * write() produces.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Network/GifDecoder.h"

namespace
{
/** Writes small GIF files for the tests: 4 colours, every pixel a literal LZW code. */
struct GifWriter
{
    int width = 0, height = 0;
    // Exactly four entries, as for localColours when it is used: the size bits written below are
    // fixed at four, so another count would shift the bytes after the table.
    std::vector<juce::uint32> globalColours { 0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff };
    std::vector<juce::uint32> localColours;
    int transparentIndex = -1;
    bool interlaced = false;
    bool compress = false;
    // Colour indices 0 to 3, width * height of them. write() does not reorder rows, so for an
    // interlaced picture the caller supplies them in interlaced order; with compress set there
    // must be at least one.
    std::vector<int> pixelsInFileOrder;

    std::vector<juce::uint8> write() const
    {
        std::vector<juce::uint8> out { 'G', 'I', 'F', '8', '9', 'a' };
        auto put16 = [&out] (int v) { out.push_back ((juce::uint8) (v & 0xff)); out.push_back ((juce::uint8) (v >> 8)); };
        auto putColours = [&out] (const std::vector<juce::uint32>& colours)
        {
            for (auto c : colours)
            {
                const juce::Colour colour (c);
                out.insert (out.end(), { colour.getRed(), colour.getGreen(), colour.getBlue() });
            }
        };

        put16 (width); put16 (height);
        out.insert (out.end(), { 0x81, 0, 0 });   // global table of 4 colours
        putColours (globalColours);

        if (transparentIndex >= 0)
            out.insert (out.end(), { 0x21, 0xf9, 4, 1, 0, 0, (juce::uint8) transparentIndex, 0 });

        out.push_back (0x2c);
        put16 (0); put16 (0); put16 (width); put16 (height);
        // 0x81 announces a local table of 2 << 1 = 4 colours and 0x40 the interlaced row order;
        // both may be set together, giving 0xc1.
        out.push_back ((juce::uint8) ((localColours.empty() ? 0 : 0x81) | (interlaced ? 0x40 : 0)));

        if (! localColours.empty())
            putColours (localColours);

        std::vector<juce::uint8> lzw;
        int bitCount = 0, codeSize = 3;
        auto putCode = [&] (int code)
        {
            // Codes are packed lowest bit first and may cross byte borders. Clear (4) followed by
            // index 1, at three bits each, sets bits 2 and 3, so the first byte begins as 0x0c.
            for (int bit = 0; bit < codeSize; ++bit, ++bitCount)
            {
                if ((bitCount & 7) == 0)
                    lzw.push_back (0);
                if ((code >> bit) & 1)
                    lzw.back() |= (juce::uint8) (1 << (bitCount & 7));
            }
        };

        if (compress)
        {
            // The usual LZW compressor: a growing table, cleared when full.
            std::map<std::pair<int, int>, int> table;
            // 0 to 3 are the colours, 4 clears the table and 5 ends the data, so 6 is the first
            // free code.
            int next = 6;
            putCode (4);
            int prefix = pixelsInFileOrder.front();

            for (size_t i = 1; i < pixelsInFileOrder.size(); ++i)
            {
                const int c = pixelsInFileOrder[i];

                if (auto found = table.find ({ prefix, c }); found != table.end())
                {
                    prefix = found->second;
                    continue;
                }

                putCode (prefix);

                if (next < 4096)
                {
                    table[{ prefix, c }] = next++;
                    // The width grows only once a code that needs it exists. After code 7 is
                    // assigned, next is 8 and three bits still suffice; after code 8, next is 9
                    // and the following codes take four. Growing one entry earlier would put the
                    // decoder out of step.
                    if (next > (1 << codeSize) && codeSize < 12)
                        ++codeSize;
                }
                else
                {
                    // The clear code still goes out at the old width, since the decoder returns to
                    // three bits only after reading it.
                    putCode (4);
                    table.clear();
                    next = 6;
                    codeSize = 3;
                }

                prefix = c;
            }

            putCode (prefix);
        }
        else
        {
            // Code size 3 throughout: a clear code before every second pixel keeps the table small.
            for (size_t i = 0; i < pixelsInFileOrder.size(); ++i)
            {
                if (i % 2 == 0)
                    putCode (4);
                putCode (pixelsInFileOrder[i]);
            }
        }
        putCode (5);

        out.push_back (2);
        // A sub-block's length is a single byte, so 300 bytes would go out as 255 and 45.
        for (size_t start = 0; start < lzw.size(); start += 255)
        {
            const auto length = juce::jmin ((size_t) 255, lzw.size() - start);
            out.push_back ((juce::uint8) length);
            out.insert (out.end(), lzw.begin() + (long) start, lzw.begin() + (long) (start + length));
        }
        out.insert (out.end(), { 0, 0x3b });
        return out;
    }
};

juce::Image decode (const std::vector<juce::uint8>& bytes)
{
    return GifDecoder::decode (bytes.data(), bytes.size());
}
}

TEST (GifDecoder, PlacesPixelsWithTheirColours)
{
    struct Case { const char* name; bool interlaced; bool local; int transparent; };
    const Case cases[] = { { "plain", false, false, -1 },
                           { "interlaced", true, false, -1 },
                           { "local colours", false, true, -1 },
                           { "transparent colour", false, false, 2 } };

    // 2 x 9: row r holds colour index r % 4 in both columns.
    const int height = 9;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GifWriter gif;
        gif.width = 2;
        gif.height = height;
        gif.interlaced = c.interlaced;
        gif.transparentIndex = c.transparent;
        if (c.local)
            gif.localColours = { 0xff101010, 0xff202020, 0xff303030, 0xff404040 };

        std::vector<int> rowOrder;
        // With nine rows the first pass takes two of them, 0 and 8; then comes 4, then 2 and 6,
        // then the odd ones.
        if (c.interlaced)
            rowOrder = { 0, 8, 4, 2, 6, 1, 3, 5, 7 };
        else
            for (int r = 0; r < height; ++r)
                rowOrder.push_back (r);

        for (int row : rowOrder)
            gif.pixelsInFileOrder.insert (gif.pixelsInFileOrder.end(), { row % 4, row % 4 });

        const auto image = decode (gif.write());
        ASSERT_TRUE (image.isValid());
        ASSERT_EQ (image.getWidth(), 2);
        ASSERT_EQ (image.getHeight(), height);

        const auto& colours = c.local ? gif.localColours : gif.globalColours;
        for (int row = 0; row < height; ++row)
        {
            const int index = row % 4;
            // With transparent at -1 no index matches, so each row is compared with its table
            // colour; with 2, rows 2 and 6 must come out transparent.
            const auto expected = index == c.transparent ? juce::Colours::transparentBlack : juce::Colour (colours[(size_t) index]);
            EXPECT_EQ (image.getPixelAt (1, row), expected) << "row " << row;
        }
    }
}

TEST (GifDecoder, DecodesCompressedPictures)
{
    // Long runs use the table and its code-equals-next case; noise fills the table until it is cleared.
    juce::Random random (7);
    struct Case { const char* name; std::function<int (int, int)> pixel; };
    const Case cases[] = { { "runs", [] (int x, int y) { return (x / 13 + y / 5) % 4; } },
                           { "noise", [&random] (int, int) { return random.nextInt (4); } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GifWriter gif;
        gif.width = 200;
        gif.height = 150;
        gif.compress = true;

        // The indices are stored as they are drawn, because the random source would not give the
        // same noise again for the comparison below.
        for (int y = 0; y < gif.height; ++y)
            for (int x = 0; x < gif.width; ++x)
                gif.pixelsInFileOrder.push_back (c.pixel (x, y));

        const auto image = decode (gif.write());
        ASSERT_TRUE (image.isValid());

        int wrong = 0;
        for (int y = 0; y < gif.height; ++y)
            for (int x = 0; x < gif.width; ++x)
                if (image.getPixelAt (x, y) != juce::Colour (gif.globalColours[(size_t) gif.pixelsInFileOrder[(size_t) (y * gif.width + x)]]))
                    ++wrong;

        EXPECT_EQ (wrong, 0);
    }
}

TEST (GifDecoder, DamagedOrCutShortDataGivesANullImage)
{
    GifWriter gif;
    gif.width = 4;
    gif.height = 4;
    gif.pixelsInFileOrder.assign (16, 1);
    // The offsets used below count 13 bytes of signature and screen descriptor, 12 of colours and
    // 10 of image descriptor, which puts the code size byte at 35. The 25 three-bit codes fill 10
    // bytes; the first cut keeps 4 of them, enough for six of the sixteen pixels.
    const auto whole = gif.write();

    // Cut inside the picture data: the first row arrived, but nothing is
    // shown rather than a partly transparent picture.
    std::vector<juce::uint8> cut (whole.begin(), whole.begin() + 13 + 12 + 10 + 1 + 1 + 4);
    EXPECT_TRUE (decode (cut).isNull());

    // Cut after the whole image, before the end: more images without delay
    // could have belonged to its frame.
    std::vector<juce::uint8> noEnd (whole.begin(), whole.end() - 1);
    EXPECT_TRUE (decode (noEnd).isNull());

    std::vector<std::vector<juce::uint8>> broken;
    broken.push_back (std::vector<juce::uint8> (whole.begin(), whole.begin() + 20));   // inside the colour table
    broken.push_back ({ 'G', 'I', 'F', '8', '9', 'a', 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0x3b }); // huge screen
    broken.push_back ({ 'G', 'I', 'F', '8', '9', 'a', 0, 0, 1, 0, 0, 0, 0, 0x3b });    // empty screen
    auto badCodeSize = whole;
    badCodeSize[13 + 12 + 10] = 14;
    broken.push_back (badCodeSize);
    auto noSignature = whole;
    noSignature[3] = '7';
    noSignature[4] = '7';
    broken.push_back (noSignature);

    for (size_t i = 0; i < broken.size(); ++i)
        EXPECT_TRUE (decode (broken[i]).isNull()) << "case " << i;

    // Noise after a valid header decodes to something or nothing, never past the data.
    juce::Random random (42);
    // The fixed seed makes a failing round repeatable. The first 13 bytes stay whole, about one
    // later byte in eight is replaced, and the result of the decoding is not compared with
    // anything.
    for (int round = 0; round < 200; ++round)
    {
        auto noisy = whole;
        for (size_t i = 13; i < noisy.size(); ++i)
            if (random.nextInt (8) == 0)
                noisy[i] = (juce::uint8) random.nextInt (256);
        decode (noisy);
    }
}

TEST (GifDecoder, TheFirstFrameEndsAtItsBounds)
{
    // 2 × 1 screen, two colours; as many 1 × 1 images without delay as the
    // bound allows paint the left pixel, the one past it the right pixel.
    std::vector<juce::uint8> out { 'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 255, 0, 0, 0, 0, 255 };
    const auto addImage = [&out] (int x, int index)
    {
        // 2-bit codes: clear (4), the index, end (5), packed into one sub-block.
        const int bits = 4 | (index << 3) | (5 << 6);
        out.insert (out.end(), { 0x2c, (juce::uint8) x, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2,
                                 (juce::uint8) (bits & 0xff), (juce::uint8) (bits >> 8), 0 });
    };

    for (int i = 0; i < GifDecoder::maximumImagesPerFrame; ++i)
        addImage (0, i % 2);

    addImage (1, 1);
    out.push_back (0x3b);

    const auto image = decode (out);
    ASSERT_TRUE (image.isValid());
    // The last image within the bound has the index (maximumImagesPerFrame - 1) % 2, so an even
    // bound ends on blue and an odd one on red.
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (GifDecoder::maximumImagesPerFrame % 2 == 0 ? 0xff0000ffu : 0xffff0000u));
    EXPECT_EQ (image.getPixelAt (1, 0), juce::Colours::transparentBlack);
}
