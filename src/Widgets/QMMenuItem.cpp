/*
 * Draws one menu row and turns mouse input into its look and its choice. The state (Normal, Hover,
 * Pressed) together with isEnabled() picks the title colour, the background and the icon. Once
 * attachToMenu() links the item to a menu, hover and a finished click go to that menu, which later
 * calls fire(). An item with no menu sets its own hover and fires at once. Separators and rows
 * with a submenu are never chosen.
 */
#include "Widgets/QMMenuItem.h"

#include "Widgets/QMMenu.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Row layout from left to right, in pixels: with these values the automatic title starts at 14 +
// 20 + 8 = 42, and a check or arrow takes 16 more before the right padding.
constexpr qreal kLeftPadding = 14;
constexpr qreal kIconSlot = 20;
constexpr qreal kIconGap = 8;
constexpr qreal kRightPadding = 16;
constexpr qreal kMarkWidth = 16;
} // namespace

QMMenuItem::QMMenuItem(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
}

QMMenuItem::~QMMenuItem() = default;

QMMenuItem *QMMenuItem::NewMenuItem(const QString &title)
{
    auto *item = new QMMenuItem;
    item->setTitle(title);
    return item;
}

void QMMenuItem::setTitle(const QString &title)
{
    m_title = title;
    updateGeometry();
    update();
}

void QMMenuItem::setIconImage(const QPixmap &image)
{
    m_icon = image;
    update();
}

void QMMenuItem::setIconHoverImage(const QPixmap &image)
{
    m_iconHover = image;
    update();
}

void QMMenuItem::setHoverBackgroundColor(const QColor &color)
{
    m_hoverBackground = color;
    update();
}

void QMMenuItem::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    update();
}

void QMMenuItem::setTitleHoverColor(const QColor &color)
{
    m_titleHoverColor = color;
    update();
}

void QMMenuItem::setTitleDownColor(const QColor &color)
{
    m_titleDownColor = color;
    update();
}

void QMMenuItem::setTitleDisableColor(const QColor &color)
{
    m_titleDisableColor = color;
    update();
}

void QMMenuItem::setIsSelected(bool selected)
{
    m_selected = selected;
    update();
}

void QMMenuItem::setLabelX(qreal x)
{
    m_labelX = x;
    update();
}

void QMMenuItem::setIndicatorEnable(bool enable)
{
    m_indicator = enable;
    update();
}

void QMMenuItem::setSubMenu(QMMenu *menu)
{
    if (m_subMenu == menu)
        return;
    // The old submenu is deleted only when this item is its Qt parent; deleteLater() defers that
    // until control returns to the event loop.
    if (m_subMenu && m_subMenu->parent() == this)
        m_subMenu->deleteLater();
    m_subMenu = menu;
    if (menu)
        menu->becomeSubMenuOf(this);
}

QMMenu *QMMenuItem::subMenu() const
{
    return m_subMenu;
}

QMMenu *QMMenuItem::menu() const
{
    return m_menu;
}

void QMMenuItem::setControlState(int state)
{
    // Any value but Hover or Pressed becomes Normal (7 gives Normal), and an unchanged state skips
    // the repaint.
    if (state != Hover && state != Pressed)
        state = Normal;
    if (m_state == state)
        return;
    m_state = state;
    update();
}

QColor QMMenuItem::drawnTitleColor() const
{
    if (!isEnabled())
        return m_titleDisableColor;
    switch (m_state) {
    case Hover:
        return m_titleHoverColor;
    case Pressed:
        return m_titleDownColor;
    default:
        return m_titleColor;
    }
}

QColor QMMenuItem::drawnBackgroundColor() const
{
    if (!isEnabled() || m_state == Normal)
        return Qt::transparent;
    return m_hoverBackground;
}

qreal QMMenuItem::titleX() const
{
    // A label x of zero or more counts from the left padding alone, so setLabelX(10) puts the
    // title at 24 whatever the icon. Otherwise the title follows the icon slot, moved by the
    // menu's offset and never left of 0: an offset of -50 gives 42 - 50, clamped to 0.
    if (m_labelX >= 0)
        return kLeftPadding + m_labelX;
    return qMax<qreal>(0, kLeftPadding + kIconSlot + kIconGap + m_iconTitleOffset);
}

int QMMenuItem::preferredWidth() const
{
    const QFontMetrics metrics(font());
    // A 60-pixel title at x 42 with a check gives ceil(42 + 60 + 16 + 16) = 134.
    const qreal marks = (m_selected || m_indicator) ? kMarkWidth : 0;
    return qCeil(titleX() + metrics.horizontalAdvance(m_title) + kRightPadding + marks);
}

