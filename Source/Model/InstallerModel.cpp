#include "Model/InstallerModel.h"

#include "Catalogue/KeptCatalogue.h"
#include "Install/DownloadCompletion.h"
#include "Install/DownloadFolders.h"
#include "Install/DownloadMessages.h"
#include "Model/SettingsFile.h"
#include "Network/PictureCache.h"
#include "Network/Sha256.h"
#include "Platform/Platform.h"

namespace
{
juce::String temporaryFolderPath()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
}

juce::String withTrailingSeparator (const juce::String& path)
{
    return path.endsWithChar (juce::File::getSeparatorChar()) ? path : path + juce::File::getSeparatorString();
}
}

InstallerModel::Places InstallerModel::Places::standard()
{
    Places places;
    places.settingsFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                .getChildFile ("Brindlemoor").getChildFile ("Tarnwick");
    places.keptCatalogue = KeptCatalogue::defaultFile();
    places.pictureCache = PictureCache::defaultFolder();
    return places;
}

//==============================================================================
InstallerModel::InstallerModel (bool useStoredFolder, Places placesToUse)
    : addresses (SiteAddresses::fromEnvironment()),
      places (std::move (placesToUse)),
      settingsFolder (withTrailingSeparator (places.settingsFolder.getFullPathName())),
      catalogueSource (addresses.catalogue(), places.keptCatalogue),
      pictureCache (std::make_shared<PictureCache> (places.pictureCache))
{
    const auto options = SettingsFile::optionsFor (settingsFolder);
    SettingsFile::screen (options.getDefaultFile());
    settings = std::make_unique<juce::PropertiesFile> (options);

    // Creates the folder and an empty settings file on a first start; a folder
    // that cannot be created leaves the settings unsaved, which is not an error.
    settings->save();

    downloadFolder = temporaryFolderPath();
    SettingsFile::screen (settings->getFile());
    settings->reload();

    if (const auto stored = getSetting (downloadFolderKey); stored.isNotEmpty() && useStoredFolder)
        downloadFolder = stored;

    // With trusted keys the catalogue must be signed; the highest Serial
    // accepted is kept with the settings, saved at once.
    trustedKeys = TrustedKeys::forProgram();

    CatalogueSource::Trust trust;
    trust.keys = trustedKeys;
    trust.highestSerial = [this]
    {
        const auto value = settings->getValue (highestSerialKey);
        return value.isNotEmpty() && value.containsOnly ("0123456789") && value.length() <= 18 ? value.getLargeIntValue() : (juce::int64) -1;
    };
    trust.acceptSerial = [this] (juce::int64 serial)
    {
        settings->setValue (highestSerialKey, juce::String (serial));
        settings->saveIfNeeded();
    };
    catalogueSource.setTrust (std::move (trust));

    pictureQueue.cache = pictureCache;
    pictureQueue.onPicture = [this] (PictureQueue::Picture&& picture) { pictureArrived (std::move (picture)); };
}

InstallerModel::~InstallerModel()
{
    // Pictures still on their way are dropped; their threads end by themselves.
    pictureQueue.clear();
}

juce::String InstallerModel::getSetting (const juce::String& key, const juce::String& defaultValue) const
{
    const auto value = settings->getValue (key);
    return value.isNotEmpty() ? value : defaultValue;
}

//==============================================================================
void InstallerModel::start()
{
    installedApps = InstalledAppScanner::scan (Platform::applicationFolders());
    refreshCatalogue();
}

void InstallerModel::refreshCatalogue()
{
    catalogueSource.fetch ([this] (const CatalogueResult& result) { catalogueArrived (result); });
}

void InstallerModel::setPictureSteps (std::function<void (PictureQueue::Picture&)> prepare,
                                      std::function<void (PictureQueue::Picture&)> restore)
{
    pictureQueue.prepare = std::move (prepare);
    pictureQueue.restore = std::move (restore);
}

