#include "Controls/NSImageViewExtension.h"

#include "Controls/QMCustomImageView.h"

#include <QApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

const char *const kInstalled = "ovrinImageViewHandling";

} // namespace

NSImageViewExtension::NSImageViewExtension(QObject *parent)
    : QObject(parent)
{
}

NSImageViewExtension *NSImageViewExtension::shared()
{
    static NSImageViewExtension *filter = new NSImageViewExtension(QCoreApplication::instance());
    return filter;
}

void NSImageViewExtension::install(QWidget *imageView)
{
    if (!imageView)
        return;
    NSImageViewExtension *filter = shared();
    imageView->setProperty(kInstalled, true);
    imageView->removeEventFilter(filter);
    imageView->installEventFilter(filter);
}

void NSImageViewExtension::installEverywhere()
{
    // The application filter sees every widget's polish, the moment before it is first shown.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(shared());
}

bool NSImageViewExtension::isImageView(const QWidget *widget)
{
    if (!widget)
        return false;
    if (widget->property(kImageView).toBool() || qobject_cast<const QMCustomImageView *>(widget))
        return true;
    const auto *label = qobject_cast<const QLabel *>(widget);
    return label && label->text().isEmpty() && !label->pixmap().isNull();
}

bool NSImageViewExtension::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Polish) {
        if (!widget->property(kInstalled).toBool() && isImageView(widget))
            install(widget);
        return false;
    }
    // As the application's filter this sees every widget's events; only image views are handled.
    if (!widget->property(kInstalled).toBool())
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
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}
