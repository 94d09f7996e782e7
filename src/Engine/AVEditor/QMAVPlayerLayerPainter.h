#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

/**
 * @brief Draws the player's picture into the view the preview hands to
 * QMAVVideoPlayer::setPlayParentLayer.
 *
 * The engine does not link the widget library: the painter watches the
 * view's events (an event filter), paints the latest picture over the
 * view's whole area when the view paints (scaled, proportions kept, black
 * around it) and asks the view for a repaint when a new picture arrives.
 * Anything that is a paint device and handles update requests works (every
 * widget does). Main thread.
 */
class QMAVPlayerLayerPainter : public QObject
{
    Q_OBJECT
public:
    explicit QMAVPlayerLayerPainter(QObject *parent = nullptr);
    ~QMAVPlayerLayerPainter() override;

    /** @brief Draws into @p layer from now on (null: nowhere). */
    void setLayer(QObject *layer);
    QObject *layer() const { return m_layer; }

    /** @brief The picture to show; the layer is asked to repaint. */
    void showPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requestRepaint();

    QPointer<QObject> m_layer;
    QImage m_picture;
};
