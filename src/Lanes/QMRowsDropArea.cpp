#include "Lanes/QMRowsDropArea.h"

#include "Lanes/QMBasicTrackTableCellView.h"
#include "Lanes/QMLaneRules.h"
#include "Lanes/QMLaneScale.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Timeline/Project/QMSnapRules.h"
#include "Timeline/Project/QMTimelineCommands.h"
#include "Timeline/Project/QMTimelineEdits.h"
#include "Timeline/Project/QMTimelineGeometry.h"
#include "Timeline/Project/QMTrackManager.h"
#include "Timeline/QMTrackView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QWidget>

#include <algorithm>

void QMRowsDropArea::installOn(QMTrackView *timeline)
{
    QWidget *table = timeline ? timeline->tableView() : nullptr;
    if (!table || table->findChild<QMRowsDropArea *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    table->installEventFilter(new QMRowsDropArea(table));
    table->setAcceptDrops(true);
}

QMRowsDropArea::QMRowsDropArea(QWidget *table)
    : QObject(table)
    , m_table(table)
{
}

bool QMRowsDropArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_table)
        return false;
    using Kind = QMLaneRules::DropTarget::Kind;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        m_paths = QMBasicTrackTableCellView::pathsOfMimeData(enter->mimeData());
        QMBasicTrackTableCellView::dragCameBack();
        const QMLaneRules::DropTarget target = QMLaneRules::dropTarget(0, m_paths);
        if (target.kind != Kind::OwnTrack) {
            enter->ignore();
            return true;
        }
        // A track of its kind to drop it in, as over a row of another kind.
        QMTrackManager::trackManager().commands().offerTrack(trackCodeFromValue(target.code));
        enter->setDropAction(Qt::CopyAction);
        enter->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto *move = static_cast<QDragMoveEvent *>(event);
        const QMLaneRules::DropTarget target =
            QMLaneRules::dropTarget(0, QMBasicTrackTableCellView::pathsOfMimeData(move->mimeData()));
        if (target.kind == Kind::OwnTrack) {
            move->setDropAction(Qt::CopyAction);
            move->accept();
        } else {
            move->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        QMBasicTrackTableCellView::dragLeft(std::exchange(m_paths, {}));
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        QMBasicTrackTableCellView::dragCameBack();
        const QStringList paths = QMBasicTrackTableCellView::pathsOfMimeData(drop->mimeData());
        m_paths.clear();
        const QMLaneRules::DropTarget target = QMLaneRules::dropTarget(0, paths);
        bool done = false;
        if (target.kind == Kind::OwnTrack) {
            const double laneX = std::max(0.0, drop->position().x() - QMTimelineGeometry::kHeaderWidth);
            const CMTime start = CMTimeMake(QMSnapRules::at600Of(laneX, QMLaneScale::timeScale()), 600);
            done = bool(QMTrackManager::trackManager().commands().dropTemplate(
                QMLaneRules::placeholderIndex(target.placeholder), trackCodeFromValue(target.code), start));
            if (done)
                NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NtificationSureExport);
        }
        if (done) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        QMBasicTrackTableCellView::dragOperationEnded(paths);
        return true;
    }
    default:
        return false;
    }
}
