#pragma once

#include "Engine/AVEditor/QMAVPlayerLayer.h"
#include "Engine/Widgets/QMColorView.h"

#include <QImage>

/**
 * @brief The picture view of the preview: the engine's player hands it every
 * picture it shows (QMAVVideoPlayer::setPlayParentLayer) and it draws the
 * latest one over its whole area, proportions kept, in its colour around it.
 *
 * The preview panel sizes it to the engine's picture size times the
 * magnification of its scroll view, so the picture fills it exactly. The
 * editing boxes over the picture will live on it. Main thread.
 */
class QMAVPlayerWrapperView : public QMColorView, public QMAVPlayerLayer
{
    Q_OBJECT
public:
    explicit QMAVPlayerWrapperView(QWidget *parent = nullptr);
    ~QMAVPlayerWrapperView() override;

    void displayPlayerPicture(const QImage &picture, double seconds) override;
    const QImage &picture() const { return m_picture; }
    double pictureSeconds() const { return m_seconds; }

    /** @brief Where a picture of @p pictureSize is drawn in @p bounds: the largest rectangle of its proportions, centred. */
    static QRect fittedRect(const QSize &pictureSize, const QRect &bounds);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    double m_seconds = 0.0;
};
