/*
 * Runs a callback once a widget is on screen, through a queued call that comes after events
 * already posted. For a visible widget the call is queued at once. Otherwise a helper, a child of
 * the widget, filters the widget's events, queues the call on the first Show and deletes itself.
 * The queued call is aimed at the context, and it checks that the widget still exists before
 * running.
 */
#include "Widgets/QMWhenShown.h"

#include <QEvent>
#include <QWidget>

namespace {

void queue(QObject *context, std::function<void()> work)
{
    // The call is posted to context, so Qt drops it if context is deleted first.
    QMetaObject::invokeMethod(context, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

} // namespace

// As the widget's child, the helper and its work go with a widget destroyed before it ever shows.
QMWhenShown::QMWhenShown(QWidget *widget, QObject *context, std::function<void()> work)
    : QObject(widget)
    , m_context(context)
    , m_work(std::move(work))
{
    widget->installEventFilter(this);
    // Dropped with its context: nothing is left to run.
    connect(context, &QObject::destroyed, this, &QObject::deleteLater);
}

void QMWhenShown::run(QWidget *widget, QObject *context, std::function<void()> work)
{
    if (!widget || !context || !work)
        return;
    if (widget->isVisible()) {
        // Guarded by the widget too: a window closed meanwhile takes its work along.
        const QPointer<QWidget> shown(widget);
        queue(context, [shown, work = std::move(work)] {
            if (shown)
                work();
        });
        return;
    }
    new QMWhenShown(widget, context, std::move(work));
}

bool QMWhenShown::eventFilter(QObject *watched, QEvent *event)
{
    // Only the watched widget's first Show counts, because runSoon removes the filter.
    if (event->type() == QEvent::Show && watched == parent())
        runSoon();
    return QObject::eventFilter(watched, event);
}

void QMWhenShown::runSoon()
{
    parent()->removeEventFilter(this);
    if (m_context) {
        const QPointer<QObject> widget(parent());
        // The work is moved out, so the helper holds nothing when it is deleted.
        queue(m_context, [widget, work = std::move(m_work)] {
            if (widget)
                work();
        });
    }
    deleteLater();
}
