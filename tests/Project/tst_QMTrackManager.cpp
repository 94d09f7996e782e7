/*
 * Exercises the track manager as a whole against real files and user defaults. It covers loading
 * the default tracks and starting the auto-save tick, saving and opening project files, the
 * recent-file list, auto-saves of titled and untitled projects, the recovery file, and starting a
 * new project. Each case starts from reset user defaults, a restarted program, a fresh
 * notification centre, an unscaled dispatch clock, no recovery file and an empty temporary project
 * folder; the media files are made once for the whole run. The failure cases check that an
 * unusable open or a failed save changes no state in memory, stored setting, notification or file.
 * A recorder captures the order of notifications, and a file size limit makes large writes fail as
 * on a full disk.
 */
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Platform/UserDefaults.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/ProjectFixtures.h"
#include "Project/QMProjectFile.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Utils/QMUserDefaultKit.h"
#include "Utils/UserDefaultKeys.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Records the names of the notifications the track manager posts, in order.
class NotificationRecorder : public QObject
{
public:
    // Observes only the preview-ratio, track-view reload and player-update notifications,
    // appending each name as it is posted.
    NotificationRecorder()
    {
        for (const QString &name : {NotificationNames::NotificationUpdatePreviewRatio,
                                    NotificationNames::OpenFileRelaodTrackView, NotificationNames::updatePlayer}) {
            NotificationCenter::defaultCenter().addObserver(this, name,
                                                            [this](const Notification &n) { names.append(n.name); });
        }
    }
    QStringList names;
    int count(const QString &name) const { return int(names.count(name)); }
    // The player update can arrive after the posts that happen inside the call, as the separate
    // QTRY waits show, so order checks compare the list without it.
    QStringList withoutPlayerUpdates() const
    {
        QStringList result = names;
        result.removeAll(NotificationNames::updatePlayer);
        return result;
    }
};

// What a restart of the program leaves: the user defaults and the files.
using ProjectFixtures::restartProgram;

// Reads the recovery pointer straight from user defaults rather than through the manager, so a
// check sees what a restart would see.
QString storedRecoveryPointer()
{
    return QMUserDefaultKit::getFromUserDefaults_NSString(UserDefaultKeys::KDefoultSaveFilePath);
}

// Each stored value is converted with toString(), so the count includes foreign values too;
// recentListDropsMissingFilesAndForeignValues relies on this when it expects 6.
QStringList storedRecentList()
{
    QStringList paths;
    for (const QVariant &value : QMUserDefaultKit::getFromUserDefaults_Array_withDefaultValue(UserDefaultKeys::FileLists, {}))
        paths.append(value.toString());
    return paths;
}

using ProjectFixtures::readAll;

bool writeBytes(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // True only when the file opened and every byte was written; a short write, as under a file
    // size limit, gives false.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Registers each item of each track with the shared builder, so that later checks on the builder's
// assets start from a known set.
void registerAll(const QList<QMTrackModelPtr> &tracks)
{
    for (const QMTrackModelPtr &track : tracks) {
        for (const QMAVBaseItemPtr &item : track->trackItems())
            builder().addAsset(item);
    }
}

int countItems(const QList<QMTrackModelPtr> &tracks)
{
    int count = 0;
    for (const QMTrackModelPtr &track : tracks)
        count += int(track->trackItems().size());
    return count;
}

// Archives the items in track order, so that items can be compared field by field as bytes across
// a save and a reopen.
QList<QByteArray> itemArchives(const QList<QMTrackModelPtr> &tracks)
{
    QList<QByteArray> archives;
    for (const QMTrackModelPtr &track : tracks) {
        for (const QMAVBaseItemPtr &item : track->trackItems())
            archives.append(ProjectFixtures::itemArchive(item));
    }
    return archives;
}

// Writes below this size fail with EFBIG, as on a full disk, for the life of the object.
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored before the limit is lowered, because its default action ends the process;
    // while it is ignored, a write past the limit fails with EFBIG instead. The limit takes effect
    // only if setrlimit succeeds, which isActive reports.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Restores the limit before the handler, so no write in between can raise SIGXFSZ with its
    // default action in place.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    bool isActive() const { return m_active; }

private:
    // The limit that was in force before, restored whole by the destructor.
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace

class tst_QMTrackManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newManagerHoldsNothing();
    void reloadDataAddsDefaultTracksAndStartsTheTick();
    void reloadIndexRenumbersTracks();

    void savedProjectReopensWithEveryTrackItemAndField();
    void openedProjectIsEncodedOnlyWhenAskedFor();
    void openFileMakesTheFileCurrent();
    void bareListFileKeepsTheRatio();
    void ratioInFile_data();
    void ratioInFile();
    void unusableContentIsLeftOut();

    void unusableFileChangesNothing_data();
    void unusableFileChangesNothing();

    void saveMakesTheFileCurrent();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();

    void recentList();
    void recentListDropsMissingFilesAndForeignValues();

    void autoSaveTicks_data();
    void autoSaveTicks();
    void autoSaveTickRunsOnTheScaledClock();
    void autoSaveOfUntitledProjectWritesRecoveryFile();
    void autoSaveOfTitledProjectSavesInPlace();
    void failedUntitledAutoSaveLeavesRecoveryPointer();
    void notSaveStopsAutoSaves();

    void recoveryFileOpensAsUntitledProject();
    void newProject_data();
    void newProject();

private:
    // Resolves names inside the per-case project folder, which init creates anew.
    QString projectPath(const QString &name) const { return m_projects->filePath(name); }
    /** @brief A titled project at @p path with items of every class, saved, then changed. */
    QList<QMTrackModelPtr> openChangedTitledProject(const QString &path);

    // Holds the media made once in initTestCase; it must outlive m_media, whose paths point into
    // it.
    QTemporaryDir m_mediaFolder;
    ProjectFixtures::Media m_media;
    // Replaced in each init and reset in cleanup, so each case's project files are deleted when
    // the case ends.
    std::unique_ptr<QTemporaryDir> m_projects;
};

void tst_QMTrackManager::initTestCase()
{
    QVERIFY(m_mediaFolder.isValid());
    m_media = ProjectFixtures::makeMedia(m_mediaFolder.path());
    QVERIFY(m_media.isComplete());
}

