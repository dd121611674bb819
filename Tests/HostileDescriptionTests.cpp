// Hostile and careless descriptions, each shown through the gallery's build
// path as a user would open it: the program stays alive, its memory stays
// within a bound, its message thread keeps running, it opens nothing outside
// the description's folder, and the status line names what was refused.
//
// Each case is one row of hostileCases() below and one small folder made at
// test time. To add a case:
//   1. write a function void make (CaseFolder& c) that writes the description
//      with c.writeDescription (...) and any file it names with c.write (...);
//   2. add a row { "Name", make, "text the status line must contain" } (an
//      empty text accepts any status), with an optional check of the shown
//      gallery as a fourth member (to open a list, say).
// The folder lies beside a folder "outside" that holds a canary picture and is
// the working folder while the case is built; any opening of a file there
// fails the case. c.canary() is its path, for cases that point at it.

#include <gtest/gtest.h>

#include "TestPictures.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MessageLoop.h"
#include "OwnTemporaryDirectory.h"
#include "TempFolder.h"
#include "Gallery/GalleryComponent.h"
#include "Gallery/GalleryResources.h"
#include "Widgets/OzmCustomComboBox.h"
#include "Widgets/OzmCustomWebBrowser.h"

namespace
{
//==============================================================================
juce::MemoryBlock pngOfSize (int width, int height)
{
    return TestSupport::pngOfSize (width, height, juce::Colours::orange);
}

juce::MemoryBlock jpegOfSize (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    // The temporary Graphics object ends with this statement, so the fill is complete before the
    // image is encoded.
    juce::Graphics (image).fillAll (juce::Colours::teal);
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// The caller makes sure that offset + 4 lies within the block; nothing is checked or enlarged
// here.
void putBigEndian32 (juce::MemoryBlock& block, size_t offset, juce::uint32 value)
{
    auto* p = static_cast<juce::uint8*> (block.getData()) + offset;
    p[0] = (juce::uint8) (value >> 24); p[1] = (juce::uint8) (value >> 16);
    p[2] = (juce::uint8) (value >> 8);  p[3] = (juce::uint8) value;
}

/** A PNG whose header claims width x height, followed by the rest of a small
    real picture (its checksum no longer matches). */
juce::MemoryBlock pngClaiming (juce::uint32 width, juce::uint32 height)
{
    // Offsets 16 and 20 are the width and height fields of the header chunk. A width of 30000 is
    // 0x00007530 and is stored as 00 00 75 30.
    auto png = pngOfSize (16, 16);
    putBigEndian32 (png, 16, width);
    putBigEndian32 (png, 20, height);
    return png;
}

/** A GIF header and screen descriptor claiming width x height, then an end. */
juce::MemoryBlock gifClaiming (int width, int height)
{
    // The size appears twice, in the screen descriptor and in the image descriptor, lowest byte
    // first and cut to 16 bits, so 65535 is the largest that can be claimed. The picture data
    // holds one pixel only: clear, index 1, end.
    const juce::uint8 bytes[] = { 'G', 'I', 'F', '8', '9', 'a',
                                  (juce::uint8) width, (juce::uint8) (width >> 8), (juce::uint8) height, (juce::uint8) (height >> 8),
                                  0, 0, 0,
                                  0x2c, 0, 0, 0, 0, (juce::uint8) width, (juce::uint8) (width >> 8), (juce::uint8) height, (juce::uint8) (height >> 8), 0,
                                  2, 2, 0x4c, 0x01, 0, 0x3b };
    return { bytes, sizeof (bytes) };
}

//==============================================================================
/** The folder of one case, its description and the files it names. */
class CaseFolder
{
public:
    // Both folders lie side by side under root, so "../outside/canary.png" leads from the case
    // folder to the canary. The canary is a real, readable picture; a description that reached it
    // would not fail for a damaged file.
    explicit CaseFolder (const juce::File& root)
        : folder (root.getChildFile ("case")), outside (root.getChildFile ("outside"))
    {
        folder.createDirectory();
        outside.createDirectory();
        const auto png = pngOfSize (24, 24);
        canary().replaceWithData (png.getData(), png.getSize());
    }

    const juce::File& getFolder() const noexcept { return folder; }
    const juce::File& getOutside() const noexcept { return outside; }

    /** A picture outside the case folder that nothing may open. */
    juce::File canary() const { return outside.getChildFile ("canary.png"); }

    /** The description file the gallery shows. */
    juce::File descriptionFile() const { return folder.getChildFile ("description.xml"); }

    // An earlier file of the same name is replaced. A name is taken relative to the case folder.
    juce::File write (const juce::String& name, const juce::String& text) const
    {
        auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }

    juce::File write (const juce::String& name, const juce::MemoryBlock& data) const
    {
        auto file = folder.getChildFile (name);
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    }

    /** Writes description.xml: one panel holding the given parameters. */
    void writeDescription (const juce::String& parameters, const juce::String& productAttributes = "Name='Hostile' Width='400' Height='300'",
                           const juce::String& panelAttributes = "Background=''") const
    {
        write ("description.xml", product (parameters, productAttributes, panelAttributes));
    }

    // Also used for included files, which have the same form as the main description. The pieces
    // are joined without escaping and the attributes use single quotes, so an attribute value
    // passed in must not contain one.
    static juce::String product (const juce::String& parameters, const juce::String& productAttributes = "Name='Hostile' Width='400' Height='300'",
                                 const juce::String& panelAttributes = "Background=''")
    {
        return "<Product Code='HOST' " + productAttributes + "><MainWindow><Panel ID='page' Name='PAGE' "
               + panelAttributes + ">" + parameters + "</Panel></MainWindow></Product>";
    }

    /** One Parameter element with its type element. */
    static juce::String parameter (const juce::String& id, const juce::String& type, const juce::String& typeElement,
                                   const juce::String& layout = "PosX='10' PosY='10' Width='100' Height='40'")
    {
        // The type is named twice, in the Type attribute and by the nested element, and the caller
        // has to keep both the same. The layout is a default argument because most cases test
        // something other than the position.
        return "<Parameter ID='" + id + "' Type='" + type + "' " + layout + ">" + typeElement + "</Parameter>";
    }

private:
    juce::File folder, outside;
};

/** One hostile description. */
struct HostileCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores. The watchdog prints it as well.
    const char* name;
    // Runs before the working folder is changed and before the watch on the outside folder starts,
    // so a case may write files there without being reported.
    void (*make) (CaseFolder&);
    const char* expectedStatus;                                     ///< the status line contains this
    // Runs on the message thread, inside the watchdog's time and before the status line is read. A
    // failed ASSERT in it leaves only this function; the test goes on to its remaining checks.
    void (*check) (GalleryComponent&, const CaseFolder&) = nullptr; ///< more to do with the shown gallery
};

// Lets GoogleTest print a case by its name instead of as raw bytes.
std::ostream& operator<< (std::ostream& os, const HostileCase& c) { return os << c.name; }

//==============================================================================
// Pictures

void damagedPng (CaseFolder& c)
{
    // Signature and header chunk take the first 33 bytes and the end chunk the last 12. The loop
    // changes bytes from 40 up to that end chunk, so the claimed 64 x 64 stays believable and the
    // fault shows only when the pixels are unpacked.
    auto png = pngOfSize (64, 64);
    // Keep the header, wreck the compressed data.
    for (size_t i = 40; i < png.getSize() - 12; ++i)
        static_cast<char*> (png.getData())[i] ^= 0x5a;

    c.write ("knob.png", png);
    c.writeDescription (CaseFolder::parameter ("knob", "ImgKnob", "<ImgKnob KnobImage='knob.png' Frames='1'/>"));
}

void truncatedJpeg (CaseFolder& c)
{
    auto jpeg = jpegOfSize (64, 48);
    // Shrinking the block keeps its front part, so the file still starts as a JPEG and simply
    // breaks off.
    jpeg.setSize (jpeg.getSize() / 3);
    c.write ("shot.jpg", jpeg);
    c.writeDescription (CaseFolder::parameter ("btn", "SingleImgButton", "<SingleImgButton ButtonImage='shot.jpg'/>"));
}

void pngClaimingAMillionSquared (CaseFolder& c)
{
    // The expected status quotes these two numbers, so they have to be read from the header even
    // though the picture is refused.
    c.write ("big.png", pngClaiming (1000000, 1000000));
    c.writeDescription (CaseFolder::parameter ("btn", "SingleImgButton", "<SingleImgButton ButtonImage='big.png'/>"));
}

void gifOf65535Squared (CaseFolder& c)
{
    c.write ("wide.gif", gifClaiming (65535, 65535));
    c.writeDescription (CaseFolder::parameter ("anim", "ImgAnimation", "<ImgAnimation AnimationImage='wide.gif' Frames='2'/>"));
}

void backgroundClaimingHugeSize (CaseFolder& c)
{
    c.write ("wall.png", pngClaiming (30000, 30000));
    // The panel has no parameters at all; the picture comes in through the panel's own Background
    // attribute and so takes a different way into the gallery than the buttons do.
    c.writeDescription ({}, "Name='Hostile' Width='400' Height='300'", "Background='wall.png'");
}

/** A description of one HtmlView that shows the case's page.html. */
void writeHtmlViewOfPage (CaseFolder& c)
{
    c.writeDescription (CaseFolder::parameter ("text_Page", "HtmlView", "<HtmlView src='page.html'/>",
                                               "PosX='0' PosY='0' Width='380' Height='280'"));
}

void htmlPictureClaimingHugeSize (CaseFolder& c)
{
    c.write ("huge.png", pngClaiming (50000, 50000));
    c.write ("page.html", "<p>before</p><img src=\"huge.png\"><p>after</p>");
    writeHtmlViewOfPage (c);
}

void htmlPictureTwoBillionWide (CaseFolder& c)
{
    // The file is an honest 8 x 8 picture and only the width asked for is huge. 2000000000 still
    // fits a 32-bit int, whose limit is 2147483647, but adding a margin of 150 million or doubling
    // it would overflow.
    c.write ("dot.png", pngOfSize (8, 8));
    c.write ("page.html", "<img src=\"dot.png\" width=\"2000000000\"><p>after</p>");
    writeHtmlViewOfPage (c);
}

//==============================================================================
// Fonts and SVG documents

void textNamedAsFont (CaseFolder& c)
{
    c.write ("face.ttf", "this is no font, only a few words of text");
    c.writeDescription (CaseFolder::parameter ("lbl", "Label", "<Label FontFace='face.ttf'>Hello</Label>"));
}

void fontWithTablesBeyondItsEnd (CaseFolder& c)
{
    // Starts as 64 zero bytes, into which a font header and one table entry are written. The entry
    // begins at 12 with its tag, followed by checksum, offset and length at 16, 20 and 24.
    juce::MemoryBlock font (64, true);
    putBigEndian32 (font, 0, 0x00010000u);
    static_cast<juce::uint8*> (font.getData())[5] = 1;   // one table
    putBigEndian32 (font, 12, 0x68656164u);              // 'head'
    putBigEndian32 (font, 20, 32);                       // offset
    // Added to the offset 32 this passes the largest signed 32-bit value, so a check that sums the
    // two in an int would overflow instead of refusing the table.
    putBigEndian32 (font, 24, 0x7fffffffu);              // length far beyond the file
    c.write ("face.otf", font);
    c.writeDescription (CaseFolder::parameter ("lbl", "Label", "<Label FontFace='face.otf'>Hello</Label>"));
}

juce::String svgButton (const juce::String& file)
{
    return CaseFolder::parameter ("btn_Svg", "SVGButton", "<SVGButton SVGFile='" + file + "'/>");
}

void svgUseReferringToItself (CaseFolder& c)
{
    // The path beside the loop is drawable on its own, but the expected status refuses the whole
    // document, not just the element.
    c.write ("loop.svg", "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
                         "<path d='M0 0L10 0L10 10Z'/><use id='u' xlink:href='#u'/></svg>");
    c.writeDescription (svgButton ("loop.svg"));
}

void svgUsesInACycle (CaseFolder& c)
{
    // Neither element refers to itself: a points to b, and b contains a reference to a. A check
    // that only compares an element with its own target would not see it.
    c.write ("cycle.svg", "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
                          "<use id='a' xlink:href='#b'/><g id='b'><use xlink:href='#a'/></g></svg>");
    c.writeDescription (svgButton ("cycle.svg"));
}

void svgPictureWithAbsolutePath (CaseFolder& c)
{
    // Two ways out of the folder, one absolute and one climbing up. The status line is expected to
    // stay quiet here, so it is the watch on the outside folder that decides this case.
    c.write ("abs.svg", "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
                        "<image x='0' y='0' width='24' height='24' xlink:href='" + c.canary().getFullPathName() + "'/>"
                        "<image x='0' y='0' width='24' height='24' xlink:href='../outside/canary.png'/>"
                        "<rect x='0' y='0' width='10' height='10'/></svg>");
    c.writeDescription (svgButton ("abs.svg"));
}

void svgDamagedDataPicture (CaseFolder& c)
{
    auto png = pngClaiming (100000, 100000);
    c.write ("data.svg", "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
                         "<image width='10' height='10' xlink:href='data:image/png;base64," + png.toBase64Encoding() + "'/>"
                         "<rect x='0' y='0' width='10' height='10'/></svg>");
    c.writeDescription (svgButton ("data.svg"));
}

void svgOf12MegabytePath (CaseFolder& c)
{
    juce::MemoryOutputStream out;
    out << "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0";

    // Each round adds 20 characters and four line segments, so the path ends up with about 629,000
    // rounds and 2.5 million segments.
    while (out.getDataSize() < 12 * 1024 * 1024)
        out << " L1 2 L3 4 L5 6 L7 8";

    out << "Z'/></svg>";
    c.write ("big.svg", out.getMemoryBlock());
    c.writeDescription (svgButton ("big.svg"));
}

//==============================================================================
// Layout, includes and sizes

void layoutOf30000Letters (CaseFolder& c)
{
    // None of the four layout values starts with a number. Two end in a sum, "+5" and " - 1", and
    // the width repeats the word "width" 2000 times, 10,000 characters without a digit.
    const auto letters = juce::String::repeatedString ("a", 30000);
    const auto noDigits = juce::String::repeatedString ("width", 2000);
    c.writeDescription ("<Parameter ID='lbl' Type='Label' PosX='" + letters + "' PosY='" + letters + "+5' Width='"
                        + noDigits + "' Height='" + letters + " - 1'><Label>x</Label></Parameter>");
}

juce::String includeOf (const juce::String& file)
{
    return CaseFolder::parameter ("inc", "Include", "<Include File='" + file + "'/>", "PosX='0' PosY='0' Width='100' Height='100'");
}

void chainOf9000Includes (CaseFolder& c)
{
    // Each file includes the next, and the last one names chain9000.xml, which is never written.
    // The expected status reports the limit on levels, so building must give up long before that
    // end.
    for (int i = 0; i < 9000; ++i)
        c.write ("chain" + juce::String (i) + ".xml",
                 CaseFolder::product (includeOf ("chain" + juce::String (i + 1) + ".xml"), "Name='chain" + juce::String (i) + "' Width='100' Height='100'"));

    c.writeDescription (includeOf ("chain0.xml"));
}

void includesFannedOut12By6 (CaseFolder& c)
{
    // Six small files stand for a huge tree: 12 includes at the top, 144 below them and 12 to the
    // power of 6 at the last level, over 3.2 million together. The nesting is only six deep,
    // within the limit of 8 levels, so it is the limit of 64 included descriptions that has to
    // stop it.
    for (int level = 1; level <= 6; ++level)
    {
        juce::String parameters;

        // Levels 1 to 5 include the next level twelve times; level 6 holds labels and ends the
        // recursion.
        for (int i = 0; i < 12; ++i)
            parameters << (level < 6 ? includeOf ("level" + juce::String (level + 1) + ".xml")
                                     : CaseFolder::parameter ("lbl" + juce::String (i), "Label", "<Label>leaf</Label>"));

        c.write ("level" + juce::String (level) + ".xml", CaseFolder::product (parameters, "Name='level' Width='100' Height='100'"));
    }

    juce::String top;

    for (int i = 0; i < 12; ++i)
        top << includeOf ("level1.xml");

    c.writeDescription (top);
}

void includeThatDoesNotParse (CaseFolder& c)
{
    // The three elements are opened and never closed, so the parser reaches the end of the file
    // inside them.
    c.write ("broken.xml", "<Product Name='broken'><MainWindow><Panel>");
    c.writeDescription (includeOf ("broken.xml"));
}

void vuMeter3Of20000Squared (CaseFolder& c)
{
    // An image of this size at four bytes a pixel would take 1.6 GB, about twice the memory bound
    // of a case, so a meter that draws itself into a full-size buffer fails here.
    c.writeDescription (CaseFolder::parameter ("vu", "vuMeter3", "<vuMeter3/>", "PosX='0' PosY='0' Width='20000' Height='20000'"));
}

void windowOf20000Squared (CaseFolder& c)
{
    // The product itself asks for the size, so this case leans on the test's comparison of the
    // gallery with its largest preview.
    c.writeDescription (CaseFolder::parameter ("lbl", "Label", "<Label>big</Label>"), "Name='Hostile' Width='20000' Height='20000'");
}

void customComboBoxOf300000Items (CaseFolder& c)
{
    juce::MemoryOutputStream items;

    // The items are collected in a stream, which grows in larger steps than a string joined
    // 300,000 times.
    for (int i = 1; i <= 300000; ++i)
        items << "<Item ID='" << i << "' Text='Entry " << i << "'/>";

    c.writeDescription (CaseFolder::parameter ("cmb", "CustomComboBox", "<CustomComboBox>" + items.toString() + "</CustomComboBox>",
                                               "PosX='10' PosY='10' Width='200' Height='30'"));
}

// Building the box is only half of the case: the list is opened, painted once and closed again.
// The loop is pumped after each step so that work put off to the message thread is done within the
// watchdog's time.
void openTheList (GalleryComponent& gallery, const CaseFolder&)
{
    auto* engine = gallery.getEngine();
    ASSERT_NE (engine, nullptr);
    auto* box = dynamic_cast<OzmCustomComboBox*> (engine->getChildComponentByID ("cmb"));
    ASSERT_NE (box, nullptr);
    box->Show();
    TestSupport::pumpFor (300);
    (void) gallery.createComponentSnapshot (gallery.getLocalBounds());
    box->Hide();
    TestSupport::pumpFor (300);
}

//==============================================================================
// Files outside the folder, and files that are no regular files

void linkLeadingOutOfTheFolder (CaseFolder& c)
{
    // The link has a plain name inside the case folder and only its target lies outside, so
    // checking the name for "../" would not be enough.
    c.getFolder().getChildFile ("link.png").createSymbolicLink (c.canary(), true);
    c.writeDescription (CaseFolder::parameter ("btn", "SingleImgButton", "<SingleImgButton ButtonImage='link.png'/>"));
}

void linkToADevice (CaseFolder& c)
{
    // The device delivers zeros without end, so a reader that goes on until the end of the file
    // would never come back.
    c.getFolder().getChildFile ("zero.png").createSymbolicLink (juce::File ("/dev/zero"), true);
    c.writeDescription (CaseFolder::parameter ("btn", "SingleImgButton", "<SingleImgButton ButtonImage='zero.png'/>"));
}

// Opening a pipe for reading waits until someone opens it for writing, and nobody does here. The
// kind of file must be checked before it is opened, or the message thread hangs until the watchdog
// ends the process.
void pictureThatIsAPipe (CaseFolder& c)
{
    ::mkfifo (c.getFolder().getChildFile ("pipe.png").getFullPathName().toRawUTF8(), 0600);
    c.writeDescription (CaseFolder::parameter ("btn", "SingleImgButton", "<SingleImgButton ButtonImage='pipe.png'/>"));
}

// The pipe takes the place of description.xml itself, so this case writes no description.
void descriptionThatIsAPipe (CaseFolder& c)
{
    ::mkfifo (c.descriptionFile().getFullPathName().toRawUTF8(), 0600);
}

void pictureFileOf17Megabytes (CaseFolder& c)
{
    auto png = pngOfSize (8, 8);
    // The new space is filled with zeros behind a complete 8 x 8 picture. The picture would decode
    // well; only the size of the file, 1 MiB above the limit named in the status, gives a reason
    // to refuse it.
    png.setSize (17 * 1024 * 1024, true);
    c.write ("heavy.png", png);
    c.writeDescription (CaseFolder::parameter ("btn", "SingleImgButton", "<SingleImgButton ButtonImage='heavy.png'/>"));
}

void htmlPictureFromTheWorkingFolder (CaseFolder& c)
{
    // canary.png is in the working folder only.
    c.write ("page.html", "<img src=\"canary.png\"><img src=\"../outside/canary.png\"><p>text</p>");
    writeHtmlViewOfPage (c);
}

// The counterpart to the case above: a picture in the description's own folder must still be
// found, so that refusing every picture would not pass.
void htmlPictureBesideTheDescription (CaseFolder& c)
{
    c.write ("beside.png", pngOfSize (20, 20));
    c.write ("page.html", "<img src=\"beside.png\"><p>text</p>");
    writeHtmlViewOfPage (c);
}

void theHtmlPictureIsShown (GalleryComponent& gallery, const CaseFolder&)
{
    auto* view = dynamic_cast<OzmHtmlTextEdit*> (gallery.getEngine()->getChildComponentByID ("text_Page"));
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (view->getImageComponents().size(), 1);
    // 20 is the width of beside.png, while the canary is 24 wide, so the number also tells which
    // file was loaded.
    EXPECT_EQ (view->getImageComponents()[0]->getImage().getWidth(), 20);
}

//==============================================================================
// Work on the message thread is bounded: blurs, layouts and web views.

juce::String repeated (int count, const std::function<juce::String (int)>& make)
{
    juce::String text;

    for (int i = 0; i < count; ++i)
        text << make (i);

    return text;
}

void dropShadowOfRadius5000 (CaseFolder& c)
{
    // The Shadow value gives colour, radius and the two offsets. The second button goes to the
    // ends of the int range; -2147483647 is used there, whose absolute value still fits an int, as
    // the check takes std::abs of the offsets.
    c.writeDescription ("<Parameter ID='btn_Shadowed' Type='TextButton' Label='GO' PosX='100' PosY='100' Width='120' Height='40'"
                        " Shadow='0xFF000000,5000,3,3'><TextButton Color='0xFF606060'/></Parameter>"
                        "<Parameter ID='btn_Far' Type='TextButton' Label='FAR' PosX='250' PosY='100' Width='60' Height='30'"
                        " Shadow='0xFF000000,2147483647,2147483647,-2147483647'><TextButton/></Parameter>");
}

void theShadowsAreBounded (GalleryComponent& gallery, const CaseFolder&)
{
    auto& shadows = gallery.getEngine()->getComponentLists().dropShadows;
    ASSERT_EQ (shadows.size(), 2);

    for (auto* shadow : shadows)
    {
        // The limits are tested on the values the shadow keeps, not on the text of the
        // description, so a value cut down only while painting would fail.
        EXPECT_LE (shadow->shadowRadius, OzmDropShadower::maxRadius);
        EXPECT_LE (std::abs (shadow->shadowOffset.x), OzmDropShadower::maxOffset);
        EXPECT_LE (std::abs (shadow->shadowOffset.y), OzmDropShadower::maxOffset);
        // The shadow component may exceed its button by the largest radius on either side and no
        // more.
        EXPECT_LE (shadow->getWidth(), shadow->getTarget()->getWidth() + 2 * OzmDropShadower::maxRadius);
    }
}

void ledOf4000Pixels (CaseFolder& c)
{
    // From -1000 to 3000 in both directions the LED covers the whole 400 x 300 window, so the
    // snapshot in the check has to paint it.
    c.writeDescription (CaseFolder::parameter ("led_Huge", "LED", "<LED Color='0xFFFF0000'/>", "PosX='-1000' PosY='-1000' Width='4000' Height='4000'"));
}

void theGlowIsBounded (GalleryComponent& gallery, const CaseFolder&)
{
    auto& leds = gallery.getEngine()->getComponentLists().leds;
    ASSERT_EQ (leds.size(), 1);
    // Turned fully on first, so that the snapshot below paints the glow at its strongest.
    leds[0]->brightness = 1.0f;
    // Equality, not just an upper bound: an LED this large must reach the limit exactly.
    EXPECT_EQ (leds[0]->getGlowRadius(), OzmRealisticLED::maxGlowRadius);
    (void) gallery.createComponentSnapshot (gallery.getLocalBounds());
}

void fiveHundredTabs (CaseFolder& c)
{
    // Written directly because writeDescription() wraps everything in one panel, and this case
    // needs 500 of them side by side.
    c.write ("description.xml", "<Product Code='HOST' Name='Hostile' Width='400' Height='300' TabHeight='30'><MainWindow>"
                                + repeated (500, [] (int i) { return "<Panel ID='p_" + juce::String (i) + "' Name='TAB " + juce::String (i) + "' Background=''/>"; })
                                + "</MainWindow></Product>");
}

void everyTabIsThereInItsPlace (GalleryComponent& gallery, const CaseFolder&)
{
    auto& tabs = gallery.getEngine()->getTabbedComponent();
    ASSERT_EQ (tabs.getNumTabs(), 500);
    // The first tab's area serves as the measure for the last one: every page fills the same
    // space, however many there are.
    const auto first = tabs.getTabContentComponent (0)->getBounds();
    EXPECT_FALSE (first.isEmpty());
    // Looking up by name and by number must agree deep inside the list as well; panel names and
    // indices carry the same number.
    EXPECT_EQ (tabs.getTabContentComponentByTabName ("TAB 321"), tabs.getTabContentComponent (321));

    // Switching to the last tab is what makes its page visible; its bounds are compared after
    // that.
    tabs.setCurrentTabIndex (499);
    EXPECT_TRUE (tabs.getTabContentComponent (499)->isVisible());
    EXPECT_EQ (tabs.getTabContentComponent (499)->getBounds(), first);
}

void tableOf500Columns (CaseFolder& c)
{
    // The widths run from 20 to 26 and start again every seven columns, so neighbours differ and a
    // mix-up of columns shows in the positions.
    c.writeDescription (CaseFolder::parameter ("tbl_Wide", "TableList",
                                               "<TableList>" + repeated (500, [] (int i) { return "<Column Title='C" + juce::String (i) + "' Width='" + juce::String (20 + i % 7) + "'/>"; })
                                               + "</TableList>", "PosX='0' PosY='0' Width='380' Height='280'"));
}

void everyColumnFollowsTheOneBefore (GalleryComponent& gallery, const CaseFolder&)
{
    auto& tables = gallery.getEngine()->getComponentLists().tableLists;
    ASSERT_EQ (tables.size(), 1);
    auto& header = tables[0]->table.getHeader();
    ASSERT_EQ (header.getNumColumns (true), 500);

    // The expected left edge, summed up on the way: 0, 20, 41, 63 and so on. ASSERT stops at the
    // first wrong column, since each one after it would be off as well.
    int x = 0;

    for (int i = 0; i < 500; ++i)
    {
        ASSERT_EQ (header.getColumnPosition (i), juce::Rectangle<int> (x, 0, 20 + i % 7, header.getHeight())) << "column " << i;
        // The header's child components are expected in column order, with child i at the left
        // edge of column i.
        ASSERT_EQ (header.getChildComponent (i)->getX(), x) << "column " << i;
        x += 20 + i % 7;
    }
}

void slideMenuOf500Items (CaseFolder& c)
{
    c.writeDescription (CaseFolder::parameter ("mnu_Long", "SlideMenu",
                                               "<SlideMenu ItemHeight='20' ItemSpacing='10'>"
                                               + repeated (500, [] (int i) { return "<Item ID='" + juce::String (i) + "' Text='Item " + juce::String (i) + "'/>"; })
                                               + "</SlideMenu>", "PosX='0' PosY='0' Width='300' Height='280'"));
}

void everyItemIsBelowTheOneBefore (GalleryComponent& gallery, const CaseFolder&)
{
    auto& menus = gallery.getEngine()->getComponentLists().slideMenus;
    ASSERT_EQ (menus.size(), 1);
    auto& menu = *menus[0];
    ASSERT_EQ (menu.entries.size(), 500);

    // The stored position of each entry has to match what getEntryBounds() works out for the same
    // index.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ (menu.entries[i]->getBounds(), menu.getEntryBounds (i)) << "item " << i;

    // The tops of neighbouring entries are expected 22 apart, not the 30 that ItemHeight and
    // ItemSpacing add up to.
    EXPECT_EQ (menu.entries[499]->getY() - menu.entries[498]->getY(), 22);
}

// Numbered views lie 10 pixels apart and overlap. The number is part of the ID, which the status
// line quotes, so the expected texts depend on it.
juce::String webView (int i, const juce::String& page = "page.html")
{
    return CaseFolder::parameter ("web_" + juce::String (i), "CustomWebBrowser", "<CustomWebBrowser src='" + page + "'/>",
                                  "PosX='" + juce::String (i * 10) + "' PosY='10' Width='100' Height='60'");
}

void thirtyWebViews (CaseFolder& c)
{
    c.write ("page.html", "<p>a page</p>");
    // All thirty name the same page. Views 0 to 3 are built, so the first one refused is web_4 and
    // 26 are reported.
    c.writeDescription (repeated (30, [] (int i) { return webView (i); }));
}

void fourViewsEachWithOnePageFile (GalleryComponent& gallery, const CaseFolder&)
{
    auto& views = gallery.getEngine()->getComponentLists().webBrowsers;
    ASSERT_EQ (views.size(), PluginUI::maxWebViews);

    int refused = 0;

    // Counts only the refusals of this kind, so another problem in the list cannot make up the
    // number.
    for (auto& problem : gallery.getProblems())
        refused += problem.kind == PluginUI::BuildProblem::Kind::tooManyWebViews ? 1 : 0;

    EXPECT_EQ (refused, 30 - PluginUI::maxWebViews);

    // Holds each file once. Views sharing one page file would leave fewer entries here than there
    // are views.
    juce::Array<juce::File> files;

    for (auto* view : views)
    {
        EXPECT_TRUE (view->getPageFile().loadFileAsString().contains ("<p>a page</p>"));
        files.addIfNotAlreadyThere (view->getPageFile());
    }

    EXPECT_EQ (files.size(), PluginUI::maxWebViews);
    // Also counts what lies in the temporary folder, so a page file written for a refused view
    // would be noticed.
    EXPECT_EQ (juce::File (OzmCustomWebBrowser::getTempPath()).getNumberOfChildFiles (juce::File::findFiles, "*.html"),
               PluginUI::maxWebViews);
}

void webViewsInIncludes (CaseFolder& c)
{
    c.write ("page.html", "<p>a page</p>");
    // The limit must hold across included descriptions. Three outer views and the first inner one
    // make four; web_1 and web_2 of the include are over it, which gives the two refusals expected
    // in the status.
    c.write ("inner.xml", CaseFolder::product (repeated (3, [] (int i) { return webView (i); }), "Name='Inner' Width='300' Height='100'"));
    c.writeDescription (repeated (3, [] (int i) { return webView (10 + i); })
                        + CaseFolder::parameter ("inc", "Include", "<Include File='inner.xml'/>", "PosX='0' PosY='100' Width='300' Height='100'"));
}

void webPageFromTheWorkingFolder (CaseFolder& c)
{
    // canary.html is in the working folder only; the others climb out or are absolute.
    c.getOutside().getChildFile ("canary.html").replaceWithText ("<p>canary</p>");
    // The three ways a page might be reached outside: by bare name through the working folder, by
    // climbing up and by absolute path.
    c.writeDescription (webView (0, "canary.html") + webView (1, "../outside/canary.html")
                        + webView (2, c.getOutside().getChildFile ("canary.html").getFullPathName()));
}

void noViewShowsTheCanary (GalleryComponent& gallery, const CaseFolder&)
{
    // Only views that were built are looked at. That none of the three was built is checked
    // through the status line.
    for (auto* view : gallery.getEngine()->getComponentLists().webBrowsers)
        EXPECT_FALSE (view->getPageFile().loadFileAsString().contains ("canary"));
}

void webPagePointingOutside (CaseFolder& c)
{
    // Its pictures and frames name the canary; the page is written so that
    // the view loads none of them.
    const auto canary = juce::URL (c.canary()).toString (false);
    c.write ("page.html", "<img src=\"" + canary + "\"><img src=\"../outside/canary.png\"><iframe src=\"" + canary + "\"></iframe>"
                          "<script>fetch ('" + canary + "')</script><meta http-equiv=refresh content=\"0;url=" + canary + "\">");
    c.writeDescription (webView (0));
}

//==============================================================================
const std::vector<HostileCase>& hostileCases()
{
    // Built on the first call and kept until the process ends, so the parameters can point into
    // it. The expected texts are pieces of the status line's wording, numbers included, so
    // changing a message or a limit in the program means changing the rows here.
    static const std::vector<HostileCase> cases {
        // Pictures go through the checked decoders; a refused one is named.
        { "DamagedPng",                  damagedPng,                  "unreadable picture 'knob.png'" },
        { "TruncatedJpeg",               truncatedJpeg,               "unreadable picture 'shot.jpg'" },
        { "PngClaimingAMillionSquared",  pngClaimingAMillionSquared,  "picture 'big.png' refused: 1000000 x 1000000" },
        { "GifOf65535Squared",           gifOf65535Squared,           "picture 'wide.gif' refused: 65535 x 65535" },
        { "BackgroundClaimingHugeSize",  backgroundClaimingHugeSize,  "Panel 'page': picture 'wall.png' refused" },
        { "HtmlPictureClaimingHugeSize", htmlPictureClaimingHugeSize, "" },
        { "HtmlPictureTwoBillionWide",   htmlPictureTwoBillionWide,   "" },

        // Fonts and SVG documents are checked before the framework reads them.
        { "TextNamedAsFont",             textNamedAsFont,             "'face.ttf' is no font" },
        { "FontWithTablesBeyondItsEnd",  fontWithTablesBeyondItsEnd,  "'face.otf' is no font" },
        { "SvgUseReferringToItself",     svgUseReferringToItself,     "SVG 'loop.svg' not loaded: a reference leads back" },
        { "SvgUsesInACycle",             svgUsesInACycle,             "SVG 'cycle.svg' not loaded: a reference leads back" },
        { "SvgPictureWithAbsolutePath",  svgPictureWithAbsolutePath,  "nothing missing" },
        { "SvgDamagedDataPicture",       svgDamagedDataPicture,       "nothing missing" },
        { "SvgOf12MegabytePath",         svgOf12MegabytePath,         "SVG 'big.svg' not loaded: larger than" },

        // Layout, includes and sizes are bounded.
        { "LayoutOf30000Letters",        layoutOf30000Letters,        "nothing missing" },
        { "ChainOf9000Includes",         chainOf9000Includes,         "not included: more than 8 levels of includes" },
        { "IncludesFannedOut12By6",      includesFannedOut12By6,      "not included: more than 64 included descriptions" },
        { "IncludeThatDoesNotParse",     includeThatDoesNotParse,     "included description 'broken.xml' not built: not XML" },
        { "VuMeter3Of20000Squared",      vuMeter3Of20000Squared,      "nothing missing" },
        { "WindowOf20000Squared",        windowOf20000Squared,        "nothing missing" },
        { "CustomComboBoxOf300000Items", customComboBoxOf300000Items, "nothing missing", openTheList },

        // Only regular files of the description's own folder are read.
        { "LinkLeadingOutOfTheFolder",   linkLeadingOutOfTheFolder,   "missing resource 'link.png'" },
        { "LinkToADevice",               linkToADevice,               "missing resource 'zero.png'" },
        { "PictureThatIsAPipe",          pictureThatIsAPipe,          "'pipe.png' not read, not a regular file" },
        { "DescriptionThatIsAPipe",      descriptionThatIsAPipe,      "not built, not a regular file" },
        { "PictureFileOf17Megabytes",    pictureFileOf17Megabytes,    "'heavy.png' not read, larger than 16" },
        { "HtmlPictureFromTheWorkingFolder", htmlPictureFromTheWorkingFolder, "nothing missing" },
        { "HtmlPictureBesideTheDescription", htmlPictureBesideTheDescription, "nothing missing", theHtmlPictureIsShown },

        // Work on the message thread is bounded.
        { "DropShadowOfRadius5000",      dropShadowOfRadius5000,      "nothing missing", theShadowsAreBounded },
        { "LedOf4000Pixels",             ledOf4000Pixels,             "nothing missing", theGlowIsBounded },
        { "FiveHundredTabs",             fiveHundredTabs,             "nothing missing", everyTabIsThereInItsPlace },
        { "TableOf500Columns",           tableOf500Columns,           "nothing missing", everyColumnFollowsTheOneBefore },
        { "SlideMenuOf500Items",         slideMenuOf500Items,         "nothing missing", everyItemIsBelowTheOneBefore },
        { "ThirtyWebViews",              thirtyWebViews,              "26 not built: CustomWebBrowser 'web_4': more than 4 web views", fourViewsEachWithOnePageFile },
        { "WebViewsInIncludes",          webViewsInIncludes,          "2 not built: CustomWebBrowser 'web_1': more than 4 web views" },

        // A web page comes from the description's folder only and loads nothing from elsewhere.
        { "WebPageFromTheWorkingFolder", webPageFromTheWorkingFolder, "3 not built: CustomWebBrowser 'web_0': missing resource 'canary.html'", noViewShowsTheCanary },
        { "WebPagePointingOutside",      webPagePointingOutside,      "nothing missing" },
    };

    return cases;
}

//==============================================================================
/** Reports every opening of a file in a folder, through inotify. */
class OpenWatch
{
public:
    explicit OpenWatch (const juce::File& folder)
    {
        // Non-blocking, so that reading an empty queue returns at once instead of waiting for the
        // next event.
        fd = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);

