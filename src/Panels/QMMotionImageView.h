#pragma once

#include "Controls/QMDrawImageView.h"

#include <functional>

/**
 * @brief The picture of one choice tile: draws its image, and a frame while
 * the pointer is over it (hover) or while its tile is the chosen one. A press
 * calls the tile's callback at once; the second press of a double click does not.
 */
class QMMotionImageView : public QMDrawImageView
{
    Q_OBJECT
public:
    explicit QMMotionImageView(QWidget *parent = nullptr);

    /** @brief Marks the tile as chosen (or not); clears the hover frame and redraws. */
    void setCheck(bool check);
    bool check() const { return m_check; }
    void setMouseMove(bool mouseMove);
    bool mouseMove() const { return m_mouseMove; }
    void setCheckBlcok(std::function<void()> block) { m_checkBlcok = std::move(block); }

    /** @brief The frame colour while hovered or chosen. */
    static QColor frameColor() { return QColor(254, 255, 143); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_check = false;
    bool m_mouseMove = false;
    std::function<void()> m_checkBlcok;
};