// User defaults are reset before the restart, so the restarted program starts from empty settings.
// The recovery file is removed, so no case inherits one from an earlier case.
void tst_QMTrackManager::init()
{
    UserDefaults::standardUserDefaults().resetForTests();
    restartProgram();
    NotificationCenter::resetForTests();
    setDispatchTimeScale(1);
    QFile::remove(QMTrackManager::recoveryFilePath());
    m_projects = std::make_unique<QTemporaryDir>();
    QVERIFY(m_projects->isValid());
}

// Puts the clock back to real speed, so a scaled clock does not carry over into the next case.
void tst_QMTrackManager::cleanup()
{
    restartProgram();
    setDispatchTimeScale(1);
    m_projects.reset();
}

// Returns an empty list when the save fails, which callers check. The saved project has ratio 2
// and one item of each class. Marking it changed after the save lets a case see whether a failed
// operation clears the flag.
QList<QMTrackModelPtr> tst_QMTrackManager::openChangedTitledProject(const QString &path)
{
    const QList<QMTrackModelPtr> tracks = ProjectFixtures::projectWithEveryItemClass(m_media);
    registerAll(tracks);
    manager().edits().replaceTracks(tracks);
    builder().setPreViewRatio(2);
    if (!manager().saveCurrentVallueWithFilePath(path))
        return {};
    manager().setProjectChange(true);
    return tracks;
}

// Before any reloadData the manager holds no tracks, file, timer or time scale, and trackManager()
// returns the same instance as manager().
void tst_QMTrackManager::newManagerHoldsNothing()
{
    QMTrackManager &m = manager();
    QVERIFY(m.tracklists().isEmpty());
    QVERIFY(m.currentFileName().isEmpty());
    QVERIFY(m.filePathList().isEmpty());
    QCOMPARE(m.timeScale(), 0.0);
    QCOMPARE(m.nowTimeScaleChange(), false);
    QCOMPARE(m.NotSave(), false);
    QCOMPARE(m.projectChange(), false);
    QCOMPARE(m.canQuit(), false);
    QCOMPARE(m.timer(), nullptr);
    QCOMPARE(m.timeLock(), qint64(0));
    QCOMPARE(&QMTrackManager::trackManager(), &m);
}

// With the dispatch clock at half speed the 60-second tick runs every 30000 ms. The four default
// tracks carry codes 1, 2, 4 and 3 in row order, each with its row as its index and no items, and
// quitting is allowed.
void tst_QMTrackManager::reloadDataAddsDefaultTracksAndStartsTheTick()
{
    setDispatchTimeScale(0.5);
    manager().reloadData();

    const QList<QMTrackModelPtr> &tracks = manager().tracklists();
    QCOMPARE(tracks.size(), 4);
    const quint64 codes[] = {1, 2, 4, 3};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(tracks.at(row)->trackType(), codes[row]);
        QCOMPARE(tracks.at(row)->indexItem(), qint64(row));
        QVERIFY(tracks.at(row)->trackItems().isEmpty());
    }
    QVERIFY(manager().canQuit());
    QTimer *timer = manager().timer();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QVERIFY(!timer->isSingleShot());
    QCOMPARE(timer->interval(), 30000);

    // A second call (a second main window, a reload) adds no second set of tracks.
    manager().reloadData();
    QCOMPARE(manager().tracklists().size(), 4);
}

// reloadIndex ignores the stored indexes 9, 4 and −1 and numbers the tracks by their position in
// the list.
void tst_QMTrackManager::reloadIndexRenumbersTracks()
{
    manager().edits().replaceTracks({ProjectFixtures::track(3, 9, {}), ProjectFixtures::track(1, 4, {}),
                             ProjectFixtures::track(2, -1, {})});
    manager().reloadIndex();
    for (int row = 0; row < 3; ++row)
        QCOMPARE(manager().tracklists().at(row)->indexItem(), qint64(row));
}

// The saved project is the encoding of the project as last opened or saved; edits made afterwards
// leave it as it was.
void tst_QMTrackManager::openedProjectIsEncodedOnlyWhenAskedFor()
{
    const QString path = projectPath(QStringLiteral("asked.ve"));
    QList<QMTrackModelPtr> tracks = ProjectFixtures::projectWithEveryItemClass(m_media);
    registerAll(tracks);
    manager().reloadData();
    manager().edits().replaceTracks(tracks);
    QVERIFY(manager().saveCurrentVallueWithFilePath(path));
    const auto encodedNow = [] {
        return QMProjectFile::encode(builder().preViewRatio(), manager().tracklists());
    };
    // Flips the mute of the first clip on row 0 through the edit class, which must mark the
    // project changed.
    const auto changeSomething = [] {
        const QMAVBaseItemPtr item = manager().tracklists().at(0)->trackItems().at(0);
        QVERIFY(manager().edits().setItemMuted(item, !item->muted()));
        QVERIFY(manager().projectChange());
    };

    // Unchanged since the open: the opened project is the project itself.
    restartProgram();
    manager().reloadData();
    QVERIFY(manager().openFile(path));
    const QByteArray opened = encodedNow();
    QCOMPARE(manager().savedProject(), opened);
    changeSomething();
    QCOMPARE(manager().savedProject(), opened);

    // Changed before anyone asked: the open kept it, so a comparison with it finds the change.
    QVERIFY(manager().openFile(path));
    const QByteArray reopened = encodedNow();
    changeSomething();
    QCOMPARE(manager().savedProject(), reopened);

    // A panel writes its clip before it tells the edit class: the first write
    // after an open is compared with the project as opened, and writing the
    // old value back leaves the project unchanged.
    QVERIFY(manager().openFile(path));
    const QMAVBaseItemPtr clip = manager().tracklists().at(0)->trackItems().at(0);
    const double volume = clip->volume();
    clip->setVolume(volume / 2);
    QVERIFY(manager().commands().noteLiveSetting(clip));
    QVERIFY(manager().projectChange());
    clip->setVolume(volume);
    // The change flag comes from comparing the project with the saved one, not from a flag set
    // once, so restoring the old volume clears it.
    QVERIFY(!manager().projectChange());
    QCOMPARE(manager().savedProject(), encodedNow());

    // A save knows what it wrote.
    QVERIFY(manager().saveCurrentVallueWithFilePath(path));
    const QByteArray saved = encodedNow();
    changeSomething();
    QCOMPARE(manager().savedProject(), saved);
}

