/*
 * Draws an audio clip as a card with an icon, a file-name title and a waveform child that spans
 * the whole source. setTrackItem sizes the waveform from the asset duration divided by speed and
 * shifts it left by the in-point, so the visible slice is what the item plays. setFrame keeps that
 * shift and refits the height, and both trim methods clamp the clip's edges against the waveform's
 * position in the lane.
 */
#include "Lanes/QMAudioTrackView.h"
#include "Lanes/QMLaneScale.h"

#include "Lanes/QMDragView.h"
#include "Lanes/QMWaveView.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTimelineIcons.h"
#include "Controls/QMDrawFieldView.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor kCardBackground(41, 48, 67);
const QColor kWaveColor(51, 70, 119);
constexpr int kTitleLeft = 28;
constexpr int kTitleHeight = 18;

} // namespace

QMAudioTrackView::QMAudioTrackView(QWidget *parent)
    : QMBasicTrackView(parent)
{
}

void QMAudioTrackView::buildInterface()
{
    QMBasicTrackView::buildInterface();
    m_waveView = new QMWaveView(this);
    // Waveform and title let mouse events pass through, so presses reach the clip view itself.
    m_waveView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_waveView->backGroundColor_waveColor(Qt::transparent, kWaveColor);
    m_titleLable = new QMDrawFieldView(this);
    m_titleLable->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon = QMTimelineIcons::image(QStringLiteral("trackSoundCard")).toImage();
    stackUnderGrabArea({m_waveView, m_titleLable});
}

void QMAudioTrackView::setFilePath(const QUrl &url)
{
    m_filePath = url;
    m_titleLable->setTitle(QFileInfo(url.toLocalFile()).fileName());
    placeTitle();
    // No waveform is read while the zoom slider moves; the next rebuild reads it.
    if (QMTrackManager::trackManager().nowTimeScaleChange())
        return;
    m_waveView->setFilePath(url);
}

void QMAudioTrackView::setTrackItem(const QMAVBaseItemPtr &item)
{
    QMBasicTrackView::setTrackItem(item);
    if (!item)
        return;
    // A speed of zero or less falls back to 1, so the width below is never divided by zero or made
    // negative.
    const double speed = item->speed() > 0.0 ? item->speed() : 1.0;
    setMaxWidth(QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->asset().duration) / speed));
    const double inPoint = QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->timeRange().start));
    QRectF f = frame();
    f.setWidth(QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->timeRange().duration)));
    QMBasicTrackView::setFrame(f);
    // The waveform starts inPoint points left of the clip: with an in-point of 100 points, x is
    // -100 and the source's 100th point sits at the clip's left edge.
    setWaveFrame(QRectF(-inPoint, 0.0, maxWidth(), f.height()));
    followSelection();
    update();
}

void QMAudioTrackView::setFrame(const QRectF &f)
{
    QMBasicTrackView::setFrame(f);
    m_waveFrame.setY(0.0);
    m_waveFrame.setHeight(f.height());
    setWaveFrame(m_waveFrame);
    placeTitle();
}

void QMAudioTrackView::setWaveFrame(const QRectF &w)
{
    m_waveFrame = w;
    // The left edge is floored and the right edge ceiled so the integer geometry covers the
    // fractional frame; x -10.5 with width 50.2 gives left -11 and width 51.
    const int left = int(std::floor(w.x()));
    m_waveView->setGeometry(left, int(w.y()), std::max(0, int(std::ceil(w.x() + w.width())) - left),
                            int(std::ceil(w.height())));
}

void QMAudioTrackView::placeTitle()
{
    // Both the title's top and its width are clamped at 0, so a tiny clip never gets a negative
    // geometry.
    m_titleLable->setFrame(QRect(kTitleLeft, std::max(0, height() - kTitleHeight - 2),
                                 std::max(0, width() - kTitleLeft - 4), kTitleHeight));
}

void QMAudioTrackView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kCardBackground);
    if (!m_icon.isNull())
        painter.drawImage(QRectF(2, 4, 21, 24), m_icon);
}

// ---- Trims ------------------------------------------------------------------------------

void QMAudioTrackView::setMovedLeftFrame(const QRectF &f)
{
    QRectF r = f;
    // The waveform stays in the lane; the left edge cannot go before the source's start.
    const double waveLaneX = frame().x() + m_waveFrame.x();
    // A left edge earlier than the source start is pinned there, and the width shrinks so the
    // right edge stays put.
    if (waveLaneX > r.x()) {
        r.setWidth(r.x() + r.width() - waveLaneX);
        r.moveLeft(waveLaneX);
    }
    QRectF w = m_waveFrame;
    // The waveform's offset is recomputed from the new left edge, so it stays fixed in the lane
    // while the clip edge moves over it.
    w.moveLeft(waveLaneX - r.x());
    QMBasicTrackView::setFrame(r);
    setWaveFrame(QRectF(w.x(), 0.0, w.width(), r.height()));
    placeTitle();
}

void QMAudioTrackView::setMovedFrame(const QRectF &f)
{
    QRectF r = f;
    const double waveLaneEnd = frame().x() + m_waveFrame.x() + m_waveFrame.width();
    // The right edge cannot go past the source's end.
    if (r.x() + r.width() > waveLaneEnd)
        r.setWidth(waveLaneEnd - r.x());
    setFrame(r);
}
