// The framework's keyboard sources, compiled against the headers that
// KeyboardComponents.h includes (see there why not through their module).
#include "Widgets/KeyboardComponents.h"

#include <juce_audio_utils/gui/juce_KeyboardComponentBase.cpp>
#include <juce_audio_utils/gui/juce_MidiKeyboardComponent.cpp>
