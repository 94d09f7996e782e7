#pragma once

#include "Lanes/QMBasicTrackTableCellView.h"
#include "Lanes/QMBasicTrackView.h"
#include "Lanes/QMBasicTrackViewDelegate.h"

#include <QList>
#include <QPointer>
#include <QRecursiveMutex>

class QMMenu;

/**
 * @brief The common base of the lanes off the main track (codes 2 to 6),
 * whose clips stand at free times: one clip view per item of the track, at
 * x = start × 12 / timeScale.
 *
 * It holds what those lanes share: the rebuild of the clip views from the
 * track (a view whose item stays in the lane is kept, so a clip under the
 * pointer survives the timeline's reloads), the insertion hit test and the
 * temporary clip while a file is dragged over the lane, the drop (the new
 * item is placed at the drop time in this lane's own track through
 * QMTimelineEdits::placeInTrack), the following of the timeline's move drags
 * (setDragedX), the lane menu and its copy, paste, edit, split and delete,
 * and the answers to the clip-to-lane protocol. The lane classes say which
 * clip view shows an item, which item a dropped file or placeholder makes,
 * and what else a drop posts. Main thread only.
 */
class QMFreeTrackTableCellView : public QMBasicTrackTableCellView, public QMBasicTrackViewDelegate
{
    Q_OBJECT
public:
    explicit QMFreeTrackTableCellView(QWidget *parent = nullptr);
    ~QMFreeTrackTableCellView() override;

    /** @brief The lane's clip views, in the order of the track's items. */
    const QList<QMBasicTrackView *> &trackItems() const { return m_trackItems; }
    /** @brief The temporary clip shown while a file is dragged over the lane; null otherwise. */
    QMBasicTrackView *dragView() const { return m_dragView; }
    int dragIndex() const { return m_dragIndex; }
    QMBasicTrackView *rightCheckDragView() const { return m_rightCheckDragView; }

    // Hooks of the base.
    void addFileList_withPoint(const QStringList &paths, const QPointF &lanePoint) override;
    void dragWithList_withPoint(const QStringList &paths, const QPointF &lanePoint) override;
    void draggingFileExited() override;
    void reloadFrame() override;
    void reloadSacle() override;
    void trimView() override;
    void popOperationWithPoint(const QPointF &windowPoint) override;
    /** @brief The first clip view follows a move drag: x = max(0, offset + its item's start × 12 / timeScale). */
    void setDragedX(float offset) override;
    void setDragedEnd(float offset) override;

    // QMTrackLane
    QMTrackClip *dragMoveView() override;
    bool showsClips() const override { return true; }
    QList<QMTrackClip *> laneClips() const override;

    // QMBasicTrackViewDelegate
    void basicTrackViewasicTrackView_mouseDragedWithTime(QMBasicTrackView *view, double time) override;
    void basicTrackViewasicTrackView_mouseDownWhithPoint(QMBasicTrackView *view, const QPointF &point) override;
    void basicTrackViewasicDragimage_withDragingView(QMBasicTrackView *view, QMDragView *dragView) override;
    void basicTrackViewaDelete(QMBasicTrackView *view) override;

    /** @brief The lane menu of the remembered clip, as a right click opens it. */
    QMMenu *makeMenu();
    void selectCopyFile();
    void selectPasteFile();
    void selectEditFile();
    void silenceFile(bool mark);
    void selectCutFile();
    void selectDeleteFile();
    void selectDeleteMotion();

    QMBasicTrackView *clipViewAt(const QPointF &lanePoint) const;
    QMBasicTrackView *viewOfItem(const QMAVBaseItemPtr &item) const;
    /** @brief Rebuilds the clip views when they no longer show the track's items where they lie. */
    void followTrack();
    void clearClipViews();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

    /** @brief The clip view of @p item on this lane, configured but not placed. */
    virtual QMBasicTrackView *makeClipView(const QMAVBaseItemPtr &item) = 0;
    /** @brief The new, unregistered item a dropped @p path makes (start 0); null when it makes none. */
    virtual QMAVBaseItemPtr makeDroppedItem(const QString &path) = 0;
    /** @brief The length in seconds the insertion hit test gives a dragged @p path. */
    virtual double hoverSeconds(const QString &path, const QMAVBaseItemPtr &previewItem) const;
    /** @brief Media lanes check that a dropped file still exists; template lanes do not. */
    virtual bool dropsMediaFiles() const { return true; }
    /** @brief What else a done drop does (widening, the library import). */
    virtual void didDrop(const QMAVBaseItemPtr &item, const QString &path);
    /** @brief The value copy hands the timeline for @p item (a path, or a template index). */
    virtual QVariant copySource(const QMAVBaseItemPtr &item) const;
    /** @brief The menu offers "mute" (a video with sound of its own) and "remove_motion" (a picture). */
    virtual bool menuOffersMute(const QMBasicTrackView *view) const;
    virtual bool menuOffersRemoveMotion(const QMBasicTrackView *view) const;

    QMBasicTrackView *findClipViewInTimeline(const QMAVBaseItemPtr &item) const;

private:
    void placeClipView(QMBasicTrackView *view, const QMAVBaseItemPtr &item);
    void rememberSelectedClip();
    void dropPreview();

    QList<QMBasicTrackView *> m_trackItems;
    QPointer<QMBasicTrackView> m_dragView;
    QMAVBaseItemPtr m_previewItem;
    QString m_previewPath;
    int m_dragIndex = 0;
    QPointer<QMBasicTrackView> m_rightCheckDragView;
    QRecursiveMutex m_rebuildLock;
};
