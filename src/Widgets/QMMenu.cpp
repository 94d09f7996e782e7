/*
 * A pop-up menu widget that stacks its items top to bottom at their preferred heights and places
 * itself beside a view or at a point, kept on screen. Items report hover, leave and choice through
 * itemHovered(), itemLeft() and itemChosen(). A row with a submenu opens it beside the row, and
 * the submenu links back through m_parentMenu until it is hidden. closeChain() walks those links
 * to the outermost open menu and closes it; each hideEvent() then closes its own open submenu in
 * turn. Keys move the hover among visible, enabled, non-separator items.
 */
#include "Widgets/QMMenu.h"

#include "Widgets/QMColorView.h"
#include "Widgets/QMMenuItem.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace {
// Menus are never narrower than this, even when every item is.
constexpr int kMinimumWidth = 120;
// Manhattan distance in pixels the pointer must move from its position at pop-up before
// pointerMovedSincePopup() reports a move.
constexpr qreal kPointerSlack = 3;
} // namespace

QMMenu::QMMenu(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_itemFont(QApplication::font())
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Delivers moves without a pressed button, which mouseMoveEvent() needs to hand the hover back
    // to a parent menu.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

QMMenu::~QMMenu()
{
    // The items die with the QWidget base, after this class's members: their
    // destroyed() handlers must not reach the list any more.
    for (QMMenuItem *item : std::as_const(m_items))
        disconnect(item, &QObject::destroyed, this, nullptr);
    m_items.clear();
}

QMMenu *QMMenu::NewMenu(QWidget *parent)
{
    return new QMMenu(parent);
}

void QMMenu::setRowHeight(int height)
{
    // Row height is at least 1.
    m_rowHeight = qMax(1, height);
    layoutItems();
}

void QMMenu::setRadius(qreal radius)
{
    m_radius = qMax<qreal>(0, radius);
    layoutItems();
    update();
}

void QMMenu::setItemFont(const QFont &font)
{
    m_itemFont = font;
    for (QMMenuItem *item : std::as_const(m_items))
        item->setFont(font);
    layoutItems();
}

void QMMenu::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void QMMenu::setXOffsetBetweenIconTitle(qreal offset)
{
    m_iconTitleOffset = offset;
    for (QMMenuItem *item : std::as_const(m_items))
        item->attachToMenu(this, offset);
    layoutItems();
}

void QMMenu::addItem(QMMenuItem *item)
{
    // Null and duplicate items are ignored. The menu takes the item as a child and gives it the
    // menu font and offset.
    if (!item || m_items.contains(item))
        return;
    item->setParent(this);
    item->setFont(m_itemFont);
    item->attachToMenu(this, m_iconTitleOffset);
    item->show();
    m_items.append(item);
    // An item deleted elsewhere is dropped from the list, and the rest are laid out again.
    connect(item, &QObject::destroyed, this, [this, item] {
        m_items.removeAll(item);
        layoutItems();
    });
    layoutItems();
}

int QMMenu::padding() const
{
    // Rounded menus get 4 px of padding at the top and bottom, which keeps the rows out of the
    // corners.
    return m_radius > 0 ? 4 : 0;
}

// Example: two visible items of height 24 with a radius above 0 give a height of 4+24+24+4 = 56.
// The width is the widest item, or 120.
QSize QMMenu::sizeHint() const
{
    int width = kMinimumWidth;
    int height = 2 * padding();
    for (const QMMenuItem *item : m_items) {
        if (item->isHidden())
            continue;
        width = qMax(width, item->preferredWidth());
        height += item->preferredHeight(m_rowHeight);
    }
    return QSize(width, height);
}

void QMMenu::layoutItems()
{
    // Hidden items take no room, and each row spans the full width. Only the top padding is
    // applied here; sizeHint() supplies the bottom padding.
    int y = padding();
    for (QMMenuItem *item : std::as_const(m_items)) {
        if (item->isHidden())
            continue;
        const int h = item->preferredHeight(m_rowHeight);
        item->setGeometry(0, y, width(), h);
        y += h;
    }
}

void QMMenu::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutItems();
}

void QMMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, m_radius > 0);
    painter.fillPath(QMColorView::pathForRect(rect(), m_radius), m_background);
}

void QMMenu::popMenuToMouseLocation(const QPoint &screenPoint)
{
    // Without a parent, the active window hosts the menu.
    QWidget *host = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    popupAt(screenPoint, host);
}

void QMMenu::popMenuToView_offset_withJoinDirection(QWidget *view, const QPointF &offset, int direction)
{
    // With no view, the menu opens at the cursor.
    if (!view) {
        popMenuToMouseLocation(QCursor::pos());
        return;
    }
    const QSize size = sizeHint();
    const QRect anchor(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QPoint shift = offset.toPoint();
    QPoint topLeft;
    // The offset moves the menu away from the view: above subtracts y and left subtracts x.
    // Example: JoinBelow with a view spanning y 100 to 129 and an offset of (0, 4) puts the top at
    // 129+1+4 = 134.
    switch (direction) {
    case JoinAbove:
        topLeft = QPoint(anchor.left() + shift.x(), anchor.top() - size.height() - shift.y());
        break;
    case JoinRight:
        topLeft = QPoint(anchor.right() + 1 + shift.x(), anchor.top() + shift.y());
        break;
    case JoinLeft:
        topLeft = QPoint(anchor.left() - size.width() - shift.x(), anchor.top() + shift.y());
        break;
    case JoinBelow:
    default:
        topLeft = QPoint(anchor.left() + shift.x(), anchor.bottom() + 1 + shift.y());
        break;
    }
    // A menu dropped from a button stays across the button's window where it
    // can: one opened at the window's right edge opens leftwards instead of
    // running past it.
    QWidget *host = view->window();
    if ((direction == JoinBelow || direction == JoinAbove || direction > JoinLeft) && host && host->isVisible()) {
        const QRect window(host->mapToGlobal(QPoint(0, 0)), host->size());
        // Example: with the window's right+1 at 800, a 200-wide menu at x 700 moves to 600. The
        // left clamp applies only when the menu fits within the window's width.
        if (topLeft.x() + size.width() > window.right() + 1)
            topLeft.setX(window.right() + 1 - size.width());
        if (size.width() <= window.width())
            topLeft.setX(qMax(window.left(), topLeft.x()));
    }
    popupAt(topLeft, host);
}

void QMMenu::popupAt(QPoint topLeft, QWidget *host)
{
    // A pop-up needs the window it belongs to: Wayland places pop-ups relative to it.
    if (host && host != this && parentWidget() != host && !m_isSubMenu)
        setParent(host, windowFlags());
    // Only top-level menus follow m_releasedWhenClosed. Submenus are kept alive so they can be
    // reopened.
    if (!m_isSubMenu)
        setAttribute(Qt::WA_DeleteOnClose, m_releasedWhenClosed);

    const QSize size = sizeHint();
    resize(size);
    // A menu past the screen's right edge shifts left, and one past the bottom flips above the
    // point; both are then kept inside the top-left. Example: with the bottom+1 at 1080, a
    // 300-tall menu at y 900 moves to 600.
    const QScreen *screen = QGuiApplication::screenAt(topLeft);
    if (!screen)
        screen = host ? host->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (topLeft.x() + size.width() > area.right() + 1)
            topLeft.setX(area.right() + 1 - size.width());
        if (topLeft.y() + size.height() > area.bottom() + 1)
            topLeft.setY(qMax(area.top(), topLeft.y() - size.height()));
        topLeft.setX(qMax(area.left(), topLeft.x()));
        topLeft.setY(qMax(area.top(), topLeft.y()));
    }
    move(topLeft);
    // Records the pointer, so a slight move right after opening can be told apart by
    // pointerMovedSincePopup().
    m_popupPointer = QCursor::pos();
    layoutItems();
    show(); // a pop-up opens above everything
}

