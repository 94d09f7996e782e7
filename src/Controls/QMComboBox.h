#pragma once

#include "Widgets/QMColorView.h"
#include "Controls/QMMenuTableView.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QStringList>

class QLabel;

/**
 * @brief The program's drop-down box: a light field with the current choice
 * (and optionally an icon) and an arrow at the right; a click opens its list
 * (QMMenuTableView) right under it, as wide as the box.
 *
 * The list is a child panel of the top-level window that holds superWindow
 * (the window set by the box's user), so a dialog never clips it. It is
 * min(30 × entries + 10, 300) pixels high; when it would run past the bottom
 * of that window and fits above the box, it opens above instead. Choosing a
 * row makes its text the box's title and calls selectedBlock.
 *
 * Usual set-up: setSuperWindow, setTextList, setTitle, colours, font, the two
 * arrow image names, then setSelectedBlock. Made with loadForNib(); main
 * thread only.
 */
class QMComboBox : public QMColorView
{
    Q_OBJECT
public:
    using SelectedBlock = QMMenuTableView::SelectedBlock;

    explicit QMComboBox(QWidget *parent = nullptr);
    ~QMComboBox() override;

    void setupUI();
    /** @brief Opens the list under the box (does nothing while disabled or without a parent). */
    void popMenu();

    QLabel *arrowImageView();
    QLabel *iconImageView();
    QLabel *textfield();
    /** @brief The open or reusable list; loaded into the list's host window when there is none. */
    QMMenuTableView *menuView();
    /** @brief The list while it exists, without loading one. */
    QMMenuTableView *existingMenuView() const;

    void setSuperWindow(QWidget *window) { m_superWindow = window; }
    QWidget *superWindow() const { return m_superWindow; }

    void setEnable(bool enable);
    bool enable() const { return m_enable; }
    void setDisenabledColor(const QColor &color) { m_disenabledColor = color; }
    QColor disenabledColor() const { return m_disenabledColor; }

    void setArrowImageName(const QString &name);
    QString arrowImageName() const { return m_arrowImageName; }
    void setHoverArrowImageName(const QString &name) { m_hoverArrowImageName = name; }
    QString hoverArrowImageName() const { return m_hoverArrowImageName; }

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    void setIconImage(const QString &name);
    QString iconImage() const { return m_iconImage; }

    void setNormalBorderColor(const QColor &color);
    QColor normalBorderColor() const { return m_normalBorderColor; }
    void setHoverBorderColor(const QColor &color) { m_hoverBorderColor = color; }
    QColor hoverBorderColor() const { return m_hoverBorderColor; }
    void setTitleColor(const QColor &color);
    QColor titleColor() const { return m_titleColor; }
    void setTitleFont(const QFont &font);
    QFont titleFont() const { return m_titleFont; }

    /** @brief Shows entry @p index of the text list (the title stays); an index outside the list is ignored. */
    void setSelectedIndex(qint64 index);
    qint64 selectedIndex() const { return m_selectedIndex; }

    void setTextList(const QStringList &textList) { m_textList = textList; }
    QStringList textList() const { return m_textList; }
    /** @brief Icon names per entry; the icon is shown while the list is not empty. */
    void setImageList(const QStringList &imageList);
    QStringList imageList() const { return m_imageList; }

    void setSelectedBlock(SelectedBlock block) { m_selectedBlock = std::move(block); }

    void setUnEnableColor(const QColor &color);
    QColor unEnableColor() const { return m_unEnableColor; }
    void setEnableColor(const QColor &color);
    QColor enableColor() const { return m_enableColor; }

    /** @brief The text the field shows now (the title, or the entry chosen by index). */
    QString shownText() const { return m_shownText; }

protected:
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layoutParts();
    void showText(const QString &text);
    void showArrow(const QString &name);
    void restoreClosedLook();
    QWidget *listHost() const;

    QLabel *m_arrowImageView = nullptr;
    QLabel *m_iconImageView = nullptr;
    QLabel *m_textfield = nullptr;
    QPointer<QMMenuTableView> m_menuView;
    QPointer<QWidget> m_superWindow;

    bool m_enable = false;
    QColor m_disenabledColor;
    QString m_arrowImageName;
    QString m_hoverArrowImageName;
    QString m_title;
    QString m_shownText;
    QString m_iconImage;
    QColor m_normalBorderColor;
    QColor m_hoverBorderColor;
    QColor m_titleColor = QColor(51, 51, 51);
    QFont m_titleFont;
    qint64 m_selectedIndex = 0;
    QStringList m_textList;
    QStringList m_imageList;
    SelectedBlock m_selectedBlock;
    QColor m_unEnableColor = QColor::fromRgbF(0, 0, 0, 0.1f);
    QColor m_enableColor = QColor(243, 247, 250);
    int m_textLeading = 8;
};
