#include "Install/DownloadSession.h"
#include "Install/DownloadMessages.h"
#include "Platform/Platform.h"

namespace
{
/** How often the progress is looked at while downloading; it changes about once a second. */
constexpr int progressLookMilliseconds = 250;

/** How often a running installer is looked at. */
constexpr int installerLookMilliseconds = 1000;
}

//==============================================================================
/** Unpacks the archive on a thread of its own and hands the result to the session. */
class DownloadSession::Unpacker  : public juce::Thread
{
public:
    Unpacker (const juce::File& archiveToUnpack, DownloadSession& sessionToTell)
        : juce::Thread ("DownloadSessionUnpacker"),
          archive (archiveToUnpack),
          session (sessionToTell),
          post (sessionToTell.posts.poster())
    {
    }

    ~Unpacker() override
    {
        // The unpacking checks for the stop between chunks; it is waited for, never killed.
        signalThreadShouldExit();
        stopThread (-1);
    }

    void run() override
    {
        const auto folder = DownloadCompletion::createUnpackingFolder (archive);

        const auto result = folder == juce::File()
                              ? juce::Result::fail ("Cannot create a folder beside " + archive.getFullPathName())
                              : DownloadCompletion::unpackArchive (archive, folder, [this] { return threadShouldExit(); });

        if (threadShouldExit())
            return;

        // Runs only while the session lives.
        post ([s = &session, result, folder] { s->unpacked (result, folder); });
    }

private:
    const juce::File archive;
    DownloadSession& session;
    const MessageThreadPost::Poster post;
};

//==============================================================================
DownloadSession::DownloadSession (const FileListStruct& entryToDownload, const juce::File& destinationFile,
                                  bool destinationIsTemporary, Context sessionContext)
    : entry (entryToDownload),
      destination (destinationFile),
      inTemporaryFolder (destinationIsTemporary),
      context (std::move (sessionContext)),
      delivered (destinationFile)
{
}

DownloadSession::~DownloadSession()
{
    stopTimer();
    posts.revoke();

    // The downloader and the unpacker wait for their threads in their destructors.
    unpacker.reset();
    downloader.reset();
}

void DownloadSession::start()
{
    jassert (state == State::idle);

    // Under a signed catalogue only a file whose digest it publishes is
    // fetched: anything else could be replaced on the way unnoticed.
    if (context.digestRequired && ! context.expectedDigest.has_value())
    {
        failWithoutStarting (DownloadOutcome::make (DownloadOutcome::Kind::unverifiable, destination));
        return;
    }

    if (destination == juce::File())
    {
        failWithoutStarting (DownloadOutcome::make (context.folderUnavailable ? DownloadOutcome::Kind::cannotWrite
                                                                              : DownloadOutcome::Kind::invalidName, {}));
        return;
    }

    // One download per file, also across windows and processes: when another
    // one holds the partial file nothing is started here.
    auto lockResult = DownloadLock::Result::failed;
    auto lock = DownloadLock::tryAcquire (OzmFileDownloaderWithResume::partialFileFor (destination), lockResult);

    if (lockResult == DownloadLock::Result::held)
    {
        failWithoutStarting (DownloadOutcome::make (DownloadOutcome::Kind::alreadyDownloading, destination));
        return;
    }

    downloader = std::make_unique<OzmFileDownloaderWithResume> (juce::URL (entry.FileURL), destination, nullptr);
    downloader->setExpectedDigest (context.expectedDigest);
    downloader->setPlacement (inTemporaryFolder ? OzmFileDownloaderWithResume::Placement::inFolderOfItsOwn
                                                : OzmFileDownloaderWithResume::Placement::underFreeName);
    downloader->adoptLock (std::move (lock));

    if (context.retrySchedule.has_value())
        downloader->setAutomaticResume (*context.retrySchedule);

    if (context.inactivityLimitSeconds > 0)
        downloader->setInactivityLimit (context.inactivityLimitSeconds);

    // Called on the download thread: the outcome travels to the message thread as a value.
    downloader->onOutcome = [post = posts.poster(), this] (const DownloadOutcome& outcome)
    {
        post ([this, outcome] { handleOutcome (outcome); });
    };

    downloader->StartTransfer ("Downloading " + entry.title + " - ");
    enterState (State::downloading);
    startTimer (progressLookMilliseconds);
}

void DownloadSession::stop()
{
    if (state == State::downloading && downloader != nullptr)
        downloader->StopTransfer();
}

void DownloadSession::failWithoutStarting (const DownloadOutcome& outcome)
{
    // Reported from the message loop, not from inside start().
    posts.post ([this, outcome]
    {
        downloadOutcome = outcome;
        finish (Result::Ending::failed,
                outcome.kind == DownloadOutcome::Kind::alreadyDownloading ? juce::String (DownloadOutcome::alreadyDownloadingText)
                                                                          : "the download of " + entry.FileURL + " ended with " + outcome.statusText(),
                DownloadMessages::forOutcome (outcome));
    });
}

