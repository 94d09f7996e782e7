#pragma once

#include "Lanes/QMFreeTrackTableCellView.h"

/**
 * @brief The lane of an overlay picture track (code 2): videos and still
 * pictures laid over the main picture at free times. A video shows as a
 * video clip view, a picture as a picture clip view. A dropped picture lasts
 * 4 s; a dropped video covers its file and widens the timeline
 * ("NotificationAddVideoFile"). The temporary clip of a drag also goes on
 * "NotificationDragEnded". Main thread only.
 */
class QMImageTrackTableCellView : public QMFreeTrackTableCellView
{
    Q_OBJECT
public:
    explicit QMImageTrackTableCellView(QWidget *parent = nullptr);
    ~QMImageTrackTableCellView() override;

protected:
    void awakeFromNib() override;
    QMBasicTrackView *makeClipView(const QMAVBaseItemPtr &item) override;
    QMAVBaseItemPtr makeDroppedItem(const QString &path) override;
    double hoverSeconds(const QString &path, const QMAVBaseItemPtr &previewItem) const override;
    void didDrop(const QMAVBaseItemPtr &item, const QString &path) override;
    bool menuOffersMute(const QMBasicTrackView *view) const override;
    bool menuOffersRemoveMotion(const QMBasicTrackView *view) const override;
};
