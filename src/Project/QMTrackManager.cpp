/*
 * Keeps one process-wide project manager, made on first use and destroyed by a Qt post routine.
 * Opening a file, opening the recovery file and starting a new project all end in replacing the
 * track list through the edit class and posting the reload notifications. Saves encode the tracks
 * once, write those bytes and keep them as the saved state. projectChange compares a fresh
 * encoding with that saved state, which an open, a recovery or a new project fills lazily from
 * track copies. A coarse timer counts ticks and calls autoSaveFile when the count reaches the
 * configured save time.
 */
#include "Project/QMTrackManager.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Project/QMProjectFile.h"
#include "Utils/AppSettings.h"
#include "Utils/QMUserDefaultKit.h"
#include "Utils/TextValue.h"
#include "Utils/ToolFile.h"
#include "Utils/ToolLog.h"
#include "Utils/UserDefaultKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace {

// A function-local static, so the slot exists on the first call whatever the order of static
// initialisation; destroyInstance empties it and the next trackManager() fills it again.
std::unique_ptr<QMTrackManager> &instanceSlot()
{
    static std::unique_ptr<QMTrackManager> instance;
    return instance;
}

// The manager owns a timer, which must go before the application's event
// dispatcher does.
void destroyInstance()
{
    instanceSlot().reset();
}

void post(const QString &name)
{
    NotificationCenter::defaultCenter().postNotificationName(name);
}

} // namespace

QMTrackManager &QMTrackManager::trackManager()
{
    std::unique_ptr<QMTrackManager> &instance = instanceSlot();
    if (!instance) {
        instance.reset(new QMTrackManager());
        // Registration is tried only when an instance is made, and qAddPostRoutine needs an
        // application object.
        static bool cleanupRegistered = false;
        if (!cleanupRegistered && QCoreApplication::instance()) {
            qAddPostRoutine(destroyInstance);
            cleanupRegistered = true;
        }
    }
    return *instance;
}

void QMTrackManager::resetForTests()
{
    destroyInstance();
}

// The three helpers are built in member order: clip drag and commands take a reference to m_edits,
// so it must exist first. All three are parented to the manager, so Qt deletes them with it.
QMTrackManager::QMTrackManager()
    : m_edits(new QMTimelineEdits(*this, this))
    , m_clipDrag(new QMClipDragEdit(*m_edits, this))
    , m_commands(new QMTimelineCommands(*m_edits, *m_clipDrag, this))
{
}

QMTrackManager::~QMTrackManager()
{
    // The timer is deleted here, not left to QObject child cleanup.
    stopTimer();
}

QString QMTrackManager::recoveryFilePath()
{
    return QDir(AppSettings::pathForFile()).filePath(kRecoveryFileName);
}

int QMTrackManager::removeRecoveryFileLeftovers()
{
    return QMProjectFile::removeLeftoversOf(recoveryFilePath());
}

void QMTrackManager::reloadIndex()
{
    // Null entries keep their position: [A, null, B] gives A 0 and B 2.
    for (qsizetype i = 0; i < m_tracklists.size(); ++i) {
        if (m_tracklists[i])
            m_tracklists[i]->setIndexItem(i);
    }
}

bool QMTrackManager::openRecoveryWrok(const QString &path)
{
    // m_currentFileName and the recovery pointer stay as they were, so the project stays untitled
    // and points at its recovery file.
    if (!loadProject(path, std::nullopt))
        return false;
    m_canQuit = false;
    takeSavedState();
    return true;
}

bool QMTrackManager::openFile(const QString &path)
{
    return openFile(path, std::nullopt);
}

bool QMTrackManager::openFile(const QString &path, std::optional<QMProjectFile::Contents> decoded)
{
    // The load's notifications already see the new file as the current one.
    const QString previous = m_currentFileName;
    // Set before the load because its notifications read the current file name; it is restored
    // when the load fails.
    m_currentFileName = path;
    if (!loadProject(path, std::move(decoded))) {
        m_currentFileName = previous;
        return false;
    }
    AppSettings::clearDefoultSave();
    // saveCount counts opens as well as saves.
    ++m_saveCount;
    takeSavedState();
    return true;
}

