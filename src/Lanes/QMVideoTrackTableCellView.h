#pragma once

#include "Lanes/QMClipLaneView.h"

#include <QList>
#include <QPointer>

#include "Controls/QMDrawImageView.h"
class QMMenu;

/**
 * @brief The lane of the main video track (code 1, row 0): videos and still
 * pictures side by side in track order.
 *
 * A dropped file is appended after the last clip, a dropped transition goes
 * onto the clip under the drop point, a deleted clip closes its gap, and a
 * sideways drag swaps a clip with its neighbour (the drag controller decides
 * and the edit class swaps the items; swapClipViews shows it). While a trim widens or narrows a clip, the clips behind it
 * stay attached. The clip views, the track model's items and the engine's
 * main track always hold the same order. Main thread only.
 */
class QMVideoTrackTableCellView : public QMClipLaneView
{
    Q_OBJECT
public:
    explicit QMVideoTrackTableCellView(QWidget *parent = nullptr);
    ~QMVideoTrackTableCellView() override;

    QMDrawImageView *dragImageView() const { return m_dragImageView; }

    // Hooks of the base.
    void addFileList_withPoint(const QStringList &paths, const QPointF &lanePoint) override;
    void dragWithList_withPoint(const QStringList &paths, const QPointF &lanePoint) override;
    void draggingFileExited() override;

    // QMTrackLane
    QMTrackClip *dragMoveView() override;
    void swapClipViews(qsizetype from, qsizetype to) override;

    void selectSeparationFile(QMBasicTrackView *clip);

protected:
    void awakeFromNib() override;
    QMBasicTrackView *makeClipView(const QMAVBaseItemPtr &item) override;
    /** @brief Also follows the view's live trims: the clips behind it stay attached. */
    void connectClipView(QMBasicTrackView *view) override;
    /** @brief A video clip placed anew lays its picture strip out again. */
    void clipViewPlaced(QMBasicTrackView *view) override;
    /** @brief A right click on empty lane space opens the menu too (for paste). */
    bool menuWithoutClip() const override { return true; }
    /** @brief Videos offer "mute" and "audio_detach", pictures "remove_motion", enabled only for a picture with a motion. */
    bool menuOffersMute(const QMBasicTrackView *view) const override;
    bool menuOffersRemoveMotion(const QMBasicTrackView *view) const override;
    bool menuEnablesRemoveMotion(const QMBasicTrackView *view) const override;
    /** @brief "audio_detach" (videos). Crop and blur are the edit bar's buttons. */
    void addLaneMenuItems(QMMenu *menu, QMBasicTrackView *clip) override;

private:
    double laneEnd() const;
    /** @brief The clips behind @p view move to stay attached to its right edge. */
    void keepClipsBehindAttached(QMBasicTrackView *view);

    QPointer<QMDrawImageView> m_dragImageView;
};
