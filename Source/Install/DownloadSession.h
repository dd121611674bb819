#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Catalogue/Catalogue.h"
#include "Install/DownloadCompletion.h"
#include "Install/DownloadOutcome.h"
#include "Install/OzmFileDownloaderWithResume.h"

class OzmDialogWindow;

/**
    One download, from the confirmed click to the end of the installer it opens.

    The session owns the downloader (the overlay over the whole interface, with
    its progress label), asks the "Stop download?" question when the label is
    clicked, turns the download's outcome into its dialog, and completes a
    finished file: reveals it, opens it, or opens the installer package (after
    unpacking an archive on a thread of its own) and watches the installer
    until it ends.

    Before anything is shown the session takes the partial file's lock: when
    another download (another window or process) holds it, nothing starts
    and the dialog says "This file is already being downloaded.".

    In the private download folder (the default), a finished file is moved
    into a new folder of its own, so that a later download of the same file
    never replaces a package whose installer still runs; that folder is
    deleted once the installer it was opened for has ended. In a folder the
    user chose nothing is ever deleted or replaced: a file of the same name
    already there stays, and the new one is saved as "Name (2).ext" (then 3,
    ...), the name the opener and the dialogs then use; an archive stays
    beside its unpacked folder.

    Everything it reports happens on the message thread: the downloader's and
    the unpacker's threads hand their results over as values. While the file
    is being unpacked the overlay stays with an "Unpacking..." line, so no
    other download can be started from the interface meanwhile.

    Destroying the session stops a running transfer quietly (its partial file
    stays for the next attempt) and stops an unpacking; an installer that is
    already running is left alone.
*/
class DownloadSession  : private juce::Timer
{
public:
    /** Where the session stands. */
    enum class State
    {
        idle,           ///< created, not started
        downloading,    ///< the transfer runs
        unpacking,      ///< the archive is being unpacked
        installing,     ///< an installer runs and is watched
        finished        ///< nothing more will happen
    };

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
        juce::String reason;        ///< for failures: one line for the user or a log
        int dialogTicket = 0;       ///< the dialog shown for a failure, 0 when none
    };

    /** What the session needs from its owner. */
    struct Context
    {
        juce::Component* overlayParent = nullptr;   ///< the overlay covers this component
        OzmDialogWindow* dialog = nullptr;          ///< the window's message dialog
        std::function<bool()> runInstallerSwitch;   ///< the "RUN INSTALLER" switch, read when the file is complete
        std::optional<Sha256Digest> expectedDigest; ///< the digest the vendor published for the file, if any
        bool folderUnavailable = false;             ///< no download folder could be made: the download cannot be written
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

    /** Places the overlay and starts the transfer. Message thread. */
    void start();

    /** Reports the end of the session, once, on the message thread. */
    std::function<void (const Result&)> onFinished;

    State getState() const noexcept                      { return state; }

    /** True while the session must not be replaced by another: unpacking. */
    bool isCompleting() const noexcept                   { return state == State::unpacking; }

    const juce::File& getDestination() const noexcept    { return destination; }

    /** Where the finished file was put (in a folder of its own, or under a
        free name); the destination until the file has arrived. */
    const juce::File& getDeliveredFile() const noexcept  { return delivered; }

    /** The downloader with its overlay; null before start(). */
    OzmFileDownloaderWithResume* getDownloader() const noexcept   { return downloader.get(); }

    /** The running installer's opener, or null. */
    juce::ChildProcess* getInstallerProcess() const noexcept      { return installerProcess.get(); }

    /** The folder of its own that is deleted when the installer ends; a default File when none. */
    const juce::File& getFolderToDelete() const noexcept          { return folderToDelete; }

    /** The progress-label texts of the completion. */
    static constexpr const char* unpackingText = "Unpacking...";
    static constexpr const char* installingText = "Installing...";

private:
    class Unpacker;

    void handleOutcome (const DownloadOutcome& outcome);
    void complete (const juce::File& file);
    void unpacked (const juce::Result& result, const juce::File& folder);
    void openInstaller (const juce::File& package);
    void closeOverlay();
    void finish (Result::Ending ending, const juce::String& reason = {}, int dialogTicket = 0);
    void askToStop();
    void timerCallback() override;

    const FileListStruct entry;
    const juce::File destination;
    const bool inTemporaryFolder;
    const Context context;

    State state = State::idle;
    int stopQuestionTicket = 0;
    juce::File delivered;
    juce::File folderToDelete;

    // Workers hold a weak reference to this; results they post after the
    // session has gone find nobody and are dropped.
    std::shared_ptr<DownloadSession*> self;

    std::unique_ptr<OzmFileDownloaderWithResume> downloader;
    std::unique_ptr<Unpacker> unpacker;
    std::unique_ptr<juce::ChildProcess> installerProcess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadSession)
};
