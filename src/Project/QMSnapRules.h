#pragma once

#include "Platform/CMTime.h"
#include "Project/QMTrackModel.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <cstdint>

/**
 * @brief The rules of a clip drag: off the main track the snap lines, the
 * nearest line to a clip's edges, whether the snap line shows, where a
 * released clip lands, and the live frames of the two trims; on the main
 * track the neighbour swap and the trims, which keep the clip's left edge.
 *
 * Lane coordinates: x = 0 at time zero, 12 points per `timeScale` seconds.
 * A snap line keeps the exact engine time (at timescale 600) of the clip
 * edge it stands for, so a clip put onto it gets that time, not one rounded
 * from points. Pure functions, any thread.
 */
namespace QMSnapRules {

/** @brief An edge closer than this (whole points, truncated) to a line snaps. */
constexpr int kSnapDistance = 10;

/** @brief What a drag does with the clip. */
enum class DragKind { Move, LeftTrim, RightTrim };

/** @brief A snap line: the lane x of a clip edge and its engine time. */
struct Line
{
    double x = 0.0;
    int64_t at600 = 0;
};

/** @brief The nearest line and the truncated distances of the clip's left and right edges to it. */
struct Nearest
{
    Line line;
    int left = 0;
    int right = 0;
};

/** @brief Lane x of an engine time (value at timescale 600). */
double laneXOf(int64_t at600, double timeScale);
/** @brief Engine time of a lane x, truncated toward zero (value at timescale 600). */
int64_t at600Of(double laneX, double timeScale);
/** @brief The value of @p time at timescale 600 (exact for the engine's times); -1 for an invalid time. */
int64_t at600Of(const CMTime &time);
/** @brief The narrowest clip a trim leaves: one second of timeline, in points. */
double minimumWidth(double timeScale);

/**
 * @brief The snap lines of a drag: the start and the end of every item of
 * @p tracks except @p dragged, walking the tracks from the last to the first
 * and each track's items in order; a line whose x is already listed is left
 * out. The playhead is no line.
 */
QList<Line> lines(const QList<QMTrackModelPtr> &tracks, const QMAVBaseItem *dragged, double timeScale);

/**
 * @brief The line nearest to a clip spanning [left, right): the first of
 * the closest in list order. A move measures both edges, a left trim only
 * the left one, a right trim only the right one. Without lines the nearest
 * is time zero.
 */
Nearest nearest(const QList<Line> &lines, double left, double right, DragKind kind);

/** @brief The snap line shows: the edge the drag moves lies less than kSnapDistance from @p nearest. */
bool showsLine(const Nearest &nearest, DragKind kind);

/**
 * @brief Where a moved clip of @p frame (its lane x and width) and
 * @p length600 lands: its left edge on a near line starts it exactly at that
 * line (a clip that only touches another does not overlap it); else its
 * right edge on a near line ends it there; else its start is the engine time
 * of its x. Never before 0.
 */
int64_t releasedMoveStart(const QList<Line> &lines, const QRectF &frame, int64_t length600, double timeScale,
                          bool *snapped = nullptr);
/** @brief A left trim's new start: the near line's time, else the engine time of the frame's x (0 or more). */
int64_t releasedLeftTrimStart(const QList<Line> &lines, const QRectF &frame, double timeScale, bool *snapped = nullptr);
/** @brief A right trim's new end: the near line's time, else @p start600 plus the engine time of the width. */
int64_t releasedRightTrimEnd(const QList<Line> &lines, const QRectF &frame, int64_t start600, double timeScale,
                             bool *snapped = nullptr);

/**
 * @brief The start of a clip let go with its left edge at @p laneX over a row
 * whose clips end at @p ends600: the engine time of the x (0 or more), or the
 * end of a clip that the x's exact time lies less than one unit (1/600 s)
 * before. Points and engine times do not convert exactly both ways, so a drop
 * shown at a clip's end would otherwise start a unit inside it; an overlap of
 * less than one unit touches.
 */
int64_t droppedStart(double laneX, double timeScale, const QList<int64_t> &ends600);

/**
 * @brief The live frame of a left trim of a clip that started as @p start,
 * the pointer @p offset points from where it was pressed: the right edge
 * stays; the left edge never passes time zero and leaves at least
 * @p minimum points.
 */
QRectF leftTrimFrame(const QRectF &start, double offset, double minimum);
/** @brief The live frame of a right trim: the left edge stays, at least @p minimum points wide. */
QRectF rightTrimFrame(const QRectF &start, double offset, double minimum);
/** @brief The live frame of a move: the clip slides by @p offset, never left of time zero. */
QRectF movedFrame(const QRectF &start, double offset);

/**
 * @brief The neighbour-swap rule of the main track: a clip of @p width dragged
 * by @p offset swaps with its neighbour of @p neighbourWidth on that side when
 * the distance exceeds half the sum of both widths. The answer is the signed
 * distance the drag origin moves (0: no swap). @p hasNeighbour false: no swap.
 */
double swapDistance(double offset, double width, double neighbourWidth, bool hasNeighbour);

/**
 * @brief The live frame of a main-track trim of a clip that started as
 * @p start, the pointer @p offset points from its press: the left edge stays
 * where it is on either trim (the clips behind follow the right edge), and at
 * least @p minimum points remain. A left trim narrows the clip as the pointer
 * goes right.
 */
QRectF mainTrimFrame(const QRectF &start, double offset, DragKind kind, double minimum);

/**
 * @brief The time a main-track trim of a clip that starts at @p start600 and
 * lasts @p length600 hands the edit class for the released @p frame: a left
 * trim's new start (the width is the new length, ending where the clip ends,
 * so the in-point moves and the clip stays in place), a right trim's new end.
 * The main track has no snap lines. The edit class bounds it.
 */
int64_t releasedMainTrim(const QRectF &frame, int64_t start600, int64_t length600, DragKind kind, double timeScale);

} // namespace QMSnapRules
