#pragma once

#include <cstddef>
#include <cstdint>

/**
    What each fuzz target does with one input. The libFuzzer programs call
    these, and the normal test suite runs the kept inputs through them too.
    Each returns 0; a fault shows as a crash or a sanitizer report.
*/
namespace FuzzEntryPoints
{
/** A catalogue reply through the catalogue's reply handling. */
int catalogue (const std::uint8_t* data, std::size_t size);

/** A property list's text through the installed-application reading. */
int infoPlist (const std::uint8_t* data, std::size_t size);

/** Picture data through the header check and, when the header allows it, the decoders. */
int pictureHeader (const std::uint8_t* data, std::size_t size);

/** A UI description through the parser and the readers of its attributes and layout expressions. */
int uiDescription (const std::uint8_t* data, std::size_t size);
}
