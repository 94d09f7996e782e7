#pragma once

#include <QImage>
#include <QWidget>

/**
 * @brief A picture that fills its view (scaled to cover it, centred, cropped)
 * and lets presses through to its window, so dragging the picture moves the
 * window. Used as the start window's background.
 */
class QMCustomImageView : public QWidget
{
    Q_OBJECT
public:
    explicit QMCustomImageView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return m_image; }

    /** @brief Always true: a press on the picture moves the window. */
    bool mouseDownCanMoveWindow() const { return true; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
};
