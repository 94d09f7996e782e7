/*
 * A move-only handle on one gesture recorded by QMTimelineEdits: it holds a guarded pointer to the
 * edit class and the gesture's id. It forwards keep, run and change queries to the edit class's
 * gesture records. Commit, release, rollback, move-assignment and destruction all empty the
 * pointer and id before acting, so a handle ends its gesture at most once and later calls do
 * nothing.
 */
#include "Project/QMEditGesture.h"

#include "Project/QMGestureRecords.h"
#include "Project/QMTimelineEdits.h"

#include <utility>

QMEditGesture::QMEditGesture(QMTimelineEdits *edits, quint64 id)
    : m_edits(edits)
    , m_id(id)
{
}

QMEditGesture::QMEditGesture(QMEditGesture &&other) noexcept
    : m_edits(std::exchange(other.m_edits, {}))
    , m_id(std::exchange(other.m_id, 0))
{
}

QMEditGesture &QMEditGesture::operator=(QMEditGesture &&other) noexcept
{
    if (this != &other) {
        // The gesture this handle held is rolled back before it takes over the other's, so it is
        // not left open with no handle.
        rollback();
        m_edits = std::exchange(other.m_edits, {});
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

QMEditGesture::~QMEditGesture()
{
    rollback();
}

bool QMEditGesture::isOpen() const
{
    return m_edits && m_edits->m_gestures->isOpen(m_id);
}

void QMEditGesture::keep(const QMAVBaseItemPtr &item)
{
    if (m_edits)
        m_edits->m_gestures->keep(m_id, item);
}

void QMEditGesture::keepTrack(const QMTrackModelPtr &track)
{
    if (m_edits)
        m_edits->m_gestures->keepTrack(m_id, track);
}

QMEditResult QMEditGesture::run(const std::function<QMEditResult()> &step)
{
    // isOpen also asks the records, so a gesture ended by a load is refused here even while the
    // handle still holds its pointer.
    if (!isOpen())
        return QMEditResult::refused(QMEditResult::Refusal::NothingToDo, QStringLiteral("the gesture is over"));
    return m_edits->m_gestures->run(m_id, step);
}

bool QMEditGesture::commit()
{
    QMTimelineEdits *edits = std::exchange(m_edits, {}).data();
    // False when the handle was already ended or the edit class is gone.
    return edits && edits->commitGesture(std::exchange(m_id, 0));
}

void QMEditGesture::release()
{
    // Commits with false as the second argument, which is how release counts nothing.
    if (QMTimelineEdits *edits = std::exchange(m_edits, {}).data())
        edits->commitGesture(std::exchange(m_id, 0), false);
}

bool QMEditGesture::hasChanges() const
{
    return m_edits && m_edits->m_gestures->changed(m_id);
}

void QMEditGesture::rollback()
{
    if (QMTimelineEdits *edits = std::exchange(m_edits, {}).data())
        edits->rollbackGesture(std::exchange(m_id, 0));
}