int QMMenuItem::preferredHeight(int rowHeight) const
{
    return rowHeight;
}

void QMMenuItem::attachToMenu(QMMenu *menu, qreal iconTitleOffset)
{
    m_menu = menu;
    m_iconTitleOffset = iconTitleOffset;
    update();
}

void QMMenuItem::fire()
{
    if (m_action) {
        // The action is copied first, so it keeps running even if it calls setAction() on this
        // item.
        const Action action = m_action;
        action(this);
    }
    emit triggered(this);
}

void QMMenuItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor background = drawnBackgroundColor();
    if (background.alpha() > 0)
        painter.fillRect(rect(), background);

    const bool hovered = isEnabled() && m_state != Normal;
    const QPixmap icon = (hovered && !m_iconHover.isNull()) ? m_iconHover : m_icon;
    if (!icon.isNull()) {
        QSizeF size = icon.deviceIndependentSize();
        // Icons wider or taller than the 20-pixel slot, or than the row height less 4, are scaled
        // down keeping their shape: a 32×32 icon in a 30-high row is drawn 20×20 at (14, 5), and a
        // 16×16 one stays 16×16 at (16, 7).
        const qreal room = qMin<qreal>(kIconSlot, height() - 4);
        if (size.width() > room || size.height() > room)
            size.scale(room, room, Qt::KeepAspectRatio);
        const QPointF origin(kLeftPadding + (kIconSlot - size.width()) / 2, (height() - size.height()) / 2);
        painter.drawPixmap(QRectF(origin, size), icon, QRectF(icon.rect()));
    }

    const QColor titleColor = drawnTitleColor();
    const qreal x = titleX();
    const qreal marks = (m_selected || m_indicator) ? kMarkWidth : 0;
    const QFontMetrics metrics(font());
    // The text is elided to fit before half the right padding and the mark: a 200-wide row with
    // title x 42 and no mark leaves 150 pixels.
    const QString shown = metrics.elidedText(m_title, Qt::ElideRight, int(width() - x - kRightPadding / 2 - marks));
    painter.setPen(titleColor);
    painter.setFont(font());
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);

    const qreal markX = width() - kRightPadding / 2 - kMarkWidth;
    const qreal midY = height() / 2.0;
    painter.setPen(QPen(titleColor, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // When both are set, the submenu arrow is drawn and the check mark is not.
    if (m_indicator) {
        QPainterPath arrow;
        arrow.moveTo(markX + 6, midY - 4);
        arrow.lineTo(markX + 10, midY);
        arrow.lineTo(markX + 6, midY + 4);
        painter.drawPath(arrow);
    } else if (m_selected) {
        QPainterPath check;
        check.moveTo(markX + 3, midY);
        check.lineTo(markX + 6.5, midY + 3.5);
        check.lineTo(markX + 12, midY - 4);
        painter.drawPath(check);
    }
}

void QMMenuItem::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (m_menu)
        m_menu->itemHovered(this);
    else if (isEnabled())
        setControlState(Hover);
}

void QMMenuItem::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // A press that leaves the row no longer counts as made here if the pointer comes back.
    m_pressedHere = false;
    if (m_menu)
        m_menu->itemLeft(this);
    else
        setControlState(Normal);
}

void QMMenuItem::mousePressEvent(QMouseEvent *event)
{
    // Accepted so the press does not reach the parent widget. Rows with a submenu never show the
    // pressed look.
    event->accept();
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    m_pressedHere = true;
    if (!m_subMenu)
        setControlState(Pressed);
}

void QMMenuItem::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool pressedHere = m_pressedHere;
    m_pressedHere = false;
    if (event->button() != Qt::LeftButton || !isEnabled() || isSeparator() || m_subMenu)
        return;
    // Releasing outside the row after dragging away chooses nothing.
    if (!rect().contains(event->position().toPoint()))
        return;
    // A release right after the menu opened under the pointer is the end of
    // the click that opened it, not a choice.
    if (!pressedHere && m_menu && !m_menu->pointerMovedSincePopup(event->globalPosition()))
        return;
    if (m_menu)
        m_menu->itemChosen(this);
    else
        fire();
}

void QMMenuItem::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font changes preferredWidth(), and disabling drops any hover or pressed look.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setControlState(Normal);
}
