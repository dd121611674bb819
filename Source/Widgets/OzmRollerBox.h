#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    A one-line box that steps to its next entry on every click, wrapping round
    after the last, and shows a cycle symbol at its left beside the entry text.

    A press that moves more than dragTolerance pixels before its release is not
    a click. setSelectedId changes the shown entry without calling onSelect.

    Message thread only.
*/
class OzmRollerBox : public juce::Component
{
public:
    /** One entry: its text, identifier and a value the box keeps for its owner. */
    struct ItemEntry
    {
        juce::String text;
        int id = 0;
        juce::var value;
    };

    OzmRollerBox();

    /** Appends an entry (without repainting). */
    void addItem (const juce::String& text, int id, juce::var value);

    /** Shows the last entry with this identifier and repaints; no callback.
        Returns false (leaving the shown entry) when no entry has it. */
    bool setSelectedId (int id);

    /** The identifier of the shown entry, or 0 when the index is out of range. */
    int getSelectedId() const noexcept;

    /** The cycle symbol: two arrows chasing each other round a ring, in a
        1024-unit design square. */
    static juce::Path createCycleIcon();

    /** The square the cycle symbol is fitted into for a box of this height. */
    static juce::Rectangle<float> getIconArea (int height) noexcept;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    //==============================================================================
    juce::Array<ItemEntry> items;
    int selectedIndex = 0;
    juce::Colour backgroundColour { 0xFF000000 };
    juce::Colour textColour { 0xFFFFFFFF };

    /** Receives the identifier of the entry stepped to by a click. */
    std::function<void (int id)> onSelect;

    int dragTolerance = 2;
    bool clickPending = false;
    juce::Path cycleIcon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OzmRollerBox)
};
