#pragma once

#include <functional>
#include <juce_graphics/juce_graphics.h>

/**
    The files carried inside the program, looked up by file name: the data
    and the text of a resource. (Pictures go through DescriptionFiles.)

    A resource's name is its file name with every "." turned into "_" and
    every "-" removed ("cancel_w128.png" is cancel_w128_png). Each function
    takes the lookup to use, so that the engine, the rich text view and tests
    can supply resources of their own; builtIn() is the program's own.
*/
namespace EmbeddedResources
{
/** Finds a resource by its resource name: its data and size, or null. */
using Lookup = std::function<const char* (const char* resourceName, int& dataSize)>;

/** The resources compiled into the program. */
Lookup builtIn();

/** The resource name of a file name. */
juce::String nameFor (const juce::String& fileName);

/** The data of the resource the file name names, or null with size 0 when
    there is none (or it is empty, or the lookup is empty). */
const char* data (const Lookup& lookup, const juce::String& fileName, int& size);

/** The resource as text: UTF-8 up to its size or its first zero byte; empty when missing. */
juce::String text (const Lookup& lookup, const juce::String& fileName);
}
