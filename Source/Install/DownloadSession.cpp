#include "Install/DownloadSession.h"
#include "Install/DownloadMessages.h"
#include "MainWindow/OzmDialogWindow.h"
#include "Platform/Platform.h"

namespace
{
constexpr int fadeMilliseconds = 200;

/** Runs a function on the message thread if the session still exists then. */
template <typename Function>
void postToSession (std::weak_ptr<DownloadSession*> session, Function function)
{
    juce::MessageManager::callAsync ([session = std::move (session), function = std::move (function)]() mutable
    {
        if (auto alive = session.lock())
            function (**alive);
    });
}

int openMessage (OzmDialogWindow* dialog, const DialogMessage& message, std::function<void (bool)> answer = {})
{
    return dialog != nullptr ? dialog->Open (message.kind, message.title, message.text, std::move (answer)) : 0;
}
}

//==============================================================================
/** Unpacks the archive on a thread of its own and hands the result to the session. */
class DownloadSession::Unpacker  : public juce::Thread
{
public:
    Unpacker (const juce::File& archiveToUnpack, std::weak_ptr<DownloadSession*> sessionToTell)
        : juce::Thread ("DownloadSessionUnpacker"),
          archive (archiveToUnpack),
          session (std::move (sessionToTell))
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

        postToSession (session, [result, folder] (DownloadSession& s) { s.unpacked (result, folder); });
    }

private:
    const juce::File archive;
    const std::weak_ptr<DownloadSession*> session;
};

//==============================================================================
DownloadSession::DownloadSession (const FileListStruct& entryToDownload, const juce::File& destinationFile,
                                  bool destinationIsTemporary, Context sessionContext)
    : entry (entryToDownload),
      destination (destinationFile),
      inTemporaryFolder (destinationIsTemporary),
      context (std::move (sessionContext)),
      delivered (destinationFile),
      self (std::make_shared<DownloadSession*> (this))
{
}

DownloadSession::~DownloadSession()
{
    stopTimer();
    self.reset();

    if (context.dialog != nullptr)
        context.dialog->Close (stopQuestionTicket);

    // The downloader and the unpacker wait for their threads in their destructors.
    unpacker.reset();
    downloader.reset();
}

void DownloadSession::start()
{
    jassert (state == State::idle);
    state = State::downloading;

    // One download per file, also across windows and processes: when another
    // one holds the partial file nothing is shown or started here.
    std::unique_ptr<DownloadLock> lock;

    if (destination != juce::File())
    {
        auto result = DownloadLock::Result::failed;
        lock = DownloadLock::tryAcquire (OzmFileDownloaderWithResume::partialFileFor (destination), result);

        if (result == DownloadLock::Result::held)
        {
            const auto ticket = openMessage (context.dialog, DownloadMessages::alreadyDownloading());
            finish (Result::Ending::failed, DownloadOutcome::alreadyDownloadingText, ticket);
            return;
        }
    }

    std::weak_ptr<DownloadSession*> weakSelf = self;

    downloader = std::make_unique<OzmFileDownloaderWithResume> (juce::URL (entry.FileURL),
                                                                destination != juce::File() ? destination
                                                                                            : juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                                nullptr);
    downloader->setExpectedDigest (context.expectedDigest);
    downloader->setPlacement (inTemporaryFolder ? OzmFileDownloaderWithResume::Placement::inFolderOfItsOwn
                                                : OzmFileDownloaderWithResume::Placement::underFreeName);
    downloader->adoptLock (std::move (lock));

    // Called on the download thread: the outcome travels to the message thread as a value.
    downloader->onOutcome = [weakSelf] (const DownloadOutcome& outcome)
    {
        postToSession (weakSelf, [outcome] (DownloadSession& s) { s.handleOutcome (outcome); });
    };

    downloader->getProgressLabel().onClick = [this] (const juce::MouseEvent&) { askToStop(); };

    if (auto* parent = context.overlayParent)
    {
        downloader->setBounds (parent->getLocalBounds());
        parent->addAndMakeVisible (*downloader);
    }

    downloader->toFront (false);
    downloader->setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().animateComponent (downloader.get(), downloader->getBounds(),
                                                                 1.0f, fadeMilliseconds, false, 1.0, 1.0);

    if (destination == juce::File())
    {
        handleOutcome (DownloadOutcome::make (context.folderUnavailable ? DownloadOutcome::Kind::cannotWrite
                                                                        : DownloadOutcome::Kind::invalidName, {}));
        return;
    }

    downloader->StartTransfer ("Downloading " + entry.title + " - ");
}

