// The trial font open on macOS, where the framework reads fonts with Core
// Graphics and Core Text: see Platform.h.

#include "Platform/Platform.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#import <CoreGraphics/CoreGraphics.h>
#import <CoreText/CoreText.h>

namespace Platform
{
bool canLoadFont (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<CFIndex>::max())
        return false;

    // The font data is handed over in a copy of its own, freed by Core
    // Foundation once the last object that uses it has gone, whenever that is.
    auto* copy = static_cast<UInt8*> (std::malloc (numBytes));

    if (copy == nullptr)
        return false;

    std::memcpy (copy, data, numBytes);
    auto cfData = CFDataCreateWithBytesNoCopy (kCFAllocatorDefault, copy, (CFIndex) numBytes, kCFAllocatorMalloc);

    if (cfData == nullptr)
    {
        std::free (copy);
        return false;
    }

    // The same steps as the framework's loader (a data provider, a graphics
    // font, a Core Text font made from it), without registering the font.
    auto provider = CGDataProviderCreateWithCFData (cfData);
    CFRelease (cfData);

    if (provider == nullptr)
        return false;

    auto graphicsFont = CGFontCreateWithDataProvider (provider);
    CGDataProviderRelease (provider);

    if (graphicsFont == nullptr)
        return false;

    auto textFont = CTFontCreateWithGraphicsFont (graphicsFont, 12.0, nullptr, nullptr);
    CGFontRelease (graphicsFont);

    if (textFont == nullptr)
        return false;

    CFRelease (textFont);
    return true;
}
}
