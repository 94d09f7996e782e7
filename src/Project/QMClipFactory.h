#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Engine/AVEditor/QMAVTrackCode.h"

#include <QString>

/**
 * @brief The new, unregistered items of the timeline's adds, drops and
 * pastes: a clip of a media file, or of a template of the template store.
 *
 * Making an item changes nothing: the edit class (QMTimelineEdits) places
 * what is made here. A media item probes its file (a file that does not open
 * as media of the track gives no item); a template item reads the template
 * store (QMPlistHelper). Main thread only (the store is).
 */
class QMClipFactory
{
public:
    /**
     * @brief The item of the media file @p path for track @p code (1 main: a
     * photo or a video item; 2 overlay picture: a photo-layer item lasting
     * 4 s or a video-stack item; 3 audio: a sound covering its whole file);
     * null for another code, or when the file does not open as media of that
     * track (a picture needs no video stream, a sound needs sound).
     */
    static QMAVBaseItemPtr makeMediaItem(const QString &path, QMAVTrackCode code);
    /**
     * @brief The item of template @p index of @p code (4 text: a title; 5
     * filter and 6 overlay: lasting 4 s); null for another code or a template
     * the store does not list.
     */
    static QMAVBaseItemPtr makeTemplateItem(qint64 index, QMAVTrackCode code);
};
