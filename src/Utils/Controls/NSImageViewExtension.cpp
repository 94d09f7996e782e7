/*
 * One event filter, shared by all image views, consumes chosen mouse, hover and Down-key events
 * before the view sees them and leaves every other event to the view.
 */
#include "Utils/Controls/NSImageViewExtension.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

NSImageViewExtension::NSImageViewExtension(QObject *parent)
    : QObject(parent)
{
}

NSImageViewExtension *NSImageViewExtension::shared()
{
    // Made on first use as a child of the application object, so it lives as long as the
    // application object does.
    static NSImageViewExtension *filter = new NSImageViewExtension(QCoreApplication::instance());
    return filter;
}

void NSImageViewExtension::install(QWidget *imageView)
{
    if (!imageView)
        return;
    NSImageViewExtension *filter = shared();
    // Removing first keeps a repeated install() from stacking the same filter twice on one view.
    imageView->removeEventFilter(filter);
    imageView->installEventFilter(filter);
}

bool NSImageViewExtension::eventFilter(QObject *watched, QEvent *event)
{
    // Only widgets are filtered; events for any other object pass through untouched.
    if (!watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // Skipping the image view's own handler with the event ignored lets
        // Qt hand it to the parent widget, as an unconsumed control event.
        event->ignore();
        return true;
    case QEvent::Enter:
    case QEvent::Leave:
        // Enter and Leave are kept from the view entirely, without being marked ignored.
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
            event->ignore();
            return true;
        }
        // Every other key reaches the image view as usual.
        return false;
    default:
        return false;
    }
}