//==============================================================================
DownloadSnapshot DownloadSession::getSnapshot() const
{
    auto shown = downloader != nullptr ? downloader->snapshot() : DownloadSnapshot();
    shown.state = state;

    switch (state)
    {
        case State::unpacking:
            shown.progress = 1.0;
            shown.caption = unpackingText;
            break;

        case State::installing:
            shown.progress = 1.0;
            shown.caption = installingText;
            break;

        case State::idle:
        case State::downloading:
        case State::finished:
            break;
    }

    return shown;
}

void DownloadSession::reportProgress()
{
    const auto now = getSnapshot();

    if (now == lastReported)
        return;

    lastReported = now;

    if (onChanged != nullptr)
    {
        auto handler = onChanged;
        handler (now);
    }
}

void DownloadSession::enterState (State newState)
{
    state = newState;
    reportProgress();
}

void DownloadSession::timerCallback()
{
    if (state == State::downloading)
    {
        reportProgress();
        return;
    }

    if (state != State::installing || installerProcess == nullptr || installerProcess->isRunning())
        return;

    stopTimer();

    // Exactly the folder of its own this installer's package was put in;
    // nothing else, and nothing in a folder the user chose.
    if (folderToDelete != juce::File() && folderToDelete.isDirectory() && ! folderToDelete.isSymbolicLink())
        folderToDelete.deleteRecursively();

    finish (Result::Ending::installerEnded);
}

//==============================================================================
void DownloadSession::handleOutcome (const DownloadOutcome& outcome)
{
    if (state != State::downloading)
        return;

    stopTimer();
    downloadOutcome = outcome;

    // The last progress of the transfer ("File downloaded."), before what follows.
    reportProgress();

    if (outcome.isComplete())
    {
        delivered = outcome.file;

        // A folder of its own, made for this download alone: it goes, with
        // everything unpacked into it, once the installer has ended.
        if (inTemporaryFolder && outcome.file.getParentDirectory() != destination.getParentDirectory())
            folderToDelete = outcome.file.getParentDirectory();

        complete (outcome.file);
        return;
    }

    finish (Result::Ending::failed, "the download of " + entry.FileURL + " ended with " + outcome.statusText(),
            DownloadMessages::forOutcome (outcome));
}

void DownloadSession::complete (const juce::File& file)
{
    const auto runInstaller = context.runInstallerSwitch != nullptr && context.runInstallerSwitch();

    switch (DownloadCompletion::planCompletion (file, runInstaller))
    {
        case DownloadCompletion::CompletionStep::reveal:
            Platform::revealInFileBrowser (file);
            finish (Result::Ending::revealed);
            return;

        case DownloadCompletion::CompletionStep::openDocument:
            if (file.existsAsFile())
                Platform::openDocument (file);

            finish (Result::Ending::documentOpened);
            return;

        case DownloadCompletion::CompletionStep::openPackage:
            openInstaller (file);
            return;

        case DownloadCompletion::CompletionStep::unpackThenOpen:
            enterState (State::unpacking);
            unpacker = std::make_unique<Unpacker> (file, *this);
            unpacker->startThread();
            return;
    }
}

void DownloadSession::unpacked (const juce::Result& result, const juce::File& folder)
{
    if (state != State::unpacking)
        return;

    // The thread has posted its last word; it ends by itself.
    unpacker.reset();

    if (result.failed())
    {
        finish (Result::Ending::failed, "the archive could not be unpacked: " + result.getErrorMessage(),
                DownloadMessages::unpackingFailed (result.getErrorMessage()));
        return;
    }

    // The archive is not needed once unpacked, but in a folder the user chose
    // nothing is deleted: it stays beside its unpacked folder.
    if (folderToDelete != juce::File())
        delivered.deleteFile();

    const auto package = DownloadCompletion::findFirstTopLevelPackage (folder);

    if (package == juce::File())
    {
        Platform::revealInFileBrowser (folder);
        finish (Result::Ending::noPackageInArchive, "the archive holds no installer package at its top level");
        return;
    }

    openInstaller (package);
}

void DownloadSession::openInstaller (const juce::File& package)
{
    installerProcess = Platform::openInstallerPackage (package);

    if (installerProcess == nullptr)
    {
        finish (Result::Ending::failed, "the installer package opener could not be started for " + package.getFullPathName(),
                DownloadMessages::openerFailed (package));
        return;
    }

    enterState (State::installing);
    startTimer (installerLookMilliseconds);
}

//==============================================================================
void DownloadSession::finish (Result::Ending ending, const juce::String& reason, std::optional<UserMessage> message)
{
    stopTimer();
    enterState (State::finished);

    if (onFinished != nullptr)
    {
        Result result;
        result.ending = ending;
        result.outcome = downloadOutcome;
        result.reason = reason;
        result.message = std::move (message);

        // Through a copy: the owner may let go of this session in its handler.
        auto handler = onFinished;
        handler (result);
    }
}
