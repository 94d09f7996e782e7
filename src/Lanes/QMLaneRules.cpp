/*
 * Holds the lanes' stateless geometry and file rules. It says which extensions each track code
 * accepts and how a dropped list picks the lane or a placeholder file. It maps a point in a clip
 * to an edge arrow and a drag type, and places badges and the transition preview inside a clip. It
 * also lays out a thumbnail strip for the visible part of a clip, and finds where a dragged clip
 * of a given width may be inserted among a lane's frames. Every function computes only from its
 * arguments.
 */
#include "Lanes/QMLaneRules.h"
#include "Project/QMTimelineGeometry.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace QMLaneRules {

namespace {

// These sizes are in points. Main-track cells are kMainCellFactor wider, about 134.4.
constexpr double kCellWidth = 112.0;
constexpr double kSoundRowCellHeight = 42.0;
constexpr double kMainCellHeight = 63.0;
constexpr double kStackCellHeight = 50.4;
constexpr float kMainCellFactor = 1.2f;
constexpr double kTransitionPreviewSeconds = 2.0;
constexpr double kTransitionPreviewHeight = 20.0;

// Turns a y measured up from the bottom into Qt's top-down y: a rect 20 high at yUp 0 in a host 63
// high gets y 43.
double flippedY(double yUp, double height, double hostHeight)
{
    return hostHeight - yUp - height;
}

int ceilCount(double value)
{
    if (!std::isfinite(value) || value <= 0.0)
        return 0;
    // The 1e-9 tolerance keeps a value just above a whole number from adding a cell, so
    // 2.0000000001 counts as 2. Counts are capped at one million.
    return int(std::min(std::ceil(value - 1e-9), 1.0e6));
}

} // namespace

QStringList supportFileTypes(QMAVTrackCode trackType)
{
    // Extensions are lower case without the dot. A code with no lane gets an empty list, so none
    // of its own files match.
    switch (trackType) {
    case QMAVTrackCode::MainVideo:
        return {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("png"), QStringLiteral("jpg"),
                QStringLiteral("transition"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                QStringLiteral("apng"), QStringLiteral("heic"), QStringLiteral("3gp")};
    case QMAVTrackCode::OverlayPicture:
        return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("mp4"), QStringLiteral("mov"),
                QStringLiteral("jpeg"), QStringLiteral("gif"), QStringLiteral("apng"), QStringLiteral("heic"),
                QStringLiteral("3gp")};
    case QMAVTrackCode::Audio:
        return {QStringLiteral("mp3"), QStringLiteral("aac"), QStringLiteral("mp4"), QStringLiteral("mov"),
                QStringLiteral("wav"), QStringLiteral("aiff"), QStringLiteral("flac"), QStringLiteral("m4a"),
                QStringLiteral("caf"), QStringLiteral("3gp")};
    case QMAVTrackCode::Text:
        return {QStringLiteral("txt")};
    case QMAVTrackCode::Filter:
        return {QStringLiteral("filter")};
    case QMAVTrackCode::Overlay:
        return {QStringLiteral("layer")};
    default:
        return {};
    }
}

QStringList otherSupportFileTypes()
{
    // Placeholder extensions, checked on every lane in addition to the lane's own list.
    return {QStringLiteral("layer"), QStringLiteral("filter"), QStringLiteral("transition"),
            QStringLiteral("animation")};
}

