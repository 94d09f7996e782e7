#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedUnarchiver.h"

#include <QList>
#include <QString>

#include <memory>

class QMTrackModel;
using QMTrackModelPtr = std::shared_ptr<QMTrackModel>;

/**
 * @brief One track of the timeline: its track code, its row, a mute flag and
 * the engine items lying on it in lane order.
 *
 * Owned by QMTrackManager's track list; the timeline and the lanes read and
 * change it on the main thread. The items are shared with the engine's
 * builder while they are on the timeline.
 *
 * Track codes: the timeline codes of QMAVTrackCode, main video to overlay.
 * The stored value is kept as it was read, so an unknown code survives a
 * save; trackCode() answers None for it. A track holds only items whose trackCode() is its own code
 * (itemFitsTrack); the users of the model keep that, and the project reader
 * drops items that break it.
 *
 * In a keyed archive the track is the class "QMTrackModel" with "indexItem"
 * and "trackType" as 32-bit integers (the low 32 bits, read back with their
 * sign), "Mute" as a boolean and "trackItems" as an array of engine items.
 * filePath is not archived.
 */
class QMTrackModel : public Archivable
{
public:
    static inline const QString kArchiveClassName = QStringLiteral("QMTrackModel");

    QMTrackModel() = default;
    /** @brief A new track of @p trackCode at row @p indexItem holding @p items (not yet part of a project). */
    QMTrackModel(QMAVTrackCode trackCode, qint64 indexItem, QList<QMAVBaseItemPtr> items = {})
        : m_indexItem(indexItem)
        , m_trackType(trackCodeValue(trackCode))
        , m_trackItems(std::move(items))
    {
    }

    /**
     * @brief Reads a track written by encodeWithCoder. A missing key reads as
     * 0, NO or no items; elements of "trackItems" that are no engine item are
     * left out. Never null.
     */
    static QMTrackModelPtr initWithCoder(const KeyedUnarchiver &coder);

    QString archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;

    /**
     * @brief The clips of the track in lane order. Read-only: the items of a
     * project's track change only through QMTimelineEdits.
     */
    const QList<QMAVBaseItemPtr> &trackItems() const { return m_trackItems; }

    qint64 indexItem() const { return m_indexItem; }
    void setIndexItem(qint64 indexItem) { m_indexItem = indexItem; }

    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &filePath) { m_filePath = filePath; }

    /** @brief The stored track code, as read or set (any value). */
    QMAVTrackCodeValue trackType() const { return m_trackType; }
    void setTrackType(QMAVTrackCodeValue trackType) { m_trackType = trackType; }
    void setTrackType(QMAVTrackCode trackCode) { m_trackType = trackCodeValue(trackCode); }
    /** @brief The track's code; None for a stored value that is no code. */
    QMAVTrackCode trackCode() const { return trackCodeFromValue(m_trackType); }

    bool Mute() const { return m_Mute; }
    void setMute(bool mute) { m_Mute = mute; }

    /** @brief The track code is one that forms a track (main video to overlay; transitions never do). */
    bool hasValidTrackType() const { return isTimelineTrackCode(trackCode()); }
    /** @brief @p item belongs on a track of this code. */
    bool itemFitsTrack(const QMAVBaseItem &item) const;

    /**
     * @brief A copy of the track with a copy of each of its items
     * (QMAVBaseItem::copy), part of no project: what the track is now, kept
     * while the track changes. Archives as the track does now.
     */
    QMTrackModelPtr copy() const;

    static QVariant toVariant(const QMTrackModelPtr &track);
    /** @brief The track a QVariant carries (as QMTrackModelPtr or as an archived object); null otherwise. */
    static QMTrackModelPtr fromVariant(const QVariant &value);

private:
    // The edit class changes a project's tracks; the packing and the project
    // reader build new tracks before they join a project.
    friend class QMTimelineEdits;
    friend class QMTrackPacking;
    friend class QMProjectFile;
    void setTrackItems(const QList<QMAVBaseItemPtr> &trackItems) { m_trackItems = trackItems; }

    qint64 m_indexItem = 0;
    QString m_filePath;
    QMAVTrackCodeValue m_trackType = 0;
    QList<QMAVBaseItemPtr> m_trackItems;
    bool m_Mute = false;
};

Q_DECLARE_METATYPE(QMTrackModelPtr)
