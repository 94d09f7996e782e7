#pragma once

#include "Project/QMProjectFile.h"
#include "Project/QMClipDragEdit.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTimer;

/**
 * @brief The open project: the ordered track list, the path of its file (none
 * while untitled), the recent-projects list, the timeline's zoom, the flags the
 * shell reads before quitting, and the repeating auto-save.
 *
 * One per process (trackManager). The shell calls the file operations; the
 * timeline and the lanes read and change the track list. Main thread only:
 * the callers are interface actions, notifications and the auto-save timer.
 *
 * Project files (QMProjectFile) are decoded completely before anything
 * changes, so opening a missing or damaged file leaves the open project as it
 * was. Saves replace the file atomically and change the project's state only
 * when the file was written; opening a project (or the recovery file) removes
 * the unfinished files that killed saves of it left beside it. Every file operation answers whether it worked;
 * the caller tells the user.
 *
 * A load (open, recovery, new project) replaces the builder's items by the
 * project's and posts "NotificationUpdatePreviewRatio" (when the ratio was set)
 * and "OpenFileRelaodTrackView".
 */
class QMTrackManager : public QObject
{
    Q_OBJECT
public:
    /** @brief The auto-save of an untitled project, in AppSettings::pathForFile(). */
    static inline const QString kRecoveryFileName = QStringLiteral("tempFile.ve");
    /** @brief Interval of the auto-save tick in seconds (scaled by the dispatch time scale). */
    static constexpr double kTickSeconds = 60.0;

    /** @brief The process's track manager, made on first use. */
    static QMTrackManager &trackManager();
    /** @brief Tests: destroys the track manager (and its timer); the next trackManager() makes a new one. */
    static void resetForTests();

    ~QMTrackManager() override;

    /** @brief Gives every track its position in the list as indexItem. */
    void reloadIndex();

    /**
     * @brief Loads the auto-saved untitled project at @p path: the tracks are
     * replaced, the project stays untitled, the recovery pointer stays set,
     * canQuit becomes NO and the project unchanged. False, with nothing
     * changed, when the file cannot be used.
     */
    bool openRecoveryWrok(const QString &path);
    /**
     * @brief Opens the project file @p path as the titled current project and
     * clears the recovery pointer. False, with nothing changed, when the file
     * is missing or cannot be used.
     */
    bool openFile(const QString &path);
    /**
     * @brief openFile with the project that the caller already read from
     * @p path (QMProjectFile::read), so the file is not decoded again; read
     * anew when the file was replaced or changed since.
     */
    bool openFile(const QString &path, std::optional<QMProjectFile::Contents> decoded);
    /** @brief Empties the recent list and stores it. */
    void clearFilePath();
    /**
     * @brief Replaces the project by an empty untitled one of ratio @p ratioType
     * (0 16:9, 1 9:16, 2 4:3, 3 3:4, 4 1:1; another code keeps the ratio) with
     * the four default tracks and a restarted auto-save timer.
     */
    void openNewProjectWithRatioType(int ratioType);
    /**
     * @brief Writes the project to @p path and makes it the current file: the
     * path joins the recent list, the recovery pointer is cleared and the
     * project is unchanged. A failed write changes none of these and answers false.
     */
    bool saveCurrentVallueWithFilePath(const QString &path);
    /** @brief Reads the recent list from the user defaults, keeping paths whose file exists. */
    void reloadFileNameLists();
    /** @brief Stores the recent list in the user defaults. */
    void saveFileNameLists();
    /**
     * @brief Gives a project without tracks the four default tracks (a
     * project that has tracks keeps them, so a second call adds none), starts
     * the auto-save timer and sets canQuit.
     */
    void reloadData();
    /** @brief One auto-save tick: counts a minute and auto-saves every "KSaveTime" minutes. */
    void updateTime();
    /**
     * @brief Saves a titled project in place, an untitled one to the recovery
     * file (then, and only then, pointed to by the recovery pointer). Does
     * nothing while NotSave is set. False when a write failed.
     */
    bool autoSaveFile();

    /** @brief The recovery file's path (AppSettings::pathForFile() + "tempFile.ve"). */
    static QString recoveryFilePath();
    /**
     * @brief Removes what killed auto-saves left beside the recovery file (at
     * start, before anything writes it); the number removed.
     */
    static int removeRecoveryFileLeftovers();

    /** @brief The tracks in row order (row 0 at the top). Read-only: every change goes through edits(). */
    const QList<QMTrackModelPtr> &tracklists() const { return m_tracklists; }
    /** @brief The one owner of every change of the timeline. */
    QMTimelineEdits &edits() { return *m_edits; }
    /** @brief The timeline's commands: selection, clipboard, copy, paste, delete, split and the adds. */
    QMTimelineCommands &commands() { return *m_commands; }
    /** @brief The transaction of a drag over the timeline (a clip, a template): one edit or none. */
    QMClipDragEdit &clipDrag() { return *m_clipDrag; }

