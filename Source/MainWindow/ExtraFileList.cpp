/*
 * Rebuilds the drop-down list from the catalogue entries that are no product and for which an item
 * text can be made.
 */
#include "MainWindow/ExtraFileList.h"

#include "Platform/Platform.h"
#include "Widgets/OzmCustomComboBox.h"

namespace ExtraFileList
{
void fill (OzmCustomComboBox& list, const juce::Array<FileListStruct>& catalogue)
{
    if (list.isListOpen())
        list.Hide();

    list.items.clear();
    list.selectedText = {};
    list.repaint();
    // The ID -1 keeps this prompt apart from entry indices; MainComponent starts no download for a
    // negative ID.
    list.addItem (Catalogue::selectFileItemText, -1, juce::Colour (0xff808080));

    const auto runsOnMac = Platform::isMacOS();
    juce::String itemText;

    for (const auto& entry : catalogue)
        if (! Catalogue::isProduct (entry, runsOnMac) && Catalogue::extraFileItemText (entry, runsOnMac, itemText))
            list.addItem (itemText, entry.index, juce::Colour());

    if (! list.items.isEmpty())
        list.setSelectedId (list.items.getFirst()->itemId);
}
}
