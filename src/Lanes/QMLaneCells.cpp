#include "Lanes/QMLaneCells.h"

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Lanes/QMAudioTrackTableCellView.h"
#include "Lanes/QMImageTrackTableCellView.h"
#include "Lanes/QMRowsDropArea.h"
#include "Lanes/QMVideoTrackTableCellView.h"
#include "Lanes/QMWordTrackTableCellView.h"
#include "Timeline/QMTrackView.h"

#include <QPointer>
#include <QScrollArea>

namespace QMLaneCells {

namespace {

/** @brief The reusable cell when it is of class @p Lane, else a new one. */
template<typename Lane>
Lane *laneOfClass(QWidget *reusable, QWidget *parent)
{
    // Exactly that class: a lane of another code never serves.
    if (reusable && reusable->metaObject() == &Lane::staticMetaObject)
        return static_cast<Lane *>(reusable);
    return loadForNib<Lane>(parent);
}

template<typename Lane>
QWidget *configure(Lane *lane, QMTrackView *timeline, const QMTrackModelPtr &track)
{
    lane->setDelegate(timeline);
    lane->setDragController(&timeline->clipDrag());
    lane->setSuperScrollView(timeline->scrollView());
    lane->setTrackType(track->trackType());
    // After an edit the lane keeps the clip views that still show their
    // items where they lie (a drag or a menu may be holding one).
    if (lane->trackItem() == track)
        lane->followTrack();
    else
        lane->setTrackItem(track);
    return lane;
}

} // namespace

void installInto(QMTrackView *trackView)
{
    if (!trackView)
        return;
    const QPointer<QMTrackView> timeline(trackView);
    trackView->setLaneFactory([timeline](QWidget *reusable, const QMTrackModelPtr &track, QWidget *parent) -> QWidget * {
        if (!timeline || !track)
            return nullptr;
        switch (trackCodeFromValue(track->trackType())) {
        case QMAVTrackCode::MainVideo:
            return configure(laneOfClass<QMVideoTrackTableCellView>(reusable, parent), timeline, track);
        case QMAVTrackCode::OverlayPicture:
            return configure(laneOfClass<QMImageTrackTableCellView>(reusable, parent), timeline, track);
        case QMAVTrackCode::Audio:
            return configure(laneOfClass<QMAudioTrackTableCellView>(reusable, parent), timeline, track);
        case QMAVTrackCode::Text:
        case QMAVTrackCode::Filter:
        case QMAVTrackCode::Overlay:
            return configure(laneOfClass<QMWordTrackTableCellView>(reusable, parent), timeline, track);
        default:
            return nullptr;
        }
    });
    QMRowsDropArea::installOn(trackView);
    trackView->reloadData();
}

} // namespace QMLaneCells
