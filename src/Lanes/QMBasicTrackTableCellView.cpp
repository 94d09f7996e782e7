#include "Lanes/QMBasicTrackTableCellView.h"

#include "Lanes/QMLaneRules.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMLaneRefusal.h"
#include "Utils/AppSettings.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QLoggingCategory>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcLane, "ovrin.lanes.lane")

namespace {

constexpr double kDragEndedNotificationDelay = 0.5;
/**
 * A drag that leaves one lane may enter the next at once; it has ended only
 * when no lane sees it again within this time (the drop ends it at once).
 */
constexpr double kLeaveCountsAsEndDelay = 0.25;

QPointer<QTimer> &pendingEnd()
{
    static QPointer<QTimer> timer;
    return timer;
}

void cancelPendingEnd()
{
    if (QTimer *timer = pendingEnd())
        timer->deleteLater();
    pendingEnd() = nullptr;
}

} // namespace

QMBasicTrackTableCellView::QMBasicTrackTableCellView(QWidget *parent)
    : QWidget(parent)
{
    // A wider lane keeps what it drew: only the part it gained is painted.
    setAttribute(Qt::WA_StaticContents);
}

QMBasicTrackTableCellView::~QMBasicTrackTableCellView()
{
    removeNotification();
}

void QMBasicTrackTableCellView::awakeFromNib()
{
    QMNibView::awakeFromNib();
    setAcceptDrops(true);
}

void QMBasicTrackTableCellView::removeNotification()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

QMBasicTrackTableCellViewDelegate *QMBasicTrackTableCellView::delegate() const
{
    return m_delegateObject ? m_delegate : nullptr;
}

void QMBasicTrackTableCellView::setDelegate(QMBasicTrackTableCellViewDelegate *delegate)
{
    m_delegate = delegate;
    // Held weakly: the timeline that answers is a QObject.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
}

void QMBasicTrackTableCellView::setTrackItem(const QMTrackModelPtr &trackItem)
{
    m_trackItem = trackItem;
    reloadSacle();
}

// ---- Rules ---------------------------------------------------------------------------------

QStringList QMBasicTrackTableCellView::supportFileTypes() const
{
    return QMLaneRules::supportFileTypes(trackCodeFromValue(m_trackType));
}

QStringList QMBasicTrackTableCellView::otherSupportFileTypes()
{
    return QMLaneRules::otherSupportFileTypes();
}

QStringList QMBasicTrackTableCellView::usableFileList(const QStringList &paths, quint64 trackType)
{
    const QStringList own = QMLaneRules::supportFileTypes(trackCodeFromValue(trackType));
    const QStringList other = QMLaneRules::otherSupportFileTypes();
    QStringList usable;
    for (const QString &path : paths) {
        const QString extension = QMLaneRules::lowerExtension(path);
        if (own.contains(extension) || other.contains(extension))
            usable.append(path);
    }
    return usable;
}

QStringList QMBasicTrackTableCellView::ownFileList(const QStringList &paths, quint64 trackType)
{
    const QStringList own = QMLaneRules::supportFileTypes(trackCodeFromValue(trackType));
    QStringList list;
    for (const QString &path : paths) {
        if (own.contains(QMLaneRules::lowerExtension(path)))
            list.append(path);
    }
    return list;
}

QStringList QMBasicTrackTableCellView::placeholderList(const QStringList &paths)
{
    const QStringList other = QMLaneRules::otherSupportFileTypes();
    QStringList list;
    for (const QString &path : paths) {
        if (other.contains(QMLaneRules::lowerExtension(path)))
            list.append(path);
    }
    return list;
}

QMBasicTrackTableCellView::DragAnswer
QMBasicTrackTableCellView::enteredAnswer(const QStringList &paths, quint64 trackType,
                                         const std::function<bool(const QString &)> &hasAudio,
                                         quint64 *askTrackType)
{
    if (askTrackType)
        *askTrackType = 0;
    const QMLaneRules::DropTarget target = QMLaneRules::dropTarget(QMAVTrackCodeValue(trackType), paths);
    if (target.kind == QMLaneRules::DropTarget::Kind::Refused) {
        // A template of another row: no operation here, and a track of its kind to drop it in.
        if (askTrackType)
            *askTrackType = target.offeredTrack;
        return DragAnswer::None;
    }
    const QStringList own = ownFileList(paths, trackType);
    if (trackCodeFromValue(trackType) == QMAVTrackCode::Audio && !own.isEmpty())
        return hasAudio && hasAudio(own.first()) ? DragAnswer::Copy : DragAnswer::None;
    return DragAnswer::Copy;
}

