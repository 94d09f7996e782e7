/*
 * Watches drag events aimed at the timeline's table itself, not at its row widgets, so that drops
 * in the empty space below the rows are refused. installOn makes one filter per table, parented to
 * it. DragEnter records the dragged paths and accepts with no operation, and DragMove is ignored.
 * A leave or drop over bare table space shows the refusal notice. Every leave and drop reports the
 * drag's end to QMBasicTrackTableCellView's shared drag handling.
 */
#include "Lanes/QMRowsDropArea.h"

#include "Lanes/QMBasicTrackTableCellView.h"
#include "Timeline/QMLaneRefusal.h"
#include "Timeline/QMTrackView.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QWidget>

#include <utility>

void QMRowsDropArea::installOn(QMTrackView *timeline)
{
    QWidget *table = timeline ? timeline->tableView() : nullptr;
    // The filter is a direct child of the table, so finding one means this table already has it. A
    // null timeline or table does nothing.
    if (!table || table->findChild<QMRowsDropArea *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    // The table is the filter's QObject parent, so the filter lives exactly as long as the table.
    table->installEventFilter(new QMRowsDropArea(table, timeline));
    table->setAcceptDrops(true);
}

QMRowsDropArea::QMRowsDropArea(QWidget *table, QMTrackView *timeline)
    : QObject(table)
    , m_table(table)
    , m_timeline(timeline)
{
}

void QMRowsDropArea::tellRefused()
{
    m_timeline->showNotice(QMLaneRefusal::refusedBelowRowsText());
}

bool QMRowsDropArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_table)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        m_paths = QMBasicTrackTableCellView::pathsOfMimeData(enter->mimeData());
        QMBasicTrackTableCellView::dragCameBack();
        if (m_paths.isEmpty()) {
            enter->ignore();
            return true;
        }
        // Kept, to see where it is let go; but no operation here.
        enter->setDropAction(Qt::CopyAction);
        // Accepting the enter keeps the later move, leave and drop events coming to this filter.
        // The IgnoreAction set after it shows the user no operation.
        enter->accept();
        enter->setDropAction(Qt::IgnoreAction);
        return true;
    }
    case QEvent::DragMove:
        // Each move is ignored so the pointer shows that nothing can be dropped here.
        static_cast<QDragMoveEvent *>(event)->ignore();
        return true;
    case QEvent::DragLeave: {
        // The paths are cleared on every leave. An empty drag therefore never shows the notice,
        // and neither does a second leave.
        const QStringList paths = std::exchange(m_paths, {});
        // A refused drag ends with a leave, not a drop, when it is let go here:
        // the pointer is still over the space below the rows.
        const QPoint pointer = m_table->mapFromGlobal(QCursor::pos());
        // childAt returns null only over bare table space. A leave toward a row, or out of the
        // table, stays silent.
        if (!paths.isEmpty() && m_table->rect().contains(pointer) && m_table->childAt(pointer) == nullptr)
            tellRefused();
        QMBasicTrackTableCellView::dragLeft(paths);
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        QMBasicTrackTableCellView::dragCameBack();
        const QStringList paths = QMBasicTrackTableCellView::pathsOfMimeData(drop->mimeData());
        m_paths.clear();
        // Nothing is inserted here, yet the drag's end is still reported so the shared drag state
        // is reset.
        drop->ignore();
        if (!paths.isEmpty())
            tellRefused();
        QMBasicTrackTableCellView::dragOperationEnded(paths);
        return true;
    }
    default:
        return false;
    }
}