        // Covers the folder itself and the files directly in it, not what lies in subfolders.
        if (fd >= 0)
            ::inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), IN_OPEN | IN_ACCESS);
    }

    ~OpenWatch()
    {
        if (fd >= 0)
            ::close (fd);
    }

    bool isWatching() const noexcept { return fd >= 0; }

    /** The names of the files opened or read since the last call. */
    juce::StringArray filesOpened()
    {
        juce::StringArray names;
        // The kernel fills in whole event structures, so the buffer is aligned for them and can be
        // read in place.
        alignas (inotify_event) char buffer[8192];

        for (;;)
        {
            const auto n = ::read (fd, buffer, sizeof (buffer));

            // Zero or an error, which is also how an empty non-blocking queue answers, ends the
            // collecting.
            if (n <= 0)
                break;

            for (char* p = buffer; p < buffer + n;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (p);

                // Events about the watched folder itself carry no name, and openings of
                // directories, as when a folder is listed, are left out. Only files count.
                if (event->len > 0 && (event->mask & IN_ISDIR) == 0)
                    names.addIfNotAlreadyThere (juce::String::fromUTF8 (event->name));

                // Events differ in length: len covers the name with its padding, and stepping by
                // the structure's size alone would land in the middle of a name.
                p += sizeof (inotify_event) + event->len;
            }
        }

        return names;
    }