QByteArray QMTrackManager::savedProject() const
{
    // The saved state is encoded only when first asked for. The track copies are dropped
    // afterwards, so the encoding happens once per saved state.
    if (m_savedProjectPending) {
        m_savedProject = QMProjectFile::encode(m_savedRatio, m_savedTracks);
        m_savedTracks.clear();
        m_savedProjectPending = false;
    }
    return m_savedProject;
}

QByteArray QMTrackManager::encodedNow() const
{
    return QMProjectFile::encode(QMAVBuilder::sharedInstance().preViewRatio(), m_tracklists);
}

bool QMTrackManager::loadProject(const QString &path, std::optional<QMProjectFile::Contents> contents)
{
    QString error;
    // A project the caller decoded is taken as long as the file is still the one it was read from.
    if (!contents || !QMProjectFile::isUnchangedSinceRead(path, *contents))
        contents = QMProjectFile::read(path, &error);
    // Failure returns before anything changes, so the open project stays intact.
    if (!contents) {
        ToolLog(QStringLiteral("KeyedUnarchiver error: %1 (%2)").arg(error, path));
        return false;
    }
    // What killed saves of this project left beside it is of no use once it opens.
    QMProjectFile::removeLeftoversOf(path);
    if (contents->droppedTracks > 0 || contents->droppedItems > 0) {
        ToolLog(QStringLiteral("project %1: left out %2 unusable tracks and %3 unusable items")
                    .arg(path)
                    .arg(contents->droppedTracks)
                    .arg(contents->droppedItems));
    }

    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    // The ratio is optional in a project; without one, the builder keeps its ratio and no ratio
    // notification is posted.
    if (contents->ratio) {
        builder.setPreViewRatio(*contents->ratio);
        post(NotificationNames::NotificationUpdatePreviewRatio);
    }
    m_edits->replaceTracks(contents->tracks);
    post(NotificationNames::OpenFileRelaodTrackView);
    return true;
}

void QMTrackManager::clearFilePath()
{
    m_filePathList = QStringList();
    saveFileNameLists();
}

void QMTrackManager::openNewProjectWithRatioType(int ratioType)
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    // An out-of-range code keeps the builder's ratio, but the ratio notification is still posted.
    if (ratioType >= QMProjectFile::kFirstRatio && ratioType <= QMProjectFile::kLastRatio)
        builder.setPreViewRatio(ratioType);
    post(NotificationNames::NotificationUpdatePreviewRatio);
    m_edits->replaceTracks({});
    // The name is cleared and the timer stopped before reloadData, which adds the default tracks
    // to an empty list and restarts the timer with the count at 0.
    m_currentFileName.clear();
    stopTimer();
    m_timeLock = 0;
    reloadData();
    post(NotificationNames::OpenFileRelaodTrackView);
    emit untitledProjectStarted(AppSettings::GetAppLang(QStringLiteral("untitled")));
    // Taken after the defaults are in, so the fresh project counts as unchanged.
    takeSavedState();
}

bool QMTrackManager::projectChange() const
{
    // The cheap flags come first; the project is encoded only after an edit. A move and a move
    // back give equal encodings, so the answer is false.
    if (m_projectChange)
        return true;
    if (!m_edited)
        return false;
    return encodedNow() != savedProject();
}

void QMTrackManager::setProjectChange(bool change)
{
    if (change)
        m_projectChange = true;
    else
        takeSavedState();
}

// With @p written (a save), those bytes become the saved state at once. Without it, track copies
// and the ratio are kept until savedProject encodes them.
void QMTrackManager::takeSavedState(const QByteArray &written)
{
    m_projectChange = false;
    m_edited = false;
    m_savedTracks.clear();
    if (!written.isEmpty()) {
        m_savedProject = written;
        m_savedProjectPending = false;
        return;
    }
    // Kept now, as the first change may come before anyone asks (a panel
    // writes its clip before it tells the edit class), and encoded only then.
    m_savedProject.clear();
    m_savedRatio = QMAVBuilder::sharedInstance().preViewRatio();
    m_savedTracks.reserve(m_tracklists.size());
    for (const QMTrackModelPtr &track : m_tracklists) {
        if (track)
            m_savedTracks.append(track->copy());
    }
    m_savedProjectPending = true;
}

