#pragma once

#include "Project/QMEditResult.h"
#include "Project/QMTrackModel.h"

#include <QPointer>

#include <functional>

class QMTimelineEdits;

/**
 * @brief One gesture of the user's as one edit or none (QMTimelineEdits::begin).
 *
 * While it is open, what is done through it is applied at once and shown
 * (QMTimelineEdits::edited), and recorded with what undoes it: an edit run by
 * run(), and any edit of a clip it keeps (keep) or landing in a track it keeps
 * (keepTrack). commit() counts one edit, when anything was done through it,
 * and marks the project once (QMTrackManager::noteEdited); rollback() puts
 * everything back and counts nothing: the project is then, byte for byte, as
 * at begin (when an edit of something else counted meanwhile, only the
 * gesture's clips are put back and their code packed again). A gesture begun
 * while another is open nests into it: its commit merges into the outer one,
 * and only the outermost commit counts. A gesture left open when its handle
 * goes is rolled back; a load (QMTimelineEdits::replaceTracks) ends every
 * gesture, putting nothing back. Move-only. The records themselves are the
 * edit class's (QMGestureRecords); this is the handle its user holds.
 */
class QMEditGesture
{
public:
    QMEditGesture() = default;
    QMEditGesture(QMEditGesture &&other) noexcept;
    QMEditGesture &operator=(QMEditGesture &&other) noexcept;
    QMEditGesture(const QMEditGesture &) = delete;
    QMEditGesture &operator=(const QMEditGesture &) = delete;
    ~QMEditGesture();
    /** @brief Begun and neither committed nor rolled back (nor ended by a load). */
    bool isOpen() const;
    /** @brief Edits of @p item belong to the gesture; rollback puts its settings back as they are now. */
    void keep(const QMAVBaseItemPtr &item);
    /** @brief @p track was made by the gesture: a rollback after another edit takes it out while it is empty. */
    void keepTrack(const QMTrackModelPtr &track);
    /** @brief Runs @p step (an edit of the edit class) through the gesture. */
    QMEditResult run(const std::function<QMEditResult()> &step);
    /** @brief Ends the gesture keeping what it did; answers whether an edit was counted or merged. */
    bool commit();
    /** @brief Ends the gesture putting back what it did. */
    void rollback();
    /**
     * @brief Ends the gesture keeping what it did, counting nothing: what
     * it showed became part of another edit (an offered track a drop
     * filled, or one a wider end of the drag takes out).
     */
    void release();
    /** @brief Whether anything was done through it yet. */
    bool hasChanges() const;

private:
    friend class QMTimelineEdits;
    QMEditGesture(QMTimelineEdits *edits, quint64 id);
    QPointer<QMTimelineEdits> m_edits;
    quint64 m_id = 0;
};
