/*
 * Checks the timeline's views against the track model and returns one readable line per mismatch,
 * added to the faults QMTimelineCheck finds in the tracks and the builder. It walks the rows the
 * view and the model have in common. For each row it compares the shown track, the mute button of
 * sound tracks and, for lanes that show clips, each clip view's item, its selected look and its x
 * position.
 */
#include "Timeline/QMTimelineViewCheck.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Widgets/QMCheckHoverButton.h"
#include "Project/QMTimelineCheck.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTrackHeaderView.h"
#include "Timeline/QMTrackLane.h"
#include "Timeline/QMTrackView.h"

#include <cmath>

QStringList QMTimelineViewCheck::faults(const QMTrackView &view)
{
    QStringList found = QMTimelineCheck::faults(QMTrackManager::trackManager().tracklists(), QMAVBuilder::sharedInstance());
    const QList<QMTrackModelPtr> &tracks = QMTrackManager::trackManager().tracklists();
    if (view.numberOfRowsInTableView() != tracks.size())
        found << QStringLiteral("timeline: %1 rows for %2 tracks").arg(view.numberOfRowsInTableView()).arg(tracks.size());
    // Runs over the shorter of the two counts, so a row-count mismatch is reported once above and
    // does not stop the per-row checks.
    for (int r = 0; r < view.numberOfRowsInTableView() && r < tracks.size(); ++r) {
        if (view.trackAtRow(r) != tracks.at(r))
            found << QStringLiteral("timeline row %1 shows another track").arg(r);
        // The mute button is only compared for tracks with a sound track code, and only when the
        // header really is a QMTrackHeaderView.
        if (auto *header = qobject_cast<QMTrackHeaderView *>(view.headerViewAtRow(r));
            header && tracks.at(r) && hasSoundTrackCode(tracks.at(r)->trackCode())
            && (header->musicBtn()->state() == QMCheckHoverButton::On) != tracks.at(r)->Mute())
            found << QStringLiteral("timeline row %1: the mute button differs from the track's Mute").arg(r);
        auto *lane = dynamic_cast<QMTrackLane *>(view.laneViewAtRow(r));
        if (!lane || !tracks.at(r))
            continue;
        const QList<QMTrackClip *> clips = lane->laneClips();
        const QList<QMAVBaseItemPtr> &items = tracks.at(r)->trackItems();
        if (!lane->showsClips())
            continue;
        // When the counts differ, the clips cannot be paired with the items by index, so the
        // per-clip checks are skipped for this lane.
        if (clips.size() != items.size()) {
            found << QStringLiteral("lane %1: %2 clip views for %3 items").arg(r).arg(clips.size()).arg(items.size());
            continue;
        }
        for (qsizetype i = 0; i < clips.size(); ++i) {
            if (clips.at(i)->clipItem() != items.at(i)) {
                found << QStringLiteral("lane %1 clip %2 shows another item").arg(r).arg(i);
                // A clip showing the wrong item skips its selection and position checks, since
                // those would compare against the wrong item.
                continue;
            }
            const bool selected = QMTrackManager::trackManager().commands().isSelected(items.at(i));
            if (clips.at(i)->clipShowsSelected() != selected)
                found << QStringLiteral("lane %1 clip %2: drawn %3, the selection says %4").arg(r).arg(i)
                             .arg(clips.at(i)->clipShowsSelected() ? "selected" : "unselected")
                             .arg(selected ? "selected" : "unselected");
            const double x = QMTimelineGeometry::laneXForTime(CMTimeGetSeconds(items.at(i)->startTime()), view.timeScale());
            // Allows half a pixel of difference. For example, a clip at x 100.3 passes when its
            // start gives 100.0, while one at 101 is reported.
            if (std::abs(clips.at(i)->clipFrame().x() - x) > 0.5)
                found << QStringLiteral("lane %1 clip %2: x %3, its start gives %4").arg(r).arg(i)
                             .arg(clips.at(i)->clipFrame().x()).arg(x);
        }
    }
    return found;
}
