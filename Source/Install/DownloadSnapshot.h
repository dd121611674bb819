#pragma once

#include <juce_core/juce_core.h>

/**
    Where one download stands, as a plain value: what the progress overlay
    shows and what the interface reads about a running job. Taken from the
    downloader (any thread) and handed to the interface on the message thread.
*/
struct DownloadSnapshot
{
    enum class State
    {
        idle,           ///< created, not started
        downloading,    ///< the transfer runs
        unpacking,      ///< the archive is being unpacked
        installing,     ///< an installer runs and is watched
        finished        ///< nothing more will happen
    };

    State state = State::idle;
    juce::int64 bytesDone = 0;
    juce::int64 totalBytes = -1;        ///< -1 while unknown
    double bytesPerSecond = 0.0;        ///< over the last second
    double secondsLeft = -1.0;          ///< -1 while unknown
    double progress = 0.0;              ///< 0 to 1: the fill of the progress bar
    juce::String caption;               ///< the progress line

    bool operator== (const DownloadSnapshot& other) const
    {
        return state == other.state && bytesDone == other.bytesDone && totalBytes == other.totalBytes
                && bytesPerSecond == other.bytesPerSecond && secondsLeft == other.secondsLeft
                && progress == other.progress && caption == other.caption;
    }

    bool operator!= (const DownloadSnapshot& other) const   { return ! operator== (other); }
};