void tst_QMTrackManager::savedProjectReopensWithEveryTrackItemAndField()
{
    const QString path = projectPath(QStringLiteral("every class.ve"));
    QList<QMTrackModelPtr> tracks = ProjectFixtures::projectWithEveryItemClass(m_media);
    tracks[3]->setIndexItem(17); // rows are taken as read, not renumbered
    registerAll(tracks);
    manager().reloadData();
    manager().edits().replaceTracks(tracks);
    builder().setPreViewRatio(3);
    QVERIFY(manager().saveCurrentVallueWithFilePath(path));

    const QList<QByteArray> archives = itemArchives(tracks);
    QCOMPARE(archives.size(), 8);
    QSet<QString> classes;
    for (const QMTrackModelPtr &track : tracks) {
        for (const QMAVBaseItemPtr &item : track->trackItems())
            classes.insert(item->archiveClassName());
    }
    QCOMPARE(classes.size(), 8); // every class that lies on a track; text layers ride in the title

    // The restart resets the engine ratio to 0, so reading 3 after the open shows the ratio came
    // from the file.
    restartProgram();
    QCOMPARE(builder().preViewRatio(), 0);
    NotificationRecorder recorder;
    manager().reloadData();
    QVERIFY(manager().openFile(path));

    QCOMPARE(builder().preViewRatio(), 3);
    const QList<QMTrackModelPtr> &read = manager().tracklists();
    QCOMPARE(read.size(), tracks.size());
    for (qsizetype row = 0; row < tracks.size(); ++row) {
        QCOMPARE(read.at(row)->trackType(), tracks.at(row)->trackType());
        QCOMPARE(read.at(row)->indexItem(), tracks.at(row)->indexItem());
        QCOMPARE(read.at(row)->Mute(), tracks.at(row)->Mute());
        QCOMPARE(read.at(row)->trackItems().size(), tracks.at(row)->trackItems().size());
    }
    // Compares every field of every item, byte for byte through the archives, in track order.
    QCOMPARE(itemArchives(read), archives);

    // Text layers are not track items; they must come back inside the title on row 2, together
    // with its photo layer.
    const auto title = std::dynamic_pointer_cast<QMAVRichTextItem>(read.at(2)->trackItems().at(0));
    QVERIFY(title);
    QCOMPARE(title->textArray().size(), 2);
    QCOMPARE(title->textArray().at(0)->text(), QStringLiteral("Hello, Ovrin"));
    QVERIFY(title->photoLayer());

    // Every item is registered with the engine again, with one player update for the whole load.
    QCOMPARE(int(builder().assets().size()), countItems(read));
    for (const QMTrackModelPtr &track : read) {
        for (const QMAVBaseItemPtr &item : track->trackItems())
            QVERIFY(builder().containsAsset(item));
    }
    // The ratio is posted before the track view reloads.
    QCOMPARE(recorder.withoutPlayerUpdates(),
             QStringList({NotificationNames::NotificationUpdatePreviewRatio, NotificationNames::OpenFileRelaodTrackView}));
    // QTRY waits for the queued player update; the extra processEvents then shows that no second
    // update follows.
    QTRY_COMPARE(recorder.count(NotificationNames::updatePlayer), 1);
    QCoreApplication::processEvents();
    QCOMPARE(recorder.count(NotificationNames::updatePlayer), 1);
}

void tst_QMTrackManager::openFileMakesTheFileCurrent()
{
    const QString path = projectPath(QStringLiteral("a.ve"));
    QVERIFY(QMProjectFile::write(path, 1, ProjectFixtures::projectWithEveryItemClass(m_media)));
    // A recovery file and its pointer are set up so that the check below can see a successful open
    // clear the pointer.
    QVERIFY(writeBytes(QMTrackManager::recoveryFilePath(), "x"));
    AppSettings::setDefoultSavework(QMTrackManager::recoveryFilePath());
    manager().reloadData();
    manager().setProjectChange(true);

    // The load's observers already see the new file as the current one.
    QStringList seen;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, NotificationNames::OpenFileRelaodTrackView,
                                                    [&seen](const Notification &) {
                                                        seen << QMTrackManager::trackManager().currentFileName();
                                                    });
    QVERIFY(manager().openFile(path));
    // The observer ran once, and during the load it already saw the new path as the current file.
    QCOMPARE(seen, QStringList{path});
    QCOMPARE(manager().currentFileName(), path);
    QCOMPARE(manager().projectChange(), false);
    QCOMPARE(storedRecoveryPointer(), QString());
    // A file that cannot be opened leaves the current one.
    QVERIFY(!manager().openFile(projectPath(QStringLiteral("missing.ve"))));
    QCOMPARE(manager().currentFileName(), path);
    // The failed open left in place the six tracks of the file opened before it.
    QCOMPARE(manager().tracklists().size(), 6);
    QVERIFY(manager().filePathList().isEmpty()); // only saving adds to the recent list
}

// A file whose root is a bare list of tracks has no ratio key. It loads its tracks but leaves the
// engine ratio at 4 and posts no ratio change.
void tst_QMTrackManager::bareListFileKeepsTheRatio()
{
    const QString path = projectPath(QStringLiteral("older.ve"));
    const QList<QMTrackModelPtr> tracks = ProjectFixtures::projectWithEveryItemClass(m_media);
    QVariantList list;
    for (const QMTrackModelPtr &track : tracks)
        list.append(QVariant::fromValue(ArchivablePtr(track)));
    QVERIFY(writeBytes(path, KeyedArchiver::archivedDataWithRootObject(list)));

    builder().setPreViewRatio(4);
    NotificationRecorder recorder;
    QVERIFY(manager().openFile(path));
    QCOMPARE(builder().preViewRatio(), 4);
    QCOMPARE(recorder.withoutPlayerUpdates(), QStringList({NotificationNames::OpenFileRelaodTrackView}));
    QCOMPARE(manager().tracklists().size(), tracks.size());
    // A load gives each track with sound its own engine track (the main track 1, the
    // first audio track 11), whatever ids the file's clips had; everything else is as written.
    for (const QMTrackModelPtr &track : tracks) {
        for (const QMAVBaseItemPtr &item : track->trackItems()) {
            if (track->trackCode() == QMAVTrackCode::MainVideo)
                item->setTrackID(QMAVTrackIDs::mainVideo);
            else if (track->trackCode() == QMAVTrackCode::Audio)
                item->setTrackID(QMAVTrackIDs::audio);
        }
    }
    QCOMPARE(itemArchives(manager().tracklists()), itemArchives(tracks));
}

