#pragma once

#include "Lanes/QMLaneRules.h"

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Widgets/QMNibView.h"
#include "Timeline/QMBasicTrackTableCellViewDelegate.h"
#include "Timeline/QMTrackLane.h"
#include "Project/QMTrackModel.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

#include <QAbstractScrollArea>
class QMClipDragController;
class QMimeData;

/**
 * @brief The base of the lane cells: one track's clips in a row of the
 * timeline (lane coordinates: x = 0 at time zero).
 *
 * It makes the lane a drop target for file paths (the standard file-URL
 * type) and template placeholder files, decides by extension and track type
 * whether a drag may be dropped, and hands accepted drags and drops to the
 * hooks each lane class implements. A click on empty lane space clears the
 * selection; a right click opens the lane's menu. The edit bar's split is
 * the commands' own: no lane acts on a notification. Reports to the timeline through
 * QMBasicTrackTableCellViewDelegate. Main thread only.
 */
class QMBasicTrackTableCellView : public QWidget, public QMNibView, public QMTrackLane
{
    Q_OBJECT
public:
    /** @brief What a drag over a lane shows. */
    enum class DragAnswer { None, Copy };

    explicit QMBasicTrackTableCellView(QWidget *parent = nullptr);
    ~QMBasicTrackTableCellView() override;

    QMBasicTrackTableCellViewDelegate *delegate() const;
    void setDelegate(QMBasicTrackTableCellViewDelegate *delegate);
    /** @brief The drag controller of the timeline the lane lies in, told of every clip drag's start; null outside one. */
    QMClipDragController *dragController() const { return m_delegateObject ? m_dragController : nullptr; }
    void setDragController(QMClipDragController *controller) { m_dragController = controller; }
    QAbstractScrollArea *superScrollView() const { return m_superScrollView; }
    void setSuperScrollView(QAbstractScrollArea *scrollView) { m_superScrollView = scrollView; }
    quint64 trackType() const { return m_trackType; }
    void setTrackType(quint64 trackType) { m_trackType = trackType; }
    QMTrackModelPtr trackItem() const { return m_trackItem; }
    /** @brief Stores the track model, then rebuilds the clip views (reloadSacle). */
    void setTrackItem(const QMTrackModelPtr &trackItem);

    // ---- Rules (pure, table-tested) -------------------------------------------------

    QStringList supportFileTypes() const;
    static QStringList otherSupportFileTypes();
    /** @brief @p paths reduced to those of the lane's own or placeholder extensions, in order. */
    static QStringList usableFileList(const QStringList &paths, quint64 trackType);
    /** @brief @p paths reduced to the lane's own extensions. */
    static QStringList ownFileList(const QStringList &paths, quint64 trackType);
    /** @brief @p paths reduced to placeholder files. */
    static QStringList placeholderList(const QStringList &paths);
    /**
     * @brief The answer of a drag entering a lane of @p trackType. @p hasAudio
     * tells whether a file has sound (asked on the audio lane only). When the
     * first placeholder names another track that may have one,
     * @p askTrackType receives its code.
     */
    static DragAnswer enteredAnswer(const QStringList &paths, quint64 trackType,
                                    const std::function<bool(const QString &)> &hasAudio,
                                    quint64 *askTrackType = nullptr);
    /**
     * @brief What a lane of @p trackType that answers "no operation" to a drag of
     * @p paths tells the user while it hovers: the kinds the row takes; empty
     * when the drag carries no file at all.
     */
    static QString hoverRefusalText(const QStringList &paths, quint64 trackType);
    /** @brief The local file paths of a drag's data. */
    static QStringList pathsOfMimeData(const QMimeData *data);

    // ---- Hooks -------------------------------------------------------------------------

    virtual void addFileList_withPoint(const QStringList &paths, const QPointF &lanePoint);
    virtual void dragWithList_withPoint(const QStringList &paths, const QPointF &lanePoint);
    virtual void draggingFileExited();
    virtual void reloadFrame();
    virtual void reloadSacle();
    virtual void popOperationWithPoint(const QPointF &windowPoint);

    void removeNotification();

    // ---- Drop target (the platform's operations) ----------------------------------------

    DragAnswer draggingEntered(const QStringList &paths);
    DragAnswer draggingUpdated(const QStringList &paths, const QPointF &lanePoint);
    bool prepareForDragOperation(const QStringList &paths, const QPointF &lanePoint);
    void draggingExited();
    void draggingEnded(const QStringList &paths);
    /** @brief The end of a drag of @p paths, also when the lane it ended over is gone: offered tracks left empty go. */
    static void dragOperationEnded(const QStringList &paths);
    /** @brief A drag of @p paths left a drop target; it has ended unless one sees it again soon (dragCameBack). */
    static void dragLeft(const QStringList &paths);
    /** @brief A drop target sees the drag again: it goes on. */
    static void dragCameBack();

    // QMTrackLane
    QWidget *laneWidget() override { return this; }
    quint64 laneTrackType() const override { return m_trackType; }
    QMTrackClip *dragMoveView() override { return nullptr; }

protected:
    void awakeFromNib() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    /** @brief Tells the user why a drop was refused (a notice over the rows for a few seconds). */
    void noticeRefusedDrop(const QString &text);

private:
    QMBasicTrackTableCellViewDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    QMClipDragController *m_dragController = nullptr;
    QPointer<QAbstractScrollArea> m_superScrollView;
    quint64 m_trackType = 0;
    QMTrackModelPtr m_trackItem;
    /** @brief Shows or takes away the notice of a drag this lane refuses. */
    void setRefusingHover(bool refusing, const QStringList &paths);

    QStringList m_draggedPaths;
    bool m_refusingHover = false;
};
