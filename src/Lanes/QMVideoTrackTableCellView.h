#pragma once

#include "Lanes/QMBasicTrackTableCellView.h"
#include "Lanes/QMBasicTrackViewDelegate.h"

#include <QList>
#include <QPointer>
#include <QRecursiveMutex>

#include "Lanes/QMBasicTrackView.h"
#include "Utils/Controls/QMDrawImageView.h"
class QMMenu;

/**
 * @brief The lane of the main video track (code 1, row 0): videos and still
 * pictures side by side in track order.
 *
 * A dropped file is appended after the last clip, a dropped transition goes
 * onto the clip under the drop point, a deleted clip closes its gap, and a
 * sideways drag swaps a clip with its neighbour (moveTrackView_dragMove, called
 * by the timeline). While a trim widens or narrows a clip, the clips behind it
 * stay attached. The clip views, the track model's items and the engine's
 * main track always hold the same order. Main thread only.
 */
class QMVideoTrackTableCellView : public QMBasicTrackTableCellView, public QMBasicTrackViewDelegate
{
    Q_OBJECT
public:
    explicit QMVideoTrackTableCellView(QWidget *parent = nullptr);
    ~QMVideoTrackTableCellView() override;

    /** @brief The lane's clip views in lane order. */
    const QList<QMBasicTrackView *> &trackItems() const { return m_trackItems; }
    QMBasicTrackView *dragView() const { return m_dragView; }
    QMDrawImageView *dragImageView() const { return m_dragImageView; }
    QMBasicTrackView *rightCheckDragView() const { return m_rightCheckDragView; }
    int dragIndex() const { return m_dragIndex; }

    // Hooks of the base.
    void addFileList_withPoint(const QStringList &paths, const QPointF &lanePoint) override;
    void dragWithList_withPoint(const QStringList &paths, const QPointF &lanePoint) override;
    void draggingFileExited() override;
    void reloadFrame() override;
    void reloadSacle() override;
    void trimView() override;
    void popOperationWithPoint(const QPointF &windowPoint) override;

    // QMTrackLane
    QMTrackClip *dragMoveView() override;
    float moveTrackView_dragMove(QMTrackClip *clip, float offset) override;
    bool showsClips() const override { return true; }
    QList<QMTrackClip *> laneClips() const override;

    // QMBasicTrackViewDelegate
    void basicTrackViewasicTrackView_mouseDragedWithTime(QMBasicTrackView *view, double time) override;
    void basicTrackViewasicTrackView_mouseDownWhithPoint(QMBasicTrackView *view, const QPointF &point) override;
    void basicTrackViewasicDragimage_withDragingView(QMBasicTrackView *view, QMDragView *dragView) override;
    void basicTrackViewaDelete(QMBasicTrackView *view) override;

    /** @brief The context menu of the remembered clip, as a right click opens it. */
    QMMenu *makeMenu();
    void selectCopyFile();
    void selectPasteFile();
    void selectEditFile();
    /** @brief The crop and blur panels of the remembered clip: it is selected, then the panel is asked for. */
    void selectCropFile();
    void selectBlurFile();
    void silenceFile(bool mark);
    void selectCutFile();
    void selectSeparationFile();
    void selectDeleteFile();
    void selectDeleteMotion();

    /** @brief The clip view whose frame holds @p lanePoint (half-open), or null. */
    QMBasicTrackView *clipViewAt(const QPointF &lanePoint) const;
    /** @brief The clip view of @p item, or null. */
    QMBasicTrackView *viewOfItem(const QMAVBaseItemPtr &item) const;
    /** @brief Rebuilds the clip views when they no longer show the track's items where they lie. */
    void followTrack();
    /** @brief Frees the lane's clip views (the timeline drops a lane that no row uses). */
    void clearClipViews();

protected:
    void awakeFromNib() override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QMBasicTrackView *makeClipView(const QMAVBaseItemPtr &item);
    double laneEnd() const;
    void layoutSideBySide();
    void rememberSelectedClip();

    QList<QMBasicTrackView *> m_trackItems;
    QPointer<QMBasicTrackView> m_dragView;
    int m_dragIndex = 0;
    QPointer<QMDrawImageView> m_dragImageView;
    QPointer<QMBasicTrackView> m_rightCheckDragView;
    QRecursiveMutex m_rebuildLock;
};