private:
    int fd = -1;
};

/** The peak resident size of this process so far, in bytes. */
juce::int64 peakResidentBytes()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB.
    return (juce::int64) usage.ru_maxrss * 1024;
}

/** Ends the process with a message when a build does not come back: a hung
    message thread would otherwise only show as the suite's time-out. */
class Watchdog
{
public:
    // The thread starts waiting at once. The name is kept as a pointer and must outlive the
    // watchdog; the cases pass string literals.
    Watchdog (const char* caseName, int seconds)
        : thread ([this, caseName, seconds]
          {
              std::unique_lock<std::mutex> lock (mutex);

              // The condition is checked again after each wake-up, so a wake-up without cause
              // neither ends the wait nor counts as the time being over. False means that the
              // seconds have passed and finished is still not set.
              if (! done.wait_for (lock, std::chrono::seconds (seconds), [this] { return finished; }))
              {
                  std::fprintf (stderr, "%s: the message thread did not come back within %d s\n", caseName, seconds);
                  // A hung message thread cannot be freed from here, so the process is ended; the
                  // name printed before it tells which case hung.
                  std::abort();
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            // Setting the flag under the mutex keeps the notice from falling between the thread's
            // check and its going to sleep, where it would be lost and the join would last until
            // the time runs out.
            std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }

        done.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // Declared last so that the mutex, the condition and the flag are ready before the thread
    // starts to use them.
    std::thread thread;
};

/** How much the peak resident size may grow while one case is shown (with the
    sanitizers' bookkeeping and quarantine counted in). */
constexpr juce::int64 memoryBound = 768 * 1024 * 1024;

// The fixture holds no state; all that a case needs is set up in the test itself, in an order that
// matters.
class HostileDescription : public ::testing::TestWithParam<HostileCase> {};
}

TEST_P (HostileDescription, IsShownWithoutHarmAndTheStatusLineNamesTheProblem)
{
    const auto& hostile = GetParam();

    TestSupport::TempFolder tmp;
    CaseFolder folder (tmp.getFile());
    // The web views' page files are counted when the gallery is gone, so the case gets a temporary
    // directory of its own that nothing else writes to.
    TestSupport::OwnTemporaryDirectory ownTemporaryDirectory;
    hostile.make (folder);

    // The working folder holds the canary too: nothing may be looked for there.
    const auto previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    folder.getOutside().setAsCurrentWorkingDirectory();

    // Started only after the case is built, because writing the canary would count as opening it,
    // and before the gallery exists, so that its whole life is watched.
    OpenWatch watch (folder.getOutside());
    ASSERT_TRUE (watch.isWatching());

    // Taken after the files are made, so building a large case does not count against the gallery.
    const auto peakBefore = peakResidentBytes();
    auto gallery = std::make_unique<GalleryComponent> (GalleryResources::lookup());

    {
        // Its time covers everything in this block: building, painting, the case's own check and
        // the wait for the posted message.
        Watchdog watchdog (hostile.name, 240);

        gallery->showFile (folder.descriptionFile());

        // Shown in a real window and painted in full.
        gallery->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        gallery->setVisible (true);
        // Gives timers and posted work 200 ms to run before the picture is taken.
        TestSupport::pumpFor (200);
        (void) gallery->createComponentSnapshot (gallery->getLocalBounds());

        if (hostile.check != nullptr)
            hostile.check (*gallery, folder);

        // The message thread still delivers what is posted to it.
        std::atomic<bool> delivered { false };
        // Opening and painting may succeed and still leave the thread busy, for instance with a
        // timer that never lets go. A posted message has to get through within 30 s.
        juce::MessageManager::callAsync ([&delivered] { delivered = true; });
        EXPECT_TRUE (TestSupport::pumpUntil ([&delivered] { return delivered.load(); }, 30000));
    }

    // Copied now, because the gallery is gone before the text is compared.
    const auto status = gallery->getStatusText();
    const auto limit = GalleryComponent::largestPreview();
    EXPECT_LE (gallery->getWidth(), limit.getWidth());
    // Only the height may exceed the preview's limit, by the status line below it.
    EXPECT_LE (gallery->getHeight(), limit.getHeight() + GalleryComponent::statusHeight);

    // Destroyed before the last checks, so that its web views have removed their files and
    // whatever it opens while closing down is still reported by the watch.
    gallery.reset();
    // Must happen before the temporary folder is deleted at the end of the test, as the working
    // folder lies inside it.
    previousWorkingFolder.setAsCurrentWorkingDirectory();

    // The web views' page files went with them.
    EXPECT_EQ (juce::File (OzmCustomWebBrowser::getTempPath()).getNumberOfChildFiles (juce::File::findFiles, "*"), 0);

    EXPECT_LT (peakResidentBytes() - peakBefore, memoryBound) << "the peak resident size grew by "
        << (peakResidentBytes() - peakBefore) / (1024 * 1024) << " MB";
    EXPECT_TRUE (status.contains (hostile.expectedStatus)) << "status line: " << status;
    // Read last, so it covers the time from before the gallery was made until after it was
    // destroyed. The names are joined so that a failure shows which files were opened.
    EXPECT_EQ (watch.filesOpened().joinIntoString (", "), juce::String()) << "opened outside the description's folder";
}

// Makes one test of each row, named after it, so a single case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P (Cases, HostileDescription, ::testing::ValuesIn (hostileCases()),
                          [] (const ::testing::TestParamInfo<HostileCase>& info) { return std::string (info.param.name); });
