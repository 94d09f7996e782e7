#include "Controls/QMDrawFieldView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

// Titles up to this many characters (every clip name) are measured whole at once.
constexpr qsizetype kFirstMeasure = 256;

} // namespace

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
    if (title == m_title)
        return;
    m_title = title;
    m_measuredLength = 0;
    m_measuredWidth = 0.0;
    update();
}

void QMDrawFieldView::measureUpTo(qreal width) const
{
    const qsizetype length = m_title.size();
    if (m_measuredLength == length && length > 0)
        return;
    const QFontMetricsF metrics(titleFont());
    if (length == 0) {
        m_measuredWidth = 0.0;
        return;
    }
    // Each start laid out is twice the last: at most twice the characters the width holds.
    while (m_measuredLength < length && m_measuredWidth < width) {
        qsizetype next = std::min(length, std::max(kFirstMeasure, m_measuredLength * 2));
        if (next < length && m_title.at(next - 1).isHighSurrogate())
            ++next; // never between the two halves of one character
        m_measuredWidth = next == length ? metrics.horizontalAdvance(m_title)
                                         : metrics.horizontalAdvance(m_title.left(next));
        m_measuredLength = next;
    }
}

bool QMDrawFieldView::titleFits(qreal width) const
{
    measureUpTo(width);
    // A start of the title as wide as the view already leaves no room for the rest.
    if (m_measuredLength < m_title.size())
        return false;
    return showsTitle(width, m_measuredWidth);
}

QSizeF QMDrawFieldView::titleSize() const
{
    measureUpTo(std::numeric_limits<qreal>::infinity());
    return QSizeF(m_measuredWidth, QFontMetricsF(titleFont()).height());
}

void QMDrawFieldView::setFrame(const QRect &frame)
{
    setGeometry(frame);
    setVisible(titleFits(frame.width()));
}

void QMDrawFieldView::paintEvent(QPaintEvent *event)
{
    QMColorView::paintEvent(event);
    if (m_title.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(titleFont());
    painter.setPen(titleColor());
    // Only the start of the title that reaches past the view's right edge is
    // laid out and drawn; the rest would fall outside it.
    measureUpTo(width());
    const QString shown = m_measuredLength < m_title.size() ? m_title.left(m_measuredLength) : m_title;
    // The title's own box stands on the view's bottom-left corner.
    const QFontMetricsF metrics(titleFont());
    painter.drawText(QPointF(0, height() - metrics.descent()), shown);
}
