#pragma once

#include <juce_core/juce_core.h>
#include "Catalogue/Catalogue.h"

/**
    The extended search over the catalogue and the markup of its results, as
    plain functions: which entries match, the HTML the results view shows, and
    how a clicked results link is read back.
*/
namespace SearchResults
{
/** Target prefix of a results link; the catalogue index follows it. */
inline constexpr const char* downloadLinkPrefix = "#Download=";

/** Heading that starts the results markup. */
inline constexpr const char* heading = "<h4>SEARCH RESULTS</h4>";

/** Replaces &, <, > and " with their entities, so that a catalogue text
    shows as it stands and cannot add tags or links to the markup. */
juce::String escape (const juce::String& text);

/** Positions in `catalogue`, in order, of the entries listed for a search
    text: the title contains the text (letter case ignored), and the entry is
    not an installer, or is a Mac installer while the program runs on macOS. */
juce::Array<int> findMatches (const juce::Array<FileListStruct>& catalogue, const juce::String& text, bool runsOnMacOS);

/** The platform word of an entry's installer line: "macOS" for the Mac,
    else "Linux" for Linux, else "Windows". */
juce::String platformWord (const FileListStruct& entry);

/** The markup of one listed entry: its link and size, for an installer or a
    Linux entry a line with version and platform, and an empty line. */
juce::String entryMarkup (const FileListStruct& entry);

/** The whole results markup: the heading, then the entries at `matches`
    (positions in `catalogue`; others are skipped). Linear in its output. */
juce::String buildMarkup (const juce::Array<FileListStruct>& catalogue, const juce::Array<int>& matches);

/** The catalogue index a clicked link asks to download, or -1 when the target
    is not a download link: it must begin with the prefix, and the text after
    it must be all digits (at least one) for a number below `catalogueSize`. */
int downloadIndexFromLink (const juce::String& target, int catalogueSize);
}