QString lowerExtension(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

namespace {

QStringList placeholderPieces(const QString &path)
{
    // The last suffix is dropped and the rest is split on '-', so "3-7.layer" gives the pieces "3"
    // and "7".
    return QFileInfo(path).completeBaseName().split(QLatin1Char('-'));
}

} // namespace

QMAVTrackCodeValue placeholderTrackType(const QString &path)
{
    bool ok = false;
    const qlonglong code = placeholderPieces(path).value(0).toLongLong(&ok);
    // The first piece is the track code; a non-number, zero or a negative value gives 0.
    return ok && code > 0 ? QMAVTrackCodeValue(code) : 0;
}

qint64 placeholderIndex(const QString &path)
{
    const QStringList pieces = placeholderPieces(path);
    if (pieces.size() < 2)
        return -1;
    bool ok = false;
    const qlonglong index = pieces.at(1).toLongLong(&ok);
    // The second piece is the index; a missing, non-numeric or negative piece gives −1.
    return ok && index >= 0 ? index : -1;
}

bool placeholderOffersTrack(QMAVTrackCodeValue code)
{
    const QMAVTrackCode kind = trackCodeFromValue(code);
    return kind == QMAVTrackCode::Text || kind == QMAVTrackCode::Filter || kind == QMAVTrackCode::Overlay;
}

DropTarget dropTarget(QMAVTrackCodeValue laneCode, const QStringList &paths)
{
    const QStringList own = supportFileTypes(trackCodeFromValue(laneCode));
    const QStringList other = otherSupportFileTypes();
    QString placeholder;
    for (const QString &path : paths) {
        const QString extension = lowerExtension(path);
        // The first path of the lane's own type decides at once, even when placeholder files come
        // before it. The path is also passed as the placeholder when its extension is a
        // placeholder type too, such as "transition" on the main lane.
        if (laneCode != 0 && own.contains(extension))
            return {DropTarget::Kind::Lane, laneCode, other.contains(extension) ? path : QString()};
        // Otherwise only the first placeholder path is remembered.
        if (placeholder.isEmpty() && other.contains(extension))
            placeholder = path;
    }
    if (placeholder.isEmpty())
        return {};
    const QMAVTrackCodeValue code = placeholderTrackType(placeholder);
    // A lane of code 0 never takes a placeholder.
    if (laneCode == 0)
        return {};
    if (code == laneCode)
        return {DropTarget::Kind::Lane, laneCode, placeholder};
    DropTarget refused;
    // A placeholder of another track may still offer its own track, but only for text, filter or
    // overlay codes and only when its name carries a valid index. Otherwise the refusal offers
    // nothing.
    if (placeholderOffersTrack(code) && placeholderIndex(placeholder) >= 0)
        refused.offeredTrack = code;
    return refused;
}

int arrowTypeAt(double x, double width, bool selected)
{
    // Unselected clips show no arrow, 0. Within kEdgeZone of the left edge the arrow is 1, of the
    // right edge 2, and anywhere else 3. The left test runs first, so a clip narrower than two
    // zones reports 1 near both edges.
    if (!selected)
        return 0;
    if (x < kEdgeZone)
        return 1;
    if (width - x < kEdgeZone)
        return 2;
    return 3;
}

quint64 draggingTypeForArrowType(int arrowType)
{
    // Arrow 1 gives drag type 2 and arrow 2 gives 3. Arrow 0, arrow 3 or any other value gives 1.
    switch (arrowType) {
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 1;
    }
}

QRectF newBadgeFrame(double hostWidth, double hostHeight, double timeScale)
{
    // The badge starts two seconds of lane width before the host's right edge; with no valid scale
    // it starts at hostWidth.
    const double twoSeconds = timeScale > 0.0 ? QMTimelineGeometry::laneXForTime(2.0, timeScale) : 0.0;
    return QRectF(hostWidth - twoSeconds, flippedY(kBadgeY, kBadgeHeight, hostHeight), kBadgeWidth, kBadgeHeight);
}

QRectF badgeFrameForDuration(const QRectF &badge, double hostWidth, double lengthSeconds)
{
    // Under two seconds the badge spans the whole host; otherwise it keeps its width, flush with
    // the right edge.
    if (lengthSeconds < 2.0)
        return QRectF(0.0, badge.y(), hostWidth, badge.height());
    return QRectF(hostWidth - badge.width(), badge.y(), badge.width(), badge.height());
}

QRectF badgeFrameForWidth(const QRectF &badge, double hostWidth)
{
    // A badge wider than the host shrinks to the host width at x 0; otherwise it keeps its width,
    // flush right.
    if (badge.width() > hostWidth)
        return QRectF(0.0, badge.y(), hostWidth, badge.height());
    return QRectF(hostWidth - badge.width(), badge.y(), badge.width(), badge.height());
}

QRectF transitionPreviewFrame(double clipWidth, double clipHeight, double timeScale, bool hasSoundRow)
{
    // Without a valid scale the preview is as wide as the clip.
    const double w2 =
        timeScale > 0.0 ? QMTimelineGeometry::laneXForTime(kTransitionPreviewSeconds, timeScale) : clipWidth;
    // 20 points above the bottom over a sound row (which it leaves visible), on the bottom otherwise.
    const double y = flippedY(hasSoundRow ? 20.0 : 0.0, kTransitionPreviewHeight, clipHeight);
    // A preview wider than the clip fills it; otherwise it sits flush with the clip's right edge.
    if (w2 > clipWidth)
        return QRectF(0.0, y, clipWidth, kTransitionPreviewHeight);
    return QRectF(clipWidth - w2, y, w2, kTransitionPreviewHeight);
}

double stripCellWidth(bool soundRow, bool stackItem)
{
    if (soundRow || stackItem)
        return kCellWidth;
    return kCellWidth * double(kMainCellFactor);
}

StripLayout stripLayout(const StripInput &in)
{
    StripLayout out;
    // A non-positive scale falls back to 1, so the conversions between time and x stay finite.
    const double timeScale = in.timeScale > 0.0 ? in.timeScale : 1.0;
    // A stack item never shows the sound row, even when one is asked for.
    const bool soundRow = in.soundRow && !in.stackItem;
    const double cellWidth = stripCellWidth(soundRow, in.stackItem);
    const double cellHeight = soundRow ? kSoundRowCellHeight : (in.stackItem ? kStackCellHeight : kMainCellHeight);

    // The visible left edge relative to the clip's start, in timeline seconds.
    const double visibleFromStart = QMTimelineGeometry::timeForLaneX(std::max(0.0, in.visibleLeft), timeScale) - in.startSeconds;
    double offsetSeconds = 0.0;
    // The strip starts partway in only when the clip's start is scrolled off to the left. The
    // skipped time is capped at the clip's length.
    if (visibleFromStart > 0.0) {
        offsetSeconds = std::min(visibleFromStart, std::max(0.0, in.lengthSeconds));
        out.offset = QMTimelineGeometry::laneXForTime(offsetSeconds, timeScale);
    }
    const double speed = in.speed > 0.0 ? in.speed : 1.0;
    // This is the source time of the first visible cell, with a non-positive speed counted as 1.
    // An in-point of 2 s, 3 s skipped and speed 2 give 10 s.
    out.sourceStartSeconds = (in.inPointSeconds + offsetSeconds) * speed;
    out.cellSourceSeconds = QMTimelineGeometry::timeForLaneX(cellWidth, timeScale) * speed;

    out.imageMaxCount = ceilCount(in.maxWidth / cellWidth);
    const int visibleCells = ceilCount(in.visibleWidth / cellWidth);
    const double remainingSeconds = in.lengthSeconds - offsetSeconds;
    const int remainingCells = ceilCount(QMTimelineGeometry::laneXForTime(remainingSeconds, timeScale) / cellWidth);
    // The strip shows as many cells as the visible width needs, but no more than the rest of the
    // clip fills. With 112-point cells, a visible width of 300 needs 3 cells, while 150 points of
    // clip left needs 2, so 2 are shown.
    out.showCount = std::max(0, std::min(visibleCells, remainingCells));
    out.cellSize = QSizeF(cellWidth, cellHeight);
    out.stripFrame = QRectF(out.offset, 0.0, out.showCount * cellWidth, cellHeight);
    out.waveVisible = soundRow;
    return out;
}

InsertionPlace insertionPlace(const QList<QRectF> &frames, const QPointF &point, double width)
{
    // The default is the pointer's x at index 0.
    InsertionPlace place{point.x(), 0};
    if (frames.isEmpty())
        return place;
    // Right and bottom edges count as outside, so a frame's end x belongs to the next frame.
    const auto contains = [](const QRectF &f, const QPointF &p) {
        return p.x() >= f.x() && p.x() < f.x() + f.width() && p.y() >= f.y() && p.y() < f.y() + f.height();
    };
    QPointF q = point;
    bool leftHalf = false;
    // Forward pass in list order. With the pointer in a clip's right half, or with the dragged
    // width from the current x running into a clip, x jumps to that clip's end and the index to
    // just after it. The pointer in a clip's left half stops the pass. With frames at [0,100) and
    // [100,200), a point at x 150 lands at x 200, index 2.
    for (int i = 0; i < frames.size(); ++i) {
        const QRectF &f = frames.at(i);
        if (contains(f, point)) {
            if (f.x() + f.width() * 0.5 > q.x()) {
                leftHalf = true;
                break;
            }
            q.setX(f.x() + f.width());
            place.index = i + 1;
        } else if (contains(f, QPointF(q.x() + width, q.y()))) {
            q.setX(f.x() + f.width());
            place.index = i + 1;
        }
    }
    // Left-half case: the clip goes just before the clip under the pointer, at its left edge minus
    // the width. The pass runs backwards and keeps moving left past any earlier clip the new x
    // falls in. A frame at [100,200), a point at x 120 and width 50 give x 50, index 0.
    if (leftHalf) {
        for (int i = int(frames.size()) - 1; i >= 0; --i) {
            const QRectF &f = frames.at(i);
            if (contains(f, point) || contains(f, q)) {
                q.setX(f.x() - width);
                place.index = i;
            }
        }
    }
    // Index 0 may mean that nothing moved. The index then becomes that of the first frame starting
    // right of x, or the frame count when x lies past the last frame's end.
    if (place.index == 0) {
        bool found = false;
        for (int i = 0; i < frames.size() && !found; ++i) {
            if (frames.at(i).x() > q.x()) {
                place.index = i;
                found = true;
            }
        }
        const QRectF &last = frames.last();
        if (!found && q.x() - (last.x() + last.width()) > 0)
            place.index = int(frames.size());
    }
    place.x = q.x();
    return place;
}

} // namespace QMLaneRules
