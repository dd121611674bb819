#pragma once

#include <functional>
#include <juce_core/juce_core.h>

/**
    The page files of the embedded web view, made without a view.

    A page carried inside the program is read, every picture its img tags name
    is inlined as a data: URI, and the result is written, with "\r\n" line
    ends, to a file named by a random identifier in a private folder of the
    temporary directory. The web view then shows that file.

    A page may come from someone else (a description file found on a forum),
    so what it can do is confined: it is read only from the embedded resources
    (or the lookup standing in for them) and from below one folder chosen by
    the caller; it is written with a Content-Security-Policy that lets it load
    nothing but its own inline styles and the data: pictures inlined into it
    (no scripts, no frames, no requests of any kind, no form submission), and
    with every automatic refresh disarmed; and a navigation is allowed only to
    the page file itself (classifyNavigation).
*/
namespace WebPageFile
{
/** Looks up an embedded resource by name: returns its data and sets its size,
    or returns null with size 0. */
using ResourceLookup = std::function<const char* (const char* resourceName, int& dataSize)>;

/** The largest page or picture read; larger ones count as missing. */
constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

/** Pictures are inlined until the page reaches this size; the ones after
    that keep their src as written (and the page's policy does not load them). */
constexpr int maxPageBytes = 32 * 1024 * 1024;

/** The policy every page file is written with: nothing is loaded but inline
    styles and data: pictures and fonts; no script runs. */
constexpr const char* contentSecurityPolicy =
    "default-src 'none'; img-src data:; style-src 'unsafe-inline'; font-src data:; media-src data:; "
    "script-src 'none'; connect-src 'none'; frame-src 'none'; child-src 'none'; worker-src 'none'; "
    "object-src 'none'; form-action 'none'; base-uri 'none'";

/** The folder of the page files: the temporary directory's
    Brindlemoor/Tarnwick/WebBrowserContents/, with its trailing "/". */
juce::String getTempPath();

/** True for a name that may be read: not empty, no ".." anywhere in it and not
    an absolute path (nor one starting at the home folder). */
bool isSafeName (const juce::String& name);

/** The bytes of a page or picture: the embedded resource named after the part
    of name after its last "/" (every "." becoming "_", then every "-" removed);
    failing that, when resourceFolder is not the null file, the file name below
    resourceFolder when it is a regular file that lies, symbolic links
    resolved, inside that folder. Empty for an unsafe name, a missing one, or
    one larger than maxFileBytes. Nothing else is ever read: there is no
    fallback folder. */
juce::MemoryBlock fileToData (const juce::String& name, const ResourceLookup& lookup, const juce::File& resourceFolder);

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
    its tag names it, by its data: URI; other sources stay as written. Once the
    page has grown to maxPageBytes no further picture is inlined. */
juce::String inlinePictures (const juce::String& page, const std::function<juce::MemoryBlock (const juce::String&)>& dataFor);

/** The page as it is written: a charset declaration and the
    contentSecurityPolicy meta element put first (after a leading doctype),
    and every <meta http-equiv="refresh"> disarmed (its http-equiv attribute
    renamed), so that the page neither loads nor goes anywhere by itself. */
juce::String confinePage (const juce::String& page);

/** What the web view does with a navigation its page asks for. */
enum class Navigation
{
    allow,           ///< the page file itself (or a place in it), or the blank page
    openInBrowser,   ///< an http or https address: refused here, opened in the user's browser
    refuse           ///< anything else: other files, data:, javascript:, other schemes
};

/** Decides a navigation of the view showing pageFile to url. */
Navigation classifyNavigation (const juce::String& url, const juce::File& pageFile);

/** The text with every line end ("\r\n", "\n" or a lone "\r") written as "\r\n". */
juce::String withCrLfLineEnds (const juce::String& text);

/** Writes the page text (UTF-8 without byte-order mark, "\r\n" line ends) to
    a file in folder, which is created for the current user alone below the
    temporary directory: to replacing when that is a file of folder (its old
    content is replaced at once, never seen half-written), otherwise to a fresh
    file named by a random identifier + ".html". Returns the page file; it is
    empty when the text could not be written. Returns a null file when the
    folder is not the user's own: nothing is written. */
juce::File writePage (const juce::String& text, const juce::File& folder, const juce::File& replacing = {});

/** The whole page load without a view: reads the named page, inlines its
    pictures, confines it (confinePage) and writes it in the folder of
    getTempPath(): over replacing when that is a page file of that folder,
    otherwise to a fresh file. */
juce::File makePageFile (const juce::String& name, const ResourceLookup& lookup, const juce::File& resourceFolder,
                         const juce::File& replacing = {});
}
