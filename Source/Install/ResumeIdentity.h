#pragma once

#include <optional>
#include <juce_core/juce_core.h>

/**
    What identifies the remote file whose first bytes a partial file holds,
    kept in a small file beside the partial file so that a later attempt
    resumes only the same file.

    The validator is the response's strong ETag, else its Last-Modified date;
    it is sent back as If-Range, so that a server whose file has changed
    answers with the whole new file instead of a tail of it. The total length
    is the whole file's size as first announced; a ranged answer must give the
    same total.
*/
struct ResumeIdentity
{
    juce::String validator;             ///< strong ETag or Last-Modified; may be empty
    juce::int64 totalLength = -1;       ///< the whole file's size; -1 when unknown

    /** The validator of a response: its ETag unless it is weak ("W/...") or
        empty, else its Last-Modified value. */
    static juce::String validatorFrom (const juce::String& eTag, const juce::String& lastModified);

    /** The file that keeps the identity of a partial file: its name plus ".id". */
    static juce::File fileFor (const juce::File& partialFile);

    /** Reads the identity kept beside a partial file. Nothing comes back when
        the file is missing, is not a plain file, is larger than 1 KiB, or does
        not hold a total length that fits. */
    static std::optional<ResumeIdentity> read (const juce::File& partialFile);

    /** Writes the identity beside a partial file; false when it cannot be written. */
    bool write (const juce::File& partialFile) const;

    /** Removes the identity kept beside a partial file. */
    static void remove (const juce::File& partialFile);
};

/** A Content-Range value of a 206 answer: "bytes first-last/total". */
struct ContentRange
{
    juce::int64 first = 0, last = 0, total = 0;

    /** Parses the value strictly: every number plain decimal digits that fit
        in 64 bits, first <= last < total. Anything else ("*" for the total,
        a sign, a number that does not fit) gives nothing. */
    static std::optional<ContentRange> parse (const juce::String& value);
};

/** Plain decimal digits (no sign, no blanks) that fit in 64 bits; nothing otherwise. */
std::optional<juce::int64> parseDecimalInt64 (const juce::String& text);
