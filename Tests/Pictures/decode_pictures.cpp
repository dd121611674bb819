// Runs picture data through the program's decoders for the conformance
// script (images_compare.py), which compares what comes out with reference
// decoders and the sets' expected pixels.
//
// Reads from standard input, until it ends, pictures given as a line with
// the number of bytes followed by the bytes. Answers each on standard output
// with "refused\n", or "picture WIDTH HEIGHT\n" followed by WIDTH × HEIGHT
// pixels of 4 bytes: red, green, blue, alpha, with the colours premultiplied
// by alpha as the program keeps them.
//
// With --decoders-only, the data goes straight to the decoder of the format
// its first bytes name, without the header check.

#include <cstdio>
#include <string>
#include <vector>

#include "Network/GifDecoder.h"
#include "Network/JpegDecoder.h"
#include "Network/PictureData.h"
#include "Network/PngDecoder.h"

namespace
{
bool readCount (size_t& count)
{
    std::string line;

    for (int c = std::getchar(); c != '\n'; c = std::getchar())
    {
        if (c == EOF || line.size() > 12)
            return false;

        line.push_back ((char) c);
    }

    count = (size_t) std::stoull (line);
    return true;
}

void answer (const juce::Image& image)
{
    if (! image.isValid())
    {
        std::fputs ("refused\n", stdout);
        return;
    }

    std::printf ("picture %d %d\n", image.getWidth(), image.getHeight());

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    std::vector<unsigned char> row ((size_t) image.getWidth() * 4);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto* p = pixels.getPixelPointer (x, y);
            auto* out = row.data() + (size_t) x * 4;

            if (image.getFormat() == juce::Image::ARGB)
            {
                const auto* argb = reinterpret_cast<const juce::PixelARGB*> (p);
                out[0] = argb->getRed(); out[1] = argb->getGreen(); out[2] = argb->getBlue(); out[3] = argb->getAlpha();
            }
            else
            {
                const auto* rgb = reinterpret_cast<const juce::PixelRGB*> (p);
                out[0] = rgb->getRed(); out[1] = rgb->getGreen(); out[2] = rgb->getBlue(); out[3] = 255;
            }
        }

        std::fwrite (row.data(), 1, row.size(), stdout);
    }
}

juce::Image decodeWithoutHeaderCheck (const std::vector<unsigned char>& data)
{
    if (data.size() < 2)
        return {};

    if (data[0] == 0x89)
        return PngDecoder::decode (data.data(), data.size(), PictureData::maximumSide);

    if (data[0] == 0xff)
        return JpegDecoder::decode (data.data(), data.size(), PictureData::maximumSide);

    return GifDecoder::decode (data.data(), data.size());
}
}

int main (int argc, char** argv)
{
    const bool decodersOnly = argc > 1 && std::string (argv[1]) == "--decoders-only";
    size_t count = 0;

    while (readCount (count))
    {
        std::vector<unsigned char> data (count);

        if (count > 0 && std::fread (data.data(), 1, count, stdin) != count)
            return 1;

        answer (decodersOnly ? decodeWithoutHeaderCheck (data) : PictureData::decode (data.data(), data.size()));
        std::fflush (stdout);
    }

    return 0;
}
