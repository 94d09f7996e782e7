#pragma once

#include "Lanes/QMBasicTrackView.h"

#include <QImage>
#include <QUrl>

class QMDrawFieldView;
class QMWaveView;

/**
 * @brief The clip view of a sound on an audio lane: a dark card with the
 * sound symbol, the file name and the waveform of the whole source, shifted
 * so that the part inside the clip is the part the item plays.
 *
 * The waveform view is as wide as the whole source at the item's speed
 * (`maxWidth`) and starts the in-point's width left of the clip. A trim moves
 * the clip's edges over a waveform that stays where it is in the lane: the
 * left edge never passes the source's start, the right edge never its end.
 * Selection, presses, the drag start and the edit request are the base's.
 * Made by the audio lane with loadForNib; main thread only.
 */
class QMAudioTrackView : public QMBasicTrackView
{
    Q_OBJECT
public:
    explicit QMAudioTrackView(QWidget *parent = nullptr);

    QUrl filePath() const { return m_filePath; }
    /** @brief The title shows the file name; the waveform is read unless the zoom is changing. */
    void setFilePath(const QUrl &url);

    void setTrackItem(const QMAVBaseItemPtr &item) override;
    void setFrame(const QRectF &frame) override;

    void setMovedLeftFrame(const QRectF &frame) override;
    void setMovedFrame(const QRectF &frame) override;

    QMWaveView *waveView() const { return m_waveView; }
    QMDrawFieldView *titleLable() const { return m_titleLable; }
    /** @brief The waveform's frame in the clip's coordinates. */
    QRectF waveFrame() const { return m_waveFrame; }

protected:
    void buildInterface() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setWaveFrame(const QRectF &frame);
    void placeTitle();

    QUrl m_filePath;
    QMWaveView *m_waveView = nullptr;
    QMDrawFieldView *m_titleLable = nullptr;
    QImage m_icon;
    QRectF m_waveFrame;
};
