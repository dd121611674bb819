/*
 * Runs UTF-8 XML through expat and builds a juce::XmlElement tree from its callbacks. A parse owns
 * one parser and one TreeBuilder; the static handlers get the builder as user data and forward to
 * it. Children wait in the open element's frame and are linked when that element closes. Once the
 * builder has failed, later callbacks build nothing, and parse returns null with a reason instead
 * of the partial tree.
 */
#include "Common/SafeXml.h"

#include <expat.h>
#include <cstring>
#include <limits>
#include <vector>

namespace SafeXml
{
namespace
{
    /** Builds the element tree from expat's events, one open element per stack frame. */
    class TreeBuilder
    {
    public:
        explicit TreeBuilder (XML_Parser p) : parser (p) {}

        std::unique_ptr<juce::XmlElement> takeRoot()
        {
            return failed ? nullptr : std::move (root);
        }

        bool hasFailed() const noexcept { return failed; }

        static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            static_cast<TreeBuilder*> (userData)->open (name, attributes);
        }

        static void XMLCALL endElement (void* userData, const XML_Char*)
        {
            static_cast<TreeBuilder*> (userData)->close();
        }

        static void XMLCALL characterData (void* userData, const XML_Char* text, int length)
        {
            auto& self = *static_cast<TreeBuilder*> (userData);

            // expat may deliver one run of text in several calls, so the pieces are collected here
            // and become an element only at the next tag or CDATA boundary.
            if (length > 0 && ! self.stack.empty())
                (self.inCdata ? self.cdata : self.text).append (text, (size_t) length);
        }

        static void XMLCALL startCdata (void* userData)
        {
            auto& self = *static_cast<TreeBuilder*> (userData);
            // Text before the section is added first to keep document order: text a, a CDATA
            // section b and then text c give three text elements in that order.
            self.flushText();
            self.inCdata = true;
            self.cdata.clear();
        }

        static void XMLCALL endCdata (void* userData)
        {
            auto& self = *static_cast<TreeBuilder*> (userData);
            self.inCdata = false;

            // A CDATA section is a text element of its own, kept even when blank.
            self.addText (self.cdata);
            self.cdata.clear();
        }

        /** Any entity declaration, internal or external, general or parameter: refused. */
        static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                               const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
        {
            static_cast<TreeBuilder*> (userData)->fail();
        }

    private:
        struct Frame
        {
            juce::XmlElement* element;                                // owned by its parent's frame, or by root
            std::vector<std::unique_ptr<juce::XmlElement>> children;  // linked into element on close
        };

        void fail()
        {
            if (! failed)
            {
                failed = true;
                // XML_FALSE makes the stop final, but expat may still deliver some callbacks
                // afterwards, which is why the building methods test failed.
                XML_StopParser (parser, XML_FALSE);
            }
        }

        bool countItems (int n)
        {
            // Subtracting avoids an overflowing sum, since items never exceeds maximumItems. With
            // 999998 counted, an element with two attributes asks for 3, more than the 2 left, and
            // is refused.
            if (n > maximumItems - items)
            {
                fail();
                return false;
            }

            items += n;
            return true;
        }