// With a keyed root, only whole numbers from 0 to 4 are taken as the ratio and posted. Anything
// else, including the text "2", 2.5, a boolean and a list, keeps the ratio at 1 without a post,
// and the track list still loads.
void tst_QMTrackManager::ratioInFile_data()
{
    QTest::addColumn<QVariant>("ratio"); // invalid: no "archiveRatio" key
    QTest::addColumn<int>("expectedRatio");
    QTest::addColumn<bool>("ratioPosted");

    // The engine's ratio is 1 before each open.
    QTest::newRow("missing reads as 0") << QVariant() << 0 << true;
    QTest::newRow("0") << QVariant(qint64(0)) << 0 << true;
    QTest::newRow("4") << QVariant(qint64(4)) << 4 << true;
    QTest::newRow("5 is no ratio") << QVariant(qint64(5)) << 1 << false;
    QTest::newRow("negative") << QVariant(qint64(-1)) << 1 << false;
    QTest::newRow("beyond 32 bits") << QVariant(qint64(1) << 32) << 1 << false;
    QTest::newRow("a text") << QVariant(QStringLiteral("2")) << 1 << false;
    QTest::newRow("a fraction") << QVariant(2.5) << 1 << false;
    QTest::newRow("a boolean") << QVariant(true) << 1 << false;
    QTest::newRow("a list") << QVariant(QVariantList{2}) << 1 << false;
}

void tst_QMTrackManager::ratioInFile()
{
    QFETCH(QVariant, ratio);
    QFETCH(int, expectedRatio);
    QFETCH(bool, ratioPosted);

    QVariantMap root;
    // An invalid QVariant leaves the key out of the map. Unlike a bare list file, a keyed root
    // with no ratio key sets the ratio to 0.
    if (ratio.isValid())
        root.insert(QMProjectFile::kArchiveRatioKey, ratio);
    root.insert(QMProjectFile::kArchiveListKey,
                QVariantList{QVariant::fromValue(ArchivablePtr(ProjectFixtures::track(1, 0, {})))});
    const QString path = projectPath(QStringLiteral("ratio.ve"));
    QVERIFY(writeBytes(path, KeyedArchiver::archivedDataWithRootObject(root)));

    builder().setPreViewRatio(1);
    NotificationRecorder recorder;
    QVERIFY(manager().openFile(path));
    QCOMPARE(builder().preViewRatio(), expectedRatio);
    QCOMPARE(recorder.count(NotificationNames::NotificationUpdatePreviewRatio), ratioPosted ? 1 : 0);
    QCOMPARE(manager().tracklists().size(), 1);
}

// Writes a file that breaks the track rules in several ways and checks what the open keeps: only
// the six known tracks, each with only the items that may lie on it. Tracks with codes 0, 7 and −1
// and the repeated audio track are dropped, as are the second appearances of the audio clip, the
// title and the filter.
void tst_QMTrackManager::unusableContentIsLeftOut()
{
    QList<QMTrackModelPtr> good = ProjectFixtures::projectWithEveryItemClass(m_media);
    const QMAVBaseItemPtr video = good.at(0)->trackItems().at(0);
    const QMAVBaseItemPtr audio = good.at(3)->trackItems().at(0);
    const QMAVBaseItemPtr title = good.at(2)->trackItems().at(0);
    const auto textLayer = std::dynamic_pointer_cast<QMAVRichTextItem>(title)->textArray().at(0);
    const QMAVBaseItemPtr filter = good.at(4)->trackItems().at(0);

    // Items on tracks they do not belong on, one object on two tracks, and tracks of no known code.
    const auto withItems = [&good](int row, const QList<QMAVBaseItemPtr> &items) {
        // Rebuilds one row's track with the same code, index and mute but a new item list.
        good[row] = ProjectFixtures::track(good.at(row)->trackType(), good.at(row)->indexItem(), items, good.at(row)->Mute());
    };
    withItems(0, good.at(0)->trackItems() + QList<QMAVBaseItemPtr>{audio}); // audio on the main track: already on its own track
    withItems(3, good.at(3)->trackItems()
                     + QList<QMAVBaseItemPtr>{QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_media.video),
                                                                                     CMTimeMake(0, 600))}); // video on audio
    withItems(2, good.at(2)->trackItems() + QList<QMAVBaseItemPtr>{textLayer}); // a title's layer as a track item
    withItems(4, good.at(4)->trackItems() + QList<QMAVBaseItemPtr>{title});     // a title on the filter track, a second time
    withItems(5, QList<QMAVBaseItemPtr>{filter} + good.at(5)->trackItems());    // a filter on the overlay track, a second time
    QList<QMTrackModelPtr> tracks = good;
    // Inserting at row 1 shifts the known tracks down, so the open must bring them back in order
    // and drop the stray track.
    tracks.insert(1, ProjectFixtures::track(0, 1, {video}));
    tracks.append(ProjectFixtures::track(7, 9, {}));
    tracks.append(ProjectFixtures::track(quint64(-1), 10, {}));
    tracks.append(good.at(3)); // the same track twice

    const QString path = projectPath(QStringLiteral("mixed.ve"));
    QVERIFY(QMProjectFile::write(path, 0, tracks));
    QVERIFY(manager().openFile(path));

    const QList<QMTrackModelPtr> &read = manager().tracklists();
    QCOMPARE(read.size(), 6);
    const quint64 codes[] = {1, 2, 4, 3, 5, 6};
    const QList<QStringList> expected = {
        {QMAVVideoItem::kArchiveClassName, QMAVPhotoItem::kArchiveClassName},
        {QMAVVideoStackItem::kArchiveClassName, QMAVPhotoLayerItem::kArchiveClassName},
        {QMAVRichTextItem::kArchiveClassName},
        {QMAVAudioItem::kArchiveClassName},
        {QMAVFilterItem::kArchiveClassName},
        {QMAVOverLayerItem::kArchiveClassName},
    };
    for (int row = 0; row < 6; ++row) {
        QCOMPARE(read.at(row)->trackType(), codes[row]);
        QStringList classes;
        for (const QMAVBaseItemPtr &item : read.at(row)->trackItems())
            classes.append(item->archiveClassName());
        QCOMPARE(classes, expected.at(row));
    }
    // Eight assets means one for each kept item: no dropped item and no duplicate was registered
    // with the engine.
    QCOMPARE(int(builder().assets().size()), 8);
}

