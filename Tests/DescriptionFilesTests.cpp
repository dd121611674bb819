// The checks on the files a description names, before the framework sees
// them: pictures through the checked decoders (and a picture that is too
// large told apart from a damaged one), fonts that the font engine opens, SVG
// documents bounded and kept to themselves; and the reading of files that
// must be regular files of bounded size.

#include <gtest/gtest.h>

#include "TestPictures.h"

#include <cstring>
#include <sys/stat.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "TempFolder.h"
#include "Platform/Platform.h"
#include "Resources/DescriptionFiles.h"

namespace
{
using TestSupport::pngOfSize;

DescriptionFiles::Svg readSvg (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return DescriptionFiles::readSvg (utf8, std::strlen (utf8));
}

const juce::String svgOpen = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>";

/** A font file of this system, or a null file when there is none. */
juce::File someSystemFont()
{
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/usr/share/fonts"), true, "*.ttf", juce::File::findFiles))
        return entry.getFile();

    return {};
}
}

//==============================================================================
TEST (DescriptionPictures, TooLargeIsToldApartFromDamaged)
{
    auto good = pngOfSize (40, 30);
    const auto decoded = DescriptionFiles::decodePicture (good.getData(), good.getSize());
    EXPECT_EQ (decoded.outcome, DescriptionFiles::PictureOutcome::decoded);
    EXPECT_EQ (decoded.image.getWidth(), 40);
    EXPECT_TRUE (decoded.whyRefused().isEmpty());

    // The same picture claiming 5000 x 30 in its header: refused unread.
    auto large = good;
    static_cast<juce::uint8*> (large.getData())[18] = 0x13;
    static_cast<juce::uint8*> (large.getData())[19] = 0x88;
    const auto refused = DescriptionFiles::decodePicture (large.getData(), large.getSize());
    EXPECT_EQ (refused.outcome, DescriptionFiles::PictureOutcome::tooLarge);
    EXPECT_FALSE (refused.image.isValid());
    EXPECT_EQ (refused.whyRefused(), "5000 x 30, more than 4096 on a side");

    // Damaged data behind a good header, and no picture at all.
    auto damaged = good;
    damaged.setSize (good.getSize() / 2);
    EXPECT_EQ (DescriptionFiles::decodePicture (damaged.getData(), damaged.getSize()).outcome, DescriptionFiles::PictureOutcome::unreadable);
    EXPECT_EQ (DescriptionFiles::decodePicture ("GIF", 3).outcome, DescriptionFiles::PictureOutcome::unreadable);
}

//==============================================================================
TEST (DescriptionFonts, OnlyWellFormedFontsReachTheFramework)
{
    const char text[] = "this is no font at all, only some text";
    EXPECT_FALSE (DescriptionFiles::isFontFile (text, sizeof (text)));
    EXPECT_EQ (DescriptionFiles::loadTypeface (text, sizeof (text)), nullptr);

    // A table directory whose table lies beyond the end of the file.
    juce::MemoryBlock truncated (64, true);
    auto* p = static_cast<juce::uint8*> (truncated.getData());
    p[1] = 1;                                        // version 0x00010000
    p[5] = 1;                                        // one table
    p[20 + 3] = 32;                                  // at offset 32
    p[24] = 0x10;                                    // 256 MB long
    EXPECT_FALSE (DescriptionFiles::isFontFile (p, truncated.getSize()));

    // The same directory with its table inside passes the structural check,
    // but the font engine cannot open it: still no typeface.
    p[24] = 0; p[27] = 16;
    EXPECT_TRUE (DescriptionFiles::isFontFile (p, truncated.getSize()));
    EXPECT_EQ (DescriptionFiles::loadTypeface (p, truncated.getSize()), nullptr);

    // A collection whose second font lies beyond the end.
    juce::MemoryBlock collection (64, true);
    auto* c = static_cast<juce::uint8*> (collection.getData());
    std::memcpy (c, "ttcf", 4);
    c[11] = 2;                                       // two fonts
    c[15] = 20;                                      // the first at 20
    c[16] = 0x7f;                                    // the second far beyond
    EXPECT_FALSE (DescriptionFiles::isFontFile (c, collection.getSize()));

    const auto font = someSystemFont();

    if (font == juce::File())
        GTEST_SKIP() << "no TrueType font on this system";

    juce::MemoryBlock data;
    ASSERT_TRUE (font.loadFileAsData (data));
    EXPECT_TRUE (DescriptionFiles::isFontFile (data.getData(), data.getSize())) << font.getFullPathName();
    auto typeface = DescriptionFiles::loadTypeface (data.getData(), data.getSize());
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->getName().isNotEmpty());
}

//==============================================================================
TEST (DescriptionSvg, ReferencesThatLeadBackAreRefused)
{
    const struct { const char* name; juce::String body; } loops[] = {
        { "use of itself",          "<use id='u' xlink:href='#u'/>" },
        { "two uses in a circle",   "<use id='a' xlink:href='#b'/><use id='b' xlink:href='#a'/>" },
        { "use of its own group",   "<g id='g'><rect width='1' height='1'/><use xlink:href='#g'/></g>" },
        { "use of the whole",       "<use xlink:href='#root'/>" },
        { "gradients linked round", "<linearGradient id='p' xlink:href='#q'/><linearGradient id='q' xlink:href='#p'/>"
                                    "<rect width='1' height='1' fill='url(#p)'/>" },
        { "clip path using itself", "<clipPath id='c'><rect width='1' height='1' clip-path='url(#c)'/></clipPath>" },
    };

    for (auto& loop : loops)
    {
        const auto svg = readSvg ("<svg id='root' xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
                                  + loop.body + "</svg>");
        EXPECT_EQ (svg.document, nullptr) << loop.name;
        EXPECT_TRUE (svg.whyRefused.startsWith ("a reference leads back")) << loop.name << ": " << svg.whyRefused;
    }

    // References that go forward only are kept, and the drawing has its shape.
    const auto fine = readSvg (svgOpen + "<defs><path id='p' d='M0 0L10 0L10 10Z'/><linearGradient id='g'/></defs>"
                                         "<use xlink:href='#p' fill='url(#g)'/><use xlink:href='#p' x='20'/></svg>");
    ASSERT_NE (fine.document, nullptr) << fine.whyRefused;
    const auto drawable = juce::Drawable::createFromSVG (*fine.document);
    ASSERT_NE (drawable, nullptr);
    EXPECT_FALSE (drawable->getOutlineAsPath().isEmpty());
}