bool QMMenu::pointerMovedSincePopup(const QPointF &globalPos) const
{
    return (globalPos - m_popupPointer).manhattanLength() > kPointerSlack;
}

void QMMenu::becomeSubMenuOf(QMMenuItem *item)
{
    // The submenu is reparented to its item with its window flags kept, so it stays a separate
    // pop-up. It is never deleted on close, so the item can reopen it.
    m_isSubMenu = true;
    m_releasedWhenClosed = false;
    setAttribute(Qt::WA_DeleteOnClose, false);
    setParent(item, windowFlags());
    hide();
}

void QMMenu::itemHovered(QMMenuItem *item)
{
    // Clears the previous row first, so at most one row is lit.
    if (m_hovered && m_hovered != item)
        m_hovered->setControlState(QMMenuItem::Normal);
    // Separators and disabled rows take no hover and close any open submenu.
    if (item->isSeparator() || !item->isEnabled()) {
        m_hovered = nullptr;
        closeSubMenu();
        return;
    }
    m_hovered = item;
    item->setControlState(QMMenuItem::Hover);
    // Moving to a row with a different submenu closes the open one before the new one opens.
    if (m_openSubMenu && m_openSubMenu != item->subMenu())
        closeSubMenu();
    if (item->subMenu() && !m_openSubMenu)
        openSubMenuFor(item);
}

void QMMenu::itemLeft(QMMenuItem *item)
{
    if (item->subMenu() && m_openSubMenu == item->subMenu())
        return; // keep the row lit while its submenu is open
    item->setControlState(QMMenuItem::Normal);
    if (m_hovered == item)
        m_hovered = nullptr;
}

void QMMenu::itemChosen(QMMenuItem *item)
{
    const QPointer<QMMenuItem> chosen(item);
    // fire() runs only after every menu in the chain is closed.
    closeChain();
    // Deletion of a closed menu is deferred, so the item is still alive here.
    if (chosen)
        chosen->fire();
}

void QMMenu::openSubMenuFor(QMMenuItem *item)
{
    QMMenu *sub = item->subMenu();
    // A missing submenu, or one with no items, is never opened.
    if (!sub || sub->m_items.isEmpty())
        return;
    sub->m_parentMenu = this;
    m_openSubMenu = sub;
    const QPoint itemTopRight = item->mapToGlobal(QPoint(item->width(), 0));
    // The submenu overlaps the row by 2 px and is raised by its own padding, so its first row
    // lines up with this row. If it would pass the screen's right edge, it opens to the left of
    // this menu instead, again overlapping by 2 px.
    QPoint topLeft(itemTopRight.x() - 2, itemTopRight.y() - sub->padding());
    const QSize size = sub->sizeHint();
    if (const QScreen *screen = QGuiApplication::screenAt(itemTopRight)) {
        if (topLeft.x() + size.width() > screen->availableGeometry().right() + 1)
            topLeft.setX(mapToGlobal(QPoint(0, 0)).x() - size.width() + 2);
    }
    sub->popupAt(topLeft, window());
}

void QMMenu::closeSubMenu()
{
    if (QMMenu *sub = m_openSubMenu) {
        // Cleared before close(); the submenu's hideEvent() would also clear it through its
        // m_parentMenu link.
        m_openSubMenu = nullptr;
        sub->close();
    }
}

void QMMenu::closeChain()
{
    QMMenu *root = this;
    // Climbs only while the current menu is a visible submenu with a visible parent, so it stops
    // at the outermost open menu.
    while (root->m_parentMenu && root->m_isSubMenu && root->isVisible() && root->m_parentMenu->isVisible())
        root = root->m_parentMenu;
    root->close();
}

QMMenuItem *QMMenu::itemAtGlobal(const QPointF &globalPos) const
{
    // Returns the first visible item whose geometry contains the point in this menu's coordinates,
    // or null.
    const QPoint local = mapFromGlobal(globalPos.toPoint());
    for (QMMenuItem *item : m_items) {
        if (!item->isHidden() && item->geometry().contains(local))
            return item;
    }
    return nullptr;
}

