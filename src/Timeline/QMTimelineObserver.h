#pragma once

#include "Project/QMEditResult.h"

#include <QObject>

class QMTrackView;
struct Notification;

/**
 * @brief What the timeline does when the program tells it something: it
 * listens to the notification center and the commands, and has the commands
 * act and the timeline (QMTrackView) follow; the timeline follows the edit
 * class's edits itself.
 *
 * - "NotificationAddToTrack": the commands add the resource; every
 *   library's add comes this one way. Every add's answer
 *   (QMTimelineCommands::addAnswered) is followed: a done add gets room and is scrolled into
 *   view, a gone file opens the missing-file dialog, another refusal is told
 *   over the rows (QMLaneRefusal).
 * - "OpenFileRelaodTrackView", "NotificationLangrageChange": the zoom, the
 *   texts and the rows follow. (The panels' "KNotificationEditReloadVideo"
 *   and "KNotificationEditReloadAudio" ask nothing of the timeline: its rows
 *   follow the edit class's edited(), which the panels' changes emit.)
 * - A delete that left no clip puts the playheads at time zero.
 *
 * Made by the timeline; main thread only.
 */
class QMTimelineObserver : public QObject
{
public:
    explicit QMTimelineObserver(QMTrackView &timeline);
    ~QMTimelineObserver() override;

    /** @brief After a done add or paste: room for the new clip, which scrolls into view. */
    void followAdd(const QMEditResult &added);

private:
    void addToTrack(const Notification &notification);
    /** The commands answered an add: the placed clip shown, a gone file asked about, a refusal said. */
    void followAnswer(const QMEditResult &added, const QVariantMap &request);

    QMTrackView &m_timeline;
};
