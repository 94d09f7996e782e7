#include "Timeline/QMTimelineObserver.h"

#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Timeline/QMLaneRefusal.h"
#include "Timeline/QMTrackView.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTrackManager.h"
#include "Controls/QMDeleteFileWindow.h"

namespace {

QMTrackManager &observerManager()
{
    return QMTrackManager::trackManager();
}

QMTimelineEdits &observerEdits()
{
    return QMTrackManager::trackManager().edits();
}

} // namespace

QMTimelineObserver::QMTimelineObserver(QMTrackView &timeline)
    : QObject(&timeline)
    , m_timeline(timeline)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::OpenFileRelaodTrackView,
                       [this](const Notification &) { m_timeline.openFileReloadTrack(); });
    center.addObserver(this, NotificationNames::NotificationLangrageChange,
                       [this](const Notification &) { m_timeline.langrageChange(); });
    center.addObserver(this, NotificationNames::NotificationAddToTrack,
                       [this](const Notification &n) { addToTrack(n); });
    // The panels' speed, reset and cancel go through the edit class, which
    // re-packs the code and lays the main track out again; the rows follow its
    // edited() (QMTimelineRows), so the panels' reload notices ask nothing here.
    // A separated sound is placed by the edit that separates it, before its
    // notice is posted.

    // Every add of a library, called or posted, is followed from its answer.
    connect(&observerManager().commands(), &QMTimelineCommands::addAnswered, this, &QMTimelineObserver::followAnswer);
    // A copy of a clip no template made is refused, and the user is told why.
    connect(&observerManager().commands(), &QMTimelineCommands::copyAnswered, this, [this](const QMEditResult &copied) {
        if (const QString text = QMLaneRefusal::refusedCopyText(copied); !text.isEmpty())
            m_timeline.showNotice(text);
    });
    // Every paste, from a lane's menu, the main menu or its key, makes room for its clip and shows it.
    connect(&observerManager().commands(), &QMTimelineCommands::pasted, this, &QMTimelineObserver::followAdd);
    // A delete that left no clip puts the playheads back to time zero.
    connect(&observerManager().commands(), &QMTimelineCommands::deleteSettled, this, [this](bool clipsLeft) {
        if (!clipsLeft)
            m_timeline.setPlayheadTime(0.0f);
    });
}

QMTimelineObserver::~QMTimelineObserver()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void QMTimelineObserver::addToTrack(const Notification &notification)
{
    observerManager().commands().addResource(notification.userInfo);
}

void QMTimelineObserver::followAnswer(const QMEditResult &added, const QVariantMap &request)
{
    if (added)
        followAdd(added);
    else if (added.cause() == QMEditResult::Cause::MissingFile)
        QMDeleteFileWindow::showForPath(&m_timeline, added.path());
    else if (const QString text = QMLaneRefusal::refusedAddText(added, request); !text.isEmpty())
        m_timeline.showNotice(text);
}

void QMTimelineObserver::followAdd(const QMEditResult &added)
{
    if (!added.item())
        return;
    // Room for the end of the new clip's track.
    const QMTrackModelPtr track = observerEdits().trackOf(added.item());
    if (track && !track->trackItems().isEmpty() && track->trackItems().last()) {
        const QMAVBaseItemPtr last = track->trackItems().last();
        m_timeline.zoom().growForClipEnd(CMTimeGetSeconds(last->startTime())
                                         + CMTimeGetSeconds(last->insertRange().duration));
    }
    m_timeline.revealItem(added.item());
}
