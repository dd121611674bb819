#pragma once

#include <functional>
#include "Widgets/KeyboardComponents.h"

/**
    An on-screen piano keyboard that plays and shows notes as
    juce::MidiKeyboardComponent does, with three additions:

    - its own drawing of the keys (a gradient on the white keys, rounded black
      keys with a highlight), switched off with customLook;
    - coloured overlay rectangles attached to chosen notes;
    - pop-up-menu clicks (right button, or Control held) never play a note:
      their release reports the note under the mouse, or -1, to onRightClick.

    Runs on the message thread.
*/
class MidiKeyboardWithOverlays : public juce::MidiKeyboardComponent
{
public:
    /** A coloured rectangle drawn over one note's key. */
    struct NoteOverlay
    {
        int note = 0;                           ///< MIDI note number
        juce::Rectangle<float> area;            ///< in keyboard coordinates
        juce::Colour colour;                    ///< transparent black: the default colour of the key's kind
    };

    MidiKeyboardWithOverlays (juce::MidiKeyboardState& state, juce::KeyboardComponentBase::Orientation orientation);

    /** Called on the release of a pop-up-menu click with the note under the
        mouse, or -1 when the point lies on no key. */
    std::function<void (int note)> onRightClick;

    /** True: keys are drawn with this keyboard's own look; false: as the base class draws them. */
    bool customLook = true;

    /** Overlays, searched in order: only the first record of a note is drawn.
        Repaint the keyboard after changing them. */
    juce::Array<NoteOverlay> overlays;

    /** Colours of overlays whose own colour is transparent black. */
    juce::Colour whiteOverlayColour { 0x80FF0000 };
    juce::Colour blackOverlayColour { 0x80FFFF00 };

    /** Adds an overlay record (after those already there). */
    void addOverlay (int note, juce::Rectangle<float> area, juce::Colour colour = {});

    /** Removes every overlay record of a note. */
    void removeOverlays (int note);

    /** Removes every overlay record. */
    void clearOverlays();

    /** The note under a point in keyboard coordinates, or -1 when the point
        lies outside the keys (on a scroll button, beside the range). */
    int getNoteAt (juce::Point<float> position);

    /** The first overlay record of a note, or null. */
    const NoteOverlay* findOverlay (int note) const;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour noteFillColour) override;

private:
    void drawOverlay (int midiNoteNumber, juce::Graphics& g, juce::Colour defaultColour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboardWithOverlays)
};
