#pragma once

#include <QImage>

/**
 * @brief What QMAVVideoPlayer::setPlayParentLayer hands the pictures to: the
 * preview's picture view.
 *
 * The engine draws nothing itself. The player delivers every picture it
 * shows (the picture of the ratio's play size and its time on the timeline,
 * in seconds) to the layer, on the main thread, and the layer draws it as it
 * sees fit. A class that takes pictures derives from QObject and from this
 * interface; the player stops delivering when the object is destroyed.
 */
class QMAVPlayerLayer
{
public:
    virtual ~QMAVPlayerLayer();

    /** @brief The picture to show now and its time in seconds; a null picture shows nothing. */
    virtual void displayPlayerPicture(const QImage &picture, double seconds) = 0;
};
