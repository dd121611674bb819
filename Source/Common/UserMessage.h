#pragma once

#include <juce_core/juce_core.h>

/**
    A message the model has for the user: what it says and how urgent it is.
    The model never shows it; the interface chooses how (the in-window dialog
    maps each kind to one of its own), and the automatic-install mode writes
    its text to standard error.
*/
struct UserMessage
{
    enum class Kind
    {
        plain,          ///< shown until closed
        selfClosing,    ///< closes by itself after a moment
        error,          ///< an error, shown until closed
        question        ///< asks for OK or Cancel
    };

    Kind kind = Kind::plain;
    juce::String title, text;

    bool operator== (const UserMessage& other) const
    {
        return kind == other.kind && title == other.title && text == other.text;
    }
};