QString QMBasicTrackTableCellView::hoverRefusalText(const QStringList &paths, quint64 trackType)
{
    if (paths.isEmpty())
        return {};
    return QMLaneRefusal::rowTakesText(trackCodeFromValue(trackType));
}

void QMBasicTrackTableCellView::setRefusingHover(bool refusing, const QStringList &paths)
{
    if (refusing == m_refusingHover)
        return;
    m_refusingHover = refusing;
    if (!delegate())
        return;
    delegate()->trackTableCellView_notice(this, refusing ? hoverRefusalText(paths, m_trackType) : QString(),
                                          QMBasicTrackTableCellViewDelegate::NoticeLife::WhileHovering);
}

void QMBasicTrackTableCellView::noticeRefusedDrop(const QString &text)
{
    m_refusingHover = false;
    if (delegate())
        delegate()->trackTableCellView_notice(this, text, QMBasicTrackTableCellViewDelegate::NoticeLife::Timed);
}

QStringList QMBasicTrackTableCellView::pathsOfMimeData(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

// ---- Hooks -----------------------------------------------------------------------------------

void QMBasicTrackTableCellView::addFileList_withPoint(const QStringList &, const QPointF &) {}
void QMBasicTrackTableCellView::dragWithList_withPoint(const QStringList &, const QPointF &) {}
void QMBasicTrackTableCellView::draggingFileExited() {}
void QMBasicTrackTableCellView::reloadFrame() {}
void QMBasicTrackTableCellView::reloadSacle() {}
void QMBasicTrackTableCellView::popOperationWithPoint(const QPointF &) {}

// ---- Drop target ------------------------------------------------------------------------------

QMBasicTrackTableCellView::DragAnswer QMBasicTrackTableCellView::draggingEntered(const QStringList &paths)
{
    cancelPendingEnd();
    quint64 ask = 0;
    const DragAnswer answer = enteredAnswer(
        paths, m_trackType, [](const QString &path) { return AppSettings::legalVideoFileWithUrl(QUrl::fromLocalFile(path)); },
        &ask);
    // A placeholder dragged over another lane: a track of its kind to drop it in.
    if (ask != 0)
        QMTrackManager::trackManager().commands().offerTrack(trackCodeFromValue(ask));
    return answer;
}

QMBasicTrackTableCellView::DragAnswer QMBasicTrackTableCellView::draggingUpdated(const QStringList &paths,
                                                                               const QPointF &lanePoint)
{
    const QMLaneRules::DropTarget target = QMLaneRules::dropTarget(QMAVTrackCodeValue(m_trackType), paths);
    if (target.kind == QMLaneRules::DropTarget::Kind::Refused)
        return DragAnswer::None;
    const QStringList usable = usableFileList(paths, m_trackType);
    const QStringList own = ownFileList(usable, m_trackType);
    if (own.isEmpty())
        return DragAnswer::None;
    if (trackCodeFromValue(m_trackType) == QMAVTrackCode::Audio
        && !AppSettings::legalVideoFileWithUrl(QUrl::fromLocalFile(own.first())))
        return DragAnswer::None;
    dragWithList_withPoint(usable, lanePoint);
    return DragAnswer::Copy;
}

bool QMBasicTrackTableCellView::prepareForDragOperation(const QStringList &paths, const QPointF &lanePoint)
{
    const QStringList own = ownFileList(paths, m_trackType);
    if (own.isEmpty())
        return false;
    addFileList_withPoint(own, lanePoint);
    return true;
}

void QMBasicTrackTableCellView::draggingExited()
{
    draggingFileExited();
}

void QMBasicTrackTableCellView::draggingEnded(const QStringList &paths)
{
    qCDebug(lcLane) << "结束拖拽";
    dragOperationEnded(paths);
}

void QMBasicTrackTableCellView::dragOperationEnded(const QStringList &paths)
{
    const QStringList placeholders = placeholderList(paths);
    if (!placeholders.isEmpty()) {
        const QMAVTrackCodeValue code = QMLaneRules::placeholderTrackType(placeholders.first());
        // The tracks of its kind it left empty go.
        if (QMLaneRules::placeholderOffersTrack(code))
            QMTrackManager::trackManager().commands().dropEmptyTracks(trackCodeFromValue(code));
    }
    dispatchAfter(kDragEndedNotificationDelay, QCoreApplication::instance(), [] {
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationDragEnded);
    });
}