void InstallerModel::catalogueArrived (const CatalogueResult& result)
{
    // Anything but a catalogue leaves the previous catalogue and its pictures as they are.
    if (! result.hasCatalogue())
    {
        listeners.call ([&] (Listener& l) { l.catalogueChanged (result); });
        return;
    }

    pictureQueue.clear();

    CatalogueResult shown (result);
    const auto runsOnMac = Platform::isMacOS();
    int tileIndex = 0;

    // Products get a tile, in catalogue order: their pictures are fetched in
    // that order, at most a few at a time.
    for (auto& entry : shown.entries)
    {
        if (! Catalogue::isProduct (entry, runsOnMac))
            continue;

        if (entry.Installer)
            InstalledAppScanner::checkInstallation (entry, installedApps);

        entry.tileIndex = tileIndex++;
    }

    catalogue = shown.entries;
    listeners.call ([&] (Listener& l) { l.catalogueChanged (shown); });

    for (const auto& entry : catalogue)
        if (Catalogue::isProduct (entry, runsOnMac))
            pictureQueue.add (entry.index, entry.ImageURL);
}

void InstallerModel::pictureArrived (PictureQueue::Picture&& picture)
{
    // Nothing came back (unreachable, not http, too large): no tile.
    if (! picture.received || ! juce::isPositiveAndBelow (picture.key, catalogue.size()))
        return;

    listeners.call ([&] (Listener& l) { l.pictureReady (picture); });
}

//==============================================================================
bool InstallerModel::canStartDownload() const
{
    auto* latest = jobs.getLast();
    return latest == nullptr || ! latest->isCompleting();
}

InstallerModel::StartRefusal InstallerModel::startDownload (int entryIndex, std::function<bool()> runInstaller)
{
    if (! canStartDownload())
        return StartRefusal::stillCompleting;

    // A download still running is replaced: it ends quietly and keeps its
    // partial file. Jobs whose installers still run stay and are watched.
    if (auto* latest = jobs.getLast(); latest != nullptr && latest->getState() == DownloadSession::State::downloading)
        jobs.removeObject (latest);

    removeFinishedJobs();

    const auto entry = juce::isPositiveAndBelow (entryIndex, catalogue.size()) ? catalogue[entryIndex] : FileListStruct();

    counterAddress = addresses.counter (entry.DIDN);
    counterRequest = std::make_unique<AsyncHttpStringGet> (counterAddress, [] (const TextReply&) {}, 2);

    // The temporary folder is shared with every user: downloads go to this
    // user's private folder inside it.
    const auto inTemporaryFolder = ! downloadsToChosenFolder();
    const auto folder = inTemporaryFolder ? DownloadFolders::privateDownloadFolder() : juce::File (downloadFolder);

    // A name that would leave the download folder or replace a hidden file is refused.
    const auto fileName = DownloadCompletion::fileNameFromAddress (entry.FileURL);
    const auto destination = fileName.isNotEmpty() && folder != juce::File() ? folder.getChildFile (fileName) : juce::File();

    DownloadSession::Context context;
    context.runInstallerSwitch = std::move (runInstaller);
    context.folderUnavailable = folder == juce::File();
    context.expectedDigest = publishedDigestOf (entry.SHA256, entry.title);
    context.digestRequired = trustedKeys.isOn();
    auto* job = jobs.add (new DownloadSession (entry, destination, inTemporaryFolder, std::move (context)));

    job->onChanged = [this, job] (const DownloadSnapshot& snapshot)
    {
        if (job == jobs.getLast())
            listeners.call ([&] (Listener& l) { l.jobChanged (snapshot); });
    };

    job->onFinished = [this] (const DownloadSession::Result& result)
    {
        listeners.call ([&] (Listener& l) { l.jobEnded (result); });
    };

    job->start();
    return StartRefusal::none;
}

void InstallerModel::stopDownload()
{
    if (auto* latest = jobs.getLast(); latest != nullptr && latest->getState() == DownloadSession::State::downloading)
        latest->stop();
}

UserMessage InstallerModel::messageFor (StartRefusal)
{
    return DownloadMessages::stillCompleting();
}

void InstallerModel::removeFinishedJobs()
{
    for (int i = jobs.size(); --i >= 0;)
        if (jobs.getUnchecked (i)->getState() == DownloadSession::State::finished)
            jobs.remove (i);
}

//==============================================================================
void InstallerModel::chooseDownloadFolder (const juce::File& folder)
{
    if (folder == juce::File())
    {
        useTemporaryFolder();
        return;
    }

    // One final separator, also for a folder whose path already ends with one (the root).
    downloadFolder = withTrailingSeparator (folder.getFullPathName());
    settings->setValue (downloadFolderKey, downloadFolder);
}

void InstallerModel::useTemporaryFolder()
{
    downloadFolder = temporaryFolderPath();
}

bool InstallerModel::downloadsToChosenFolder() const
{
    return juce::File (downloadFolder) != juce::File (temporaryFolderPath());
}
