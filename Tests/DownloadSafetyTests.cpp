#include "TestContent.h"
#include <gtest/gtest.h>

#include <mutex>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Install/DownloadFolders.h"
#include "Install/DownloadLock.h"
#include "Install/LocalFiles.h"
#include "Install/OzmFileDownloaderWithResume.h"
#include "Install/ResumeIdentity.h"
#include "DroppingFileServer.h"
#include "MessageLoop.h"
#include "StatusLog.h"
#include "TempFolder.h"

// One download per file across threads and processes, download folders of the
// user's own, names that never replace the user's files, partial files of
// others left alone, and bytes that count only once they are on the disk.

namespace
{
using TestSupport::makeContent;

using TestSupport::readFile;

juce::MemoryBlock prefix (const juce::MemoryBlock& block, size_t size)
{
    return juce::MemoryBlock (block.getData(), juce::jmin (size, block.getSize()));
}

int modeOf (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

uid_t ownerOf (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_uid : (uid_t) -1;
}

/** Another user's number, for files planted by "someone else" (needs root to chown). */
constexpr uid_t otherUser = 54321;

using TestSupport::StatusLog;

/** A downloader of the dropping server's file into a folder, with its own status log. */
struct Download
{
    Download (const juce::String& address, const juce::File& destination, AutomaticResume::Schedule schedule = AutomaticResume::Schedule (0.0, 0))
        : downloader (juce::URL (address), destination, log.callback())
    {
        downloader.setAutomaticResume (schedule);
        downloader.setInactivityLimit (60);
    }

    Download& start()
    {
        downloader.StartTransfer ({});
        return *this;
    }

    StatusLog log;
    OzmFileDownloaderWithResume downloader;
};

/** Holds a partial file's lock from another process (util-linux flock) until destroyed. */
struct LockHeldByAnotherProcess
{
    explicit LockHeldByAnotherProcess (const juce::File& partialFile)
    {
        // -o: the lock stays with flock itself, not with the command it runs.
        started = process.start (juce::StringArray { "flock", "-x", "-o",
                                                     DownloadLock::lockFileFor (partialFile).getFullPathName(),
                                                     "sleep", "60" });
        auto result = DownloadLock::Result::failed;
        held = started && TestSupport::pumpUntil ([&]
        {
            auto lock = DownloadLock::tryAcquire (partialFile, result);
            return result == DownloadLock::Result::held;
        }, 5000);
    }

    ~LockHeldByAnotherProcess()  { process.kill(); process.waitForProcessToFinish (5000); }

    juce::ChildProcess process;
    bool started = false, held = false;
};
}

//==============================================================================
TEST (DownloadLock, OneHolderAtATimeAcrossThreadsAndProcesses)
{
    TestSupport::TempFolder temp;
    const auto partial = temp / "Setup.pkg.part";
    auto result = DownloadLock::Result::failed;

    auto first = DownloadLock::tryAcquire (partial, result);
    ASSERT_EQ (result, DownloadLock::Result::acquired);
    EXPECT_EQ (modeOf (DownloadLock::lockFileFor (partial)), 0600);

    EXPECT_EQ (DownloadLock::tryAcquire (partial, result), nullptr);
    EXPECT_EQ (result, DownloadLock::Result::held);

    // Let go: the lock file goes with it, and the next download gets the lock.
    first.reset();
    EXPECT_FALSE (DownloadLock::lockFileFor (partial).exists());
    EXPECT_NE (DownloadLock::tryAcquire (partial, result), nullptr);
    EXPECT_EQ (result, DownloadLock::Result::acquired);

    // Another process holding it, then dying: held, then free again.
    {
        LockHeldByAnotherProcess other (partial);
        ASSERT_TRUE (other.started) << "flock (util-linux) is needed";
        EXPECT_TRUE (other.held);
    }
    // flock's own child (the command it runs) carries a copy of the locked
    // descriptor for the moment between its fork and its closing it: the lock
    // is free once that copy is gone too, which a loaded machine may delay.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return DownloadLock::tryAcquire (partial, result) != nullptr; }, 5000));

    // A lock file that is not ours to use, or a folder that is gone.
    const auto planted = DownloadLock::lockFileFor (temp / "Other.pkg.part");
    ASSERT_TRUE (planted.replaceWithText ("x"));
    ASSERT_EQ (::chmod (planted.getFullPathName().toRawUTF8(), 0666), 0);
    EXPECT_EQ (DownloadLock::tryAcquire (temp / "Other.pkg.part", result), nullptr);
    EXPECT_EQ (result, DownloadLock::Result::foreign);
    EXPECT_EQ (planted.loadFileAsString(), "x");

    EXPECT_EQ (DownloadLock::tryAcquire ((temp / "gone").getChildFile ("Setup.pkg.part"), result), nullptr);
    EXPECT_EQ (result, DownloadLock::Result::failed);
}

TEST (DownloadNames, ATakenNameGetsTheNextNumberAsBrowsersDo)
{
    struct Case { const char* name; int number; const char* expected; };

    const Case cases[] = {
        { "Setup.pkg",    1, "Setup.pkg" },
        { "Setup.pkg",    2, "Setup (2).pkg" },
        { "Setup.pkg",   11, "Setup (11).pkg" },
        { "Suite.v2.zip", 2, "Suite.v2 (2).zip" },
        { "Notes",        3, "Notes (3)" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (LocalFiles::numberedName (c.name, c.number), c.expected) << c.name << " " << c.number;

    // Nothing already in the folder is replaced.
    TestSupport::TempFolder temp;
    temp.writeFile ("Setup.pkg", "mine");
    temp.writeFile ("Setup (2).pkg", "mine too");

    const auto arrived = temp.writeFile ("incoming", "new");
    const auto placed = LocalFiles::moveUnderFreeName (arrived, temp.getFile(), "Setup.pkg");
    EXPECT_EQ (placed, temp / "Setup (3).pkg");
    EXPECT_EQ (placed.loadFileAsString(), "new");
    EXPECT_EQ ((temp / "Setup.pkg").loadFileAsString(), "mine");
    EXPECT_EQ ((temp / "Setup (2).pkg").loadFileAsString(), "mine too");
    EXPECT_FALSE (arrived.exists());

    EXPECT_FALSE (LocalFiles::moveWithoutReplacing (placed, temp / "Setup.pkg"));
    EXPECT_EQ ((temp / "Setup.pkg").loadFileAsString(), "mine");
}

TEST (DownloadFolders, ThePrivateFolderIsTheUsersAloneOrNotUsed)
{
    TestSupport::TempFolder temp;
    const auto expected = temp / ("Tarnwick-" + juce::String ((juce::int64) ::geteuid()));

    struct Case { const char* name; std::function<void()> plant; bool used; };

    const Case cases[] = {
        { "none yet: made, mode 0700", [] {}, true },
        { "ours already",              [&] { ASSERT_TRUE (expected.createDirectory()); ::chmod (expected.getFullPathName().toRawUTF8(), 0700); }, true },
        { "ours but open to others",   [&] { ASSERT_TRUE (expected.createDirectory()); ::chmod (expected.getFullPathName().toRawUTF8(), 0777); }, false },
        { "a link to our own folder",  [&] { ASSERT_TRUE ((temp / "elsewhere").createDirectory());
                                             ASSERT_TRUE ((temp / "elsewhere").createSymbolicLink (expected, true)); }, false },
        { "a file of that name",       [&] { ASSERT_TRUE (expected.replaceWithText ("x")); }, false },
        { "someone else's folder",     [&] { ASSERT_TRUE (expected.createDirectory()); ::chmod (expected.getFullPathName().toRawUTF8(), 0700);
                                             if (::geteuid() == 0) ASSERT_EQ (::chown (expected.getFullPathName().toRawUTF8(), otherUser, otherUser), 0); }, ::geteuid() != 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.plant();

        const auto folder = DownloadFolders::privateDownloadFolder (temp.getFile());
        ASSERT_NE (folder, juce::File());
        EXPECT_TRUE (DownloadFolders::isPrivateFolder (folder));
        EXPECT_TRUE (folder.isAChildOf (temp.getFile()));
        EXPECT_EQ (folder == expected, c.used) << folder.getFullPathName();

        for (const auto& entry : juce::RangedDirectoryIterator (temp.getFile(), false, "*", juce::File::findFilesAndDirectories))
        {
            ::chmod (entry.getFile().getFullPathName().toRawUTF8(), 0700);
            entry.getFile().isSymbolicLink() ? (void) entry.getFile().deleteFile() : (void) entry.getFile().deleteRecursively();
        }
    }

    // A folder of its own per finished download, each new.
    const auto within = DownloadFolders::privateDownloadFolder (temp.getFile());
    const auto a = DownloadFolders::createFolderOfItsOwn (within, "Setup.pkg");
    const auto b = DownloadFolders::createFolderOfItsOwn (within, "Setup.pkg");
    EXPECT_NE (a, b);
    EXPECT_TRUE (a.getFileName().startsWith ("Setup-"));
    EXPECT_TRUE (DownloadFolders::isPrivateFolder (a) && DownloadFolders::isPrivateFolder (b));
}

//==============================================================================
TEST (DownloadSafety, ASecondDownloadOfTheSameFileTouchesNothing)
{
    TestSupport::TempFolder temp;
    TestSupport::DroppingFileServer server (makeContent (400000, 3));
    ASSERT_TRUE (server.started);
    server.plan = [] (int number, juce::int64) -> TestSupport::DroppingFileServer::Plan
    {
        if (number == 0)
            return { 65536, true };     // the first download stalls after 64 KiB

        return {};
    };

    const auto destination = temp / "Setup.pkg";
    const auto partial = OzmFileDownloaderWithResume::partialFileFor (destination);

    auto first = std::make_unique<Download> (server.url(), destination);
    first->start();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return partial.getSize() == 65536; }, 10000));

    // Another thread of this process, and another process: neither starts.
    Download second (server.url(), destination);
    EXPECT_EQ (second.start().log.waitForStatus(), "ERROR: This file is already being downloaded.");
    EXPECT_EQ (server.requests().size(), 1u);
    EXPECT_EQ (readFile (partial), prefix (server.content, 65536));
    EXPECT_FALSE (destination.exists());

    // Once the first has ended the next one resumes its partial file.
    first->downloader.StopTransfer();
    EXPECT_EQ (first->log.waitForStatus(), "ABORTED");
    first.reset();
    server.release();

    Download third (server.url(), destination);
    EXPECT_EQ (third.start().log.waitForStatus(), "OK");
    EXPECT_EQ (readFile (destination), server.content);
    EXPECT_EQ (server.requests().back().range, "bytes=65536-");
    EXPECT_FALSE (DownloadLock::lockFileFor (partial).exists());
}

TEST (DownloadSafety, APartialFileThatIsNotOursIsLeftAloneAndAFreshNameUsed)
{
    TestSupport::TempFolder temp;
    TestSupport::DroppingFileServer server (makeContent (200000, 4));
    ASSERT_TRUE (server.started);

    const auto destination = temp / "Setup.pkg";
    const auto partial = OzmFileDownloaderWithResume::partialFileFor (destination);
    const auto identity = ResumeIdentity::fileFor (partial);
    const auto planted = makeContent (50000, 666);     // not the file's beginning

    struct Case { const char* name; int partMode, idMode; bool foreignOwner; bool adopted; };

    const Case cases[] = {
        { "ours: resumed",                     0600, 0600, false, true },
        { "writable by everybody (666)",       0666, 0600, false, false },
        { "writable by the group",             0620, 0600, false, false },
        { "its identity writable by others",   0600, 0666, false, false },
        { "another user's, mode 666",          0666, 0666, true,  false },
        { "another user's, mode 644",          0644, 0644, true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.foreignOwner && ::geteuid() != 0)
            continue;   // only root can give a file to another user

        destination.deleteFile();
        const auto bytes = c.adopted ? prefix (server.content, 50000) : planted;
        ASSERT_TRUE (partial.replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_TRUE ((ResumeIdentity { TestSupport::DroppingFileServer::eTag, (juce::int64) server.content.getSize() }).write (partial));
        ::chmod (partial.getFullPathName().toRawUTF8(), (mode_t) c.partMode);
        ::chmod (identity.getFullPathName().toRawUTF8(), (mode_t) c.idMode);

        if (c.foreignOwner)
        {
            ASSERT_EQ (::chown (partial.getFullPathName().toRawUTF8(), otherUser, otherUser), 0);
            ASSERT_EQ (::chown (identity.getFullPathName().toRawUTF8(), otherUser, otherUser), 0);
        }

        const auto before = server.requests().size();
        Download download (server.url(), destination);
        EXPECT_EQ (download.start().log.waitForStatus(), "OK");
        EXPECT_EQ (readFile (destination), server.content);

        const auto requests = server.requests();
        ASSERT_EQ (requests.size(), before + 1);
        EXPECT_EQ (requests.back().range, c.adopted ? "bytes=50000-" : "");

        if (! c.adopted)
        {
            // Left exactly as it was; the fresh name is gone with the download.
            EXPECT_EQ (readFile (partial), planted);
            EXPECT_EQ (modeOf (partial), c.partMode);
            EXPECT_EQ (ownerOf (partial), c.foreignOwner ? otherUser : ::geteuid());
            EXPECT_FALSE (OzmFileDownloaderWithResume::partialFileFor (destination, 2).exists());
            partial.deleteFile();
            identity.deleteFile();
        }
        else
        {
            EXPECT_FALSE (partial.exists());
        }
    }
}

TEST (DownloadSafety, RetriesWithoutProgressEndAfterFive)
{
    // A server that ignores ranges and breaks every body off at 60 %: each
    // attempt starts from zero and never gets further than the first.
    TestSupport::TempFolder temp;
    TestSupport::DroppingFileServer server (makeContent (300000, 5));
    ASSERT_TRUE (server.started);
    server.plan = [] (int, juce::int64) -> TestSupport::DroppingFileServer::Plan
    {
        TestSupport::DroppingFileServer::Plan p;
        p.cutAfter = 180000;
        p.ignoreRange = true;
        return p;
    };

    const auto destination = temp / "Setup.pkg";
    Download download (server.url(), destination, AutomaticResume::Schedule (0.01));
    EXPECT_EQ (download.start().log.waitForStatus (60000), "ABORTED");

    // The first attempt, then five that each ask for the rest and, given
    // the whole file instead, take it from zero again.
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 11u);

    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ (requests[i].range, i % 2 == 1 ? "bytes=180000-" : "") << "request " << i;

    EXPECT_FALSE (destination.exists());
    EXPECT_EQ (readFile (OzmFileDownloaderWithResume::partialFileFor (destination)), prefix (server.content, 180000));
}

//==============================================================================
namespace
{
/** A small tmpfs mounted on a fresh folder for the test's life (root only). */
struct SmallDisk
{
    explicit SmallDisk (const juce::String& size)
    {
        mounted = ::geteuid() == 0
               && ::mount ("tmpfs", folder.getFile().getFullPathName().toRawUTF8(), "tmpfs", 0,
                           ("size=" + size + ",mode=0700").toRawUTF8()) == 0;
    }

