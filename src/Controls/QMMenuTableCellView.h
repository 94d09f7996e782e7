#pragma once

#include "Widgets/QMNibView.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QMColorView;

/**
 * @brief One 30-pixel row of a drop-down list: a text with an optional icon,
 * or a colour swatch.
 *
 * In text mode the row takes its hover background, hover icon and hover text
 * colour while the mouse is over it; in colour mode (a background colour is
 * set) the swatch gets a blue outline instead. A click on the row emits
 * clicked(). Made with loadForNib(); main thread only.
 */
class QMMenuTableCellView : public QWidget, public QMNibView
{
    Q_OBJECT
public:
    explicit QMMenuTableCellView(QWidget *parent = nullptr);

    QMColorView *bgView() const { return m_bgView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *iconImageView() const { return m_iconImageView; }
    /** @brief Left inset of the text: 29 with an icon, 8 without. */
    int titleLeading() const { return m_titleLeading; }

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setTextColor(const QColor &color);
    QColor textColor() const { return m_textColor; }
    void setTextHoverColor(const QColor &color) { m_textHoverColor = color; }
    QColor textHoverColor() const { return m_textHoverColor; }
    void setHoverBgColor(const QColor &color) { m_hoverBgColor = color; }
    QColor hoverBgColor() const { return m_hoverBgColor; }
    /** @brief The icon's image name; an empty name shows no icon. */
    void setImageName(const QString &imageName);
    QString imageName() const { return m_imageName; }
    void setHoverImageName(const QString &imageName) { m_hoverImageName = imageName; }
    QString hoverImageName() const { return m_hoverImageName; }
    /** @brief The swatch colour; an invalid colour means text mode. */
    void setBackGroundColor(const QColor &color);
    QColor backGroundColor() const { return m_backGroundColor; }

    bool isHovered() const { return m_hovered; }

signals:
    void clicked();

protected:
    void buildInterface() override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void layoutParts();
    void showIcon(const QString &name);
    void applyLook();

    QMColorView *m_bgView = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_iconImageView = nullptr;
    int m_titleLeading = 8;

    QString m_text;
    QColor m_textColor = QColor(51, 51, 51);
    QColor m_textHoverColor = QColor(95, 162, 226);
    QColor m_hoverBgColor = QColor(243, 247, 250);
    QString m_imageName;
    QString m_hoverImageName;
    QColor m_backGroundColor;
    bool m_hovered = false;
    bool m_pressed = false;
};
