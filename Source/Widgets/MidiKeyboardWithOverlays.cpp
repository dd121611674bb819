/*
 * Layers overlay rectangles and an alternative key look on top of JUCE's MIDI keyboard, and turns
 * pop-up-menu clicks into a callback. The methods that edit overlays change one ordered array and
 * request a repaint. When the base class paints, it calls the two key-drawing methods, which draw
 * the key first and then look up that note's overlay, so the overlay lands on top of its own key.
 * Mouse events pass to the base class unless the pop-up-menu modifier is set, in which case only
 * the release has an effect.
 */
#include "Widgets/MidiKeyboardWithOverlays.h"

MidiKeyboardWithOverlays::MidiKeyboardWithOverlays (juce::MidiKeyboardState& keyboardState,
                                                    juce::KeyboardComponentBase::Orientation keyboardOrientation)
    : juce::MidiKeyboardComponent (keyboardState, keyboardOrientation)
{
}

void MidiKeyboardWithOverlays::addOverlay (int note, juce::Rectangle<float> area, juce::Colour colour)
{
    overlays.add ({ note, area, colour });
    repaint();
}

// Drops all records of the note in one pass, so an earlier duplicate cannot uncover a later one
// that findOverlay had been skipping.
void MidiKeyboardWithOverlays::removeOverlays (int note)
{
    overlays.removeIf ([note] (const NoteOverlay& o) { return o.note == note; });
    repaint();
}

void MidiKeyboardWithOverlays::clearOverlays()
{
    overlays.clear();
    repaint();
}

int MidiKeyboardWithOverlays::getNoteAt (juce::Point<float> position)
{
    // The base class already finds no note outside the keyboard itself (on the
    // scroll buttons, which are children) and remaps vertical orientations.
    return getNoteAndVelocityAtPosition (position).note;
}

// A linear search from the front, run once for each key drawn. The pointer refers into the
// overlays array, so it must not be kept across a call that adds or removes records.
const MidiKeyboardWithOverlays::NoteOverlay* MidiKeyboardWithOverlays::findOverlay (int note) const
{
    for (auto& overlay : overlays)
        if (overlay.note == note)
            return &overlay;

    return nullptr;
}

//==============================================================================
// Ordinary clicks go to the base class, which keeps the note-under-mouse
// tracking; pop-up-menu clicks never reach it, so they play nothing.

void MidiKeyboardWithOverlays::mouseMove (const juce::MouseEvent& e)
{
    juce::MidiKeyboardComponent::mouseMove (e);
}

void MidiKeyboardWithOverlays::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::MidiKeyboardComponent::mouseDown (e);
}

void MidiKeyboardWithOverlays::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::MidiKeyboardComponent::mouseDrag (e);
}

// The modifier test matches the one in mouseDown and mouseDrag, so the base class sees press, drag
// and release of the same click, and no release without its press.
void MidiKeyboardWithOverlays::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
    {
        juce::MidiKeyboardComponent::mouseUp (e);
        return;
    }

    // The event is converted to this component's coordinates first, because getNoteAt expects a
    // point in keyboard coordinates.
    if (onRightClick != nullptr)
        onRightClick (getNoteAt (e.getEventRelativeTo (this).position));
}

//==============================================================================
void MidiKeyboardWithOverlays::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                              bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // Goes underneath the base class drawing, which adds the pressed and hover tints, the text and
    // the dividing lines over it. The margin of 2 on each side keeps the gradient off the key's
    // edges; jmax stops a key narrower than 4 from giving a negative size.
    if (customLook)
    {
        const auto white = findColour (whiteNoteColourId);
        g.setGradientFill (juce::ColourGradient (white.darker (0.4f), 0.0f, 0.0f,
                                                 white, 0.0f, area.getHeight(), false));
        g.fillRect (area.getX() + 2.0f, area.getY() + 2.0f,
                    juce::jmax (area.getWidth() - 4.0f, 0.0f), juce::jmax (area.getHeight() - 4.0f, 0.0f));
    }

    juce::MidiKeyboardComponent::drawWhiteNote (midiNoteNumber, g, area, isDown, isOver, lineColour, textColour);
    drawOverlay (midiNoteNumber, g, whiteOverlayColour);
}

void MidiKeyboardWithOverlays::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                              bool isDown, bool isOver, juce::Colour noteFillColour)
{
    // Unlike the white keys, the custom look here replaces the base class drawing, so it has to
    // apply the pressed and hover tints itself.
    if (customLook)
    {
        auto c = noteFillColour;

        if (isDown)  c = c.overlaidWith (findColour (keyDownOverlayColourId));
        if (isOver)  c = c.overlaidWith (findColour (mouseOverKeyOverlayColourId));

        g.setColour (c);
        g.fillRoundedRectangle (area, 4.0f);

        // A pressed key loses its highlight and gets an outline in the untinted colour, which
        // makes it look flat.
        if (isDown)
        {
            g.setColour (noteFillColour);
            g.drawRoundedRectangle (area, 4.0f, 1.0f);
        }
        else
        {
            const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
            juce::Rectangle<float> highlight;

            // The highlight leaves a strip free at the key's front end, so its place depends on
            // the orientation. A horizontal key 20 wide and 100 high gets one 13 wide, 3.5 in from
            // the left, and 87.5 high from the top.
            switch (getOrientation())
            {
                case horizontalKeyboard:
                    highlight = { x + 0.175f * w, y, juce::jmax (w - 0.35f * w, 0.0f), 0.875f * h };
                    break;
                case verticalKeyboardFacingLeft:
                    highlight = { x + w - 0.875f * w, y + 0.175f * h, 0.875f * w, juce::jmax (h - 0.35f * h, 0.0f) };
                    break;
                case verticalKeyboardFacingRight:
                default:
                    highlight = { x, y + 0.175f * h, 0.875f * w, juce::jmax (h - 0.35f * h, 0.0f) };
                    break;
            }

            g.setGradientFill (juce::ColourGradient (c, 0.0f, 0.0f, c.brighter (0.4f), 0.0f, area.getHeight(), false));
            g.fillRoundedRectangle (highlight, 3.0f);
        }
    }
    else
    {
        juce::MidiKeyboardComponent::drawBlackNote (midiNoteNumber, g, area, isDown, isOver, noteFillColour);
    }

    drawOverlay (midiNoteNumber, g, blackOverlayColour);
}

void MidiKeyboardWithOverlays::drawOverlay (int midiNoteNumber, juce::Graphics& g, juce::Colour defaultColour)
{
    if (auto* overlay = findOverlay (midiNoteNumber))
    {
        // A colour of zero alpha and zero RGB means "not set", so such an overlay takes the
        // default that the caller passed for a white or a black key.
        g.setColour (overlay->colour.getARGB() == 0 ? defaultColour : overlay->colour);
        g.fillRect (overlay->area);
    }
}
