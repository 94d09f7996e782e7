#pragma once

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Timeline/Project/QMTimelineEdits.h"
#include "Timeline/Project/QMTrackManager.h"

// The project's shared objects, as the tests reach them.
inline QMTrackManager &manager()
{
    return QMTrackManager::trackManager();
}

inline QMTimelineEdits &edits()
{
    return QMTrackManager::trackManager().edits();
}

inline QMAVBuilder &builder()
{
    return QMAVBuilder::sharedInstance();
}
