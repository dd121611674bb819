/*
 * Vets what a UI description names before it is used, in three separate paths. A picture's header
 * is read first, so an oversized one is turned away without being decoded. Font bytes have their
 * table directory checked, then go to the platform's own test, and only then to the framework's
 * loader. An SVG document is parsed, walked into a flat list of nodes, stripped of pictures and
 * outside links, and searched for loops over its nodes and references. A refusal comes back as an
 * outcome, a null typeface or a null document with a reason.
 */
#include "Resources/DescriptionFiles.h"

#include <map>
#include <vector>

#include "Common/SafeXml.h"
#include "Network/PictureData.h"
#include "Platform/Platform.h"

namespace DescriptionFiles
{
//==============================================================================
juce::String Picture::whyRefused() const
{
    // Other outcomes give an empty string, so a caller may ask without looking at the outcome
    // first.
    if (outcome != PictureOutcome::tooLarge)
        return {};

    return juce::String (width) + " x " + juce::String (height) + ", more than "
         + juce::String (PictureData::maximumSide) + " on a side";
}

Picture decodePicture (const void* data, size_t numBytes)
{
    Picture picture;
    const auto header = PictureData::readHeader (data, numBytes);
    picture.width = header.width;
    picture.height = header.height;

    // Both parts are needed: the header must be undecodable and a side must exceed the limit. A
    // header that is undecodable with both sides within the limit goes on to decode(), and the
    // validity of that image decides the outcome.
    if (header.format != PictureData::Format::unknown && ! header.isDecodable()
         && (header.width > PictureData::maximumSide || header.height > PictureData::maximumSide))
    {
        picture.outcome = PictureOutcome::tooLarge;
        return picture;
    }

    picture.image = PictureData::decode (data, numBytes);
    picture.outcome = picture.image.isValid() ? PictureOutcome::decoded : PictureOutcome::unreadable;
    return picture;
}

//==============================================================================
namespace
{
    // Reads four bytes with no bounds check, so the caller must have made sure they exist. The
    // casts come before the shifts because a byte would otherwise be promoted to signed int, and a
    // high first byte shifted by 24 would reach the sign bit.
    juce::uint32 bigEndian32 (const juce::uint8* p) noexcept
    {
        return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3];
    }

    juce::uint32 bigEndian16 (const juce::uint8* p) noexcept
    {
        return ((juce::uint32) p[0] << 8) | (juce::uint32) p[1];
    }

    /** One font's table directory at offset: a known version tag, at least
        one table, and every table record and table within the data. */
    bool isTableDirectory (const juce::uint8* p, size_t size, size_t offset) noexcept
    {
        // The first test keeps size - offset from wrapping around below zero; 12 bytes are the
        // fixed header in front of the table records.
        if (offset > size || size - offset < 12)
            return false;

        const auto version = bigEndian32 (p + offset);

        if (version != 0x00010000u && version != 0x4f54544fu /* OTTO */
             && version != 0x74727565u /* true */ && version != 0x74797031u /* typ1 */)
            return false;

        const auto numTables = (size_t) bigEndian16 (p + offset + 4);

        // Dividing the space left avoids a product that could overflow. With 200 bytes and offset
        // 0, (200 - 12) / 16 = 11 records fit, so a count of 12 is refused.
        if (numTables == 0 || (size - offset - 12) / 16 < numTables)
            return false;

        for (size_t i = 0; i < numTables; ++i)
        {
            const auto* record = p + offset + 12 + 16 * i;
            // Widened to 64 bits so that the sum below cannot wrap: 0xfffffff0 + 0x20 would be
            // 0x10 in 32 bits and pass. Table offsets count from the start of the data, even
            // within a collection, hence the comparison with the whole size.
            const auto tableOffset = (juce::uint64) bigEndian32 (record + 8);
            const auto tableLength = (juce::uint64) bigEndian32 (record + 12);

            if (tableOffset + tableLength > (juce::uint64) size)
                return false;
        }

        return true;
    }
}

