#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <juce_events/juce_events.h>

#include "Catalogue/Catalogue.h"
#include "Common/MessageThreadPost.h"
#include "Common/UserMessage.h"
#include "Install/DownloadCompletion.h"
#include "Install/DownloadOutcome.h"
#include "Install/DownloadSnapshot.h"
#include "Install/OzmFileDownloaderWithResume.h"

/**
    One download, from the confirmed click to the end of the installer it opens.

    The session owns the downloader, follows its progress, turns its outcome
    into what the user must be told, and completes a finished file: reveals
    it, opens it, or opens the installer package (after unpacking an archive
    on a thread of its own) and watches the installer until it ends. It shows
    nothing itself: whoever owns it presents what it reports, and asks the
    user before calling stop().

    Before anything starts the session takes the partial file's lock: when
    another download (another window or process) holds it, nothing starts
    and the session ends with "This file is already being downloaded.".

    In the private download folder (the default), a finished file is moved
    into a new folder of its own, so that a later download of the same file
    never replaces a package whose installer still runs; that folder is
    deleted once the installer it was opened for has ended. In a folder the
    user chose nothing is ever deleted or replaced: a file of the same name
    already there stays, and the new one is saved as "Name (2).ext" (then 3,
    ...), the name the opener and the messages then use; an archive stays
    beside its unpacked folder.

    Everything it reports arrives on the message thread, from the message
    loop (never from inside a call its owner made): the downloader's and the
    unpacker's threads hand their results over as values. While the file is
    being unpacked the session is completing (isCompleting()), and the owner
    starts no other download meanwhile.

    Destroying the session stops a running transfer quietly (its partial file
    stays for the next attempt) and stops an unpacking; an installer that is
    already running is left alone. Nothing it had posted runs afterwards.
*/
class DownloadSession  : private juce::Timer
{
public:
    /** Where the session stands. */
    using State = DownloadSnapshot::State;

    /** How the session ended, reported once through onFinished. */
    struct Result
    {
        enum class Ending
        {
            failed,             ///< the download or its completion failed; reason says why
            revealed,           ///< the file (or the unpacking folder) was shown in the file browser
            documentOpened,     ///< the file was opened with its default application
            installerEnded,     ///< the installer ran and has ended
            noPackageInArchive  ///< the archive held no package at its top level; its folder was shown
        };

        Ending ending = Ending::failed;
        DownloadOutcome outcome;                ///< how the download itself ended (quiet when it never ran)
        juce::String reason;                    ///< for failures: one line for the user or a log
        std::optional<UserMessage> message;     ///< what the user must be told, if anything
    };

    /** What the session needs from its owner. */
    struct Context
    {
        std::function<bool()> runInstallerSwitch;   ///< the "RUN INSTALLER" switch, read when the file is complete
        std::optional<Sha256Digest> expectedDigest; ///< the digest the vendor published for the file, if any
        bool folderUnavailable = false;             ///< no download folder could be made: the download cannot be written
        bool digestRequired = false;                ///< the catalogue is signed: without expectedDigest nothing is downloaded
        std::optional<AutomaticResume::Schedule> retrySchedule;  ///< the waits between automatic attempts; the real ones when none
        int inactivityLimitSeconds = 0;             ///< above 0: seconds without data before an attempt counts as stalled
    };

    /** Prepares the download of the entry into the destination. A default File
        as destination means the entry's address names no usable file: the
        session then ends with that error as soon as it is started.
        inTemporaryFolder tells that the destination lies in the private
        download folder inside the temporary folder: the finished file then
        goes into a folder of its own, deleted after its installer. */
    DownloadSession (const FileListStruct& entry, const juce::File& destination,
                     bool inTemporaryFolder, Context context);

    ~DownloadSession() override;

    /** Starts the transfer. A session that cannot start (the file is already
        being downloaded, its name is unusable, there is no folder) reports
        its end through onFinished from the message loop. Message thread. */
    void start();

    /** The user's confirmed stop: ends the transfer and keeps the partial
        file; the session ends as an interrupted download. Message thread. */
    void stop();

    /** Reports the progress, on the message thread: at each change of state
        and about once a second while downloading. */
    std::function<void (const DownloadSnapshot&)> onChanged;

    /** Reports the end of the session, once, on the message thread. The
        owner may let go of the session in it. */
    std::function<void (const Result&)> onFinished;

    State getState() const noexcept                      { return state; }

    /** Where the session stands, with the downloader's progress. */
    DownloadSnapshot getSnapshot() const;

    /** True while the session must not be replaced by another: unpacking. */
    bool isCompleting() const noexcept                   { return state == State::unpacking; }

    const juce::File& getDestination() const noexcept    { return destination; }

    /** Where the finished file was put (in a folder of its own, or under a
        free name); the destination until the file has arrived. */
    const juce::File& getDeliveredFile() const noexcept  { return delivered; }

    /** The downloader; null before start() and for a session that could not start. */
    OzmFileDownloaderWithResume* getDownloader() const noexcept   { return downloader.get(); }

    /** The running installer's opener, or null. */
    juce::ChildProcess* getInstallerProcess() const noexcept      { return installerProcess.get(); }

    /** The folder of its own that is deleted when the installer ends; a default File when none. */
    const juce::File& getFolderToDelete() const noexcept          { return folderToDelete; }

    /** The progress lines of the completion. */
    static constexpr const char* unpackingText = "Unpacking...";
    static constexpr const char* installingText = "Installing...";

private:
    class Unpacker;

    void handleOutcome (const DownloadOutcome& outcome);
    void complete (const juce::File& file);
    void unpacked (const juce::Result& result, const juce::File& folder);
    void openInstaller (const juce::File& package);
    void enterState (State newState);
    void finish (Result::Ending ending, const juce::String& reason = {}, std::optional<UserMessage> message = {});
    void failWithoutStarting (const DownloadOutcome& outcome);
    void reportProgress();
    void timerCallback() override;

    const FileListStruct entry;
    const juce::File destination;
    const bool inTemporaryFolder;
    const Context context;

    State state = State::idle;
    juce::File delivered;
    juce::File folderToDelete;
    DownloadOutcome downloadOutcome;
    DownloadSnapshot lastReported;

    std::unique_ptr<OzmFileDownloaderWithResume> downloader;
    std::unique_ptr<Unpacker> unpacker;
    std::unique_ptr<juce::ChildProcess> installerProcess;

    // Last, so that it goes first: nothing posted runs once the session is going.
    MessageThreadPost posts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadSession)
};