    /** @brief Recent project files, read from the user defaults on first use. */
    const QStringList &filePathList();
    void setFilePathList(const QStringList &filePathList);

    /** @brief Full path of the open project file; empty while the project is untitled. */
    QString currentFileName() const { return m_currentFileName; }
    void setCurrentFileName(const QString &currentFileName) { m_currentFileName = currentFileName; }

    /** @brief Timeline zoom: seconds per ruler tick of 12 points. */
    double timeScale() const { return m_timeScale; }
    void setTimeScale(double timeScale) { m_timeScale = timeScale; }

    /** @brief Set while the zoom is being changed; clip views then skip rebuilding thumbnails. */
    bool nowTimeScaleChange() const { return m_nowTimeScaleChange; }
    void setNowTimeScaleChange(bool change) { m_nowTimeScaleChange = change; }

    /** @brief When set, autoSaveFile writes nothing. */
    bool NotSave() const { return m_NotSave; }
    void setNotSave(bool notSave) { m_NotSave = notSave; }

    /**
     * @brief The project differs from what the last save or open holds (for
     * a new project, or one reopened from the recovery file, from what it
     * was then). Computed when asked, by comparing the project's archive with
     * that one: an edit undone by hand (a move and a move back) leaves the
     * project unchanged, and nothing needs to clear the flag later.
     */
    bool projectChange() const;
    /**
     * @brief true: the project counts as changed whatever it holds (the
     * file it was compared with could not be written); false: the project as
     * it is now counts as saved.
     */
    void setProjectChange(bool change);
    /** @brief A done edit: the project may differ from its file now (projectChange compares). */
    void noteEdited() { m_edited = true; }
    /** @brief Some edit ran since the last save or open (or the project was marked changed); cheap, unlike projectChange. */
    bool editedSinceSaved() const { return m_edited || m_projectChange; }
    /** @brief Saves and opens since the start, and the project as the last of them wrote or read it (empty before one). */
    quint64 saveCount() const { return m_saveCount; }
    /**
     * @brief The project as it was last saved or opened, encoded. A save
     * keeps what it wrote; an open, a new project and a recovery keep a copy
     * of the tracks (QMTrackModel::copy), which costs a small part of an
     * encoding, and encode it when it is first needed, so an open encodes
     * nothing however the project changes afterwards.
     */
    QByteArray savedProject() const;

    /** @brief The application may end without asking. */
    bool canQuit() const { return m_canQuit; }
    void setCanQuit(bool canQuit) { m_canQuit = canQuit; }

    /** @brief The auto-save tick; null before the first reloadData. */
    QTimer *timer() const { return m_timer; }

    /** @brief Ticks counted since the last auto-save or the timer's start. */
    qint64 timeLock() const { return m_timeLock; }
    void setTimeLock(qint64 timeLock) { m_timeLock = timeLock; }

signals:
    /**
     * @brief A new, untitled project was started; @p title is the localised
     * "untitled" that the main window shows now. The shell owns the window and
     * sets the title from this signal.
     */
    void untitledProjectStarted(const QString &title);

private:
    friend class QMTimelineEdits;
    QMTrackManager();

    /** @brief Writes @p data, the project's archive, to @p path; logs "KeyedArchiver error" on failure. */
    bool writeProject(const QString &path, const QByteArray &data) const;
    /** @brief The project's archive as it is now. */
    QByteArray encodedNow() const;
    /** @brief Reads @p path completely (unless @p decoded is its current content) and, when usable, makes it the open project. */
    bool loadProject(const QString &path, std::optional<QMProjectFile::Contents> decoded);
    void startTimer();
    void stopTimer();
    /**
     * @brief The project as it is now is what projectChange compares with:
     * unchanged. @p written is its archive when the caller has it (a save).
     */
    void takeSavedState(const QByteArray &written = {});

    QTimer *m_timer = nullptr;
    qint64 m_timeLock = 0;
    QList<QMTrackModelPtr> m_tracklists;
    QMTimelineEdits *m_edits = nullptr;
    QMClipDragEdit *m_clipDrag = nullptr;
    QMTimelineCommands *m_commands = nullptr;
    std::optional<QStringList> m_filePathList;
    QString m_currentFileName;
    double m_timeScale = 0.0;
    bool m_nowTimeScaleChange = false;
    bool m_NotSave = false;
    bool m_projectChange = false;
    bool m_edited = false;
    quint64 m_saveCount = 0;
    /** @brief savedProject once encoded; until then m_savedTracks and m_savedRatio hold it. */
    mutable QByteArray m_savedProject;
    mutable QList<QMTrackModelPtr> m_savedTracks;
    qint64 m_savedRatio = 0;
    mutable bool m_savedProjectPending = false;
    bool m_canQuit = false;
};
