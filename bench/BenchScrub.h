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
};
