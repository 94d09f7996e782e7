/*
 * Pure rules for snapping dragged clips on the timeline. lines() gathers every other clip's start
 * and end as snap lines, nearest() scores them against a frame's edges by drag kind, and the
 * released* functions turn a dropped frame into engine times in 1/600-second units, taking a
 * line's exact time when an edge lies within kSnapDistance. The *Frame functions give the frame
 * shown during a drag or trim, clamped at lane x 0 and to a minimum width.
 */
#include "Project/QMSnapRules.h"

#include "Project/QMTimelineGeometry.h"

#include <algorithm>
#include <cmath>

namespace QMSnapRules {

namespace {

int distance(double line, double edge)
{
    // Truncates toward zero before taking the magnitude, so an edge 4.9 units from a line counts
    // as 4.
    return int(std::abs(std::trunc(line - edge)));
}

bool near(int distance)
{
    return distance < kSnapDistance;
}

} // namespace

double laneXOf(int64_t at600, double timeScale)
{
    return QMTimelineGeometry::laneXForTime(double(at600) / 600.0, timeScale);
}

int64_t at600Of(double laneX, double timeScale)
{
    return QMTimelineGeometry::engineTimeForLaneX(laneX, timeScale).value;
}

int64_t at600Of(const CMTime &time)
{
    if (!time.isValid())
        return -1;
    return time.timescale == kEngineTimescale ? time.value : time.convertScale(kEngineTimescale).value;
}

int64_t droppedStart(double laneX, double timeScale, const QList<int64_t> &ends600)
{
    const double x = std::max(0.0, laneX);
    int64_t start = at600Of(x, timeScale);
    const double exact = QMTimelineGeometry::engineUnitsForLaneX(x, timeScale);
    for (int64_t end : ends600) {
        // A drop just short of another clip's end takes that end: if the x gives start 1199 with
        // exact 1199.6, an end at 1200 passes both tests and becomes the start.
        if (end > start && double(end) - exact < 1.0)
            start = end;
    }
    return start;
}

double minimumWidth(double timeScale)
{
    return QMTimelineGeometry::kTickWidth / timeScale;
}

QList<Line> lines(const QList<QMTrackModelPtr> &tracks, const QMAVBaseItem *dragged, double timeScale)
{
    QList<Line> found;
    const auto add = [&found, timeScale](int64_t at600) {
        const double x = laneXOf(at600, timeScale);
        // A line whose x equals one already found is skipped, so clips sharing an edge give a
        // single line.
        if (std::none_of(found.cbegin(), found.cend(), [x](const Line &line) { return line.x == x; }))
            found.append(Line{x, at600});
    };
    for (auto track = tracks.crbegin(); track != tracks.crend(); ++track) {
        if (!*track)
            continue;
        for (const QMAVBaseItemPtr &item : (*track)->trackItems()) {
            if (!item || item.get() == dragged)
                continue;
            const CMTimeRange range = item->insertRange();
            add(range.start.convertScale(600).value);
            add(CMTimeRangeGetEnd(range).convertScale(600).value);
        }
    }
    return found;
}

Nearest nearest(const QList<Line> &lines, double left, double right, DragKind kind)
{
    const auto measure = [&](const Line &line) {
        Nearest n{line, distance(line.x, left), distance(line.x, right)};
        return n;
    };
    // For a move, the nearer of the two edges counts.
    const auto score = [kind](const Nearest &n) {
        switch (kind) {
        case DragKind::LeftTrim:
            return n.left;
        case DragKind::RightTrim:
            return n.right;
        case DragKind::Move:
            break;
        }
        return std::min(n.left, n.right);
    };
    if (lines.isEmpty())
        return measure(Line{});
    Nearest best = measure(lines.first());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const Nearest candidate = measure(lines.at(i));
        // Strict less-than keeps the earliest line when two lines have the same score.
        if (score(candidate) < score(best))
            best = candidate;
    }
    return best;
}

