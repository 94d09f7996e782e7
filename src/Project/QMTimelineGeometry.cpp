/*
 * Converts between seconds and points on the timeline, between lane positions and engine time at
 * timescale 600, and between the zoom slider and seconds per tick; it also works out the content's
 * extent and width, scroll targets and row heights. Every function is a static computation on its
 * arguments alone. Lane functions put time zero at x = 0, and timeline functions add the 64-point
 * header column, so the pairs invert each other. All zoom functions pass through clampSliderValue
 * or clampTimeScale, so NaN and out-of-range input end up inside 0.2 … 6.0. contentAfter builds on
 * the extent helpers.
 */
#include "Project/QMTimelineGeometry.h"

#include <algorithm>
#include <cmath>

double QMTimelineGeometry::laneXForTime(double seconds, double timeScale)
{
    // Example: 3 s at timeScale 0.5 is 6 ticks, so 72 points.
    return seconds / timeScale * kTickWidth;
}

double QMTimelineGeometry::timelineXForTime(double seconds, double timeScale)
{
    return kHeaderWidth + laneXForTime(seconds, timeScale);
}

double QMTimelineGeometry::timeForLaneX(double x, double timeScale)
{
    return x * timeScale / kTickWidth;
}

double QMTimelineGeometry::timeForTimelineX(double x, double timeScale)
{
    return timeForLaneX(x - kHeaderWidth, timeScale);
}

double QMTimelineGeometry::widthForDuration(double seconds, double timeScale)
{
    return laneXForTime(seconds, timeScale);
}

double QMTimelineGeometry::engineUnitsForLaneX(double x, double timeScale)
{
    // Example: x = 24 at timeScale 0.5 is 2 ticks, which is 1 s, which is 600 units.
    return x / kTickWidth * timeScale * kEngineTimescale;
}

CMTime QMTimelineGeometry::engineTimeForLaneX(double x, double timeScale)
{
    const double units = engineUnitsForLaneX(x, timeScale);
    // Beyond about 2^53 units a double no longer holds whole numbers and int64 overflows soon after.
    if (!std::isfinite(units) || std::fabs(units) > 9.0e15)
        return CMTimeMake(0, kEngineTimescale);
    // Truncation is towards zero on both sides of it: 1.7 units becomes 1 and −1.7 becomes −1.
    return CMTimeMake(int64_t(std::trunc(units)), kEngineTimescale);
}

double QMTimelineGeometry::originXForCentre(double centreX, double barWidth)
{
    return centreX - barWidth / 2.0;
}

double QMTimelineGeometry::playheadOriginX(double seconds, double barWidth, double timeScale)
{
    return originXForCentre(timelineXForTime(seconds, timeScale), barWidth);
}

double QMTimelineGeometry::clampSliderValue(double value)
{
    if (std::isnan(value))
        return kSliderMinValue;
    return std::clamp(value, kSliderMinValue, kSliderMaxValue);
}

double QMTimelineGeometry::clampTimeScale(double timeScale)
{
    if (std::isnan(timeScale))
        return kStartTimeScale;
    // The zoom's range is the slider's, mirrored: 6.2 − 6.0 … 6.2 − 0.2.
    return std::clamp(timeScale, kZoomSum - kSliderMaxValue, kZoomSum - kSliderMinValue);
}

double QMTimelineGeometry::timeScaleForSliderValue(double value)
{
    return kZoomSum - clampSliderValue(value);
}

double QMTimelineGeometry::sliderValueForTimeScale(double timeScale)
{
    return kZoomSum - clampTimeScale(timeScale);
}

double QMTimelineGeometry::sliderValueAfterStepDown(double value)
{
    // The subtraction runs in float, so the returned value carries single-precision rounding; a
    // result below the float of 0.2 returns the double 0.2 exactly.
    float stepped = float(clampSliderValue(value)) - kZoomStep;
    if (stepped < float(kSliderMinValue))
        return kSliderMinValue;
    return double(stepped);
}

double QMTimelineGeometry::sliderValueAfterStepUp(double value)
{
    float stepped = float(clampSliderValue(value)) + kZoomStep;
    if (stepped > float(kSliderMaxValue))
        return kSliderMaxValue;
    return double(stepped);
}

int QMTimelineGeometry::observerRate(double timeScale)
{
    // Example: timeScale 1.2 gives 5.0 and so 5; timeScale 1.25 gives 4.95, which ceils to 5; the
    // slowest zoom, 6.0, gives 0.2, which ceils to 1.
    const double calls = kZoomSum - clampTimeScale(timeScale);
    const double rounded = std::round(calls);
    const double rate = std::fabs(calls - rounded) < 1e-9 ? rounded : std::ceil(calls);
    return std::max(1, int(rate));
}

