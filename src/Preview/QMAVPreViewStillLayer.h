#pragma once

#include <QImage>
#include <QWidget>

/**
 * @brief The still layer laid over the preview's picture: black, with a
 * still image fitted inside it (proportions kept) when it has one.
 *
 * The preview shows it with the player's still image during a picture
 * preview, and empty (black) past the end of the project's pictures while
 * the sound goes on. It follows its parent's size and lets mouse presses
 * through.
 */
class QMAVPreViewStillLayer : public QWidget
{
    Q_OBJECT
public:
    explicit QMAVPreViewStillLayer(QWidget *parent = nullptr);

    void setContents(const QImage &image);
    const QImage &contents() const { return m_image; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
