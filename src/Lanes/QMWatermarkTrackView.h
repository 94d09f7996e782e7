#pragma once

#include "Lanes/QMBasicTrackView.h"
#include "Lanes/QMTransforTrackView.h"

#include <QImage>
#include <QPointer>

class QLabel;
class QMDrawFieldView;

/**
 * @brief The clip view of every item that is neither a video nor a sound: a
 * dark card with an icon, the title and, for a picture with a motion, a
 * motion badge. Still pictures of the main track carry the transition badge.
 *
 * Cards by item kind: a picture shows its library cover (or the file itself)
 * as a square icon and its file name 80 points from the left; a text, filter
 * or overlay clip shows its kind's symbol and the template's title (the
 * overlay's source name). The trims the timeline hands in set the frame and,
 * at their end, write the start and length into the item. Made by the lanes
 * with loadForNib; main thread only.
 */
class QMWatermarkTrackView : public QMBasicTrackView
{
    Q_OBJECT
public:
    explicit QMWatermarkTrackView(QWidget *parent = nullptr);

    bool imageTrack() const { return m_imageTrack; }
    void setImageTrack(bool imageTrack) { m_imageTrack = imageTrack; }

    void setTrackItem(const QMAVBaseItemPtr &item) override;
    void setFrame(const QRectF &frame) override;
    /** @brief A picture loses its motion; other items are left alone. */
    void removeMotion();


    void setMovedLeftFrame(const QRectF &frame) override;
    void setMovedFrame(const QRectF &frame) override;


    // Parts, for the lanes and the tests.
    QImage iconImage() const { return m_iconImage; }
    QRectF iconRect() const;
    QMDrawFieldView *dragTitleLabel() const { return m_dragTitleLabel; }
    QLabel *motionView() const { return m_motionView; }
    double titleLeft() const { return m_titleLeft; }

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeTitle();

    QMDrawFieldView *m_dragTitleLabel = nullptr;
    QLabel *m_motionView = nullptr;
    QImage m_iconImage;
    double m_titleLeft = 28.0;
    bool m_templateCard = false;
    bool m_imageTrack = false;
    /** @brief The title and badge have been placed for the present size. */
    bool m_framed = false;
};