bool QMTrackManager::writeProject(const QString &path, const QByteArray &data) const
{
    QString error;
    if (QMProjectFile::writeEncoded(path, data, &error))
        return true;
    ToolLog(QStringLiteral("KeyedArchiver error"));
    ToolLog(QStringLiteral("%1: %2").arg(path.isEmpty() ? QStringLiteral("(no path)") : path, error));
    return false;
}

bool QMTrackManager::saveCurrentVallueWithFilePath(const QString &path)
{
    // Encoded once: the same bytes are written and kept as the saved state.
    const QByteArray data = encodedNow();
    if (!writeProject(path, data))
        return false;
    m_currentFileName = path;
    // Loads the recent list from the user defaults if needed, so m_filePathList holds a value
    // before it is dereferenced.
    filePathList();
    if (!m_filePathList->contains(path)) {
        m_filePathList->append(path);
        saveFileNameLists();
    }
    AppSettings::clearDefoultSave();
    ++m_saveCount;
    takeSavedState(data);
    return true;
}

const QStringList &QMTrackManager::filePathList()
{
    if (!m_filePathList)
        reloadFileNameLists();
    return *m_filePathList;
}

void QMTrackManager::setFilePathList(const QStringList &filePathList)
{
    m_filePathList = filePathList;
}

void QMTrackManager::reloadFileNameLists()
{
    QStringList paths;
    const QVariantList stored = QMUserDefaultKit::getFromUserDefaults_Array_withDefaultValue(UserDefaultKeys::FileLists, {});
    for (const QVariant &value : stored) {
        // Values that are not strings are skipped, as are paths whose file no longer exists. The
        // result replaces the list even when it is empty.
        if (value.metaType() != QMetaType::fromType<QString>())
            continue;
        const QString path = value.toString();
        if (ToolFile::isFileExistsAtPath(path))
            paths.append(path);
    }
    m_filePathList = paths;
}

void QMTrackManager::saveFileNameLists()
{
    QVariantList list;
    // filePathList() loads the stored list first if it was never read, so saving never writes an
    // unloaded list.
    for (const QString &path : filePathList())
        list.append(path);
    QMUserDefaultKit::saveToUserDefaultsForKey_ArrayValue(UserDefaultKeys::FileLists, list);
}

void QMTrackManager::reloadData()
{
    // Only an empty project gets the defaults: a second call (a second main
    // window, a reload) neither shows the tracks twice nor drops the open project.
    if (m_tracklists.isEmpty()) {
        m_edits->replaceTracks(QMTimelineEdits::defaultTracks());
        takeSavedState();
    }
    startTimer();
    m_canQuit = true;
}

void QMTrackManager::startTimer()
{
    // Stopping first means a second start leaves only one timer.
    stopTimer();
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::CoarseTimer);
    m_timer->setInterval(dispatchScaledMilliseconds(kTickSeconds));
    connect(m_timer, &QTimer::timeout, this, &QMTrackManager::updateTime);
    m_timer->start();
}

void QMTrackManager::stopTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    delete m_timer;
    m_timer = nullptr;
}

void QMTrackManager::updateTime()
{
    ++m_timeLock;
    // Ticks are counted until they reach the setting. With a setting of 5 and the 60-second tick,
    // a save happens every fifth tick. A setting read as 0 or less saves on every tick, since the
    // count is at least 1.
    if (m_timeLock >= TextValue::intValue(AppSettings::getSaveTime())) {
        m_timeLock = 0;
        // The line reports a save, so it is written only when one happened.
        if (!m_NotSave && autoSaveFile())
            ToolLog(QStringLiteral("文件自动保存成功"));
    }
}

bool QMTrackManager::autoSaveFile()
{
    // NotSave counts as success with nothing written.
    if (m_NotSave)
        return true;
    // A titled project gets a full save: recent list, recovery pointer and saved state.
    if (!m_currentFileName.isEmpty())
        return saveCurrentVallueWithFilePath(m_currentFileName);
    const QString path = recoveryFilePath();
    // An untitled project is written only to the recovery file. Its saved state is left alone, so
    // projectChange still reports edits.
    if (!writeProject(path, encodedNow()))
        return false;
    AppSettings::setDefoultSavework(path);
    return true;
}