bool showsLine(const Nearest &nearest, DragKind kind)
{
    switch (kind) {
    case DragKind::LeftTrim:
        return near(nearest.left);
    case DragKind::RightTrim:
        return near(nearest.right);
    case DragKind::Move:
        break;
    }
    return near(nearest.left) || near(nearest.right);
}

int64_t releasedMoveStart(const QList<Line> &lines, const QRectF &frame, int64_t length600, double timeScale,
                          bool *snapped)
{
    const Nearest n = nearest(lines, frame.x(), frame.x() + frame.width(), DragKind::Move);
    int64_t start = at600Of(std::max(0.0, frame.x()), timeScale);
    bool onLine = true;
    if (near(n.left))
        start = n.line.at600; // exactly on the line: touching clips do not overlap
    else if (near(n.right))
        start = n.line.at600 - length600;
    else
        onLine = false;
    if (snapped)
        *snapped = onLine;
    // Clamped at 0, so a right snap close to the lane's start cannot give a negative start.
    return std::max<int64_t>(0, start);
}

int64_t releasedLeftTrimStart(const QList<Line> &lines, const QRectF &frame, double timeScale, bool *snapped)
{
    const Nearest n = nearest(lines, frame.x(), frame.x() + frame.width(), DragKind::LeftTrim);
    const bool onLine = near(n.left);
    if (snapped)
        *snapped = onLine;
    return std::max<int64_t>(0, onLine ? n.line.at600 : at600Of(frame.x(), timeScale));
}

int64_t releasedRightTrimEnd(const QList<Line> &lines, const QRectF &frame, int64_t start600, double timeScale,
                             bool *snapped)
{
    const Nearest n = nearest(lines, frame.x(), frame.x() + frame.width(), DragKind::RightTrim);
    const bool onLine = near(n.right);
    if (snapped)
        *snapped = onLine;
    return onLine ? n.line.at600 : start600 + at600Of(frame.width(), timeScale);
}

QRectF leftTrimFrame(const QRectF &s, double offset, double minimum)
{
    const double right = s.x() + s.width();
    // The width passes through float precision; if the left edge would cross x 0, the frame is cut
    // to start at 0, and a width under the minimum is widened leftward from the fixed right edge.
    double w = double(float(s.width() - offset));
    double x = right - w;
    if (x < 0.0) {
        w = right;
        x = 0.0;
    }
    if (w < minimum) {
        w = minimum;
        x = std::max(0.0, right - minimum);
    }
    return QRectF(x, s.y(), w, s.height());
}

QRectF rightTrimFrame(const QRectF &s, double offset, double minimum)
{
    return QRectF(s.x(), s.y(), std::max(minimum, double(float(s.width() + offset))), s.height());
}

QRectF movedFrame(const QRectF &s, double offset)
{
    return QRectF(std::max(0.0, double(float(offset + s.x()))), s.y(), s.width(), s.height());
}

double swapDistance(double offset, double width, double neighbourWidth, bool hasNeighbour)
{
    if (!hasNeighbour)
        return 0.0;
    // Neighbours swap only once the offset passes half of the two widths combined; e.g. widths 100
    // and 60 need more than 80, which returns 80 or -80 by direction, and otherwise 0.
    const double needed = width / 2.0 + neighbourWidth / 2.0;
    if (offset > 0.0)
        return offset > needed ? needed : 0.0;
    return -offset > needed ? -needed : 0.0;
}

QRectF mainTrimFrame(const QRectF &s, double offset, DragKind kind, double minimum)
{
    const double width = kind == DragKind::LeftTrim ? s.width() - offset : s.width() + offset;
    return QRectF(s.x(), s.y(), std::max(minimum, double(float(width))), s.height());
}

int64_t releasedMainTrim(const QRectF &frame, int64_t start600, int64_t length600, DragKind kind, double timeScale)
{
    const int64_t length = at600Of(frame.width(), timeScale);
    // A left trim keeps the clip's end fixed: start 600, length 1200 and a new width worth 900
    // units give start 900.
    return kind == DragKind::LeftTrim ? start600 + length600 - length : start600 + length;
}

} // namespace QMSnapRules
