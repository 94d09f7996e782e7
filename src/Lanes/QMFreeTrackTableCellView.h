#pragma once

#include "Lanes/QMClipLaneView.h"

#include <QList>
#include <QPointer>


/**
 * @brief The common base of the lanes off the main track (codes 2 to 6),
 * whose clips stand at free times: one clip view per item of the track, at
 * x = start × 12 / timeScale.
 *
 * On the lane base (QMClipLaneView: the clip views, the menu and its
 * commands) it holds what those lanes share: the insertion hit test and the
 * temporary clip while a file is dragged over the lane, the drop (the new
 * item is placed at the drop time in this lane's own track through
 * QMTimelineEdits::placeInTrack) and the clip that follows a drag
 * (dragMoveView; the drag controller slides it). The lane classes say which
 * clip view shows an item, which item a dropped file or placeholder makes,
 * and what else a drop posts. Main thread only.
 */
class QMFreeTrackTableCellView : public QMClipLaneView
{
    Q_OBJECT
public:
    explicit QMFreeTrackTableCellView(QWidget *parent = nullptr);
    ~QMFreeTrackTableCellView() override;

    // Hooks of the base.
    void addFileList_withPoint(const QStringList &paths, const QPointF &lanePoint) override;
    void dragWithList_withPoint(const QStringList &paths, const QPointF &lanePoint) override;
    void draggingFileExited() override;

    // QMTrackLane
    /** @brief The first clip view: in the row a drag lifted its clip into, the one clip. */
    QMTrackClip *dragMoveView() override;

protected:
    /** @brief The new, unregistered item a dropped @p path makes (start 0); null when it makes none. */
    virtual QMAVBaseItemPtr makeDroppedItem(const QString &path) = 0;
    /** @brief The length in seconds the insertion hit test gives a dragged @p path. */
    virtual double hoverSeconds(const QString &path, const QMAVBaseItemPtr &previewItem) const;
    /** @brief Media lanes check that a dropped file still exists; template lanes do not. */
    virtual bool dropsMediaFiles() const { return true; }
    /** @brief What else a done drop does (widening, the library import). */
    virtual void didDrop(const QMAVBaseItemPtr &item, const QString &path);
    QMBasicTrackView *findClipViewInTimeline(const QMAVBaseItemPtr &item) const;

private:
    void dropPreview();

    QMAVBaseItemPtr m_previewItem;
    QString m_previewPath;
};
