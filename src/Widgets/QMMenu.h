#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QWidget>

class QMMenuItem;

/**
 * @brief Pop-up menu drawn by the widget set: rows of QMMenuItem with a
 * chosen row height, corner radius, font, background and icon-title offset.
 *
 *     QMMenu *menu = QMMenu::NewMenu();
 *     menu->setRowHeight(30);
 *     auto *copy = QMMenuItem::NewMenuItem(tr("Copy"));
 *     copy->setAction([this](QMMenuItem *item) { ... });
 *     menu->addItem(copy);
 *     menu->popMenuToMouseLocation(QCursor::pos());
 *
 * The menu is a pop-up window of the platform (it may reach past the window
 * that opened it), attached to that window. It closes when a row is chosen,
 * on Esc, and on a click outside it. A menu that is not a submenu deletes
 * itself once closed, unless setReleasedWhenClosed(false) was called; submenus
 * belong to their item and live as long as it does.
 */
class QMMenu : public QWidget
{
    Q_OBJECT
public:
    /** @brief Where popMenuToView_offset_withJoinDirection() puts the menu relative to the view. */
    enum JoinDirection { JoinAbove = 0, JoinBelow = 1, JoinRight = 2, JoinLeft = 3 };

    explicit QMMenu(QWidget *parent = nullptr);
    ~QMMenu() override;

    static QMMenu *NewMenu(QWidget *parent = nullptr);

    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }
    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }
    void setItemFont(const QFont &font);
    QFont itemFont() const { return m_itemFont; }
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    /** @brief Moves every title by @p offset pixels from its place after the icon slot (negative: left). */
    void setXOffsetBetweenIconTitle(qreal offset);
    qreal xOffsetBetweenIconTitle() const { return m_iconTitleOffset; }

    /** @brief Appends @p item; the menu takes ownership. */
    void addItem(QMMenuItem *item);
    QList<QMMenuItem *> items() const { return m_items; }

    /** @brief Opens the menu with its top-left corner at @p screenPoint (global coordinates), kept on screen. */
    void popMenuToMouseLocation(const QPoint &screenPoint);
    /**
     * @brief Opens the menu next to @p view: below it (JoinBelow), above, right
     * or left, moved by @p offset (x along the view, y away from it).
     */
    void popMenuToView_offset_withJoinDirection(QWidget *view, const QPointF &offset, int direction);

    void setReleasedWhenClosed(bool released) { m_releasedWhenClosed = released; }
    bool isReleasedWhenClosed() const { return m_releasedWhenClosed; }
    /** @brief The menu this one is a submenu of, while it is open as one. */
    QMMenu *parentMenu() const { return m_parentMenu; }
    /** @brief The submenu currently open from this menu. */
    QMMenu *openSubMenu() const { return m_openSubMenu; }

    QSize sizeHint() const override;

signals:
    void menuClosed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class QMMenuItem;
    void becomeSubMenuOf(QMMenuItem *item);
    void itemHovered(QMMenuItem *item);
    void itemLeft(QMMenuItem *item);
    void itemChosen(QMMenuItem *item);
    bool pointerMovedSincePopup(const QPointF &globalPos) const;
    void popupAt(QPoint topLeft, QWidget *host);
    void openSubMenuFor(QMMenuItem *item);
    void closeSubMenu();
    void closeChain();
    void layoutItems();
    int padding() const;
    QMMenuItem *itemAtGlobal(const QPointF &globalPos) const;
    void moveHover(int step);

    QList<QMMenuItem *> m_items;
    QPointer<QMMenuItem> m_hovered;
    QPointer<QMMenu> m_openSubMenu;
    QPointer<QMMenu> m_parentMenu;
    QFont m_itemFont;
    QColor m_background = Qt::white;
    qreal m_radius = 0;
    qreal m_iconTitleOffset = 0;
    int m_rowHeight = 30;
    bool m_releasedWhenClosed = true;
    bool m_isSubMenu = false;
    QPointF m_popupPointer;
};
