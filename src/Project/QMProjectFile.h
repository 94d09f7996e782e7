#pragma once

#include "Platform/FileStamp.h"
#include "Project/QMTrackModel.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

/**
 * @brief The ".ve" project file: one keyed archive of the dictionary
 * {"archiveRatio": ratio code, "archiveList": the track models}.
 *
 * Files whose root is the bare list of track models (the older form) are
 * still read; they carry no ratio. Stateless; called by QMTrackManager on the
 * main thread.
 *
 * A project file is outside input. Reading decodes the whole file before the
 * caller changes anything and allows only the track model and the engine item
 * classes. What cannot be used is left out: a track whose code is not 1 to 6,
 * an item whose class does not belong on its track, an object that appears a
 * second time (an archive may reference one object from several places), and
 * a ratio outside 0 to 4. A file that is not a binary property list (the one
 * form projects are written in) is refused before it is parsed. A file that
 * cannot be decoded, whose root is neither form, that has no track list, or
 * whose tracks are all unusable is refused as a whole. Names in it longer than
 * any real one read as missing (QMAVItemArchive).
 *
 * Writing replaces the file atomically and leaves nothing behind when it is
 * cut short. Where the file system offers unnamed temporary files
 * (O_TMPFILE), the archive is written into one in the target's folder and
 * flushed; only then does it get a name, "<name>.saving-XXXXXX" (linkat),
 * which is renamed over the target at once. A process killed before that
 * leaves no trace, one killed between the two steps a complete file. Where
 * there are no unnamed files, the archive goes to the named temporary file
 * from the start. Either way a crash or a full disk leaves the previous file
 * as it was. Temporary files of that exact pattern that a killed write left
 * are removed by the next successful write of the same file and when the
 * project is opened (removeLeftoversOf).
 *
 * Only regular files are read: a named pipe or a device under a project name
 * is refused at once. The file is read into memory of its own, never
 * mapped, so a file shortened by another program while it is parsed is
 * refused rather than ending the program.
 */
class QMProjectFile
{
public:
    QMProjectFile() = delete;

    static inline const QString kArchiveRatioKey = QStringLiteral("archiveRatio");
    static inline const QString kArchiveListKey = QStringLiteral("archiveList");
    static inline const QString kFileExtension = QStringLiteral("ve");
    /** @brief The first bytes of a binary property list, the one form a project is written in. */
    static constexpr const char *kBinaryPropertyListMagic = "bplist00";
    /** @brief Between the target's name and the random letters of a temporary file (WriterLeftovers). */
    static inline const QString kTemporaryInfix = QStringLiteral(".saving-");

    static constexpr qint64 kFirstRatio = 0;
    static constexpr qint64 kLastRatio = 4;

    /** @brief Which file, in which version, a project was read from. */
    using FileStamp = ::FileStamp;

    struct Contents
    {
        /** @brief The project's ratio code; empty for the older form or a value outside 0 to 4. */
        std::optional<int> ratio;
        /** @brief The usable tracks in file order, rows as read. */
        QList<QMTrackModelPtr> tracks;
        /** @brief How many tracks and items were left out as unusable. */
        int droppedTracks = 0;
        int droppedItems = 0;
        /** @brief The file as it was read (read() only). */
        std::optional<FileStamp> stamp;
    };

    /** @brief The archive of a project; empty when it cannot be written. */
    static QByteArray encode(qint64 ratio, const QList<QMTrackModelPtr> &tracks);
    /** @brief Writes the project to @p path atomically; false (and @p errorString) on any failure. */
    static bool write(const QString &path, qint64 ratio, const QList<QMTrackModelPtr> &tracks,
                      QString *errorString = nullptr);
    /** @brief Writes @p data, a project's archive (encode), to @p path atomically; false (and @p errorString) on any failure. */
    static bool writeEncoded(const QString &path, const QByteArray &data, QString *errorString = nullptr);

    /** @brief The project in @p data; empty (and @p errorString) when it cannot be used. */
    static std::optional<Contents> decode(const QByteArray &data, QString *errorString = nullptr);
    /** @brief The project in the file @p path; empty for a missing, unreadable or unusable file. */
    static std::optional<Contents> read(const QString &path, QString *errorString = nullptr);

    /** @brief The regular file at @p path as it is now; empty when there is none. */
    static std::optional<FileStamp> stampOfFile(const QString &path);
    /** @brief True when @p contents were read from @p path and the file has not been replaced or changed since. */
    static bool isUnchangedSinceRead(const QString &path, const Contents &contents);

    /** @brief Removes what killed writes of the project at @p path left beside it; the number removed. */
    static int removeLeftoversOf(const QString &path);

    /** @brief The moments of a write at which the write-step hook is called. */
    enum class WriteStep {
        Created,       ///< the temporary file exists, empty (unnamed: no path yet)
        PartlyWritten, ///< half of the archive is in it
        Written,       ///< all of it is in it
        Flushed,       ///< it is on the disk
        Named,         ///< complete under its temporary name, just before the rename
        Replaced,      ///< renamed over the target, before the folder is synced and cleaned
    };

    /**
     * @brief Tests: called at every step of a write with the temporary file's
     * name (empty while it has none); answering false ends the write there,
     * leaving the files as a process killed at that moment would. Empty: no hook.
     */
    using WriteStepHook = std::function<bool(WriteStep step, const QString &temporaryPath)>;
    static void setWriteStepHookForTests(WriteStepHook hook);
    /** @brief Tests: false makes every write take the named temporary file, as on a file system without unnamed ones. */
    static void setUnnamedTemporaryFilesForTests(bool allowed);
};
