/*
 * Draws one line of plain text cut with a trailing ellipsis when it is wider than the room inside
 * margins and indent, and otherwise leaves drawing to QLabel. The tool-tip event is passed to
 * QMElidedToolTip with the whole text while the label is cut.
 */
#include "Controls/QMElidedLabel.h"

#include "Widgets/QMElidedToolTip.h"

#include <QPainter>
#include <QStyle>

QMElidedLabel::QMElidedLabel(QWidget *parent)
    : QLabel(parent)
{
}

bool QMElidedLabel::drawsPlainLine() const
{
    // Word-wrapped text, pictures, several lines and rich text are never cut.
    if (wordWrap() || !pixmap().isNull() || text().contains(QLatin1Char('\n')))
        return false;
    return textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
}

int QMElidedLabel::textRoom() const
{
    const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    int room = area.width();
    // QLabel applies the indent only on a left or right aligned side. Example: width 100, margin
    // 2, indent 5, left aligned gives a room of 96 − 5 = 91.
    if (indent() > 0 && (alignment() & (Qt::AlignLeft | Qt::AlignRight)))
        room -= indent();
    return qMax(0, room);
}

bool QMElidedLabel::isElided() const
{
    return drawsPlainLine() && fontMetrics().horizontalAdvance(text()) > textRoom();
}

QString QMElidedLabel::shownText() const
{
    if (!isElided())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRoom());
}

QString QMElidedLabel::shownToolTip() const
{
    return QMElidedToolTip::shownToolTip(this, text(), isElided());
}

bool QMElidedLabel::event(QEvent *event)
{
    // Returning true stops QLabel from showing its own tool tip.
    if (event->type() == QEvent::ToolTip && QMElidedToolTip::handle(this, event, shownToolTip()))
        return true;
    return QLabel::event(event);
}

void QMElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // Only the frame is drawn here; the cut text replaces QLabel's own text drawing.
    drawFrame(&painter);
    QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    if (indent() > 0) {
        if (alignment() & Qt::AlignLeft)
            area.setLeft(area.left() + indent());
        else if (alignment() & Qt::AlignRight)
            area.setRight(area.right() - indent());
    }
    // visualAlignment mirrors left and right for right-to-left layouts.
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shownText(), foregroundRole());
}
