// The trial font open on macOS, where the framework reads fonts with Core
// Text: see Platform.h.

#include "Platform/Platform.h"

#import <CoreText/CoreText.h>

namespace Platform
{
bool canLoadFont (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return false;

    auto cfData = CFDataCreate (kCFAllocatorDefault, static_cast<const UInt8*> (data), (CFIndex) numBytes);

    if (cfData == nullptr)
        return false;

    auto descriptor = CTFontManagerCreateFontDescriptorFromData (cfData);
    CFRelease (cfData);

    if (descriptor == nullptr)
        return false;

    CFRelease (descriptor);
    return true;
}
}
