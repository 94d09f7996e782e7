#pragma once

#include "Platform/CMTime.h"

#include <QMetaType>
#include <QSize>

/**
 * @brief What an item knows about its source file: the answer of a probe.
 *
 * A plain value copied into every item that has a source. Times are at the
 * engine's timescale (600). An item whose file could not be probed holds an
 * answer with valid false and every other field at its default.
 */
struct QMAVAssetInfo
{
    bool valid = false;
    /** @brief Length of the source at normal speed; zero for stills and when unknown. */
    CMTime duration = CMTimeMake(0, kEngineTimescale);
    bool hasVideo = false;
    bool hasAudio = false;
    /** @brief A picture file (PNG, JPEG, GIF, HEIC…), not a clip. */
    bool isStill = false;
    /** @brief Stored picture size in pixels, before rotation; empty for sound-only files. */
    QSize naturalSize;
    /** @brief Clockwise turn that shows the picture upright: 0, 90, 180 or 270. */
    int rotationDegrees = 0;

    friend bool operator==(const QMAVAssetInfo &a, const QMAVAssetInfo &b)
    {
        return a.valid == b.valid && a.duration == b.duration && a.hasVideo == b.hasVideo
            && a.hasAudio == b.hasAudio && a.isStill == b.isStill && a.naturalSize == b.naturalSize
            && a.rotationDegrees == b.rotationDegrees;
    }
    friend bool operator!=(const QMAVAssetInfo &a, const QMAVAssetInfo &b) { return !(a == b); }
};

Q_DECLARE_METATYPE(QMAVAssetInfo)
