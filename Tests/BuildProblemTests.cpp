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

TEST (BuildProblem, DescribesItselfInOneLine)
{
    const std::pair<Problem, const char*> rows[] = {
        { { Kind::unknownType, "knob", "Dial", {} },                          "Dial 'knob': unknown type" },
        { { Kind::missingTypeElement, "btn", "TextButton", {} },              "TextButton 'btn': no <TextButton> element" },
        { { Kind::missingResource, "btn", "SingleImgButton", "gone.png" },    "SingleImgButton 'btn': missing resource 'gone.png'" },
        { { Kind::unreadableResource, "page", "Panel", "wall.png" },          "Panel 'page': unreadable picture 'wall.png'" },
        { { Kind::refusedInclude, "inc", "Include", "Self.xml" },             "Include 'inc': 'Self.xml' would include itself" },
    };

    for (auto& [problem, text] : rows)
        EXPECT_EQ (problem.describe(), text);
}
