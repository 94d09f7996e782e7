#pragma once

#include <QJsonObject>
#include <QString>

/**
 * @brief The `timeline` command of ovrin-bench: what opening a long timeline
 * costs while its strips fill.
 *
 * It makes FILES short videos with sound (ffmpeg), a project of CLIPS clips of
 * 1 s on the main track taking the files in turn, and opens it in the editor's
 * main window (offscreen) with an empty thumbnail folder. It waits until every
 * clip in the timeline's view shows a picture in each tile of its strip, then
 * lets the engine go idle, and answers "clips", "files", "visible_clips",
 * "visible_tiles", "strips_ms" (from the opening until the last visible tile
 * had its picture), "open_ms" (of that, until the project was open),
 * "peak_rss_mb" (the process's high-water mark),
 * "threads_after" (the process's threads once the strips are done and the
 * decoders idle), "rss_after_mb", the decoder pool's "peak_decoders" and
 * "close_ms" (the window and its views closed and destroyed).
 *
 * everyKind() measures the same for a project of every kind of item, each
 * kItemSeconds long: kMainClips main clips back to back, every other one a
 * still picture and every third one with a transition, and, spread over the
 * same length, picture layers, sounds, titles, filters and overlays. With
 * @p longTitles one title in ten holds a text of kLongTitleBytes. @p times
 * (1 to kMostTimes) multiplies every count, the transitions' too (4: 9,900
 * items), the project as long as the main track then is.
 */
class BenchTimeline
{
public:
    static constexpr double kItemSeconds = 0.5;
    static constexpr int kMainClips = 600;
    static constexpr int kTransitions = 200;
    static constexpr int kPictureLayers = 300;
    static constexpr int kSounds = 75;
    static constexpr int kTitles = 600;
    static constexpr int kFilters = 600;
    static constexpr int kOverlays = 300;
    static constexpr int kLongTitleBytes = 324 * 1024;
    static constexpr int kEveryKindVideos = 2;
    static constexpr int kEveryKindPictures = 4;
    static constexpr int kEveryKindSounds = 3;
    static constexpr int kMostTimes = 8;

    static bool timeline(int clips, int files, QJsonObject *result, QString *error);
    static bool everyKind(bool longTitles, int times, QJsonObject *result, QString *error);

private:
    static bool openAndMeasure(const QString &project, QJsonObject *result, QString *error);
};
