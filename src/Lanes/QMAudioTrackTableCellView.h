#pragma once

#include "Lanes/QMFreeTrackTableCellView.h"

/**
 * @brief The lane of an audio track (code 3): one waveform clip per sound,
 * at free times. A dropped audio file, or a video with sound, becomes a sound
 * covering the whole file; it widens the timeline
 * ("NotificationAddVideoFile") and joins the media library. Main thread only.
 */
class QMAudioTrackTableCellView : public QMFreeTrackTableCellView
{
    Q_OBJECT
public:
    explicit QMAudioTrackTableCellView(QWidget *parent = nullptr);

protected:
    void awakeFromNib() override;
    QMBasicTrackView *makeClipView(const QMAVBaseItemPtr &item) override;
    QMAVBaseItemPtr makeDroppedItem(const QString &path) override;
    void didDrop(const QMAVBaseItemPtr &item, const QString &path) override;
};