bool isFontFile (const void* data, size_t numBytes)
{
    // Twelve bytes cover the tag and, for a collection, the font count at offset 8.
    if (data == nullptr || numBytes < 12)
        return false;

    const auto* p = static_cast<const juce::uint8*> (data);

    if (bigEndian32 (p) != 0x74746366u /* ttcf */)
        return isTableDirectory (p, numBytes, 0);

    // A collection: its header, then one table directory per font.
    const auto numFonts = (size_t) bigEndian32 (p + 8);

    // Each font has a four-byte offset after the header: 40 bytes leave room for (40 - 12) / 4 = 7
    // fonts at most.
    if (numFonts == 0 || (numBytes - 12) / 4 < numFonts)
        return false;

    for (size_t i = 0; i < numFonts; ++i)
        if (! isTableDirectory (p, numBytes, bigEndian32 (p + 12 + 4 * i)))
            return false;

    return true;
}

juce::Typeface::Ptr loadTypeface (const void* data, size_t numBytes)
{
    // The order matters: canLoadFont() is given only data that has passed isFontFile().
    if (! isFontFile (data, numBytes) || ! Platform::canLoadFont (data, numBytes))
        return {};

    return juce::Typeface::createSystemTypefaceFor (data, numBytes);
}

//==============================================================================
namespace
{
    juce::String tagOf (const juce::XmlElement& e)
    {
        // Dropping the prefix makes <svg:image> count as "image" in the checks below.
        return e.getTagNameWithoutNamespace();
    }

    bool isLinkAttribute (const juce::String& name)
    {
        return name == "href" || name.endsWith (":href");
    }

    /** Every element of the document, with its parent, in document order,
        read without recursion. */
    struct Node
    {
        juce::XmlElement* element;
        int parent;
    };
}

