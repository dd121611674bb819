#pragma once

// The framework's on-screen keyboard (KeyboardComponentBase and
// MidiKeyboardComponent) without the rest of its module. That module declares
// the audio processing, audio device and audio file modules as dependencies,
// and linking it compiles all three into the program although the keyboard
// uses none of them. The keyboard's own headers need only the GUI classes and
// the MIDI classes, which are included here first; its sources are compiled
// once, in KeyboardComponents.cpp. The framework's headers have no include
// guards of their own: include this header, never them directly.
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <juce_audio_utils/gui/juce_KeyboardComponentBase.h>
#include <juce_audio_utils/gui/juce_MidiKeyboardComponent.h>