void QMMenu::hideEvent(QHideEvent *event)
{
    // Runs on every close or hide. It closes an open submenu, clears the lit row and unlinks from
    // the parent, so the chain no longer reaches this menu.
    closeSubMenu();
    if (m_hovered) {
        m_hovered->setControlState(QMMenuItem::Normal);
        m_hovered = nullptr;
    }
    if (m_parentMenu) {
        if (m_parentMenu->m_openSubMenu == this)
            m_parentMenu->m_openSubMenu = nullptr;
        m_parentMenu = nullptr;
    }
    QWidget::hideEvent(event);
    // Emitted after the base hide handler, on every hide.
    emit menuClosed();
}

void QMMenu::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // A press inside the menu but on none of its items does nothing.
    if (rect().contains(event->position().toPoint()))
        return;
    // Pop-ups receive presses outside themselves: a press on the parent menu
    // only closes this submenu, anywhere else closes the whole menu.
    if (m_parentMenu && m_parentMenu->geometry().contains(event->globalPosition().toPoint())) {
        close();
        return;
    }
    closeChain();
}

void QMMenu::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // Moves inside the menu, or in a menu with no parent, need nothing here.
    if (rect().contains(event->position().toPoint()) || !m_parentMenu)
        return;
    // While a submenu is open it receives the pointer; hand moves over the parent menu back to it.
    QMMenu *parent = m_parentMenu;
    QMMenuItem *item = parent->itemAtGlobal(event->globalPosition());
    // Any row except the one that owns this submenu takes the hover, and itemHovered() then closes
    // this submenu.
    if (item && item->subMenu() != this)
        parent->itemHovered(item);
}

void QMMenu::mouseReleaseEvent(QMouseEvent *event)
{
    // Releases that reach the menu itself are swallowed.
    event->accept();
}

void QMMenu::moveHover(int step)
{
    // Moves among visible, enabled, non-separator items and wraps at both ends; with no lit row,
    // down picks the first and up the last. Example: 4 choosable items, lit index 0 and step -1
    // give (0-1+4)%4 = 3. Keyboard moves do not open submenus.
    QList<QMMenuItem *> choosable;
    for (QMMenuItem *item : std::as_const(m_items)) {
        if (!item->isHidden() && !item->isSeparator() && item->isEnabled())
            choosable.append(item);
    }
    if (choosable.isEmpty())
        return;
    int index = m_hovered ? choosable.indexOf(m_hovered.data()) : -1;
    if (index < 0)
        index = step > 0 ? 0 : int(choosable.size()) - 1;
    else
        index = (index + step + int(choosable.size())) % int(choosable.size());
    if (m_hovered)
        m_hovered->setControlState(QMMenuItem::Normal);
    m_hovered = choosable.at(index);
    m_hovered->setControlState(QMMenuItem::Hover);
    if (m_openSubMenu && m_openSubMenu != m_hovered->subMenu())
        closeSubMenu();
}

void QMMenu::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // In a submenu, Escape closes only that level; in the top menu it closes everything.
        if (m_isSubMenu && m_parentMenu)
            close();
        else
            closeChain();
        break;
    case Qt::Key_Down:
        moveHover(1);
        break;
    case Qt::Key_Up:
        moveHover(-1);
        break;
    case Qt::Key_Right:
        // Opens the lit row's submenu and lights its first row.
        if (m_hovered && m_hovered->subMenu() && !m_openSubMenu) {
            openSubMenuFor(m_hovered);
            if (m_openSubMenu)
                m_openSubMenu->moveHover(1);
        }
        break;
    case Qt::Key_Left:
        // Left closes only a submenu, going back one level.
        if (m_isSubMenu && m_parentMenu)
            close();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return opens a submenu row, and otherwise chooses the lit row.
        if (m_hovered && m_hovered->subMenu())
            openSubMenuFor(m_hovered);
        else if (m_hovered)
            itemChosen(m_hovered);
        break;
    default:
        // Other keys go to QWidget and are not accepted here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