        void open (const XML_Char* name, const XML_Char** attributes)
        {
            if (failed)
                return;

            // The stack holds the elements already open, so the 256th level passes and the 257th
            // fails. A root with an empty stack means the document element has already closed.
            if ((int) stack.size() >= maximumDepth || (root != nullptr && stack.empty()))
            {
                fail();
                return;
            }

            int numAttributes = 0;

            while (attributes[2 * numAttributes] != nullptr)
                ++numAttributes;

            if (! countItems (1 + numAttributes))
                return;

            // Text read so far belongs to the parent and precedes this element, so it must be
            // added before the element is pushed.
            flushText();

            auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

            // expat has already refused duplicate attribute names.
            for (int i = 0; i < numAttributes; ++i)
                element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attributes[2 * i])),
                                       juce::String::fromUTF8 (attributes[2 * i + 1]));

            // The frame keeps a plain pointer because ownership moves to root or to the parent's
            // frame; the move leaves the element's address unchanged.
            auto* raw = element.get();

            if (stack.empty())
                root = std::move (element);
            else
                stack.back().children.push_back (std::move (element));

            stack.push_back ({ raw, {} });
        }

        void close()
        {
            if (failed || stack.empty())
                return;

            flushText();

            // Prepending in reverse keeps document order without walking the
            // child list once per child.
            auto& frame = stack.back();

            // For children a, b, c the loop prepends c, then b, then a. release hands each one to
            // the element; children not yet linked are freed by their frame if parsing stops.
            for (auto it = frame.children.rbegin(); it != frame.children.rend(); ++it)
                frame.element->prependChildElement (it->release());

            stack.pop_back();
        }

        /** Ends the current text run: one text element unless it is white space only. */
        void flushText()
        {
            if (text.empty())
                return;

            const auto content = juce::String::fromUTF8 (text.data(), (int) text.size());
            // Cleared even when the run is blank and dropped, or its white space would lead the
            // next run.
            text.clear();

            if (content.containsNonWhitespaceChars())
                addText (content);
        }

        void addText (const std::string& utf8)
        {
            addText (juce::String::fromUTF8 (utf8.data(), (int) utf8.size()));
        }

        void addText (const juce::String& content)
        {
            if (failed || stack.empty() || ! countItems (1))
                return;

            stack.back().children.emplace_back (juce::XmlElement::createTextElement (content));
        }

        XML_Parser parser;
        std::unique_ptr<juce::XmlElement> root;
        std::vector<Frame> stack;
        std::string text, cdata;
        bool inCdata = false, failed = false;
        int items = 0;
    };

    struct ParserDeleter
    {
        void operator() (XML_ParserStruct* p) const noexcept { XML_ParserFree (p); }
    };
}

std::unique_ptr<juce::XmlElement> parse (const char* utf8, size_t numBytes, juce::String* whyRefused)
{
    // whyRefused is written only on refusal; a successful parse leaves the caller's string as it
    // was.
    auto refuse = [whyRefused] (const juce::String& why)
    {
        if (whyRefused != nullptr)
            *whyRefused = why;

        return std::unique_ptr<juce::XmlElement>();
    };

    if (utf8 == nullptr || numBytes == 0)
        return refuse ("no text");

    // XML_Parse takes its length as an int; the bound also keeps the int casts in TreeBuilder in
    // range.
    if (numBytes > (size_t) std::numeric_limits<int>::max())
        return refuse ("too long");

    // The text arrives already decoded, so its bytes are UTF-8 whatever its
    // declaration says.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return refuse ("no parser");

    TreeBuilder builder (parser.get());

    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), TreeBuilder::startElement, TreeBuilder::endElement);
    XML_SetCharacterDataHandler (parser.get(), TreeBuilder::characterData);
    XML_SetCdataSectionHandler (parser.get(), TreeBuilder::startCdata, TreeBuilder::endCdata);
    XML_SetEntityDeclHandler (parser.get(), TreeBuilder::entityDeclaration);

    // Nothing outside the document is ever read: no external DTD subset, no
    // parameter entities, and no handler that could load an external entity.
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    // XML_TRUE marks the text as complete, so an element left open is reported as an error.
    const auto status = XML_Parse (parser.get(), utf8, (int) numBytes, XML_TRUE);

    // Checked before the status, because a stopped parser also reports an error and its message
    // would hide the real reason.
    if (builder.hasFailed())
        return refuse ("refused: an entity declaration, nesting deeper than " + juce::String (maximumDepth)
                       + " levels or more than " + juce::String (maximumItems) + " items");

    // expat counts columns from 0 and lines from 1, so only the column gets 1 added.
    if (status != XML_STATUS_OK)
        return refuse ("line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser.get()))
                       + ", column " + juce::String ((juce::int64) XML_GetCurrentColumnNumber (parser.get()) + 1)
                       + ": " + juce::String (XML_ErrorString (XML_GetErrorCode (parser.get()))));

    return builder.takeRoot();
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String* whyRefused)
{
    const auto* utf8 = text.toRawUTF8();
    return parse (utf8, std::strlen (utf8), whyRefused);
}
}
