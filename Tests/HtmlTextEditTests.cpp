/*
 * Turns small pieces of HTML into text runs, link ranges and pictures, and checks each result
 * against expected values, first on the parser alone and then on the text view that uses it.
 * Parser cases start from a fresh parser that finds its pictures in an in-memory table instead of
 * on disk. The parser carries style and character position from one parse call to the next, so in
 * tests that parse several times the order of the calls matters. The view tests need a desktop
 * window and a running message loop, because the mouse events go in through the window's peer.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

#include "MessageLoop.h"
#include "TempFolder.h"
#include "Widgets/ColourContrast.h"
#include "Widgets/HtmlMarkupParser.h"
#include "Widgets/OzmHtmlTextEdit.h"

namespace
{
//==============================================================================
// Pictures made here and handed out through the resource lookup.
juce::MemoryBlock makePng (int width, int height)
{
    // The last argument clears the pixels, so the margin left around the ellipse is plain orange
    // and not leftover memory.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::orange);
    g.setColour (juce::Colours::darkblue);
    g.fillEllipse (image.getBounds().toFloat().reduced (2.0f));

    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// The keys are resource names, not file names: markup that asks for wide.png is looked up as
// wide_png, with the dot turned into an underscore. A new picture has to be added here under that
// form or the parser won't find it.
const std::map<juce::String, juce::MemoryBlock>& testResources()
{
    // Static storage keeps the blocks alive until the program ends, which matters because the
    // lookup hands out raw pointers into them. The entry broken_png holds the 13 characters of its
    // text without the closing zero, so it can be found but not decoded.
    static const std::map<juce::String, juce::MemoryBlock> resources {
        { "wide_png",      makePng (200, 100) },
        { "badge_png",     makePng (40, 40) },
        { "broken_png",    juce::MemoryBlock ("not a picture", 13) },
    };
    return resources;
}

// Follows the contract of the parser's lookup hook: the return value points to the data and size
// receives its length in bytes. The caller doesn't own the data and must not free it.
const char* lookupTestResource (const char* name, int& size)
{
    auto& resources = testResources();

    if (auto found = resources.find (juce::String (name)); found != resources.end())
    {
        size = (int) found->second.getSize();
        return static_cast<const char*> (found->second.getData());
    }

    // An unknown name gives a null pointer together with size zero, so no length from an earlier
    // lookup can be taken for this one.
    size = 0;
    return nullptr;
}

// Hands out a new parser by value, so style, position or an open block left behind by one test
// can't reach another.
HtmlMarkupParser makeParser()
{
    HtmlMarkupParser parser;
    parser.lookupResource = lookupTestResource;
    return parser;
}

juce::String render (const juce::String& html)
{
    auto parser = makeParser();
    return parser.parse (html).getText();
}

//==============================================================================
struct TextCase
{
    // Becomes the last part of the test's name, so it has to be unique within its table and made
    // of letters and digits; GoogleTest rejects other names.
    const char* name;
    const char* markup;
    // The exact text expected, line breaks included. Characters beyond ASCII are written as UTF-8
    // bytes.
    const char* shown;
};

class ShownText : public ::testing::TestWithParam<TextCase> {};

TEST_P (ShownText, MarkupShowsAsText)
{
    // Both strings go through fromUTF8 because the plain juce::String constructor is meant for
    // ASCII, and the expected guillemets are two-byte sequences.
    EXPECT_EQ (render (juce::String::fromUTF8 (GetParam().markup)), juce::String::fromUTF8 (GetParam().shown));
}

// Some rows pin down behaviour that differs from a browser. A tab vanishes in normal text but
// becomes three spaces inside pre. In NestedListsFlatten the end of the inner list also ends the
// numbering, so the third item shows a dash instead of "2.". In BadEntitiesGiveNothing, 55296 is
// 0xD800, a surrogate, and 99999999 lies above the last Unicode code point, 0x10FFFF; both vanish,
// as does the hexadecimal form, leaving "xy".
INSTANTIATE_TEST_SUITE_P (HtmlMarkup, ShownText, ::testing::Values (
    TextCase { "Empty",                    "",                                   "" },
    TextCase { "SpacesFold",               "Hello  world",                       "Hello world" },
    TextCase { "LineBreakIsSpace",         "one\ntwo\r\nthree",                  "one two three" },
    TextCase { "SpaceThenNewlineFolds",    "one \n two",                         "one two" },
    TextCase { "TabsIgnored",              "a\tb",                               "ab" },
    TextCase { "SpaceAfterBrDropped",      "a<br> \n b",                         "a\nb" },
    TextCase { "BrWithSpacedSlash",        "a<br />b",                           "a\nb" },
    TextCase { "BrSlashAfterNameIgnored",  "a<br/>b",                            "ab" },
    TextCase { "CapitalBrIgnored",         "a<BR>b",                             "ab" },
    TextCase { "UnknownTagsIgnored",       "<html><div>a</div><B>b</B></html>",  "ab" },
    TextCase { "UnclosedTagDropped",       "text<b",                             "text" },
    TextCase { "UnfinishedEntityDropped",  "text&amp",                           "text" },
    TextCase { "CommentMayHoldGt",         "a<!-- <b>x</b> > y -->b",            "ab" },
    TextCase { "Entities",                 "&lt;&gt;&amp;&quot;&laquo;&raquo;",  "<>&\"\xc2\xab\xc2\xbb" },
    TextCase { "TwoNbspAreTwoSpaces",      "a&nbsp;&nbsp;b",                     "a  b" },
    TextCase { "NumericEntity",            "&#65;&#228;",                        "A\xc3\xa4" },
    TextCase { "BadEntitiesGiveNothing",   "x&bogus;&#0;&#55296;&#99999999;&#x41;&#;y", "xy" },
    TextCase { "BulletList",               "<UL><li>one<li>two</ul>",            "\n  - one\n  - two\n" },
    TextCase { "NumberedList",             "<ol><li>one<li>two</ol>",            "\n  1. one\n  2. two\n" },
    TextCase { "NestedListsFlatten",       "<ol><li>a<ul><li>b</ul><li>c</ol>",  "\n  1. a\n  - b\n\n  - c\n" },
    TextCase { "Heading",                  "<h2>Title</h2> text",                "Title\n\ntext" },
    TextCase { "Paragraphs",               "<p>one</p><p style=\"color: #ffffff\">two</p>", "\none\n\ntwo\n" },
    TextCase { "PreKeepsSpacing",          "<pre>a\tb  c\nd</pre>\nafter",       "a   b  c\ndafter" },
    TextCase { "PreThenBr",                "<pre>code</pre><br>next",            "code\nnext" },
    TextCase { "PreHidesTags",             "<pre><b>x</b> &amp;</PRE>",           "<b>x</b> &amp;" },
    TextCase { "MissingPicture",           "<img src=\"nope.png\">after",        "[NOT FOUND: nope.png]\nafter" }),
    [] (const ::testing::TestParamInfo<TextCase>& param) { return std::string (param.param.name); });

//==============================================================================
struct ExpectedRun
{
    // Neighbouring pieces with equal style are expected as one run: an i element followed directly
    // by an em element gives the single run "ie".
    juce::String text;
    // The font height, with 18 as the default. The relative sizes come from it: small is 18 × 0.75
    // = 13.5 and big is 18 × 1.25 = 22.5.
    float height;
    // Style flags of juce::Font combined as bits, compared as a whole, so an extra flag fails the
    // test just as a missing one does.
    int style;
    // Alpha comes first. The comparison is exact, and an alpha written as 80 in the markup is
    // expected back as 7f.
    juce::uint32 argb;
};

struct StyleCase
{
    const char* name;
    const char* markup;
    std::vector<ExpectedRun> runs;
};

class StyleRuns : public ::testing::TestWithParam<StyleCase> {};

// White is the text colour of a fresh parser and yellow its link colour, so the tables below
// depend on these two defaults.
constexpr juce::uint32 white = 0xffffffff, yellow = 0xffffff00;
constexpr int plain = 0, bold = juce::Font::bold, italic = juce::Font::italic, underlined = juce::Font::underlined;

TEST_P (StyleRuns, RunsKeepTheirStyle)
{
    auto parser = makeParser();
    const auto result = parser.parse (GetParam().markup);
    const auto& expected = GetParam().runs;

    // A fatal check, because the loop indexes the parsed runs with the expected count and would
    // read past the end if there were fewer. The printed text shows how the markup was split.
    ASSERT_EQ (result.runs.size(), expected.size()) << result.getText();

    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Adds the run's index to each failure message inside the loop; without it, a mismatch in
        // a case with five runs wouldn't tell which one was wrong.
        SCOPED_TRACE ("run " + std::to_string (i));
        const auto& run = result.runs[i];
        EXPECT_EQ (run.text, expected[i].text);
        EXPECT_FLOAT_EQ (run.font.getHeight(), expected[i].height);
        EXPECT_EQ (run.font.getStyleFlags(), expected[i].style);
        EXPECT_EQ (run.colour.getARGB(), expected[i].argb);
    }
}

// Bold, italic and underline tags act as switches, so a lone closing b turns bold on, as
// ClosingTagTogglesOn shows. A paragraph's style isn't undone by its closing tag: in
// ParagraphStyleStays the underline covers "u", the line break and "v" in one run. The line breaks
// after a heading already have the normal height, and h5 doesn't change the size, so "\n\ne" is a
// single run at 18.
INSTANTIATE_TEST_SUITE_P (HtmlMarkup, StyleRuns, ::testing::Values (
    StyleCase { "DefaultStyle", "plain", { { "plain", 18.0f, plain, white } } },
    StyleCase { "BoldItalicUnderline", "<b>b</b><i>i</i><em>e</em><strong>s</strong><u>u</u>x",
                { { "b", 18.0f, bold, white }, { "ie", 18.0f, italic, white },
                  { "s", 18.0f, bold, white }, { "u", 18.0f, underlined, white }, { "x", 18.0f, plain, white } } },
    StyleCase { "ClosingTagTogglesOn", "</b>bold", { { "bold", 18.0f, bold, white } } },
    StyleCase { "FontColourSixDigits", "<font color=\"#ff0000\">red</font>w",
                { { "red", 18.0f, plain, 0xffff0000 }, { "w", 18.0f, plain, white } } },
    StyleCase { "FontColourWithAlpha", "<font color=\"#80ff0000\">red</font>",
                { { "red", 18.0f, plain, 0x7fff0000 } } },
    StyleCase { "FontSize", "<font size=\"30\">big</font>n",
                { { "big", 30.0f, plain, white }, { "n", 18.0f, plain, white } } },
    StyleCase { "SmallAndBig", "<small>s</small><big>b</big>n",
                { { "s", 13.5f, plain, white }, { "b", 22.5f, plain, white }, { "n", 18.0f, plain, white } } },
    StyleCase { "HeadingLevels", "<h1>a</h1><h4>d</h4><h5>e</h5>",
                { { "a", 36.0f, plain, white }, { "\n\n", 18.0f, plain, white }, { "d", 24.0f, plain, white },
                  { "\n\ne", 18.0f, plain, white } } },
    StyleCase { "LinkUnderlinedInLinkColour", "<a href=x>link</a> after",
                { { "link", 18.0f, underlined, yellow }, { " after", 18.0f, plain, white } } },
    StyleCase { "LinkWithoutHrefStillStyled", "<a name=\"x\">n</a>", { { "n", 18.0f, underlined, yellow } } },
    StyleCase { "SpanStyle", "<span style=\"font-size: 30px; color: #00ff00; font-weight: bold\">s</span>n",
                { { "s", 30.0f, bold, 0xff00ff00 }, { "n", 18.0f, plain, white } } },
    StyleCase { "ParagraphStyleStays", "<p style=\"text-decoration: underline\">u</p>v",
                { { "\n", 18.0f, plain, white }, { "u\nv", 18.0f, underlined, white } } },
    StyleCase { "PreIsSmallMonospaced", "<pre>m</pre>x",
                { { "m", 12.0f, plain, white } } }),
    [] (const ::testing::TestParamInfo<StyleCase>& param) { return std::string (param.param.name); });

TEST (HtmlMarkupStyle, FacesAndEmbeddedTypefaces)
{
    auto parser = makeParser();
    // Three ways to choose a face: the preformatted block, the face attribute and a font-family
    // style with quotes inside the attribute. DejaVu Serif and DejaVu Sans have to be installed
    // for the names to match.
    auto result = parser.parse ("<pre>m</pre><font face=\"DejaVu Serif\">c</font><span style=\"font-family: 'DejaVu Sans'\">d</span>");
    ASSERT_EQ (result.runs.size(), 3u);
    EXPECT_EQ (result.runs[0].font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_EQ (result.runs[1].font.getTypefaceName(), "DejaVu Serif");
    EXPECT_EQ (result.runs[2].font.getTypefaceName(), "DejaVu Sans");
    // After the closing tags the parser is back at its own default face, so text parsed next
    // wouldn't inherit DejaVu Sans.
    EXPECT_EQ (parser.fontFace, "Verdana");

    // A face the system lacks is drawn with the default face, so that bold
    // and underlines still show.
    result = parser.parse ("<font face=\"No Such Face\"><b>x</b></font>");
    ASSERT_EQ (result.runs.size(), 1u);
    // The face kept for the return from the font element is the one in force before it, not the
    // missing name or its replacement.
    EXPECT_EQ (parser.savedFontFace, "Verdana");
    EXPECT_EQ (result.runs[0].font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_TRUE (result.runs[0].font.isBold());
    // The underline is drawn below the baseline, so a face without usable metrics, with a descent
    // near zero, would leave no room for it.
    EXPECT_GT (result.runs[0].font.getDescent(), 1.0f);

    // A face whose resource name is embedded is made from the embedded data.
    juce::MemoryBlock fontData;
    // A fixed Linux path: this part needs the DejaVu Sans Mono font file at exactly this place and
    // stops at the next check where it is absent.
    const juce::File fontFile ("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_TRUE (fontFile.loadFileAsData (fontData)) << "test font missing";

    // Replaces the picture lookup for the rest of this test. The lambda refers to fontData instead
    // of copying it, so the block has to stay alive and unchanged while the parser may call it.
    parser.lookupResource = [&fontData] (const char* name, int& size) -> const char*
    {
        if (juce::String (name) != "Embedded_ttf")
            return nullptr;

        size = (int) fontData.getSize();
        return static_cast<const char*> (fontData.getData());
    };

    result = parser.parse ("<font face=\"Embedded.ttf\" size=\"20\"><u>e</u></font>");
    ASSERT_EQ (result.runs.size(), 1u);
    // The name is the one stored in the font data. Had the parser passed the face attribute on to
    // the system, "Embedded.ttf" would have led to some other typeface.
    EXPECT_EQ (result.runs[0].font.getTypefacePtr()->getName(), "DejaVu Sans Mono");
    EXPECT_FLOAT_EQ (result.runs[0].font.getHeight(), 20.0f);
    EXPECT_TRUE (result.runs[0].font.isUnderlined());
}

TEST (HtmlMarkupStyle, StyleCarriesOverUntilReset)
{
    auto parser = makeParser();
    // The tags stay open and hold no text, so the call matters only for the style it leaves in the
    // parser.
    parser.parse ("<b><font color=\"#0000ff\">");
    auto result = parser.parse ("next");
    ASSERT_EQ (result.runs.size(), 1u);
    EXPECT_EQ (result.runs[0].font.getStyleFlags(), bold);
    EXPECT_EQ (result.runs[0].colour.getARGB(), 0xff0000ffu);

    // With false the reset leaves the style alone, so the text after it is still bold; with true,
    // further down, bold and blue go as well.
    parser.reset (false);
    EXPECT_EQ (parser.parse ("kept").runs[0].font.getStyleFlags(), bold);

    parser.reset (true);
    result = parser.parse ("fresh");
    EXPECT_EQ (result.runs[0].font.getStyleFlags(), plain);
    EXPECT_EQ (result.runs[0].colour.getARGB(), white);
    // Character positions start again at zero after the full reset, although "next" and "kept"
    // went through the same parser before.
    EXPECT_EQ (result.runs[0].start, 0);
}

TEST (HtmlMarkupStyle, OpenCommentOrPreDoesNotLeakIntoNextCall)
{
    auto parser = makeParser();
    // An unclosed comment swallows the rest of its own input and no more: the following call has
    // to read its tags as tags again.
    EXPECT_EQ (parser.parse ("a<!-- never closed").getText(), "a");
    EXPECT_EQ (parser.parse ("<b>b</b>c").getText(), "bc");

    // A preformatted block closed at the very end of the input restores the style.
    parser.parse ("<pre>code</pre>");
    // Parses plain text just to see which style the block left behind. If its end had been missed,
    // this run would still have the height 12 and the monospaced face.
    const auto result = parser.parse ("text");
    EXPECT_FLOAT_EQ (result.runs[0].font.getHeight(), 18.0f);
    EXPECT_NE (result.runs[0].font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_EQ (parser.fontFace, "Verdana");
}

//==============================================================================
struct LinkCase
{
    const char* name;
    const char* markup;
    // Expected addresses and character ranges in the order in which the links close. A range's end
    // is exclusive: in "Go here" the word "here" covers 3 to 7.
    std::vector<HtmlMarkupParser::HyperLink> links;
};

class LinkRanges : public ::testing::TestWithParam<LinkCase> {};

TEST_P (LinkRanges, LinksCoverTheirText)
{
    auto parser = makeParser();
    const auto result = parser.parse (GetParam().markup);

    // The links are held in a JUCE array, which counts in int, hence the casts here and at the
    // index. The check is fatal because the loop relies on equal counts.
    ASSERT_EQ ((size_t) result.links.size(), GetParam().links.size()) << result.getText();

    for (size_t i = 0; i < GetParam().links.size(); ++i)
    {
        EXPECT_EQ (result.links[(int) i].url, GetParam().links[i].url);
        EXPECT_EQ (result.links[(int) i].range, GetParam().links[i].range);
    }
}

// Ranges count shown characters, not markup. An unknown entity adds none, so in
// UnknownEntityBefore the link starts at 2, right after "ab". Each nbsp adds one, and a tab in pre
// adds three, so in AfterPreWithTab the three spaces and the "x" put the link at 4. In
// LaterAttributeJoins what follows the address in the tag becomes part of it, with the quotes
// removed.
INSTANTIATE_TEST_SUITE_P (HtmlMarkup, LinkRanges, ::testing::Values (
    LinkCase { "UnquotedAddress",       "<a href=#Download=12>Title</a> (3 MB)", { { "#Download=12", { 0, 5 } } } },
    LinkCase { "QuotedAddress",         "Go <a href=\"https://example.test/\">here</a>", { { "https://example.test/", { 3, 7 } } } },
    LinkCase { "LaterAttributeJoins",   "<a href=\"x\" target=\"_blank\">t</a>", { { "x target=_blank", { 0, 1 } } } },
    LinkCase { "NoHrefNoLink",          "<a name=\"n\">t</a>", {} },
    LinkCase { "UnknownEntityBefore",   "&bogus;ab<a href=y>L</a>", { { "y", { 2, 3 } } } },
    LinkCase { "NbspBefore",            "x&nbsp;&nbsp;<a href=q>L</a>", { { "q", { 3, 4 } } } },
    LinkCase { "AfterPreWithTab",       "<pre>\tx</pre><a href=z>L</a>", { { "z", { 4, 5 } } } },
    LinkCase { "ClosedInOrder",         "<a href=a>A</a> <a href=b>B</a>", { { "a", { 0, 1 } }, { "b", { 2, 3 } } } },
    LinkCase { "UnclosedLinkNotListed", "<a href=a>A", {} }),
    [] (const ::testing::TestParamInfo<LinkCase>& param) { return std::string (param.param.name); });

// Positions go on counting from the previous call: five characters are already out, so the two
// letters of the link cover 5 to 7. A caller that appends each result to one text can therefore
// use the ranges unchanged.
TEST (HtmlMarkupLinks, RangesContinueAcrossCalls)
{
    auto parser = makeParser();
    parser.parse ("12345");
    const auto result = parser.parse ("<a href=x>ab</a>");
    ASSERT_EQ (result.links.size(), 1);
    EXPECT_EQ (result.links[0].range, juce::Range<int> (5, 7));
    EXPECT_EQ (result.runs[0].start, 5);
}

//==============================================================================
TEST (HtmlMarkupPictures, SizeAndReservedLines)
{
    // The height follows from the width with proportions kept: a 200 × 100 picture at width 100 is
    // 50 high. The line breaks are the height divided by the line height, rounded to the nearest
    // whole number, so 40 / 18 = 2.2 reserves two lines and not three.
    struct Case { const char* markup; int width, height, lineBreaks; };

    for (auto c : { Case { "<img src=\"wide.png\" width=\"100\">", 100, 50, 3 },   // 50 / 18 = 2.8
                    Case { "<img src=\"wide.png\">", 200, 100, 6 },                 // 100 / 18 = 5.6
                    Case { "<img src=\"wide.png\" width=100>", 200, 100, 6 },       // unquoted width reads as empty
                    Case { "<img src=\"badge.png\" width=\"0\">", 40, 40, 2 },
                    Case { "<h1><img src=\"badge.png\"></h1>", 40, 40, 1 } })       // 36-pixel lines
    {
        SCOPED_TRACE (c.markup);
        auto parser = makeParser();
        // These seven characters, the trailing space included, come from an earlier call. They
        // show that a picture's text index counts across calls too, which is why 7 is expected in
        // each case.
        parser.parse ("before ");
        const auto result = parser.parse (c.markup);

        ASSERT_EQ (result.pictures.size(), 1u);
        const auto& picture = result.pictures[0];
        EXPECT_TRUE (picture.image.isValid());
        EXPECT_EQ (picture.width, c.width);
        EXPECT_EQ (picture.height, c.height);
        EXPECT_EQ (picture.textIndex, 7);
        EXPECT_EQ (picture.lineBreaks, c.lineBreaks);
        // A heading adds two line breaks of its own after its content, so they're added to the
        // expected count for the case with h1.
        EXPECT_EQ (result.getText().retainCharacters ("\n").length(), c.lineBreaks + (juce::String (c.markup).contains ("h1") ? 2 : 0));
    }
}

// The lookup does find this picture, so no NOT FOUND text appears. It stays in the list without an
// image, and the width asked for in the markup is ignored, so no lines are reserved for it.
TEST (HtmlMarkupPictures, UndecodablePictureTakesNoRoom)
{
    auto parser = makeParser();
    const auto result = parser.parse ("<img src=\"broken.png\" width=\"50\">x");
    ASSERT_EQ (result.pictures.size(), 1u);
    EXPECT_FALSE (result.pictures[0].image.isValid());
    EXPECT_EQ (result.pictures[0].width, 0);
    EXPECT_EQ (result.pictures[0].height, 0);
    EXPECT_EQ (result.getText(), "x");
}

TEST (HtmlMarkupPictures, FilesOnlyFromBelowThePictureFolder)
{
    TestSupport::TempFolder temp;
    const auto png = makePng (36, 36);
    // Creating the file also creates the pics folder above it, which the write on the next line
    // needs.
    ASSERT_TRUE ((temp / "pics/local.png").create());
    ASSERT_TRUE ((temp / "pics/local.png").replaceWithData (png.getData(), png.getSize()));
    // This picture really exists and can be decoded, so when it is refused later the reason is its
    // place and not a missing file.
    ASSERT_TRUE ((temp / "outside.png").replaceWithData (png.getData(), png.getSize()));

    auto parser = makeParser();
    parser.pictureFolder = temp / "pics";

    // The name isn't in the resource table, so the picture can only come from the folder. Its
    // width of 36 confirms that the file was decoded.
    auto result = parser.parse ("<img src=\"local.png\">");
    ASSERT_EQ (result.pictures.size(), 1u);
    EXPECT_EQ (result.pictures[0].width, 36);

    const auto outside = (temp / "outside.png").getFullPathName();
    // Tries both ways out of the folder, a step to the parent and an absolute path. Each refused
    // picture leaves its source, as written, in a message with a line break after it.
    result = parser.parse ("<img src=\"../outside.png\"><img src=\"" + outside + "\">");
    EXPECT_TRUE (result.pictures.empty());
    EXPECT_EQ (result.getText(), "[NOT FOUND: ../outside.png]\n[NOT FOUND: " + outside + "]\n");
}

TEST (HtmlMarkupPictures, ZeroFontSizeDoesNotBreakPictures)
{
    auto parser = makeParser();
    const auto result = parser.parse ("<font size=\"0\"><img src=\"badge.png\"></font>");
    ASSERT_EQ (result.pictures.size(), 1u);
    // The number of reserved lines comes from a division by the line height, so the height has to
    // stay at 1 or more even when the font size is zero.
    EXPECT_GE (result.pictures[0].lineHeight, 1);
}

//==============================================================================
TEST (ColourContrastRule, BlackOnBrightWhiteOnDark)
{
    EXPECT_EQ (ColourContrast::getContrastingColour (juce::Colours::white), juce::Colours::black);
    EXPECT_EQ (ColourContrast::getContrastingColour (juce::Colours::black), juce::Colours::white);
    EXPECT_EQ (ColourContrast::getContrastingColour (juce::Colour (0xff00ff00)), juce::Colours::black);   // green: 0.83
    EXPECT_EQ (ColourContrast::getContrastingColour (juce::Colour (0xffff0000)), juce::Colours::white);   // red: 0.49
    EXPECT_EQ (ColourContrast::getContrastingColour (juce::Colour (0x00ffffff)), juce::Colours::black);   // alpha plays no part
}

//==============================================================================
// The view in a real window, driven by mouse events through its peer.
class HtmlViewInWindow : public ::testing::Test
{
protected:
    // Builds the window anew for each test. The fixed size matters because some tests point at set
    // places, such as (250, 250), that have to lie inside the view but away from its text.
    void SetUp() override
    {
        view.parser.lookupResource = lookupTestResource;
        view.setBounds (0, 0, 500, 300);
        // Gives the view a peer of its own, without which the mouse helper has nothing to send
        // events to. No style flags are passed, so there is no title bar to shift the positions.
        view.addToDesktop (0);
        view.setVisible (true);
        view.onLinkClicked = [this] (const juce::String& url) { clicked.add (url); };
        view.onWebLinkClicked = [this] (const juce::String& url) { webClicked.add (url); };
        // Lets the message loop deal with the window's appearance before the first mouse event is
        // sent.
        TestSupport::pumpFor (50);
    }

    void TearDown() override
    {
        // The window goes first, while the lists that the click handlers write to still exist;
        // these are destroyed before the view, in reverse order of declaration.
        view.removeFromDesktop();
    }

    // Gives the middle of a character in the view's coordinates, the ones the mouse helpers take.
    // The index counts shown characters, so it can be taken straight from a link's range.
    juce::Point<float> centreOf (int characterIndex)
    {
        const auto box = view.editor->getCharacterBounds (characterIndex);
        return view.getLocalPoint (view.editor.get(), box.getCentre()).toFloat();
    }

    // Sends one event with the button state given in mods. JUCE derives presses and releases from
    // the change against the previous event, so the order of calls decides what an event means. It
    // returns void because ASSERT_NE can't be used in a function that returns a value.
    void mouse (juce::Point<float> position, juce::ModifierKeys mods)
    {
        auto* peer = view.getPeer();
        ASSERT_NE (peer, nullptr);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    }

    void move (juce::Point<float> p)    { mouse (p, {}); }
    void press (juce::Point<float> p)   { mouse (p, juce::ModifierKeys::leftButtonModifier); }
    // The same event as a move: it counts as a release because the button was down before.
    void release (juce::Point<float> p) { mouse (p, {}); }
    // The move comes first so that the component under the pointer is known before the button goes
    // down.
    void click (juce::Point<float> p)   { move (p); press (p); release (p); }

    bool handCursor() const
    {
        return view.editor->getMouseCursor() == juce::MouseCursor::PointingHandCursor;
    }

    OzmHtmlTextEdit view;
    juce::StringArray clicked, webClicked;
};

TEST_F (HtmlViewInWindow, ShowsSearchResultsFromTheTop)
{
    juce::String html ("<h4>SEARCH RESULTS</h4>");

    for (int i = 0; i < 40; ++i)
        html << "<a href=#Download=" << i << ">Product " << i << "</a> (12 MB)<br>"
             << "<i>&nbsp;- Installer version 1.0 for macOS</i><br><br>";

    view.Reset (true);
    view.appendHtml (html);
    // Puts the caret back at the first character, which brings the top of the long text into view
    // for the scroll check below.
    view.editor->setCaretPosition (0);

    // The nbsp after the br survives as a space, where an ordinary space in that place would be
    // dropped.
    EXPECT_TRUE (view.editor->getText().startsWith ("SEARCH RESULTS\n\nProduct 0 (12 MB)\n - Installer version 1.0 for macOS\n\n"));
    EXPECT_EQ (view.getLinks().size(), 40);
    EXPECT_EQ (view.editor->getViewPositionY(), 0);
    EXPECT_GT (view.getTextHeight(), view.getHeight());

    view.Reset (true);
    EXPECT_EQ (view.editor->getTotalNumChars(), 0);
    EXPECT_TRUE (view.getLinks().isEmpty());

    view.appendHtml ({});
    EXPECT_EQ (view.editor->getTotalNumChars(), 0);
    // The text height doesn't fall below the height of the view, even with no text at all.
    EXPECT_EQ (view.getTextHeight(), view.getHeight());
}

TEST_F (HtmlViewInWindow, HoverShowsHandAndAddressBox)
{
    view.appendHtml ("Local <a href=#Download=7>download</a> and web <a href=\"HTTP://example.test/page\">site</a>");

    // Character 8 lies inside "download", which covers 6 to 14. A link within the program gets the
    // hand but no address box.
    move (centreOf (8));
    EXPECT_TRUE (handCursor());
    EXPECT_FALSE (view.isTooltipVisible());

    const auto overWeb = centreOf (view.getLinks()[1].range.getStart() + 1);
    move (overWeb);
    EXPECT_TRUE (handCursor());
    ASSERT_TRUE (view.isTooltipVisible());
    // The address is shown as written. The capital HTTP also proves that web addresses are
    // recognised regardless of case.
    EXPECT_EQ (view.getTooltipText(), "HTTP://example.test/page");
    EXPECT_EQ (view.getTooltipBounds().getPosition(), overWeb.toInt() + juce::Point<int> (15, 15));

    move ({ 250.0f, 250.0f });
    EXPECT_FALSE (handCursor());
    EXPECT_FALSE (view.isTooltipVisible());

    view.showLinkTooltip = false;
    move (overWeb);
    EXPECT_TRUE (handCursor());
    EXPECT_FALSE (view.isTooltipVisible());
}

TEST_F (HtmlViewInWindow, AddressBoxStaysInsideTheView)
{
    view.appendHtml ("<br><br><br><br><br><br><br><br><br><br><br><br><br>"
                     "<a href=\"https://example.test/a/rather/long/address/that/needs/room\">bottom link</a>");

    const auto overLink = centreOf (view.getLinks()[0].range.getStart() + 2);
    // Checks the set-up: a box 25 high and 15 below the pointer would run past the lower edge
    // here. Otherwise the box would fit anyway and the test would prove nothing.
    ASSERT_GT (overLink.y + 15 + 25, (float) view.getHeight());
    move (overLink);
    ASSERT_TRUE (view.isTooltipVisible());

    const auto box = view.getTooltipBounds();
    EXPECT_TRUE (view.getLocalBounds().contains (box)) << box.toString();
    EXPECT_EQ (box.getHeight(), 25);
}

TEST_F (HtmlViewInWindow, ClicksGoToTheirHandlers)
{
    view.appendHtml ("<a href=#Download=0>First</a> plain <a href=\"https://example.test/\">web</a>");

    click (centreOf (1));
    EXPECT_EQ (clicked, juce::StringArray ("#Download=0"));

    click (centreOf (view.getLinks()[1].range.getStart()));
    EXPECT_EQ (webClicked, juce::StringArray ("https://example.test/"));
    // The web link must not reach the other handler as well, so the count there is still one from
    // the first click.
    EXPECT_EQ (clicked.size(), 1);

    click (centreOf (8));              // plain text
    click ({ 400.0f, 200.0f });        // empty space
    EXPECT_EQ (clicked.size(), 1);
    EXPECT_EQ (webClicked.size(), 1);

    // A selection drag that ends over a link is not a click on it.
    move (centreOf (8));
    press (centreOf (8));
    // Moves with the button held, from the plain text back to character 2 inside the first link,
    // so the release lands on a link although the press did not.
    mouse (centreOf (2), juce::ModifierKeys::leftButtonModifier);
    release (centreOf (2));
    EXPECT_EQ (clicked.size(), 1);
    // Confirms that the drag really selected text; if it had been lost on the way, the unchanged
    // click count would mean nothing.
    EXPECT_FALSE (view.editor->getHighlightedRegion().isEmpty());
}

TEST_F (HtmlViewInWindow, PicturesLieOnTheTextAndMakeRoom)
{
    view.appendHtml ("Above<br><img src=\"wide.png\" width=\"100\">Below");

    ASSERT_EQ (view.getImageComponents().size(), 1);
    auto* picture = view.getImageComponents()[0];
    EXPECT_TRUE (picture->isShowing());
    EXPECT_EQ (picture->getName(), "wide.png");
    EXPECT_EQ (picture->getWidth(), 100);
    EXPECT_EQ (picture->getHeight(), 50);
    EXPECT_EQ (picture->getX(), 5);

    const auto above = view.editor->getCharacterBounds (0);
    const auto below = view.editor->getCharacterBounds (view.editor->getText().indexOf ("Below"));
    EXPECT_GE (picture->getY(), above.getBottom());
    // The picture has to end above the next text. Three reserved lines of 18 make 54 pixels,
    // enough for its height of 50.
    EXPECT_GE (below.getY(), picture->getBottom());
    EXPECT_TRUE (view.editor->getText().endsWith ("\n\n\nBelow"));

    view.Reset (true);
    EXPECT_TRUE (view.getImageComponents().isEmpty());
}

TEST_F (HtmlViewInWindow, MobileStyleScrollsByDraggingAndStillClicks)
{
    view.showLinkTooltip = false;
    view.setMobileStyle (true);

    juce::String html ("<a href=#top>Top link</a><br>");
    for (int i = 0; i < 60; ++i)
        html << "Line " << i << "<br>";

    view.appendHtml (html);

    EXPECT_EQ (view.editor->getParentComponent(), view.getViewport().getViewedComponent()->getParentComponent());
    EXPECT_EQ (view.getViewport().getViewedComponent(), view.editor.get());
    // In this style the editor is as tall as its whole text and the viewport moves it, so scroll
    // positions are read from the viewport and not from the editor.
    EXPECT_EQ (view.editor->getHeight(), view.getTextHeight());
    EXPECT_GT (view.getTextHeight(), view.getHeight());

    click (centreOf (2));
    EXPECT_EQ (clicked, juce::StringArray ("#top"));

    // A drag scrolls the content, selects nothing and clicks nothing.
    const juce::Point<float> start (200.0f, 250.0f);
    move (start);
    press (start);
    // Ten steps of 20 pixels pull the content up by 200. The check below asks for just over 100,
    // which leaves room for the distance needed before a drag is recognised.
    for (int step = 1; step <= 10; ++step)
        mouse (start.translated (0.0f, -20.0f * (float) step), juce::ModifierKeys::leftButtonModifier);
    release (start.translated (0.0f, -200.0f));

    EXPECT_GT (view.getViewport().getViewPositionY(), 100);
    EXPECT_TRUE (view.editor->getHighlightedRegion().isEmpty());
    EXPECT_EQ (clicked.size(), 1);

    // Shorter content makes the scrolled area shorter again.
    view.Reset (true);
    view.appendHtml ("short");
    EXPECT_EQ (view.getTextHeight(), view.getHeight());
}

// The two colours form a chain: the highlight contrasts with the background, and the selected text
// with the highlight. On a white background that gives a black highlight with white text.
TEST_F (HtmlViewInWindow, SelectionColoursContrast)
{
    const auto highlight = view.editor->findColour (juce::TextEditor::highlightColourId);
    EXPECT_EQ (highlight,
               ColourContrast::getContrastingColour (view.findColour (juce::TextEditor::backgroundColourId)));
    EXPECT_EQ (view.editor->findColour (juce::TextEditor::highlightedTextColourId),
               ColourContrast::getContrastingColour (highlight));
}
}
