#pragma once

#include "Timeline/Project/QMTrackModel.h"

#include <QByteArray>
#include <QList>
#include <QString>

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
 * a ratio outside 0 to 4. A file that cannot be decoded, whose root is neither
 * form, that has no track list, or whose tracks are all unusable is refused
 * as a whole.
 *
 * Writing replaces the file atomically: the archive goes to a temporary file
 * beside the target, which is renamed over it only once it is complete, so a
 * crash or a full disk leaves the previous file as it was.
 */
class QMProjectFile
{
public:
    QMProjectFile() = delete;

    static inline const QString kArchiveRatioKey = QStringLiteral("archiveRatio");
    static inline const QString kArchiveListKey = QStringLiteral("archiveList");
    static inline const QString kFileExtension = QStringLiteral("ve");

    static constexpr qint64 kFirstRatio = 0;
    static constexpr qint64 kLastRatio = 4;

    struct Contents
    {
        /** @brief The project's ratio code; empty for the older form or a value outside 0 to 4. */
        std::optional<int> ratio;
        /** @brief The usable tracks in file order, rows as read. */
        QList<QMTrackModelPtr> tracks;
        /** @brief How many tracks and items were left out as unusable. */
        int droppedTracks = 0;
        int droppedItems = 0;
    };

    /** @brief The archive of a project; empty when it cannot be written. */
    static QByteArray encode(qint64 ratio, const QList<QMTrackModelPtr> &tracks);
    /** @brief Writes the project to @p path atomically; false (and @p errorString) on any failure. */
    static bool write(const QString &path, qint64 ratio, const QList<QMTrackModelPtr> &tracks,
                      QString *errorString = nullptr);

    /** @brief The project in @p data; empty (and @p errorString) when it cannot be used. */
    static std::optional<Contents> decode(const QByteArray &data, QString *errorString = nullptr);
    /** @brief The project in the file @p path; empty for a missing, unreadable or unusable file. */
    static std::optional<Contents> read(const QString &path, QString *errorString = nullptr);
};