// Each kind of unusable file is tried with both the normal open and the recovery open.
void tst_QMTrackManager::unusableFileChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("recovery");

    const QStringList kinds = {"missing",          "empty",           "truncated",       "garbage",
                               "xml list",         "text root",       "no track list",   "track list is a text",
                               "no usable track",  "a folder",        "unknown classes only"};
    for (const QString &kind : kinds) {
        QTest::addRow("open, %s", qPrintable(kind)) << kind << false;
        QTest::addRow("recovery, %s", qPrintable(kind)) << kind << true;
    }
}

void tst_QMTrackManager::unusableFileChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(bool, recovery);

    const QString current = projectPath(QStringLiteral("current.ve"));
    const QList<QMTrackModelPtr> tracks = openChangedTitledProject(current);
    QVERIFY(!tracks.isEmpty());
    const QByteArray currentBytes = readAll(current);
    QVERIFY(writeBytes(QMTrackManager::recoveryFilePath(), "x"));
    AppSettings::setDefoultSavework(QMTrackManager::recoveryFilePath());
    // Quitting is set to allowed, so a failed open that reset it would show.
    manager().setCanQuit(true);

    const QByteArray valid = QMProjectFile::encode(0, ProjectFixtures::projectWithEveryItemClass(m_media));
    // A track with code 0, which no open keeps; together with the number 4 it makes a list with no
    // usable track.
    const QVariant stranger = QVariant::fromValue(ArchivablePtr(ProjectFixtures::track(0, 0, {})));
    const QString path = projectPath(QStringLiteral("user.ve"));
    // Stays empty for "missing" and "a folder", which write no bytes.
    QByteArray bytes;
    if (kind == "empty")
        bytes = "";
    else if (kind == "truncated")
        bytes = valid.left(valid.size() / 2);
    else if (kind == "garbage")
        bytes = QByteArray(2000, '\x5a');
    else if (kind == "xml list")
        bytes = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>";
    else if (kind == "text root")
        bytes = KeyedArchiver::archivedDataWithRootObject(QStringLiteral("hello"));
    else if (kind == "no track list")
        bytes = KeyedArchiver::archivedDataWithRootObject(QVariantMap{{QMProjectFile::kArchiveRatioKey, 1}});
    else if (kind == "track list is a text")
        bytes = KeyedArchiver::archivedDataWithRootObject(
            QVariantMap{{QMProjectFile::kArchiveRatioKey, 1}, {QMProjectFile::kArchiveListKey, "tracks"}});
    else if (kind == "no usable track")
        bytes = KeyedArchiver::archivedDataWithRootObject(
            QVariantMap{{QMProjectFile::kArchiveRatioKey, 1}, {QMProjectFile::kArchiveListKey, QVariantList{stranger, 4}}});
    else if (kind == "unknown classes only")
        bytes = KeyedArchiver::archivedDataWithRootObject(QVariantList{QVariant::fromValue(ArchivablePtr(
            std::make_shared<QMTrackModel>()))}).replace("QMTrackModel", "QMTrackModeX");
    // "a folder" puts a directory at the path, and "missing" leaves the path unused.
    if (kind == "a folder")
        QVERIFY(QDir().mkpath(path));
    else if (kind != "missing")
        QVERIFY(writeBytes(path, bytes));

    const QList<QByteArray> archivesBefore = itemArchives(tracks);
    const auto assetsBefore = builder().assets();
    QCoreApplication::processEvents(); // the player update of the registrations above
    NotificationRecorder recorder;
    QCOMPARE(recovery ? manager().openRecoveryWrok(path) : manager().openFile(path), false);

    // The list is compared by pointer first, so the very same track objects must still be in
    // place, and then by archive, so none of their items may have changed.
    QCOMPARE(manager().tracklists(), tracks);
    QCOMPARE(itemArchives(manager().tracklists()), archivesBefore);
    QCOMPARE(manager().currentFileName(), current);
    QCOMPARE(manager().projectChange(), true);
    QCOMPARE(manager().canQuit(), true);
    QCOMPARE(storedRecoveryPointer(), QMTrackManager::recoveryFilePath());
    QCOMPARE(builder().preViewRatio(), 2);
    QVERIFY(builder().assets() == assetsBefore);
    // Lets any queued notification arrive before the recorder is checked for being empty.
    QCoreApplication::processEvents();
    QCOMPARE(recorder.names, QStringList());

    // The next auto-save goes to the open project, never over the file that failed to open.
    QVERIFY(manager().autoSaveFile());
    // Nothing changed, so the auto-save writes the same bytes the current file already held, and
    // the file that failed to open keeps its own bytes.
    QCOMPARE(readAll(current), currentBytes);
    if (kind == "missing")
        QVERIFY(!QFileInfo::exists(path));
    else if (kind != "a folder")
        QCOMPARE(readAll(path), bytes);
}

// A successful save makes the path current, clears the change flag and the recovery pointer, and
// adds the path to the recent list both in memory and in user defaults.
void tst_QMTrackManager::saveMakesTheFileCurrent()
{
    QVERIFY(writeBytes(QMTrackManager::recoveryFilePath(), "x"));
    AppSettings::setDefoultSavework(QMTrackManager::recoveryFilePath());
    manager().reloadData();
    manager().setProjectChange(true);
    builder().setPreViewRatio(4);

    const QString path = projectPath(QStringLiteral("saved.ve"));
    QVERIFY(manager().saveCurrentVallueWithFilePath(path));
    QCOMPARE(manager().currentFileName(), path);
    QCOMPARE(manager().projectChange(), false);
    QCOMPARE(storedRecoveryPointer(), QString());
    QCOMPARE(manager().filePathList(), QStringList{path});
    QCOMPARE(storedRecentList(), QStringList{path});

    // Reading the file back gives ratio 4 and the four default tracks.
    const std::optional<QMProjectFile::Contents> contents = QMProjectFile::read(path);
    QVERIFY(contents);
    QCOMPARE(contents->ratio, std::optional<int>(4));
    QCOMPARE(contents->tracks.size(), 4);
    // Nothing is left beside the file.
    QCOMPARE(QDir(m_projects->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("saved.ve")});
}

