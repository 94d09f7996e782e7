/*
 * Draws its title with the one font from titleFont(). setTitle caches the measured size, setFrame
 * alone decides whether the view is visible, and paintEvent shortens the title to the current
 * width on every paint.
 */
#include "Utils/Controls/QMDrawFieldView.h"

#include <QFontMetricsF>
#include <QPainter>

QMDrawFieldView::QMDrawFieldView(QWidget *parent)
    : QMColorView(parent)
{
}

QFont QMDrawFieldView::titleFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    return font;
}

void QMDrawFieldView::setTitle(const QString &title)
{
    m_title = title;
    const QFontMetricsF metrics(titleFont());
    // The width is the advance of the whole title, not the shortened one.
    m_titleSize = QSizeF(metrics.horizontalAdvance(title), metrics.height());
    update();
}

void QMDrawFieldView::setFrame(const QRect &frame)
{
    setGeometry(frame);
    const QFontMetricsF metrics(titleFont());
    // The threshold is the ellipsis's advance plus 4 px; changing the title later does not revisit
    // it.
    setVisible(frame.width() > metrics.horizontalAdvance(QStringLiteral("\u2026")) + 4);
}

QString QMDrawFieldView::shownTitle() const
{
    const QFontMetricsF metrics(titleFont());
    return metrics.elidedText(m_title, Qt::ElideRight, width());
}

void QMDrawFieldView::paintEvent(QPaintEvent *event)
{
    QMColorView::paintEvent(event);
    if (m_title.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(titleFont());
    painter.setPen(titleColor());
    // The title's own box stands on the view's bottom-left corner.
    const QFontMetricsF metrics(titleFont());
    // Putting the baseline at the height minus the descent makes the descenders touch the bottom
    // edge.
    painter.drawText(QPointF(0, height() - metrics.descent()), shownTitle());
}