TEST (DescriptionSvg, PicturesAndOutsideLinksAreTakenOut)
{
    const auto svg = readSvg (svgOpen + "<image xlink:href='/etc/passwd' width='5' height='5'/>"
                                        "<g><image href='data:image/png;base64,iVBORw0KGgo='/><rect width='4' height='4'/></g>"
                                        "<a xlink:href='https://example.invalid/'><rect width='2' height='2'/></a></svg>");
    ASSERT_NE (svg.document, nullptr) << svg.whyRefused;

    const auto text = svg.document->toString();
    EXPECT_FALSE (text.contains ("image")) << text;
    EXPECT_FALSE (text.contains ("passwd")) << text;
    EXPECT_FALSE (text.contains ("example.invalid")) << text;
    EXPECT_TRUE (text.contains ("rect")) << text;
}

TEST (DescriptionSvg, SizeDepthAndCountsAreBounded)
{
    juce::String deep = svgOpen;

    for (int i = 0; i < DescriptionFiles::maximumSvgDepth; ++i)
        deep << "<g>";

    for (int i = 0; i < DescriptionFiles::maximumSvgDepth; ++i)
        deep << "</g>";

    deep << "</svg>";

    const struct { const char* name; juce::String text; const char* why; } refused[] = {
        { "too large",      svgOpen + "<path d='M0 0" + juce::String::repeatedString (" L1 1", 500000) + "'/></svg>", "larger than 2" },
        { "too deep",       deep,                                                                                    "nested deeper than 64 levels" },
        { "too many parts", svgOpen + juce::String::repeatedString ("<rect/>", DescriptionFiles::maximumSvgElements) + "</svg>",
                            "more than 50000 elements" },
        { "too many links", svgOpen + "<rect id='r'/>" + juce::String::repeatedString ("<use xlink:href='#r'/>", DescriptionFiles::maximumSvgReferences + 1)
                            + "</svg>", "more than 2000 references" },
        { "not XML",        "<svg><path></svg>",                                                                     "not XML: line 1" },
        { "not an SVG",     "<html/>",                                                                               "the root element is <html>" },
        { "an entity",      "<!DOCTYPE svg [<!ENTITY e 'x'>]><svg>&e;</svg>",                                        "not XML" },
    };

    for (auto& r : refused)
    {
        const auto svg = readSvg (r.text);
        EXPECT_EQ (svg.document, nullptr) << r.name;
        EXPECT_TRUE (svg.whyRefused.startsWith (r.why)) << r.name << ": " << svg.whyRefused;
    }
}

//==============================================================================
TEST (RegularFiles, OnlyRegularFilesAreReadUpToTheLimitOfWhatIsRead)
{
    TestSupport::TempFolder tmp;
    const auto file = tmp.writeFile ("plain.txt", "twelve bytes");
    juce::MemoryBlock data;

    EXPECT_EQ (Platform::readRegularFile (file, 12, data), Platform::FileRead::read);
    EXPECT_EQ (data.toString(), "twelve bytes");
    EXPECT_EQ (Platform::readRegularFile (file, 11, data), Platform::FileRead::tooLarge);
    EXPECT_EQ (data.getSize(), 0u);
    EXPECT_EQ (Platform::readRegularFile (tmp / "absent", 100, data), Platform::FileRead::missing);

    // A link, even to a regular file, a pipe with no writer (not waited on)
    // and a device are refused.
    const auto link = tmp / "link.txt";
    ASSERT_TRUE (file.createSymbolicLink (link, true));
    EXPECT_EQ (Platform::readRegularFile (link, 100, data), Platform::FileRead::notRegularFile);

    const auto pipe = tmp / "pipe";
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (Platform::readRegularFile (pipe, 100, data), Platform::FileRead::notRegularFile);
    EXPECT_EQ (Platform::readRegularFile (juce::File ("/dev/zero"), 100, data), Platform::FileRead::notRegularFile);
    EXPECT_EQ (Platform::readRegularFile (tmp.getFile(), 100, data), Platform::FileRead::notRegularFile);

    // A file whose size says 0 but holds more: the limit counts what is read.
    const juce::File status ("/proc/self/status");

    if (status.existsAsFile() && status.getSize() == 0)
    {
        EXPECT_EQ (Platform::readRegularFile (status, 16, data), Platform::FileRead::tooLarge);
        EXPECT_EQ (Platform::readRegularFile (status, 1 << 20, data), Platform::FileRead::read);
        EXPECT_GT (data.getSize(), 16u);
    }

    EXPECT_EQ (Platform::resolvedPath (link), Platform::resolvedPath (file));
    EXPECT_EQ (Platform::resolvedPath (tmp / "absent"), juce::File());
}
