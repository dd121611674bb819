#pragma once

#include <functional>
#include <juce_core/juce_core.h>

/**
    The page files of the embedded web view, made without a view.

    A page carried inside the program is read, every picture its img tags name
    is inlined as a data: URI, and the result is written, with "\r\n" line
    ends, to a fresh file named by a random identifier in a private folder of
    the temporary directory. The web view then shows that file.
*/
namespace WebPageFile
{
/** Looks up an embedded resource by name: returns its data and sets its size,
    or returns null with size 0. */
using ResourceLookup = std::function<const char* (const char* resourceName, int& dataSize)>;

/** The largest page or picture read; larger ones count as missing. */
constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

/** The folder of the page files: the temporary directory's
    Brindlemoor/Tarnwick/WebBrowserContents/, with its trailing "/". */
juce::String getTempPath();

/** True for a name that may be read: not empty, no ".." anywhere in it and not
    an absolute path (nor one starting at the home folder). */
bool isSafeName (const juce::String& name);

/** The bytes of a page or picture: the embedded resource named after the part
    of name after its last "/" (every "." becoming "_", then every "-" removed);
    failing that the file name below resourceFolder when it exists and is not a
    folder. Empty for an unsafe name, a missing one, or one larger than
    maxFileBytes. */
juce::MemoryBlock fileToData (const juce::String& name, const ResourceLookup& lookup, const juce::File& resourceFolder);

/** The folder files are read from when they are not embedded:
    ../../Source/Resources/ from the current working directory. */
juce::File defaultResourceFolder();

/** Where one img tag names its picture. */
struct PictureReference
{
    int start = 0;            ///< index of the source text's first character in the page
    int length = 0;           ///< length of the source text
    juce::String source;      ///< the source text, without quotes
};

/** Every src attribute of every img tag (tag and attribute names in any
    letter case; values in double quotes, single quotes or bare), in page
    order. One pass over the text, no recursion. */
juce::Array<PictureReference> findPictureReferences (const juce::String& page);

/** True when the source ends, in any letter case, with .png, .jpg, .jpeg, .webp or .gif. */
bool hasPictureEnding (const juce::String& source);

/** The data: URI of a picture ("data:image/" + its extension as written +
    ";base64," + standard Base64), or empty when the source does not end, in
    any letter case, with .png, .jpg, .jpeg, .webp or .gif, or its data is empty. */
juce::String dataUriFor (const juce::String& source, const juce::MemoryBlock& data);

/** The page with the source of each picture that can be found replaced, where
    its tag names it, by its data: URI; other sources stay as written. */
juce::String inlinePictures (const juce::String& page, const std::function<juce::MemoryBlock (const juce::String&)>& dataFor);

/** The text with every line end ("\r\n", "\n" or a lone "\r") written as "\r\n". */
juce::String withCrLfLineEnds (const juce::String& text);

/** Writes the page text (UTF-8 without byte-order mark, "\r\n" line ends) to a
    fresh file named by a random identifier + ".html" in folder, which is
    created for the current user alone below the temporary directory. Returns
    the page file; it is empty when the text could not be written. Returns a
    null file when the folder is not the user's own: nothing is written. */
juce::File writePage (const juce::String& text, const juce::File& folder);

/** The whole page load without a view: reads the named page, inlines its
    pictures and writes it to a fresh file in the folder of getTempPath(). */
juce::File makePageFile (const juce::String& name, const ResourceLookup& lookup, const juce::File& resourceFolder);
}
