#include "Resources/EmbeddedResources.h"

#include <BinaryData.h>

// Kept apart from the lookups so that code built without the program's
// resources (the fuzz targets) can use them with a lookup of its own.
namespace EmbeddedResources
{
Lookup builtIn()
{
    return [] (const char* name, int& size) { return BinaryData::getNamedResource (name, size); };
}
}
