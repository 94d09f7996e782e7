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
 * decoders idle), "rss_after_mb" and the decoder pool's "peak_decoders".
 */
class BenchTimeline
{
public:
    static bool timeline(int clips, int files, QJsonObject *result, QString *error);
};
