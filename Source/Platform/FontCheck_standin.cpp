// The trial font open on hosts where the framework draws text with FreeType:
// see Platform.h.

#include "Platform/Platform.h"

#include <limits>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace Platform
{
bool canLoadFont (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<FT_Long>::max())
        return false;

    FT_Library library = nullptr;

    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    const bool opened = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) numBytes, 0, &face) == 0
                         && face != nullptr;

    if (face != nullptr)
        FT_Done_Face (face);

    FT_Done_FreeType (library);
    return opened;
}
}
