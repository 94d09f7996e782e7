/*
 * Null-tolerant geometry accessors. Getters give 0 or an invalid QSize for a null widget, and
 * setters then do nothing. Each setter rounds to whole pixels and changes only one coordinate or
 * dimension.
 */
#include "Widgets/NSViewExtension.h"

#include <QWidget>

namespace {
int toPixels(qreal value)
{
    // qRound rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return qRound(value);
}
} // namespace

int NSViewExtension::x(const QWidget *view)
{
    return view ? view->x() : 0;
}

int NSViewExtension::y(const QWidget *view)
{
    return view ? view->y() : 0;
}

int NSViewExtension::width(const QWidget *view)
{
    return view ? view->width() : 0;
}

int NSViewExtension::height(const QWidget *view)
{
    return view ? view->height() : 0;
}

QSize NSViewExtension::size(const QWidget *view)
{
    return view ? view->size() : QSize();
}

void NSViewExtension::setX(QWidget *view, qreal x)
{
    if (view)
        view->move(toPixels(x), view->y());
}

void NSViewExtension::setY(QWidget *view, qreal y)
{
    if (view)
        view->move(view->x(), toPixels(y));
}

void NSViewExtension::setWidth(QWidget *view, qreal width)
{
    if (view)
        view->resize(qMax(0, toPixels(width)), view->height());
}

void NSViewExtension::setHeight(QWidget *view, qreal height)
{
    if (view)
        view->resize(view->width(), qMax(0, toPixels(height)));
}

void NSViewExtension::setSize(QWidget *view, const QSize &size)
{
    if (view)
        view->resize(size.expandedTo(QSize(0, 0)));
}