void tst_QMTrackManager::failedSaveChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no path") << "no path";
    QTest::newRow("folder is missing") << "folder is missing";
    QTest::newRow("folder is a file") << "folder is a file";
    QTest::newRow("read-only folder") << "read-only folder";
    QTest::newRow("disk full while writing over the open file") << "disk full";
    QTest::newRow("disk full while writing a new file") << "disk full, new file";
}

void tst_QMTrackManager::failedSaveChangesNothing()
{
    QFETCH(QString, kind);

    const QString current = projectPath(QStringLiteral("current.ve"));
    const QList<QMTrackModelPtr> tracks = openChangedTitledProject(current);
    QVERIFY(!tracks.isEmpty());
    const QByteArray currentBytes = readAll(current);
    QVERIFY(writeBytes(QMTrackManager::recoveryFilePath(), "x"));
    AppSettings::setDefoultSavework(QMTrackManager::recoveryFilePath());
    // A change that the failed save must not write: one item fewer.
    QVERIFY(manager().edits().remove(manager().tracklists().at(4)->trackItems().first()));

    QString target;
    QString folder = m_projects->path();
    if (kind == "folder is missing") {
        folder = projectPath(QStringLiteral("gone"));
        target = folder + QStringLiteral("/x.ve");
    } else if (kind == "folder is a file") {
        folder = projectPath(QStringLiteral("plain"));
        QVERIFY(writeBytes(folder, "not a folder"));
        target = folder + QStringLiteral("/x.ve");
    } else if (kind == "read-only folder") {
        folder = projectPath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        // Read and execute only, so files cannot be created inside unless the user's permissions
        // are not enforced.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QFile probe(folder + QStringLiteral("/probe"));
        // If the probe file can be written, this user ignores permissions; the folder is made
        // writable again and the case is skipped.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this user may write into read-only folders");
        }
        target = folder + QStringLiteral("/x.ve");
    } else if (kind == "disk full") {
        target = current;
    } else if (kind == "disk full, new file") {
        target = projectPath(QStringLiteral("new.ve"));
    }
    const QStringList entriesBefore =
        QDir(m_projects->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    bool saved = true;
    {
        // The limit is scoped to this block, so it is lifted before any check and before the retry
        // below.
        std::optional<FileSizeLimit> limit;
        if (kind.startsWith(QLatin1String("disk full"))) {
            // The limit is 1024 bytes while the encoded project is over 4096, so the write must
            // run out of room part way.
            limit.emplace(1024);
            QVERIFY(limit->isActive());
            QVERIFY(QMProjectFile::encode(2, tracks).size() > 4096);
        }
        saved = manager().saveCurrentVallueWithFilePath(target);
    }
    // Write access is given back before any check, so a failing check cannot leave behind a folder
    // that the temporary directory cannot delete; where the folder is not a directory, this call
    // simply fails.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCOMPARE(saved, false);
    QCOMPARE(manager().currentFileName(), current);
    QCOMPARE(manager().projectChange(), true);
    QCOMPARE(storedRecoveryPointer(), QMTrackManager::recoveryFilePath());
    QCOMPARE(manager().filePathList(), QStringList{current});
    QCOMPARE(storedRecentList(), QStringList{current});
    QCOMPARE(readAll(current), currentBytes);
    // A failed save leaves no partial target. In the disk-full case over the open file, the target
    // is the current file, whose bytes were already checked as unchanged.
    QVERIFY(!QFileInfo::exists(target) || target == current);
    QCOMPARE(QDir(m_projects->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             entriesBefore);
    // Where the target's folder exists, it must also hold no leftover file.
    if (QFileInfo(folder).isDir())
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 folder == m_projects->path() ? entriesBefore : QStringList());

    // The same save works once the disk has room again.
    if (kind.startsWith(QLatin1String("disk full"))) {
        // With the limit lifted the same save succeeds, and it writes different bytes because one
        // item was removed.
        QVERIFY(manager().saveCurrentVallueWithFilePath(target));
        QCOMPARE(manager().projectChange(), false);
        QVERIFY(readAll(target) != currentBytes);
    }
}

// Saving a path already in the list keeps its single entry in place, and a new path goes to the
// end: saving a, a, b, a gives {a, b}. The list survives a restart, and clearFilePath empties it
// both in memory and in user defaults.
void tst_QMTrackManager::recentList()
{
    manager().reloadData();
    const QString a = projectPath(QStringLiteral("a.ve"));
    const QString b = projectPath(QStringLiteral("b.ve"));
    QVERIFY(manager().saveCurrentVallueWithFilePath(a));
    QVERIFY(manager().saveCurrentVallueWithFilePath(a));
    QCOMPARE(manager().filePathList(), QStringList{a});
    QVERIFY(manager().saveCurrentVallueWithFilePath(b));
    QVERIFY(manager().saveCurrentVallueWithFilePath(a));
    QCOMPARE(manager().filePathList(), QStringList({a, b}));
    QCOMPARE(storedRecentList(), QStringList({a, b}));

    restartProgram();
    QCOMPARE(manager().filePathList(), QStringList({a, b}));
    manager().clearFilePath();
    QVERIFY(manager().filePathList().isEmpty());
    QVERIFY(storedRecentList().isEmpty());
}

// Reading the list keeps only the strings that name existing files: the missing b, the number 42,
// the nested list and the folder are dropped. The save of d writes the filtered list with d
// appended at the end.
void tst_QMTrackManager::recentListDropsMissingFilesAndForeignValues()
{
    const QString a = projectPath(QStringLiteral("a.ve"));
    const QString b = projectPath(QStringLiteral("b.ve"));
    const QString c = projectPath(QStringLiteral("c.ve"));
    QVERIFY(writeBytes(a, "a"));
    QVERIFY(writeBytes(c, "c"));
    QMUserDefaultKit::saveToUserDefaultsForKey_ArrayValue(
        UserDefaultKeys::FileLists, QVariantList{a, 42, b, QVariantList{c}, m_projects->path(), c});

    QCOMPARE(manager().filePathList(), QStringList({a, c}));
    QCOMPARE(storedRecentList().size(), 6); // rewritten only at the next change

    manager().reloadData();
    const QString d = projectPath(QStringLiteral("d.ve"));
    QVERIFY(manager().saveCurrentVallueWithFilePath(d));
    QCOMPARE(storedRecentList(), QStringList({a, c, d}));
}

