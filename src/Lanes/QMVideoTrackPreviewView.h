#pragma once

#include "Lanes/QMBasicTrackView.h"
#include "Lanes/QMLaneRules.h"
#include "Lanes/QMTransforTrackView.h"

#include <QList>
#include <QPointer>

#include <QAbstractScrollArea>
class QMAVAssetThumb;
class QMDrawFieldView;
class QMImageCollectionViewItem;
class QMWaveView;
class QTimer;

/**
 * @brief The strip's frame: a dark box that never scrolls by itself.
 */
class QMVideoTrackScrollView : public QWidget
{
    Q_OBJECT
public:
    explicit QMVideoTrackScrollView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};

/**
 * @brief The clip view of a video: a strip of frame thumbnails over a blue
 * card, the waveform of the video's own sound under it, the file name, the
 * grab area and, on the main track, the transition badge.
 *
 * The strip covers only the part of the clip visible in the timeline's
 * scroll view and is built again 1.0 s after the timeline stops scrolling
 * ("NotifacationTrackScrollEnd"); no thumbnails are asked for while the zoom
 * changes. The trims the timeline hands in move the waveform (which spans the
 * whole source) and write the new times into the item at their end.
 *
 * Made by the lanes with loadForNib; the lane sets superScrollView before the
 * item. Main thread only.
 */
class QMVideoTrackPreviewView : public QMBasicTrackView
{
    Q_OBJECT
public:
    explicit QMVideoTrackPreviewView(QWidget *parent = nullptr);
    ~QMVideoTrackPreviewView() override;

    void setSuperScrollView(QAbstractScrollArea *scrollView) { m_superScrollView = scrollView; }
    QAbstractScrollArea *superScrollView() const { return m_superScrollView; }
    bool imageTrack() const { return m_imageTrack; }
    void setImageTrack(bool imageTrack) { m_imageTrack = imageTrack; }

    void setTrackItem(const QMAVBaseItemPtr &item) override;
    void setFrame(const QRectF &frame) override;

    /** @brief Lays out the strip and the waveform for the visible part. */
    void setUI();
    /** @brief The strip's cells, asked for again. */
    void reloadStrip();
    void reloadScrollView();
    void scrollEnd();
    void cancelLoadImage();
    /** @brief Tells the item's thumbnailer whether the clip is in the timeline's view. */
    void updateInView();


    void setMovedLeftFrame(const QRectF &frame) override;
    void setMovedFrame(const QRectF &frame) override;
    void trimEnded(bool leftEdge) override;

    void setVideoWithAudioSeparation(bool separated);


    // Parts, for the lanes and the tests.
    QMWaveView *waveView() const { return m_waveView; }
    QMVideoTrackScrollView *stripView() const { return m_scrollView; }
    QMDrawFieldView *dragTitleLabel() const { return m_dragTitleLabel; }
    const QMLaneRules::StripLayout &stripLayout() const { return m_layout; }
    QList<QMImageCollectionViewItem *> cells() const { return m_cells; }
    quint64 stripGeneration() const { return m_generation; }
    /** @brief How many times the strip asked for its pictures again. */
    int stripLoads() const { return m_stripLoads; }
    /** @brief The reload after a scroll is waiting for its time. */
    bool stripReloadPending() const;
    double maxRightWidth() const { return m_maxRightWidth; }
    int imageMaxCount() const { return m_layout.imageMaxCount; }
    /** @brief The clip has a sound row (a video item with sound of its own, not separated). */
    bool hasSoundRow() const;
    /** @brief The waveform's frame in the clip's coordinates. */
    QRectF waveFrame() const { return m_waveFrame; }

protected:
    void awakeFromNib() override;
    void buildInterface() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setWaveFrame(const QRectF &frame);
    void placeStrip(double x);
    QMAVAssetThumb *assetThumb() const;

    QPointer<QAbstractScrollArea> m_superScrollView;
    bool m_watchingScroll = false;
    QMVideoTrackScrollView *m_scrollView = nullptr;
    QMWaveView *m_waveView = nullptr;
    QMDrawFieldView *m_dragTitleLabel = nullptr;
    QTimer *m_scrollTimer = nullptr;
    QList<QMImageCollectionViewItem *> m_cells;
    QMLaneRules::StripLayout m_layout;
    QRectF m_waveFrame;
    double m_maxRightWidth = 0.0;
    quint64 m_generation = 0;
    int m_stripLoads = 0;
    bool m_imageTrack = false;
};