void QMBasicTrackTableCellView::dragEnterEvent(QDragEnterEvent *event)
{
    m_draggedPaths = pathsOfMimeData(event->mimeData());
    if (m_draggedPaths.isEmpty()) {
        event->ignore();
        return;
    }
    // The lane keeps receiving moves even when the first answer is "no
    // operation": a placeholder's own track may appear under the pointer.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const bool refused = draggingEntered(m_draggedPaths) == DragAnswer::None;
    if (refused)
        event->setDropAction(Qt::IgnoreAction);
    setRefusingHover(refused, m_draggedPaths);
}

void QMBasicTrackTableCellView::dragMoveEvent(QDragMoveEvent *event)
{
    const QStringList paths = pathsOfMimeData(event->mimeData());
    if (draggingUpdated(paths, event->position()) == DragAnswer::Copy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        setRefusingHover(false, paths);
    } else {
        // The platform shows the refusing cursor; the notice says what the row takes.
        event->ignore();
        setRefusingHover(true, paths);
    }
}

void QMBasicTrackTableCellView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    draggingExited();
    // A drag this lane refused ends with a leave, not a drop, when it is let
    // go over the lane: the pointer is still inside (a drag that moves on has left).
    const bool releasedHere = m_refusingHover && rect().contains(mapFromGlobal(QCursor::pos()));
    const QString refusal = hoverRefusalText(m_draggedPaths, m_trackType);
    setRefusingHover(false, m_draggedPaths);
    if (releasedHere && !refusal.isEmpty())
        noticeRefusedDrop(QMLaneRefusal::refusedRowText(trackCodeFromValue(m_trackType)));
    const QStringList paths = m_draggedPaths;
    m_draggedPaths.clear();
    dragLeft(paths);
}

void QMBasicTrackTableCellView::dragLeft(const QStringList &paths)
{
    cancelPendingEnd();
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    // Whatever it left (a lane, the space below the rows) may be gone by then
    // (the rows were made again under the drag): the drag ends all the same.
    QObject::connect(timer, &QTimer::timeout, timer, [paths, timer] {
        if (pendingEnd() == timer)
            pendingEnd() = nullptr;
        timer->deleteLater();
        qCDebug(lcLane) << "结束拖拽";
        dragOperationEnded(paths);
    });
    pendingEnd() = timer;
    timer->start(dispatchScaledMilliseconds(kLeaveCountsAsEndDelay));
}

void QMBasicTrackTableCellView::dragCameBack()
{
    cancelPendingEnd();
}

void QMBasicTrackTableCellView::dropEvent(QDropEvent *event)
{
    cancelPendingEnd();
    const QStringList paths = pathsOfMimeData(event->mimeData());
    const QPointer<QMBasicTrackTableCellView> self(this);
    setRefusingHover(false, paths);
    if (prepareForDragOperation(paths, event->position())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
        if (!paths.isEmpty())
            noticeRefusedDrop(QMLaneRefusal::refusedRowText(trackCodeFromValue(m_trackType)));
    }
    if (self) {
        m_draggedPaths.clear();
        draggingEnded(paths);
    }
}

// ---- Mouse and drawing ---------------------------------------------------------------------------

void QMBasicTrackTableCellView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        popOperationWithPoint(QPointF(mapTo(window(), event->position().toPoint())));
        return;
    }
    QWidget::mousePressEvent(event);
    // The lane keeps the press (the timeline under it would clear the selection again).
    event->accept();
    // A press on empty lane space clears the selection; the clear is announced for observers that follow.
    QMTrackManager::trackManager().commands().clearSelection();
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NtificationCancelItemSelected);
}

void QMBasicTrackTableCellView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reloadFrame();
}

void QMBasicTrackTableCellView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 24, 24));
    // The platform's y = 0 is the bottom edge of the lane.
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(19, 19, 19));
}
