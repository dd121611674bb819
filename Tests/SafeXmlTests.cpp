#include <gtest/gtest.h>

#include "Common/SafeXml.h"

// The one parser for XML from outside the program: the shapes that once got
// past a screening in front of the framework's recursive parser, entity
// declarations of every kind, the nesting and size limits, and the text
// rules the callers rely on.

namespace
{
juce::String repeated (const juce::String& text, int times)
{
    // Built as std::string: appending to a juce::String measures it each time.
    const auto piece = text.toStdString();
    std::string result;
    result.reserve (piece.size() * (size_t) times);

    for (int i = 0; i < times; ++i)
        result += piece;

    return juce::String::fromUTF8 (result.data(), (int) result.size());
}

juce::String nested (int depth, const juce::String& inner = {}, const juce::String& closing = "</a>")
{
    return repeated ("<a x=\"1 > 0\">", depth) + inner + repeated (closing, depth);
}
}

TEST (SafeXml, HostileShapesAreRefusedOrParsedSafely)
{
    struct Case { const char* what; juce::String text; bool parsed; };

    const std::vector<Case> cases {
        // Quotes in closing tags: the framework took each '>' inside them as the tag's end.
        { "100,000 levels with quoted closing tags", nested (100000, {}, "</a \">\">"), false },
        { "quoted closing tags within the limit", nested (3, "t", "</a>"), true },
        { "a DOCTYPE with an unbalanced bracket hiding an entity",
          "<!DOCTYPE a [ ]] <!ENTITY e \"<b/>\"> ]><a>&e;</a>", false },
        { "a comment holding '>' and tags", "<a><!-- > <b> </a> --><c/></a>", true },
        { "a CDATA section holding '>' and tags", "<a><![CDATA[ > </a> <b> ]]><c/></a>", true },
        { "processing instructions holding '>' and tags", "<?xml version=\"1.0\"?><?pi > </a>?><a><?pi <b>?></a>", true },
        { "100,000 levels of nesting", nested (100000), false },
        { "nested entity expansion",
          "<!DOCTYPE a [<!ENTITY a \"xxxxxxxx\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><a>&c;</a>", false },
        { "an internal entity", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", false },
        { "an external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>", false },
        { "a parameter entity", "<!DOCTYPE a [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><a>&e;</a>", false },
        { "an unparsed entity", "<!DOCTYPE a [<!NOTATION n SYSTEM \"n\"><!ENTITY e SYSTEM \"x\" NDATA n>]><a/>", false },
        { "an undeclared entity", "<a>&nbsp;</a>", false },
        { "a document type without entities", "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", true },
        { "a property list's external document type",
          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"><plist/>", true },
        { "unclosed elements", "<a><b></a>", false },
        { "text after the document element", "<a/><b/>", false },
        { "no document element", "just text", false },
        { "empty text", "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SafeXml::parse (c.text) != nullptr, c.parsed) << c.what;
}

TEST (SafeXml, NestingAndSizeLimits)
{
    EXPECT_NE (SafeXml::parse (nested (SafeXml::maximumDepth)), nullptr);
    EXPECT_EQ (SafeXml::parse (nested (SafeXml::maximumDepth + 1)), nullptr);

    // Comments, character data and processing instructions add no depth; an
    // empty element is one level deeper than its parent.
    EXPECT_NE (SafeXml::parse (nested (SafeXml::maximumDepth, "<!-- <c><c> --><![CDATA[<c>]]><?pi <c>?>")), nullptr);
    EXPECT_NE (SafeXml::parse (nested (SafeXml::maximumDepth - 1, "<b/><b />")), nullptr);
    EXPECT_EQ (SafeXml::parse (nested (SafeXml::maximumDepth, "<b/>")), nullptr);

    // Elements, attributes and text runs count together against one limit.
    const auto wide = [] (int n) { return "<a>" + repeated ("<b/>", n - 1) + "</a>"; };
    EXPECT_NE (SafeXml::parse (wide (SafeXml::maximumItems)), nullptr);
    EXPECT_EQ (SafeXml::parse (wide (SafeXml::maximumItems + 1)), nullptr);
}

TEST (SafeXml, BuildsTheTreeTheCallersExpect)
{
    const auto root = SafeXml::parse (juce::String::fromUTF8 ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                      "<Downloads BaseURL=\"http://h/\" Q='a &amp; &quot;b&quot;'>\r\n"
                                      "  <File CAT=\"1\">  Caf\xc3\xa9 <!-- hidden --> &#x41;&lt;\r\n</File>\n"
                                      "  <News/>\n"
                                      "  <File><![CDATA[ <raw> ]]><![CDATA[ ]]></File>\n"
                                      "</Downloads>"));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Downloads");
    EXPECT_EQ (root->getStringAttribute ("BaseURL"), "http://h/");
    EXPECT_EQ (root->getStringAttribute ("Q"), "a & \"b\"");

    // White space between elements gives no text elements.
    ASSERT_EQ (root->getNumChildElements(), 3);
    auto* first = root->getChildElement (0);
    EXPECT_EQ (first->getTagName(), "File");

    // One text run, comments left out, entities and line ends resolved, the
    // surrounding blanks kept; the declared encoding does not reinterpret the text.
    ASSERT_EQ (first->getNumChildElements(), 1);
    EXPECT_TRUE (first->getFirstChildElement()->isTextElement());
    EXPECT_EQ (first->getAllSubText(), juce::String::fromUTF8 ("  Caf\xc3\xa9  A<\n"));

    EXPECT_EQ (root->getChildElement (1)->getTagName(), "News");

    // Each CDATA section is a text element of its own, a blank one included.
    auto* third = root->getChildElement (2);
    ASSERT_EQ (third->getNumChildElements(), 2);
    EXPECT_EQ (third->getChildElement (0)->getText(), " <raw> ");
    EXPECT_EQ (third->getChildElement (1)->getText(), " ");

    // Many children keep their document order.
    const auto many = SafeXml::parse ("<a>" + repeated ("<b/>", 5) + "<c/>x<d/></a>");
    ASSERT_NE (many, nullptr);
    juce::StringArray tags;

    for (auto* child : many->getChildIterator())
        tags.add (child->isTextElement() ? "#" + child->getText() : child->getTagName());

    EXPECT_EQ (tags.joinIntoString (","), "b,b,b,b,b,c,#x,d");
}
