/*
 * Gives every item view the scroll-view look and makes button-held mouse moves on its viewport do
 * nothing, unless the view sets kOwnDrags. One shared filter does two jobs: as the application's
 * filter it installs on each item view at polish, and on each viewport it swallows drags. The
 * kTableFeelInstalled property marks a view as done, so install() runs once per view.
 */
#include "Controls/NSTableViewExtention.h"

#include "Controls/NSScrollViewExtention.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

namespace {
const char *const kTableFeelInstalled = "ovrinTableViewFeel";
}

NSTableViewExtention::NSTableViewExtention(QObject *parent)
    : QObject(parent)
{
}

NSTableViewExtention *NSTableViewExtention::shared()
{
    // QPointer: if the filter is deleted along with the application object, the next call makes a
    // new one.
    static QPointer<NSTableViewExtention> instance;
    if (!instance)
        instance = new NSTableViewExtention(QCoreApplication::instance());
    return instance;
}

void NSTableViewExtention::install(QAbstractItemView *tableView)
{
    if (!tableView || tableView->property(kTableFeelInstalled).toBool())
        return;
    tableView->setProperty(kTableFeelInstalled, true);
    NSScrollViewExtention::install(tableView);
    // kOwnDrags is read here once, so set it before the view is first shown.
    if (!tableView->property(kOwnDrags).toBool()) {
        // Drags start nothing: no drag out of a row and no selection by dragging.
        tableView->setDragEnabled(false);
        tableView->viewport()->installEventFilter(shared());
    }
}

void NSTableViewExtention::installEverywhere()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(shared());
}

bool NSTableViewExtention::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        if (auto *view = qobject_cast<QAbstractItemView *>(watched))
            install(view);
        return false;
    }
    if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton) {
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *view = widget ? qobject_cast<QAbstractItemView *>(widget->parentWidget()) : nullptr;
        // Only the view's own viewport is handled, and only for installed views without kOwnDrags.
        // A move with no button held was let through above.
        return view && view->viewport() == widget && view->property(kTableFeelInstalled).toBool()
               && !view->property(kOwnDrags).toBool();
    }
    return false;
}