// Each row gives the setting for the save interval, in ticks, and which of 12 ticks save. A
// missing setting means 5, and a leading number is read despite a tail. No number, 0 and negative
// values save on every tick, and 60 never saves within 12 ticks.
void tst_QMTrackManager::autoSaveTicks_data()
{
    QTest::addColumn<QString>("saveTime");
    QTest::addColumn<QList<int>>("savingTicks"); // of ticks 1 to 12

    QTest::newRow("default (5)") << QString() << QList<int>{5, 10};
    QTest::newRow("5") << "5" << QList<int>{5, 10};
    QTest::newRow("1") << "1" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("3 with a tail") << "3 min" << QList<int>{3, 6, 9, 12};
    QTest::newRow("10") << "10" << QList<int>{10};
    QTest::newRow("no number") << "often" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("0") << "0" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("negative") << "-2" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("never within the hour") << "60" << QList<int>{};
}

void tst_QMTrackManager::autoSaveTicks()
{
    QFETCH(QString, saveTime);
    QFETCH(QList<int>, savingTicks);
    if (!saveTime.isNull())
        AppSettings::saveTime(saveTime);

    manager().reloadData();
    manager().timer()->stop(); // the ticks are driven by hand here
    const QString recoveryFile = QMTrackManager::recoveryFilePath();
    QList<int> saved;
    qint64 expectedLock = 0;
    for (int tick = 1; tick <= 12; ++tick) {
        // The recovery file is removed before each tick, so finding it afterwards means that tick
        // saved.
        QFile::remove(recoveryFile);
        manager().updateTime();
        if (QFileInfo::exists(recoveryFile))
            saved.append(tick);
        // timeLock counts the ticks since the last save and returns to 0 on each saving tick: with
        // 5, ticks 1–4 leave it at 1–4 and tick 5 resets it to 0.
        expectedLock = savingTicks.contains(tick) ? 0 : expectedLock + 1;
        QCOMPARE(manager().timeLock(), expectedLock);
    }
    QCOMPARE(saved, savingTicks);
}

void tst_QMTrackManager::autoSaveTickRunsOnTheScaledClock()
{
    setDispatchTimeScale(0.0005); // 60 s tick in 30 ms
    AppSettings::saveTime(QStringLiteral("2"));
    manager().reloadData();
    // The timer's interval is the 60-second tick scaled by the dispatch clock.
    QCOMPARE(manager().timer()->interval(), dispatchScaledMilliseconds(60));
    // With a setting of 2, the second tick writes the recovery file for the untitled project and
    // sets the pointer, and the timer keeps repeating.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QMTrackManager::recoveryFilePath()), 20000);
    QCOMPARE(storedRecoveryPointer(), QMTrackManager::recoveryFilePath());
    QVERIFY(manager().timer()->isActive());
}

// An auto-save of an untitled project writes tempFile.ve in the app's file folder and stores that
// path as the pointer, but the project stays untitled and still changed. The recent list set in
// memory is kept, and nothing is written to the stored recent list.
void tst_QMTrackManager::autoSaveOfUntitledProjectWritesRecoveryFile()
{
    const QList<QMTrackModelPtr> tracks = ProjectFixtures::projectWithEveryItemClass(m_media);
    manager().reloadData();
    manager().edits().replaceTracks(tracks);
    manager().setProjectChange(true);
    const QString a = projectPath(QStringLiteral("a.ve"));
    QVERIFY(writeBytes(a, "a"));
    manager().setFilePathList({a});

    QVERIFY(manager().autoSaveFile());
    const QString recoveryFile = QDir(AppSettings::pathForFile()).filePath(QStringLiteral("tempFile.ve"));
    QCOMPARE(QMTrackManager::recoveryFilePath(), recoveryFile);
    QCOMPARE(storedRecoveryPointer(), recoveryFile);
    QCOMPARE(AppSettings::defoultSaveWork(), recoveryFile);
    QVERIFY(manager().currentFileName().isEmpty());
    QCOMPARE(manager().projectChange(), true);
    QCOMPARE(manager().filePathList(), QStringList{a});
    QVERIFY(storedRecentList().isEmpty());

    const std::optional<QMProjectFile::Contents> contents = QMProjectFile::read(recoveryFile);
    QVERIFY(contents);
    QCOMPARE(itemArchives(contents->tracks), itemArchives(tracks));
}

void tst_QMTrackManager::autoSaveOfTitledProjectSavesInPlace()
{
    const QString path = projectPath(QStringLiteral("titled.ve"));
    manager().reloadData();
    manager().timer()->stop();
    QVERIFY(manager().saveCurrentVallueWithFilePath(path));
    QVERIFY(writeBytes(QMTrackManager::recoveryFilePath(), "x"));
    AppSettings::setDefoultSavework(QMTrackManager::recoveryFilePath());

    // The file is removed so that the write on the fifth tick, the default interval, can be seen.
    QVERIFY(QFile::remove(path));
    for (int tick = 0; tick < 5; ++tick)
        manager().updateTime();
    // Saved although nothing changed; a titled save clears the recovery pointer.
    QVERIFY(QMProjectFile::read(path));
    QCOMPARE(storedRecoveryPointer(), QString());
    QCOMPARE(manager().filePathList(), QStringList{path});
    QVERIFY(!QFileInfo::exists(projectPath(QStringLiteral("tempFile.ve"))));
}

// A plain file where the app's file folder should be makes the recovery write fail: autoSaveFile
// returns false, no recovery file appears, and the pointer stays empty. The blocking file is
// removed before the checks so it does not outlast the case.
void tst_QMTrackManager::failedUntitledAutoSaveLeavesRecoveryPointer()
{
    manager().reloadData();
    const QString fileFolder = AppSettings::pathForFile();
    QVERIFY(QDir(fileFolder).removeRecursively());
    QVERIFY(writeBytes(fileFolder, "in the way")); // the "File" folder cannot be made

    const bool saved = manager().autoSaveFile();
    QFile::remove(fileFolder);
    QCOMPARE(saved, false);
    QCOMPARE(storedRecoveryPointer(), QString());
    QVERIFY(!QFileInfo::exists(QMTrackManager::recoveryFilePath()));
}

