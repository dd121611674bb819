/*
 * Runs one input of arbitrary bytes through the code that reads outside data. Text inputs are
 * turned into a string first, and pictures are read from the raw bytes. When a first parse
 * succeeds, its result is passed on to the functions that would use it next, so that odd but
 * accepted values are tried as well. Return values are dropped, except that a decoded picture is
 * compared with its header.
 */
#include "FuzzEntryPoints.h"

#include "Catalogue/Catalogue.h"
#include "MainWindow/TileGrid.h"
#include "Catalogue/InstalledAppScanner.h"
#include "Common/SafeXml.h"
#include "Network/PictureData.h"
#include "UIEngine/LayoutExpression.h"
#include "UIEngine/UIDescription.h"

#include <vector>

namespace FuzzEntryPoints
{
namespace
{
    juce::String textOf (const std::uint8_t* data, std::size_t size)
    {
        // The cap of 16,777,216 bytes is applied before the cast, so a huge size cannot turn into
        // a negative int.
        return juce::String::createStringFromData (data, (int) juce::jmin (size, (std::size_t) 1 << 24));
    }
}

int catalogue (const std::uint8_t* data, std::size_t size)
{
    juce::Array<FileListStruct> entries;

    if (Catalogue::parse (textOf (data, size), entries))
    {
        for (auto& entry : entries)
        {
            (void) Catalogue::isProduct (entry, true);

            juce::String itemText;
            (void) Catalogue::extraFileItemText (entry, true, itemText);
            (void) TileGrid::tileBounds (entry.index);
        }

        (void) Catalogue::findAutoInstallEntry (entries, "a", true);
    }

    return 0;
}

int infoPlist (const std::uint8_t* data, std::size_t size)
{
    AppInfo info;

    if (InstalledAppScanner::readInfoPlistText (textOf (data, size), info))
        (void) InstalledAppScanner::isVendorApplication (info);

    return 0;
}

int pictureHeader (const std::uint8_t* data, std::size_t size)
{
    const auto header = PictureData::readHeader (data, size);

    // Decoding stays to small pictures here so that each input runs quickly;
    // the header check itself is what keeps the large ones out.
    if (header.isDecodable() && header.width * header.height <= 512 * 512)
    {
        // Reached by at most 262,144 pixels: 512 by 512 is decoded, 513 by 512 is not. Data that
        // fails to decode is acceptable, but a picture whose size differs from its header would
        // make the limit above meaningless, so it traps.
        const auto image = PictureData::decode (data, size);

        if (image.isValid() && (image.getWidth() != header.width || image.getHeight() != header.height))
            __builtin_trap();
    }

    return 0;
}

int uiDescription (const std::uint8_t* data, std::size_t size)
{
    const auto root = SafeXml::parse (textOf (data, size));

    if (root == nullptr)
        return 0;

    const juce::Rectangle<int> engineBounds (0, 0, 1024, 768);
    const auto tags = UIDescription::platformTags (true);

    // Every element, visited without recursion.
    std::vector<const juce::XmlElement*> pending { root.get() };
    // Carries each expression's result into the next as its previous value, across attributes and
    // elements, so the outcome depends on the order of the visit.
    int last = 0;

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();

        for (int i = 0; i < element->getNumAttributes(); ++i)
        {
            const auto& value = element->getAttributeValue (i);

            (void) UIDescription::readInt (value);
            (void) UIDescription::readDouble (value);
            (void) UIDescription::parseColour (value);
            (void) UIDescription::parseShadow (value);
            (void) UIDescription::resourceName (value);
            (void) UIDescription::passesRestriction (value, value, tags);
            last = LayoutExpression::evaluatePosition (value, LayoutExpression::Axis::horizontal, engineBounds, last);
            last = LayoutExpression::evaluateSize (value, LayoutExpression::Axis::vertical, engineBounds, last);
        }

        (void) UIDescription::findChildIgnoringCase (*element, "MainWindow");

        // The pointers stay valid because root owns the whole tree until the function returns.
        for (auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return 0;
}
}