    ~SmallDisk()
    {
        if (mounted)
            ::umount2 (folder.getFile().getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    TestSupport::TempFolder folder;
    bool mounted = false;
};
}

TEST (DownloadSafety, AFullDiskEndsWithAWriteErrorAndTheDownloadResumesOnceThereIsRoom)
{
    SmallDisk disk ("4m");

    if (! disk.mounted)
        GTEST_SKIP() << "mounting a tmpfs needs root";

    TestSupport::DroppingFileServer server (makeContent (3 * 1024 * 1024, 6));
    ASSERT_TRUE (server.started);

    // 2 MiB of the 4 taken: the 3 MiB file cannot fit.
    const auto filler = disk.folder / "filler";
    {
        const auto block = makeContent (2 * 1024 * 1024, 1);
        ASSERT_TRUE (filler.replaceWithData (block.getData(), block.getSize()));
    }

    const auto destination = disk.folder / "Setup.pkg";
    const auto partial = OzmFileDownloaderWithResume::partialFileFor (destination);
    const auto digest = Sha256::of (server.content.getData(), server.content.getSize());

    {
        Download download (server.url(), destination, AutomaticResume::Schedule (0.01));
        download.downloader.setExpectedDigest (digest);
        EXPECT_EQ (download.start().log.waitForStatus(), "ERROR: Cannot write to temp file.");
    }

    EXPECT_FALSE (destination.exists());
    const auto kept = partial.getSize();
    EXPECT_GT (kept, 0);
    EXPECT_LT (kept, (juce::int64) server.content.getSize());
    EXPECT_EQ (readFile (partial), prefix (server.content, (size_t) kept)) << "only bytes that were written are kept";

    // Room again: the next attempt asks for the rest only.
    ASSERT_TRUE (filler.deleteFile());
    Download again (server.url(), destination);
    again.downloader.setExpectedDigest (digest);
    EXPECT_EQ (again.start().log.waitForStatus(), "OK");
    EXPECT_EQ (server.requests().back().range, "bytes=" + std::to_string (kept) + "-");
    EXPECT_EQ (readFile (destination), server.content);
}

TEST (DownloadSafety, ADownloadFolderThatVanishesIsNamedAsTheCause)
{
    TestSupport::TempFolder temp;
    TestSupport::DroppingFileServer server (makeContent (300000, 7));
    ASSERT_TRUE (server.started);

    // About a second and a half for the whole file.
    server.plan = [] (int, juce::int64) -> TestSupport::DroppingFileServer::Plan { return { -1, false, true, 200000 }; };

    const auto folder = temp / "downloads";
    ASSERT_TRUE (folder.createDirectory());
    const auto destination = folder.getChildFile ("Setup.pkg");
    const auto partial = OzmFileDownloaderWithResume::partialFileFor (destination);

    Download download (server.url(), destination);
    download.downloader.setExpectedDigest (Sha256::of (server.content.getData(), server.content.getSize()));
    download.start();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return partial.getSize() > 0; }, 10000));

    // The folder goes while the bytes still arrive.
    ASSERT_TRUE (folder.deleteRecursively());

    const auto status = download.log.waitForStatus();
    EXPECT_TRUE (status.startsWith ("ERROR: The partial file " + partial.getFullPathName() + " has gone")) << status;
    EXPECT_FALSE (folder.exists());
}