// With NotSave set, ticks still count and reach the save point, resetting timeLock to 0 on the
// fifth, and autoSaveFile still reports success. Yet nothing is written: neither the titled file,
// which has an unsaved new track, nor an untitled recovery file.
void tst_QMTrackManager::notSaveStopsAutoSaves()
{
    const QString path = projectPath(QStringLiteral("titled.ve"));
    manager().reloadData();
    manager().timer()->stop();
    QVERIFY(manager().saveCurrentVallueWithFilePath(path));
    const QByteArray before = readAll(path);
    QVERIFY(manager().edits().addTrack(QMAVTrackCode::Filter, 4));
    manager().setNotSave(true);

    for (int tick = 1; tick <= 5; ++tick)
        manager().updateTime();
    QCOMPARE(manager().timeLock(), qint64(0)); // the ticks still count
    QVERIFY(manager().autoSaveFile());
    QCOMPARE(readAll(path), before);

    manager().setCurrentFileName(QString());
    QVERIFY(manager().autoSaveFile());
    QVERIFY(!QFileInfo::exists(QMTrackManager::recoveryFilePath()));
}

// The recovery file opens as an untitled project: no current name, no pending change, quitting not
// allowed, the pointer kept, the ratio and items restored and registered, and the recent list left
// empty.
void tst_QMTrackManager::recoveryFileOpensAsUntitledProject()
{
    const QList<QMTrackModelPtr> tracks = ProjectFixtures::projectWithEveryItemClass(m_media);
    registerAll(tracks);
    manager().reloadData();
    manager().edits().replaceTracks(tracks);
    builder().setPreViewRatio(1);
    QVERIFY(manager().autoSaveFile());
    const QList<QByteArray> archives = itemArchives(tracks);

    restartProgram();
    manager().reloadData();
    const QString pointer = AppSettings::defoultSaveWork();
    QCOMPARE(pointer, QMTrackManager::recoveryFilePath());
    NotificationRecorder recorder;
    QVERIFY(manager().openRecoveryWrok(pointer));

    QVERIFY(manager().currentFileName().isEmpty());
    QCOMPARE(manager().canQuit(), false);
    QCOMPARE(manager().projectChange(), false);
    QCOMPARE(storedRecoveryPointer(), pointer);
    QCOMPARE(builder().preViewRatio(), 1);
    QCOMPARE(itemArchives(manager().tracklists()), archives);
    QCOMPARE(int(builder().assets().size()), countItems(manager().tracklists()));
    QCOMPARE(recorder.withoutPlayerUpdates(),
             QStringList({NotificationNames::NotificationUpdatePreviewRatio, NotificationNames::OpenFileRelaodTrackView}));
    QVERIFY(manager().filePathList().isEmpty());

    // Written again by the next auto-save, and offered again until saved.
    QVERIFY(QFile::remove(pointer));
    QVERIFY(manager().autoSaveFile());
    QCOMPARE(itemArchives(QMProjectFile::read(pointer)->tracks), archives);
    QCOMPARE(storedRecoveryPointer(), pointer);
}

// Ratio types 0, 1 and 4 become the ratio; an unknown type, 9, leaves the engine's ratio
// unchanged.
void tst_QMTrackManager::newProject_data()
{
    QTest::addColumn<int>("ratioType");
    QTest::addColumn<int>("expectedRatio");
    // The engine's ratio is 2 before.
    QTest::newRow("16:9") << 0 << 0;
    QTest::newRow("9:16") << 1 << 1;
    QTest::newRow("1:1") << 4 << 4;
    QTest::newRow("unknown code keeps the ratio") << 9 << 2;
}

// Starts from a changed titled project with a running timer, a lock of 3, quitting not allowed and
// a recovery pointer, so each reset the new project makes can be seen.
void tst_QMTrackManager::newProject()
{
    QFETCH(int, ratioType);
    QFETCH(int, expectedRatio);

    const QString current = projectPath(QStringLiteral("current.ve"));
    QVERIFY(!openChangedTitledProject(current).isEmpty());
    setDispatchTimeScale(0.25);
    manager().reloadData();
    // A QPointer becomes null when its object is deleted, which shows that the new project
    // replaces the timer rather than reusing it.
    const QPointer<QTimer> oldTimer = manager().timer();
    manager().setTimeLock(3);
    manager().setCanQuit(false);
    QVERIFY(writeBytes(QMTrackManager::recoveryFilePath(), "x"));
    AppSettings::setDefoultSavework(QMTrackManager::recoveryFilePath());

    NotificationRecorder recorder;
    QSignalSpy titles(&manager(), &QMTrackManager::untitledProjectStarted);
    manager().openNewProjectWithRatioType(ratioType);

    QCOMPARE(builder().preViewRatio(), expectedRatio);
    QCOMPARE(recorder.withoutPlayerUpdates(),
             QStringList({NotificationNames::NotificationUpdatePreviewRatio, NotificationNames::OpenFileRelaodTrackView}));
    QCOMPARE(titles.size(), 1);
    // The signal carries the localized "untitled" text.
    QCOMPARE(titles.at(0).at(0).toString(), AppSettings::GetAppLang(QStringLiteral("untitled")));
    QCOMPARE(manager().tracklists().size(), 4);
    for (const QMTrackModelPtr &track : manager().tracklists())
        QVERIFY(track->trackItems().isEmpty());
    QVERIFY(builder().assets().empty());
    QVERIFY(manager().currentFileName().isEmpty());
    QCOMPARE(manager().projectChange(), false);
    QCOMPARE(manager().canQuit(), true);
    QCOMPARE(manager().timeLock(), qint64(0));
    QVERIFY(oldTimer.isNull());
    QVERIFY(manager().timer() && manager().timer()->isActive());
    // 15000 ms is the 60-second tick on the 0.25 clock set above.
    QCOMPARE(manager().timer()->interval(), 15000);
    QCOMPARE(storedRecoveryPointer(), QMTrackManager::recoveryFilePath());
    QCOMPARE(manager().filePathList(), QStringList{current});
}

OVRIN_TEST_MAIN(tst_QMTrackManager)
#include "tst_QMTrackManager.moc"
