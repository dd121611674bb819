// What the engine could not build: every control of an unknown type, without
// its type element, or naming a file that is missing or unreadable reaches
// onBuildProblem, once, naming the control; what builds reports nothing.

#include <gtest/gtest.h>
#include <BinaryData.h>
#include <vector>

#include "TestResources.h"
#include "UIEngine/PluginUI.h"

namespace
{
using Problem = PluginUI::BuildProblem;
using Kind = Problem::Kind;

juce::String product (const juce::String& parameters, const juce::String& panelAttributes = "Background=''")
{
    return "<Product Code='TST' Name='Test' Width='800' Height='600'><MainWindow>"
           "<Panel ID='page' Name='PAGE' " + panelAttributes + ">" + parameters + "</Panel>"
           "</MainWindow></Product>";
}

juce::String parameter (const juce::String& id, const juce::String& type, const juce::String& typeElement)
{
    return "<Parameter ID='" + id + "' Type='" + type + "' PosX='10' PosY='10' Width='100' Height='40'>" + typeElement + "</Parameter>";
}

juce::MemoryBlock smallPng()
{
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

std::ostream& operator<< (std::ostream& os, const Problem& problem)
{
    return os << problem.describe();
}

class BuildProblemTest : public ::testing::Test
{
protected:
    BuildProblemTest()
    {
        resources["here_png"] = smallPng();
        resources["broken_png"] = juce::MemoryBlock ("not a picture at all", 20);

        // A real picture whose header claims 8 x 5000.
        auto tall = smallPng();
        static_cast<juce::uint8*> (tall.getData())[22] = 0x13;
        static_cast<juce::uint8*> (tall.getData())[23] = 0x88;
        resources["tall_png"] = tall;

        resources["words_ttf"] = juce::MemoryBlock ("words, not glyphs", 17);
        addText ("loop_svg", "<svg xmlns='http://www.w3.org/2000/svg'><use id='u' href='#u'/></svg>");
        addText ("Broken_xml", "<Product><MainWindow>");
        addText ("Other_xml", "<Catalogue/>");
    }

    /** Builds the description into a fresh engine and returns what it reported. */
    std::vector<Problem> build (const juce::String& description)
    {
        problems.clear();
        engine = std::make_unique<PluginUI>();
        engine->resourceLookup = TestSupport::lookupIn (resources);
        engine->onBuildProblem = [this] (const Problem& problem) { problems.push_back (problem); };
        engine->ParseXmlUI (description);
        return problems;
    }

    void addText (const juce::String& name, const juce::String& text)
    {
        resources[name] = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    TestSupport::ResourceMap resources;
    std::vector<Problem> problems;
    std::unique_ptr<PluginUI> engine;
};
}

//==============================================================================
TEST_F (BuildProblemTest, EachControlThatCannotBeBuiltIsReportedOnceAndTheRestIsBuilt)
{
    struct Row
    {
        const char* what;
        juce::String parameters;
        std::vector<Problem> expected;
        bool built;   // whether a control of this ID exists afterwards
    };

    const Row rows[] = {
        { "unknown type", parameter ("knob", "Dial", "<Dial/>"), { { Kind::unknownType, "knob", "Dial", {} } }, false },
        { "type names compare exactly", parameter ("btn", "textbutton", "<TextButton/>"),
          { { Kind::unknownType, "btn", "textbutton", {} } }, false },
        { "no type element", parameter ("btn", "TextButton", ""), { { Kind::missingTypeElement, "btn", "TextButton", {} } }, false },
        { "missing picture", parameter ("btn", "SingleImgButton", "<SingleImgButton ButtonImage='gone.png'/>"),
          { { Kind::missingResource, "btn", "SingleImgButton", "gone.png" } }, false },
        { "undecodable picture", parameter ("btn", "SingleImgButton", "<SingleImgButton ButtonImage='broken.png'/>"),
          { { Kind::unreadableResource, "btn", "SingleImgButton", "broken.png" } }, false },
        { "missing optional picture", parameter ("pad", "PadXY", "<PadXY KnobImage='here.png' BackgroundImage='no-back.png'/>"),
          { { Kind::missingResource, "pad", "PadXY", "no-back.png" } }, true },
        { "missing page", parameter ("html", "HtmlView", "<HtmlView src='pages/nothing.html'/>"),
          { { Kind::missingResource, "html", "HtmlView", "nothing.html" } }, true },
        { "missing font file", parameter ("lbl", "Label", "<Label FontFace='Missing-Face.ttf'>x</Label>"),
          { { Kind::missingResource, "lbl", "Label", "Missing-Face.ttf" } }, true },
        { "missing SVG", parameter ("svg", "SVGButton", "<SVGButton SVGFile='shape.svg'/>"),
          { { Kind::missingResource, "svg", "SVGButton", "shape.svg" } }, true },
        { "missing include", parameter ("inc", "Include", "<Include File='Elsewhere.xml'/>"),
          { { Kind::missingResource, "inc", "Include", "Elsewhere.xml" } }, false },
        { "picture too large", parameter ("btn", "SingleImgButton", "<SingleImgButton ButtonImage='tall.png'/>"),
          { { Kind::refusedPicture, "btn", "SingleImgButton", "tall.png", "8 x 5000, more than 4096 on a side" } }, false },
        { "text named as a font", parameter ("lbl", "Label", "<Label FontFace='words.ttf'>x</Label>"),
          { { Kind::unreadableFont, "lbl", "Label", "words.ttf" } }, true },
        { "SVG that refers to itself", parameter ("svg", "SVGButton", "<SVGButton SVGFile='loop.svg'/>"),
          { { Kind::unreadableSvg, "svg", "SVGButton", "loop.svg", "a reference leads back to where it stands (<use id=\"u\">)" } }, true },
        { "include that does not parse", parameter ("inc", "Include", "<Include File='Broken.xml'/>"),
          { { Kind::unreadableInclude, "inc", "Include", "Broken.xml", "not XML: line 1, column 22: no element found" } }, false },
        { "include of another document", parameter ("inc", "Include", "<Include File='Other.xml'/>"),
          { { Kind::unreadableInclude, "inc", "Include", "Other.xml", "the root element is <Catalogue>, not <Product>" } }, false },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto id = row.expected.front().controlID;
        const auto good = parameter ("good", "TextButton", "<TextButton/>");

        EXPECT_EQ (build (product (row.parameters + good)), row.expected);
        EXPECT_EQ (engine->getChildComponentByID (id) != nullptr, row.built);
        EXPECT_NE (engine->getChildComponentByID ("good"), nullptr);
    }
}

TEST_F (BuildProblemTest, WhatBuildsReportsNothing)
{
    // A bare font family name is a system font, not a missing file; an empty
    // picture name is no request for one; a colour background is no file.
    EXPECT_TRUE (build (product (parameter ("lbl", "Label", "<Label FontFace='Verdana'>x</Label>")
                                 + parameter ("edit", "TextEditor", "<TextEditor/>")
                                 + parameter ("html", "HtmlView", "<HtmlView src=''/>")
                                 + parameter ("btn", "SquareButton", "<SquareButton ButtonImage=''/>")
                                 + parameter ("img", "SingleImgButton", "<SingleImgButton ButtonImage='here.png'/>"),
                                 "Background='0xFF203040'")).empty());

    // The program's own window description.
    resources.clear();
    int size = 0;
    auto* data = BinaryData::getNamedResource ("Tarnwick_xml", size);
    ASSERT_NE (data, nullptr);
    engine = std::make_unique<PluginUI>();
    engine->onBuildProblem = [this] (const Problem& problem) { problems.push_back (problem); };
    engine->ParseXmlUI (juce::String::fromUTF8 (data, size));
    EXPECT_TRUE (problems.empty()) << (problems.empty() ? juce::String() : problems.front().describe());
}

TEST_F (BuildProblemTest, PanelBackgroundsThatNameMissingFilesAreReported)
{
    EXPECT_EQ (build (product ({}, "Background='wall.png'")),
               std::vector<Problem> ({ { Kind::missingResource, "page", "Panel", "wall.png" } }));
    EXPECT_EQ (build (product ({}, "Background='broken.png'")),
               std::vector<Problem> ({ { Kind::unreadableResource, "page", "Panel", "broken.png" } }));
    EXPECT_TRUE (build (product ({}, "Background='here.png'")).empty());
}

TEST_F (BuildProblemTest, IncludedDescriptionsReportThroughTheIncludingEngine)
{
    addText ("Inner_xml", product (parameter ("inner_knob", "Dial", "<Dial/>")
                                   + parameter ("inner_img", "ImgKnob", "<ImgKnob KnobImage='strip.png'/>")));
    addText ("Self_xml", product (parameter ("again", "Include", "<Include File='Self.xml'/>")));

    EXPECT_EQ (build (product (parameter ("inc", "Include", "<Include File='Inner.xml'/>"))),
               std::vector<Problem> ({ { Kind::unknownType, "inner_knob", "Dial", {} },
                                       { Kind::missingResource, "inner_img", "ImgKnob", "strip.png" } }));

    // Built once, then refused where it would include itself again.
    EXPECT_EQ (build (product (parameter ("outer", "Include", "<Include File='Self.xml'/>"))),
               std::vector<Problem> ({ { Kind::refusedInclude, "again", "Include", "Self.xml" } }));
}

TEST_F (BuildProblemTest, IncludesAndControlsAreBoundedInDepthAndNumber)
{
    // A chain of twenty descriptions, each including the next.
    for (int i = 0; i < 20; ++i)
        addText ("Chain" + juce::String (i) + "_xml",
                 product (parameter ("next" + juce::String (i), "Include", "<Include File='Chain" + juce::String (i + 1) + ".xml'/>")));

    EXPECT_EQ (build (product (parameter ("inc", "Include", "<Include File='Chain0.xml'/>"))),
               std::vector<Problem> ({ { Kind::includeLimit, "next7", "Include", "Chain8.xml", "more than 8 levels of includes" } }));

    // A fan: ten includes of a description that includes ten leaves.
    juce::String leaves, fan;

    for (int i = 0; i < 10; ++i)
    {
        leaves << parameter ("leaf" + juce::String (i), "Include", "<Include File='Leaf.xml'/>");
        fan << parameter ("fan" + juce::String (i), "Include", "<Include File='Fan.xml'/>");
    }

    addText ("Leaf_xml", product (parameter ("lbl", "Label", "<Label>x</Label>")));
    addText ("Fan_xml", product (leaves));
    const auto fanned = build (product (fan));
    ASSERT_FALSE (fanned.empty());
    EXPECT_EQ (fanned.front(), (Problem { Kind::includeLimit, "leaf8", "Include", "Leaf.xml", "more than 64 included descriptions" }));
    EXPECT_EQ (engine->getComponentLists().includedEngines.size(), 6);   // the sixth fan gets 8 of its leaves

    // Controls beyond the bound are not built, and that is said once.
    juce::MemoryOutputStream many;

    for (int i = 0; i < PluginUI::maximumControls + 5; ++i)
        many << "<Parameter ID='l" << i << "' Type='Label' PosX='1' PosY='1' Width='1' Height='1'><Label/></Parameter>";

    EXPECT_EQ (build (product (many.toUTF8())),
               std::vector<Problem> ({ { Kind::controlLimit, "l10000", "Label", {}, "more than 10000 controls, the rest is not built" } }));
    EXPECT_NE (engine->getChildComponentByID ("l9999"), nullptr);
    EXPECT_EQ (engine->getChildComponentByID ("l10000"), nullptr);
}

TEST_F (BuildProblemTest, DescriptionsAndControlsAreBuiltNoLargerThanTheLimit)
{
    build (product (parameter ("vu", "vuMeter3", "<vuMeter3/>").replace ("Width='100' Height='40'", "Width='20000' Height='99999999'")
                    + parameter ("lbl", "Label", "<Label>x</Label>").replace ("Width='100'", "Width='width+5000'")));

    EXPECT_EQ (engine->getWidth(), 800);
    EXPECT_EQ (engine->getChildComponentByID ("vu")->getBounds(), juce::Rectangle<int> (10, 10, 4096, 4096));
    EXPECT_EQ (engine->getChildComponentByID ("lbl")->getWidth(), 4096);

    build ("<Product Width='20000' Height='-5'><MainWindow/></Product>");
    EXPECT_EQ (engine->getBounds().getWidth(), PluginUI::maximumSide);
    EXPECT_EQ (engine->getBounds().getHeight(), 0);
}

TEST (BuildProblem, DescribesItselfInOneLine)
{
    const std::pair<Problem, const char*> rows[] = {
        { { Kind::unknownType, "knob", "Dial", {} },                          "Dial 'knob': unknown type" },
        { { Kind::missingTypeElement, "btn", "TextButton", {} },              "TextButton 'btn': no <TextButton> element" },
        { { Kind::missingResource, "btn", "SingleImgButton", "gone.png" },    "SingleImgButton 'btn': missing resource 'gone.png'" },
        { { Kind::unreadableResource, "page", "Panel", "wall.png" },          "Panel 'page': unreadable picture 'wall.png'" },
        { { Kind::refusedInclude, "inc", "Include", "Self.xml" },             "Include 'inc': 'Self.xml' would include itself" },
        { { Kind::refusedPicture, "btn", "SingleImgButton", "big.png", "9000 x 9000, more than 4096 on a side" },
          "SingleImgButton 'btn': picture 'big.png' refused: 9000 x 9000, more than 4096 on a side" },
        { { Kind::unreadableFont, "lbl", "Label", "face.ttf" },               "Label 'lbl': 'face.ttf' is no font" },
        { { Kind::unreadableSvg, "svg", "SVGButton", "s.svg", "larger than 2 MB" },
          "SVGButton 'svg': SVG 's.svg' not loaded: larger than 2 MB" },
        { { Kind::unreadableInclude, "inc", "Include", "p.xml", "not XML" },  "Include 'inc': included description 'p.xml' not built: not XML" },
        { { Kind::includeLimit, "inc", "Include", "p.xml", "more than 8 levels of includes" },
          "Include 'inc': 'p.xml' not included: more than 8 levels of includes" },
    };

    for (auto& [problem, text] : rows)
        EXPECT_EQ (problem.describe(), text);
}