CMTime QMTimelineGeometry::observerInterval(double timeScale)
{
    return CMTimeMake(1, observerRate(timeScale));
}

double QMTimelineGeometry::timeForLaneWidth(double laneWidth, double timeScale)
{
    return timeForLaneX(laneWidth, timeScale);
}

double QMTimelineGeometry::contentWidthForTotalTime(double totalTime, double timeScale)
{
    // Example: 10 s at timeScale 1 becomes 11 s, 132 points, and 196 with the header.
    return laneXForTime(totalTime * kContentMargin, timeScale) + kHeaderWidth;
}

double QMTimelineGeometry::totalTimeGrownForClipEnd(double totalTime, double clipEnd, double timeScale)
{
    if (!std::isfinite(clipEnd) || clipEnd < 0.0)
        return totalTime;
    // Example: a clip ending at 30 s at timeScale 0.5 asks for 30 + 200 × 0.5 = 130 s, which is
    // kept only if larger than the current extent.
    return std::max(totalTime, clipEnd + kGrowthTicks * timeScale);
}

QMTimelineGeometry::Content QMTimelineGeometry::contentAfter(ContentChange change, Content now, double end,
                                                             double laneWidth, double timeScale)
{
    // An end that is not finite or is negative counts as 0, and the same holds for the lane width,
    // so neither can shrink or poison the extent.
    const bool endKnown = std::isfinite(end) && end >= 0.0;
    if (!endKnown)
        end = 0.0;
    if (!std::isfinite(laneWidth) || laneWidth < 0.0)
        laneWidth = 0.0;
    const bool zoomKnown = std::isfinite(timeScale) && timeScale > 0.0;
    Content next = now;
    bool extentSet = false;
    switch (change) {
    case ContentChange::Resize:
        break;
    case ContentChange::Reload:
        // The width is only worked out again when the end passes the extent; otherwise the old
        // width stays.
        extentSet = end > now.totalTime;
        next.totalTime = std::max(now.totalTime, end);
        break;
    case ContentChange::Zoom:
        extentSet = true;
        next.totalTime = std::max(now.totalTime, end);
        break;
    case ContentChange::Grow:
        // Grow changes the extent only when the zoom and the end are both usable and the end lies
        // past the extent.
        if (zoomKnown && endKnown && end > now.totalTime)
            next.totalTime = totalTimeGrownForClipEnd(now.totalTime, end, timeScale);
        extentSet = next.totalTime > now.totalTime;
        break;
    case ContentChange::Fit:
        extentSet = true;
        // Example: 600 lane points at timeScale 1 show 50 whole seconds; with a latest end of 62 s
        // the extent becomes 62.
        next.totalTime = zoomKnown ? std::max(std::floor(timeForLaneWidth(laneWidth, timeScale)), end) : end;
        break;
    }
    if (extentSet)
        next.width = zoomKnown ? contentWidthForTotalTime(next.totalTime, timeScale) : 0.0;
    if (!std::isfinite(next.width) || next.width < 0.0)
        next.width = 0.0;
    if (laneWidth > next.width) {
        // The content fills the visible lanes; the extent is what they show.
        next.width = laneWidth;
        if (zoomKnown)
            next.totalTime = std::max(next.totalTime, timeForLaneWidth(laneWidth, timeScale));
    }
    return next;
}

double QMTimelineGeometry::scrollToReveal(double scroll, double laneWidth, double startSeconds, double endSeconds,
                                          double timeScale)
{
    const double start = laneXForTime(startSeconds, timeScale);
    const double end = laneXForTime(endSeconds, timeScale);
    // A clip starting left of the view, or one too wide to fit with both margins, is shown from
    // its start less the margin. Example: start 300 gives 276.
    if (start < scroll || end - start + 2 * kRevealMargin > laneWidth)
        return std::max(0.0, start - kRevealMargin);
    // A clip whose end lies past the right edge gets its end plus the margin placed at that edge.
    // Example: end 600 in a 500-point view gives a scroll of 124.
    if (end > scroll + laneWidth)
        return end + kRevealMargin - laneWidth;
    return scroll;
}

int QMTimelineGeometry::rowHeight(QMAVTrackCode code)
{
    switch (code) {
    case QMAVTrackCode::Audio:
    case QMAVTrackCode::Text:
    case QMAVTrackCode::Filter:
    case QMAVTrackCode::Overlay:
        return 32;
    case QMAVTrackCode::OverlayPicture:
        return 48;
    default:
        return 62;
    }
}