Svg readSvg (const char* utf8, size_t numBytes)
{
    Svg result;
    // Resetting the document keeps the rule that a refused result has none. The lambda moves
    // result away, so its value must be returned at once.
    auto refuse = [&result] (const juce::String& why) { result.document.reset(); result.whyRefused = why; return std::move (result); };

    if (numBytes > maximumSvgBytes)
        return refuse ("larger than " + juce::File::descriptionOfSizeInBytes ((juce::int64) maximumSvgBytes));

    juce::String why;
    result.document = SafeXml::parse (utf8, numBytes, &why);

    if (result.document == nullptr)
        return refuse (why.isNotEmpty() ? "not XML: " + why : juce::String ("not XML"));

    if (tagOf (*result.document) != "svg")
        return refuse ("the root element is <" + result.document->getTagName() + ">, not <svg>");

    // The elements, their depths and the pictures and outside links to drop.
    std::vector<Node> nodes;
    // Runs parallel to nodes, with the root at depth 1.
    std::vector<int> depth;
    std::vector<std::pair<juce::XmlElement*, juce::XmlElement*>> pictures;   // (parent, picture)
    // Several elements may share an id, so every index is kept and the loop search follows all of
    // them.
    std::map<juce::String, std::vector<int>> byId;

    std::vector<std::pair<juce::XmlElement*, int>> pending { { result.document.get(), -1 } };

    while (! pending.empty())
    {
        auto [element, parent] = pending.back();
        pending.pop_back();

        const int index = (int) nodes.size();
        nodes.push_back ({ element, parent });
        // A parent is added to nodes before its children are queued, so its depth is already known
        // here.
        depth.push_back (parent < 0 ? 1 : depth[(size_t) parent] + 1);

        if ((int) nodes.size() > maximumSvgElements)
            return refuse ("more than " + juce::String (maximumSvgElements) + " elements");

        if (depth.back() > maximumSvgDepth)
            return refuse ("nested deeper than " + juce::String (maximumSvgDepth) + " levels");

        if (const auto id = element->getStringAttribute ("id"); id.isNotEmpty())
            byId[id].push_back (index);

        for (auto* child : element->getChildIterator())
        {
            // Pictures are set aside, not queued, so no node points into a subtree that is deleted
            // later. Removing them here would disturb the iteration over the children.
            if (! child->isTextElement() && tagOf (*child) == "image")
                pictures.emplace_back (element, child);
            else if (! child->isTextElement())
                pending.emplace_back (child, index);
        }
    }

    // Pictures add nothing to a shape; none is opened or decoded.
    for (auto& [parent, picture] : pictures)
        parent->removeChildElement (picture, true);

    // The references of each element, links to anything outside the document dropped.
    std::vector<std::vector<int>> references (nodes.size());
    int numReferences = 0;

    for (size_t i = 0; i < nodes.size(); ++i)
    {
        auto& element = *nodes[i].element;
        // Names are collected and removed after the attribute loop, since removing one inside it
        // would shift the indices still to be visited.
        juce::StringArray outsideLinks;

        for (int a = 0; a < element.getNumAttributes(); ++a)
        {
            const auto name = element.getAttributeName (a);
            const auto value = element.getAttributeValue (a);
            juce::StringArray ids;

            if (isLinkAttribute (name))
            {
                if (value.trim().startsWithChar ('#'))
                    ids.add (value.trim().substring (1));
                else
                    outsideLinks.add (name);
            }

            // url(#id) in fills, strokes, clip paths, masks and style.
            for (int from = value.indexOf ("url("); from >= 0; from = value.indexOf (from + 4, "url("))
            {
                // For "url('#grad')" this cuts out "'#grad'", strips the quotes to "#grad", and
                // the id becomes "grad".
                const auto inner = value.substring (from + 4).upToFirstOccurrenceOf (")", false, false).trim().unquoted();

                if (inner.startsWithChar ('#'))
                    ids.add (inner.substring (1));
            }

            for (auto& id : ids)
            {
                // Counted even when no element has the id; such a reference adds no edge below.
                if (++numReferences > maximumSvgReferences)
                    return refuse ("more than " + juce::String (maximumSvgReferences) + " references");

                if (const auto found = byId.find (id); found != byId.end())
                    for (auto target : found->second)
                        references[i].push_back (target);
            }
        }

        for (auto& name : outsideLinks)
            element.removeAttribute (name);
    }

    // An element's parts are drawn with it, and so is what it refers to: a
    // way back through parts and references to where it started is a loop.
    std::vector<std::vector<int>> parts (nodes.size());

    for (size_t i = 1; i < nodes.size(); ++i)
        if (nodes[i].parent >= 0)
            parts[(size_t) nodes[i].parent].push_back ((int) i);

    // A node is onPath while it is on the stack. A finished node has been searched without finding
    // a loop and is not entered again, so two references to one element are fine.
    enum : char { unseen, onPath, finished };
    std::vector<char> state (nodes.size(), unseen);

    for (size_t start = 0; start < nodes.size(); ++start)
    {
        if (state[start] != unseen)
            continue;

        // (node, next edge) pairs: parts first, then references.
        std::vector<std::pair<int, size_t>> stack { { (int) start, 0 } };
        state[start] = onPath;

        while (! stack.empty())
        {
            // These refer into the stack, and emplace_back() below may move its storage. The edge
            // is therefore advanced first, and neither is used after the push.
            auto& [node, edge] = stack.back();
            const auto& own = parts[(size_t) node];
            const auto& refs = references[(size_t) node];

            if (edge < own.size() + refs.size())
            {
                // One counter runs over both lists: with 3 parts and 2 references, edge 4 is
                // refs[1].
                const int next = edge < own.size() ? own[edge] : refs[edge - own.size()];
                ++edge;

                // In <g id="a"><use href="#a"/></g> the <use> is reached from the <g>, which is
                // still on the path when the reference points back to it.
                if (state[(size_t) next] == onPath)
                    return refuse ("a reference leads back to where it stands (<" + tagOf (*nodes[(size_t) next].element)
                                   + " id=\"" + nodes[(size_t) next].element->getStringAttribute ("id") + "\">)");

                if (state[(size_t) next] == unseen)
                {
                    state[(size_t) next] = onPath;
                    stack.emplace_back (next, 0);
                }
            }
            else
            {
                state[(size_t) node] = finished;
                stack.pop_back();
            }
        }
    }

    return result;
}
}
