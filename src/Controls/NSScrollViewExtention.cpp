#include "Controls/NSScrollViewExtention.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

namespace {

const char *const kScrollLookInstalled = "ovrinScrollViewLook";

QAbstractScrollArea *scrollAreaOf(QObject *watched)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(watched))
        return area;
    if (auto *widget = qobject_cast<QWidget *>(watched))
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget->parentWidget()))
            if (area->viewport() == widget)
                return area;
    return nullptr;
}

} // namespace

NSScrollViewExtention::NSScrollViewExtention(QObject *parent)
    : QObject(parent)
{
}

NSScrollViewExtention *NSScrollViewExtention::shared()
{
    static QPointer<NSScrollViewExtention> instance;
    if (!instance)
        instance = new NSScrollViewExtention(QCoreApplication::instance());
    return instance;
}

void NSScrollViewExtention::install(QAbstractScrollArea *scrollView)
{
    if (!scrollView || scrollView->property(kScrollLookInstalled).toBool())
        return;
    scrollView->setProperty(kScrollLookInstalled, true);
    scrollView->installEventFilter(shared());
    scrollView->viewport()->installEventFilter(shared());
    scrollView->viewport()->update();
}

void NSScrollViewExtention::installEverywhere()
{
    // The application filter sees every widget's polish, the moment before it is first shown.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(shared());
}

bool NSScrollViewExtention::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(watched))
            install(area);
        return false;
    }
    if (event->type() != QEvent::Paint && event->type() != QEvent::MouseMove)
        return false;
    QAbstractScrollArea *area = scrollAreaOf(watched);
    if (!area || !area->property(kScrollLookInstalled).toBool())
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        if (!area->property(kOwnBackground).toBool()) {
            // Drawn under the widget's own painting, which follows this filter.
            auto *widget = static_cast<QWidget *>(watched);
            QPainter painter(widget);
            painter.fillRect(widget->rect(), backgroundColor());
        }
        return false;
    case QEvent::MouseMove: {
        // Drags on the scroll view itself and on the empty part of a plain
        // scroll area's viewport end here. The viewport of a text or item view
        // is that view's content (its document), which keeps its own drags.
        const auto *move = static_cast<QMouseEvent *>(event);
        const bool ownArea = watched == area || qobject_cast<QScrollArea *>(area);
        return ownArea && move->buttons() != Qt::NoButton && !area->property(kOwnDrags).toBool();
    }
    default:
        return false;
    }
}
