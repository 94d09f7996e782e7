#pragma once

#include <QJsonObject>
#include <QString>

/**
 * @brief The `scrub` command of ovrin-bench: seeks the editor's player to
 * random times of one clip and times each seek until its picture is shown,
 * against FFmpeg's own accurate seek of the same times in the same process.
 */
class BenchScrub
{
public:
    /** @brief The seed of the times: every run seeks to the same ones. */
    static constexpr unsigned kSeed = 20260060u;

    /**
     * @brief Seeks @p count times. For each time, in turn: the player's seek,
     * from the seekToTime call until the picture of that time is shown
     * (pictureShown), then FFmpeg's: a file opened once, av_seek_frame back to
     * a key frame, the decoder flushed, and decoding until the picture that
     * covers the time. Answers p50 and p95 of both in milliseconds.
     */
    static bool scrub(const QString &mediaPath, int count, QJsonObject *result, QString *error);

    /** @brief The pointer's steps of a drag come this often (milliseconds). */
    static constexpr int kStepMs = 16;
    /** @brief The slider the drags move over: the clip's length across this many points. */
    static constexpr double kSliderPoints = 800.0;

    /**
     * @brief @p drags drags of the player's time at a user's pace, as the
     * playhead or the preview's slider makes them: a fixed-seed path over a
     * slider of kSliderPoints for the clip, a step every kStepMs (scrubToTime),
     * each drag 0.5 to 2 s of steps at 100 to 600 points a second, turning now
     * and then, ending in a release (endScrub). Each step is timed from its
     * call until a picture of it or of a later step is shown (a step replaced
     * before it was made shows nothing of its own), the release until the
     * exact picture of its time is shown; after each release, FFmpeg's
     * accurate seek of the same time in the same process, as scrub() does.
     * Answers p50 and p95 of the first pictures, of the releases and of
     * FFmpeg's seeks in milliseconds.
     */
    static bool scrubDrag(const QString &mediaPath, int drags, QJsonObject *result, QString *error);
};
