#pragma once

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Platform/CMTime.h"

/**
 * @brief The timeline's geometry as plain functions: where a time lies, what
 * a lane position means to the engine, how wide the content is and how the
 * zoom slider maps to seconds per tick.
 *
 * The unit of the ruler is the tick of 12 points; the zoom `timeScale` is the
 * number of seconds one tick stands for. The table's first column (the track
 * headers) is 64 points wide, so time zero lies at x = 64 in the coordinates
 * of the timeline, its table and its ruler, and at x = 0 in a lane's.
 *
 * Every time here is in seconds; every width and position in points. The
 * functions hold no state and touch no view, so any thread may use them.
 */
class QMTimelineGeometry
{
public:
    QMTimelineGeometry() = delete;

    /** @brief Width of the track-header column, where time zero lies in timeline coordinates. */
    static constexpr double kHeaderWidth = 64.0;
    /** @brief Points of one ruler tick. */
    static constexpr double kTickWidth = 12.0;
    /** @brief A press and release that moved less than this many points (either way) is a click, not a drag. */
    static constexpr double kClickTolerance = 3.0;
    /** @brief The zoom slider's range; timeScale = kZoomSum − slider value. */
    static constexpr double kSliderMinValue = 0.2;
    static constexpr double kSliderMaxValue = 6.0;
    static constexpr double kZoomSum = 6.2;
    /** @brief Seconds per tick of a new timeline and after a project is loaded. */
    static constexpr double kStartTimeScale = 0.45;
    static constexpr double kLoadedTimeScale = 3.1;
    /** @brief The slider distance of one zoom-button step (applied in single precision). */
    static constexpr float kZoomStep = 0.29f;
    /** @brief Room given after the content's end: the content reaches 1.1 times its extent. */
    static constexpr double kContentMargin = 1.1;
    /** @brief Ticks of room kept after a clip that widened the content. */
    static constexpr double kGrowthTicks = 200.0;

    // ---- Time and position ------------------------------------------------------

    /** @brief x of @p seconds in a lane (time zero at 0). */
    static double laneXForTime(double seconds, double timeScale);
    /** @brief x of @p seconds in the timeline, its table and its ruler (time zero at 64). */
    static double timelineXForTime(double seconds, double timeScale);
    /** @brief Seconds at lane position @p x. */
    static double timeForLaneX(double x, double timeScale);
    /** @brief Seconds at timeline position @p x. */
    static double timeForTimelineX(double x, double timeScale);
    /** @brief Width of a clip lasting @p seconds. */
    static double widthForDuration(double seconds, double timeScale);
    /**
     * @brief The engine units (1/600 s) of lane position @p x, not rounded:
     * x / 12 × timeScale × 600. The one conversion of a lane x to engine time;
     * engineTimeForLaneX truncates it, the drop's snapping compares with it.
     */
    static double engineUnitsForLaneX(double x, double timeScale);
    /**
     * @brief The engine time of lane position @p x: engineUnitsForLaneX
     * truncated towards zero, at timescale 600. Non-finite input gives 0.
     */
    static CMTime engineTimeForLaneX(double x, double timeScale);

    /** @brief Origin x of a bar of width @p barWidth whose centre marks @p centreX. */
    static double originXForCentre(double centreX, double barWidth);
    /** @brief Origin x of a bar of width @p barWidth that marks @p seconds (timeline coordinates). */
    static double playheadOriginX(double seconds, double barWidth, double timeScale);

    // ---- Zoom --------------------------------------------------------------------

    /** @brief @p value kept inside the slider's range; NaN gives the range's low end. */
    static double clampSliderValue(double value);
    /** @brief @p timeScale kept inside 0.2 … 6.0; NaN gives the start zoom. */
    static double clampTimeScale(double timeScale);
    /** @brief Seconds per tick for a slider value (kept inside the slider's range). */
    static double timeScaleForSliderValue(double value);
    /** @brief The slider value that shows @p timeScale (kept inside the zoom's range). */
    static double sliderValueForTimeScale(double timeScale);
    /**
     * @brief The slider after one step towards more seconds per tick: value −
     * 0.29 in single precision, not below 0.2.
     */
    static double sliderValueAfterStepDown(double value);
    /** @brief The slider after one step towards fewer seconds per tick: value + 0.29 in single precision, at most 6.0. */
    static double sliderValueAfterStepUp(double value);
    /**
     * @brief Calls per second of the playhead's time observer: ⌈6.2 − timeScale⌉,
     * at least 1. A difference within 1e-9 of a whole number counts as that
     * number, so slider values like 5.0 give 5 and not 6.
     */
    static int observerRate(double timeScale);
    /** @brief The observer's interval, CMTime(1, observerRate). */
    static CMTime observerInterval(double timeScale);

    // ---- Content extent (seconds) and width (points) --------------------------------

    /** @brief Seconds that a lane area @p laneWidth points wide shows. */
    static double timeForLaneWidth(double laneWidth, double timeScale);
    /**
     * @brief Width of the content column for an extent of @p totalTime
     * seconds: totalTime × 1.1 / timeScale × 12 + 64. Every time up to the
     * extent lies inside it at any zoom.
     */
    static double contentWidthForTotalTime(double totalTime, double timeScale);
    /**
     * @brief The extent after a clip ending at @p clipEnd seconds was added:
     * unchanged when it already reaches clipEnd + 200 ticks, else exactly that.
     */
    static double totalTimeGrownForClipEnd(double totalTime, double clipEnd, double timeScale);

    /** @brief A timeline row's height by its track's code: 32 for sound, texts, filters and overlays, 48 for pictures over the video, 62 for the main track and any other code. */
    static int rowHeight(QMAVTrackCode code);

    /** @brief Room kept on the left of a clip scrolled into view, in points. */
    static constexpr double kRevealMargin = 24.0;
    /**
     * @brief The scroll (lane x at the view's left edge) that shows a clip
     * from @p startSeconds to @p endSeconds in a view @p laneWidth points
     * wide now scrolled to @p scroll: the whole clip with kRevealMargin on
     * either side when it fits, else its start; a clip already in view keeps
     * the scroll. Never before 0.
     */
    static double scrollToReveal(double scroll, double laneWidth, double startSeconds, double endSeconds,
                                 double timeScale);

    /** @brief What makes the timeline work its content out again. */
    enum class ContentChange {
        Resize, ///< the view changed size: the width is kept, never narrower than the visible lanes
        Reload, ///< the rows were rebuilt: the extent reaches the latest end when it lay past it
        Zoom,   ///< another zoom: the extent reaches the latest end, the width follows the zoom
        Grow,   ///< a clip was added, dropped or edited: an end past the extent gets 200 ticks of room after it
        Fit,    ///< the zoom balance, a new rate: the larger of the visible whole seconds and the latest end
    };
    /** @brief The content: its extent in seconds and the content column's width in points. */
    struct Content
    {
        double totalTime = 0.0;
        double width = 0.0;
    };
    /**
     * @brief The one rule of the content: @p now after @p change, where @p end
     * is the latest end of the project (for Grow: of the clip) in seconds and
     * @p laneWidth the width of the visible lanes. A change that moves the
     * extent sets the width to contentWidthForTotalTime; Resize and a Reload
     * or Grow that moves nothing keep it. In every case the width is at least
     * @p laneWidth, and where the visible lanes decide it the extent is what
     * they show. An end that is not a finite number of seconds counts as none.
     */
    static Content contentAfter(ContentChange change, Content now, double end, double laneWidth, double timeScale);
};
