#pragma once

#include <juce_core/juce_core.h>
#include "Catalogue/Catalogue.h"

class OzmCustomComboBox;

/** The drop-down list of the catalogue's extra files (everything that has no tile). */
namespace ExtraFileList
{
/** Fills the list from the catalogue: a first "-- Select file to download --"
    item, then one item per listed extra file with its entry's index as its
    ID; the first item is selected. An open list is closed first. */
void fill (OzmCustomComboBox& list, const juce::Array<FileListStruct>& catalogue);
}
