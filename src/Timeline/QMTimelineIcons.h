#pragma once

#include "Engine/AVEditor/QMAVTrackCode.h"

#include <QPixmap>
#include <QString>

/**
 * @brief The small images of the timeline: track-kind icons, the mute
 * button's speaker, the zoom buttons and the zoom slider's knob.
 *
 * An image of the same name in the resource folder (ResourceFolder::imageNamed)
 * is used when there is one; otherwise the image is drawn here, so the
 * timeline looks complete without image files. Names: "trackNameVideo",
 * "trackNameSound", "trackNameText", "trackNameFilters", "trackNameOverlay",
 * "trackSoundlockopen", "trackSoundlockopenHover", "trackSoundlockclose",
 * "trackZoomOut", "trackZoomOutHover", "trackZoomIn", "trackZoomInHover",
 * "trackZoomDot", and the edit bar's "trackEdit", "trackSplit", "trackDelete",
 * "trackCrop", "trackGauss", "trackDrag", "trackExport", "trackCancel",
 * "trackRecover", each also as "…Hover". An unknown name gives a null pixmap. Main thread only.
 */
class QMTimelineIcons
{
public:
    QMTimelineIcons() = delete;

    static QPixmap image(const QString &name);
    /** @brief The icon name of a track kind (1–6); empty for any other code. */
    static QString trackKindImageName(QMAVTrackCode trackCode);
};