//==============================================================================
void DownloadSession::askToStop()
{
    if (state != State::downloading || context.dialog == nullptr)
        return;

    stopQuestionTicket = openMessage (context.dialog, DownloadMessages::stopQuestion(), [this] (bool ok)
    {
        if (ok && state == State::downloading && downloader != nullptr)
            downloader->StopTransfer();
    });
}

void DownloadSession::handleOutcome (const DownloadOutcome& outcome)
{
    if (state != State::downloading)
        return;

    // The stop question, if the user left it standing, has no meaning now.
    if (context.dialog != nullptr)
        context.dialog->Close (stopQuestionTicket);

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

    closeOverlay();

    const auto message = DownloadMessages::forOutcome (outcome);
    const auto ticket = message.has_value() ? openMessage (context.dialog, *message) : 0;
    finish (Result::Ending::failed, "the download of " + entry.FileURL + " ended with " + outcome.statusText(), ticket);
}

void DownloadSession::complete (const juce::File& file)
{
    const auto runInstaller = context.runInstallerSwitch != nullptr && context.runInstallerSwitch();

    switch (DownloadCompletion::planCompletion (file, runInstaller))
    {
        case DownloadCompletion::CompletionStep::reveal:
            closeOverlay();
            Platform::revealInFileBrowser (file);
            finish (Result::Ending::revealed);
            return;

        case DownloadCompletion::CompletionStep::openDocument:
            closeOverlay();

            if (file.existsAsFile())
                Platform::openDocument (file);

            finish (Result::Ending::documentOpened);
            return;

        case DownloadCompletion::CompletionStep::openPackage:
            openInstaller (file);
            return;

        case DownloadCompletion::CompletionStep::unpackThenOpen:
            state = State::unpacking;
            downloader->getProgressLabel().SetProgress (1.0, unpackingText);
            unpacker = std::make_unique<Unpacker> (file, self);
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
        closeOverlay();
        const auto message = DownloadMessages::unpackingFailed (result.getErrorMessage());
        finish (Result::Ending::failed, "the archive could not be unpacked: " + result.getErrorMessage(),
                openMessage (context.dialog, message));
        return;
    }

    // The archive is not needed once unpacked, but in a folder the user chose
    // nothing is deleted: it stays beside its unpacked folder.
    if (folderToDelete != juce::File())
        delivered.deleteFile();

    const auto package = DownloadCompletion::findFirstTopLevelPackage (folder);

    if (package == juce::File())
    {
        closeOverlay();
        Platform::revealInFileBrowser (folder);
        finish (Result::Ending::noPackageInArchive, "the archive holds no installer package at its top level");
        return;
    }

    openInstaller (package);
}

void DownloadSession::openInstaller (const juce::File& package)
{
    if (downloader != nullptr)
        downloader->getProgressLabel().SetProgress (1.0, installingText);

    installerProcess = Platform::openInstallerPackage (package);
    closeOverlay();

    if (installerProcess == nullptr)
    {
        const auto message = DownloadMessages::openerFailed (package);
        finish (Result::Ending::failed, "the installer package opener could not be started for " + package.getFullPathName(),
                openMessage (context.dialog, message));
        return;
    }

    state = State::installing;
    startTimer (1000);
}

void DownloadSession::timerCallback()
{
    if (installerProcess == nullptr || installerProcess->isRunning())
        return;

    stopTimer();

    // Exactly the folder of its own this installer's package was put in;
    // nothing else, and nothing in a folder the user chose.
    if (folderToDelete != juce::File() && folderToDelete.isDirectory() && ! folderToDelete.isSymbolicLink())
        folderToDelete.deleteRecursively();

    finish (Result::Ending::installerEnded);
}

//==============================================================================
void DownloadSession::closeOverlay()
{
    if (downloader != nullptr && downloader->isVisible())
        juce::Desktop::getInstance().getAnimator().fadeOut (downloader.get(), fadeMilliseconds);
}

void DownloadSession::finish (Result::Ending ending, const juce::String& reason, int dialogTicket)
{
    state = State::finished;

    if (onFinished != nullptr)
    {
        Result result;
        result.ending = ending;
        result.reason = reason;
        result.dialogTicket = dialogTicket;

        // Through a copy: the owner may let go of this session in its handler.
        auto handler = onFinished;
        handler (result);
    }
}
