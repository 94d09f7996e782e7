#pragma once

#include "Engine/AVEditor/QMAVTrackCode.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

/**
 * @brief The rules of the lanes and clip views that need no widget: which
 * files a lane takes, what a placeholder file names, which part of a clip the
 * pointer is over, when a main-track clip swaps with its neighbour, where a
 * transition badge sits and which thumbnails a video clip shows.
 *
 * Lane coordinates: x = 0 at time zero, 12 points per `timeScale` seconds.
 * Pure functions, any thread.
 */
namespace QMLaneRules {

/**
 * @brief The extensions a lane of @p trackType takes as its own, in list order;
 * none for other codes. Every kind the media library keeps for a row is on that
 * row's list (its sounds on the sound row, its pictures where pictures go), so a
 * drag of a tile goes where the tile's add puts it.
 */
QStringList supportFileTypes(QMAVTrackCode trackType);
/** @brief The extensions of template placeholder files. */
QStringList otherSupportFileTypes();
/** @brief The lower-cased extension of @p path. */
QString lowerExtension(const QString &path);
/**
 * @brief The track code a placeholder file names: the first "-" piece of its
 * stem read as an integer; 0 when it is no number.
 */
QMAVTrackCodeValue placeholderTrackType(const QString &path);
/** @brief The template index a placeholder names (the second piece); -1 without one. */
qint64 placeholderIndex(const QString &path);
/** @brief Placeholders of these codes make a lane ask the timeline for a track of their own. */
bool placeholderOffersTrack(QMAVTrackCodeValue code);

/** @brief Where a drag over a row goes when it is let go. */
struct DropTarget
{
    enum class Kind {
        Refused, ///< nothing: the row says what it takes
        Lane,    ///< into the row's own track, as the row's own kind
    };
    Kind kind = Kind::Refused;
    /** @brief The code of the row it goes into; 0 when refused. */
    QMAVTrackCodeValue code = 0;
    /** @brief The placeholder that decided it; empty for media files. */
    QString placeholder;
    /**
     * @brief A text, filter or overlay template refused by a row of another
     * kind: the code of the track the row offers for it (one is made at row 1
     * when none stands, and the template goes in by a drop there); 0 otherwise.
     */
    QMAVTrackCodeValue offeredTrack = 0;

    bool operator==(const DropTarget &other) const
    {
        return kind == other.kind && code == other.code && placeholder == other.placeholder
            && offeredTrack == other.offeredTrack;
    }
};
/**
 * @brief The one rule of which row takes what: a drag of @p paths over a row
 * of @p laneCode, or below the rows (code 0). Files of the row's own kinds go
 * into it; a text, filter or overlay template of another row is refused, and
 * the row offers a track of the template's code for it; anything else, and
 * everything below the rows, is refused. Whether a file of the sound row has
 * sound is the row's own check.
 */
DropTarget dropTarget(QMAVTrackCodeValue laneCode, const QStringList &paths);

/** @brief Width of the edge zones of a selected clip, in points. */
constexpr double kEdgeZone = 4.0;
/** @brief The grab area's `arrowType` at @p x of a clip @p width wide: 0 none, 1 left zone, 2 right zone, 3 body. */
int arrowTypeAt(double x, double width, bool selected);
/** @brief The dragging type a lane hands the timeline: 1 move, 2 left-edge trim, 3 right-edge trim. */
quint64 draggingTypeForArrowType(int arrowType);

/** @brief Width and height of a transition badge when it is made. */
constexpr double kBadgeWidth = 30.0;
constexpr double kBadgeHeight = 20.0;
constexpr double kBadgeY = 20.0;
/**
 * @brief A new badge of a host: x two seconds of timeline before the host's
 * right end, 20 points above its bottom (frames are y-down, top-left origin).
 */
QRectF newBadgeFrame(double hostWidth, double hostHeight, double timeScale);
/** @brief After a transition drop: spans a host shorter than 2 s, else sits at its right end. */
QRectF badgeFrameForDuration(const QRectF &badge, double hostWidth, double lengthSeconds);
/** @brief After a frame change: spans a host narrower than the badge, else sits at its right end. */
QRectF badgeFrameForWidth(const QRectF &badge, double hostWidth);
/** @brief The transition picture shown over a clip during a drag: its last two seconds, or all of it. */
QRectF transitionPreviewFrame(double clipWidth, double clipHeight, double timeScale, bool hasSoundRow);

/** @brief Where a clip dragged over a free lane would land: its lane x and its index among the lane's clips. */
struct InsertionPlace
{
    double x = 0.0;
    int index = 0;
};
/**
 * @brief The insertion hit test of the free lanes: a clip @p width points
 * wide dragged with the pointer at @p point over clips of @p frames (lane
 * order). Over the right half of a clip it goes behind that clip (and behind
 * the next one when that would cover it); over the left half it goes in
 * front, as far back as the clips before leave no room; elsewhere it stays at
 * the pointer. Frames contain points half-open (right and bottom edges out).
 */
InsertionPlace insertionPlace(const QList<QRectF> &frames, const QPointF &point, double width);

/** @brief What a video clip's thumbnail strip shows. */
struct StripInput
{
    double visibleLeft = 0.0;   ///< visible left edge in lane coordinates (0 or more)
    double visibleWidth = 0.0;  ///< visible width in points
    double timeScale = 1.0;
    double startSeconds = 0.0;  ///< the item's start on the timeline
    double inPointSeconds = 0.0;///< start of the item's time range (timeline seconds)
    double lengthSeconds = 0.0; ///< length of the item's time range
    double speed = 1.0;
    double maxWidth = 0.0;      ///< the whole source at the current zoom, in points
    double viewHeight = 62.0;
    bool soundRow = true;       ///< a video with sound of its own under the strip
    bool stackItem = false;     ///< on the overlay picture lane
};

struct StripLayout
{
    double offset = 0.0;          ///< x of the strip inside the clip
    double sourceStartSeconds = 0.0; ///< source time of the first cell
    double cellSourceSeconds = 0.0;  ///< source seconds one cell spans
    int showCount = 0;            ///< cells shown, never below 0
    int imageMaxCount = 0;        ///< cells the whole source would fill
    QSizeF cellSize;
    QRectF stripFrame;            ///< in clip coordinates
    bool waveVisible = false;

    /** @brief Source time in seconds of cell @p index. */
    double sourceTimeOfCell(int index) const { return sourceStartSeconds + index * cellSourceSeconds; }
};

/** @brief Cell width of a strip: 112, or 112 × 1.2 for a main-track video without a sound row. */
double stripCellWidth(bool soundRow, bool stackItem);
StripLayout stripLayout(const StripInput &input);

} // namespace QMLaneRules
