#include "Lanes/QMLaneCells.h"

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Lanes/QMVideoTrackTableCellView.h"
#include "Timeline/QMTrackView.h"

#include <QPointer>
#include <QScrollArea>

namespace QMLaneCells {

void installInto(QMTrackView *trackView)
{
    if (!trackView)
        return;
    const QPointer<QMTrackView> timeline(trackView);
    trackView->setLaneFactory([timeline](QWidget *reusable, const QMTrackModelPtr &track, QWidget *parent) -> QWidget * {
        if (!timeline || !track || trackCodeFromValue(track->trackType()) != QMAVTrackCode::MainVideo)
            return nullptr;
        auto *lane = qobject_cast<QMVideoTrackTableCellView *>(reusable);
        if (!lane)
            lane = loadForNib<QMVideoTrackTableCellView>(parent);
        lane->setDelegate(timeline.data());
        lane->setSuperScrollView(timeline->scrollView());
        lane->setTrackType(track->trackType());
        // After an edit the lane keeps the clip views that still show their
        // items where they lie (a drag or a menu may be holding one).
        if (lane->trackItem() == track)
            lane->followTrack();
        else
            lane->setTrackItem(track);
        return lane;
    });
    trackView->reloadData();
}

} // namespace QMLaneCells
