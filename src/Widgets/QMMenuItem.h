#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

class QMMenu;

/**
 * @brief One row of a QMMenu: an optional icon, a title, an optional check
 * mark (selected) and an optional submenu arrow (indicator).
 *
 * Choosing an enabled row closes the whole menu, then calls the item's action
 * with the item itself and emits triggered(). The owner tells items apart by
 * tag(). A row with a submenu opens it on hover and is not chosen itself.
 *
 * The row's font, height and icon-title offset come from the menu it is added to.
 */
class QMMenuItem : public QWidget
{
    Q_OBJECT
public:
    using Action = std::function<void(QMMenuItem *item)>;
    /** @brief The row's look: at rest, under the mouse, pressed. */
    enum ControlState { Normal = 0, Hover = 1, Pressed = 2 };

    explicit QMMenuItem(QWidget *parent = nullptr);
    ~QMMenuItem() override;

    static QMMenuItem *NewMenuItem(const QString &title = QString());

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    void setAction(Action action) { m_action = std::move(action); }

    void setIconImage(const QPixmap &image);
    QPixmap iconImage() const { return m_icon; }
    void setIconHoverImage(const QPixmap &image);
    QPixmap iconHoverImage() const { return m_iconHover; }

    void setHoverBackgroundColor(const QColor &color);
    QColor hoverBackgroundColor() const { return m_hoverBackground; }
    void setTitleColor(const QColor &color);
    QColor titleColor() const { return m_titleColor; }
    void setTitleHoverColor(const QColor &color);
    QColor titleHoverColor() const { return m_titleHoverColor; }
    void setTitleDownColor(const QColor &color);
    QColor titleDownColor() const { return m_titleDownColor; }
    void setTitleDisableColor(const QColor &color);

    /** @brief Shows a check mark at the right end of the row. */
    void setIsSelected(bool selected);
    bool isSelected() const { return m_selected; }
    /** @brief Places the title @p x pixels after the row's left padding, ignoring the icon slot; negative: automatic. */
    void setLabelX(qreal x);
    qreal labelX() const { return m_labelX; }
    /** @brief Shows the submenu arrow at the right end of the row. */
    void setIndicatorEnable(bool enable);
    bool indicatorEnable() const { return m_indicator; }
    /** @brief Opens @p menu when the row is hovered; the item takes ownership. */
    void setSubMenu(QMMenu *menu);
    QMMenu *subMenu() const;
    void setControlState(int state);
    int controlState() const { return m_state; }

    /** @brief The menu the item was added to. */
    QMMenu *menu() const;
    virtual bool isSeparator() const { return false; }

    /** @brief The colours the next paint uses. */
    QColor drawnTitleColor() const;
    QColor drawnBackgroundColor() const;

    virtual int preferredWidth() const;
    virtual int preferredHeight(int rowHeight) const;

signals:
    void triggered(QMMenuItem *item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

    qreal titleX() const;

private:
    friend class QMMenu;
    void attachToMenu(QMMenu *menu, qreal iconTitleOffset);
    /** Called by the menu once it has closed: the action and the signal. */
    void fire();

    QPointer<QMMenu> m_menu;
    QPointer<QMMenu> m_subMenu;
    Action m_action;
    QString m_title;
    int m_tag = 0;
    QPixmap m_icon;
    QPixmap m_iconHover;
    QColor m_hoverBackground = QColor(24, 119, 225);
    QColor m_titleColor = QColor(51, 51, 51);
    QColor m_titleHoverColor = Qt::white;
    QColor m_titleDownColor = Qt::white;
    QColor m_titleDisableColor = QColor(51, 51, 51, 100);
    bool m_selected = false;
    bool m_indicator = false;
    bool m_pressedHere = false;
    qreal m_labelX = -1;
    qreal m_iconTitleOffset = 0;
    int m_state = Normal;
};
