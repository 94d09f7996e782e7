#pragma once

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Project/QMClipDragEdit.h"
#include "Project/QMClipFactory.h"
#include "Project/QMProjectFile.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"

#include <QByteArray>

// The project's shared objects, as the tests reach them.
inline QMTrackManager &manager()
{
    return QMTrackManager::trackManager();
}

inline QMTimelineEdits &edits()
{
    return QMTrackManager::trackManager().edits();
}

inline QMClipDragEdit &clipDrag()
{
    return QMTrackManager::trackManager().clipDrag();
}

inline QMAVBuilder &builder()
{
    return QMAVBuilder::sharedInstance();
}

// The project's archive as a save would write it: equal archives, equal projects.
inline QByteArray projectArchive()
{
    return QMProjectFile::encode(builder().preViewRatio(), manager().tracklists());
}

// The add of a library: the clip made of the media file @p path, placed on a track of @p code.
inline QMEditResult placeMedia(const QString &path, QMAVTrackCode code)
{
    return edits().placeMedia(QMClipFactory::makeMediaItem(path, code), code);
}

// The add of a library: the clip of template @p index, placed on a track of @p code.
inline QMEditResult placeTemplate(qint64 index, QMAVTrackCode code)
{
    return edits().placeTemplate(QMClipFactory::makeTemplateItem(index, code), code);
}
