/*
 * Times timeline edits with the real QMTrackView shown, from the call until the views are up to
 * date. The tracks from BenchEdit::makeTracks are loaded after the view is shown, and the start-up
 * zoom is awaited. A fixed-seed random series of moves, trims, splits and deletes then goes
 * through the drag controller and the edit class. Off the main track, a move or trim is a drag:
 * its start is timed apart, and its release is timed as the edit. The views' consistency is
 * checked after every 25 completed steps and at the end, and any fault fails the call.
 */
#include "BenchEditWindow.h"

#include "BenchEdit.h"

#include "Widgets/QMNibView.h"
#include "Lanes/QMLaneCells.h"
#include "Timeline/QMTrackView.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// A fixed seed makes the same ITEMS and steps repeat the same series on every run; it is reported
// as "seed".
constexpr unsigned kSeed = 58;

CMTime engineTime(int64_t value)
{
    return CMTimeMake(value, kEngineTimescale);
}

// Takes the nearest rank by rounding p*(n-1). With 10 values, 0.95 gives 8.55+0.5 = 9.05, which is
// index 9 (the maximum), and 0.5 gives index 5. The copy keeps the caller's order.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// The views are up to date: the posted layouts done and nothing left in the queue.
void settle()
{
    // Posted layout requests are sent first so geometry is current, and then the remaining events
    // run without user input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

bool BenchEditWindow::edit(int items, int steps, QJsonObject *result, QString *error)
{
    QMTrackManager &manager = QMTrackManager::trackManager();
    manager.openNewProjectWithRatioType(0);
    QMTimelineEdits &edits = manager.edits();
    QMClipDragEdit &drags = manager.clipDrag();

    const QList<QMAVTrackCode> freeCodes{QMAVTrackCode::OverlayPicture, QMAVTrackCode::Text, QMAVTrackCode::Filter,
                                         QMAVTrackCode::Overlay, QMAVTrackCode::Audio};
    // Each free track starts with at least two clips.
    const QList<QMTrackModelPtr> tracks = BenchEdit::makeTracks(items, freeCodes, 2);

    // The unique_ptr destroys the view on every return path.
    auto timeline = std::unique_ptr<QMTrackView>(loadForNib<QMTrackView>(nullptr));
    QMLaneCells::installInto(timeline.get());
    timeline->resize(1400, 420);
    timeline->show();
    edits.replaceTracks(tracks);
    // The window settles first: its start-up zoom step runs 0.3 s after it was made.
    const double startScale = timeline->timeScale();
    // Waits up to 2 s for timeScale to leave its first value; if it never does, the run goes on
    // once the deadline passes.
    QDeadlineTimer zoomed(2000);
    while (!zoomed.hasExpired() && timeline->timeScale() == startScale)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    settle();
    if (const QStringList faults = timeline->consistencyFaults(); !faults.isEmpty()) {
        *error = QStringLiteral("the generated timeline is not consistent: %1").arg(faults.first());
        return false;
    }

    std::mt19937 random(kSeed);
    // Picks uniformly in [0, count-1], so count must be at least 1.
    const auto pick = [&](qsizetype count) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, count - 1)(random)); };
    const auto track = [&](QMAVTrackCode code) -> QMTrackModelPtr {
        // The first track of the code that holds clips.
        for (const QMTrackModelPtr &t : manager.tracklists())
            if (t && t->trackCode() == code && !t->trackItems().isEmpty())
                return t;
        return nullptr;
    };

    std::map<QString, std::vector<double>> timings;
    std::map<QString, std::vector<double>> calls;
    std::vector<double> starts;
    std::vector<double> all;
    int done = 0;
    // Allows up to 20 tries per requested step, because skipped tries do not count; "steps"
    // reports done, which can end below steps.
    for (int step = 0; step < steps * 20 && done < steps; ++step) {
        // Kinds 0 to 7 are split so that even kinds act on the main track and odd kinds on a
        // random free code. kind/2 chooses move, trim, split or delete, each with a quarter of the
        // tries.
        const int kind = int(pick(8));
        const bool onMain = kind % 2 == 0;
        const QMAVTrackCode code = onMain ? QMAVTrackCode::MainVideo : freeCodes.at(pick(freeCodes.size()));
        const QMTrackModelPtr t = track(code);
        // A try on a track with fewer than three clips is skipped without counting.
        if (!t || t->trackItems().size() < 3)
            continue;
        const QMAVBaseItemPtr item = t->trackItems().at(pick(t->trackItems().size()));
        // Times are converted to scale 600, so the tick arithmetic below (600 ticks = 1 s) holds
        // whatever the item's own scale is.
        const int64_t begin = item->startTime().convertScale(600).value;
        const int64_t end = item->endTime().convertScale(600).value;
        QString name;
        // A drag off the main track starts (the lift) with the press and makes its edit at the release.
        std::function<bool()> start;
        std::function<bool()> call;
        switch (kind / 2) {
        case 0: // move
            if (onMain) {
                name = QStringLiteral("move_main");
                const qsizetype to = pick(t->trackItems().size());
                // moveMain is wrapped between beginDrag and endDrag. The step is done only if the
                // end of the drag and the move both succeed.
                call = [&, item, to] {
                    if (!drags.beginDrag(item))
                        return false;
                    const bool moved = edits.moveMain(item, to).isDone();
                    return drags.endDrag().isDone() && moved;
                };
            } else {
                name = QStringLiteral("move_free");
                // Picks a target within ±2000 ticks of the clip's start, clamped at 0: a start of
                // 1000 with a draw of 0 gives -1000, which becomes 0.
                const int64_t to = std::max<int64_t>(0, begin + (int64_t(pick(4001)) - 2000));
                start = [&, item] { return drags.beginDrag(item).isDone(); };
                call = [&, to] { return drags.finishDrag(QMClipDragEdit::Release::Move, engineTime(to)).isDone(); };
            }
            break;
        case 1: { // trim
            name = onMain ? QStringLiteral("trim_main") : QStringLiteral("trim_free");
            // The new end is drawn within ±600 ticks of the current end and then passed through
            // trimEndWithinLimits.
            const int64_t to = QMTimelineEdits::trimEndWithinLimits(item, end + (int64_t(pick(1201)) - 600));
            if (onMain)
                call = [&, item, to] { return edits.trimEnd(item, engineTime(to)).isDone(); };
            else
                {
                    start = [&, item] { return drags.beginDrag(item).isDone(); };
                    call = [&, to] { return drags.finishDrag(QMClipDragEdit::Release::TrimEnd, engineTime(to)).isDone(); };
                }
            break;
        }
        case 2: // split
            // Clips shorter than 1200 ticks are skipped, so a split 600 ticks in leaves at least
            // 600 ticks on each side.
            if (end - begin < 1200)
                continue;
            name = onMain ? QStringLiteral("split_main") : QStringLiteral("split_free");
            call = [&, item, begin] { return edits.split(item, engineTime(begin + 600)).isDone(); };
            break;
        default: // delete
            name = onMain ? QStringLiteral("delete_main") : QStringLiteral("delete_free");
            call = [&, item] { return edits.remove(item).isDone(); };
            break;
        }
        QElapsedTimer timer;
        // The lift is timed including its settle. A refused lift skips the step, and its edit is
        // never called.
        if (start) {
            timer.start();
            const bool lifted = start();
            settle();
            if (!lifted)
                continue;
            starts.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        timer.start();
        const bool ok = call();
        const double callMs = double(timer.nsecsElapsed()) / 1e6;
        settle();
        // ms covers the call plus the settle, while callMs covers only the call; the difference is
        // the event loop's share.
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!ok) {
            // A refused edit cancels any drag still open and settles, so the next step starts with
            // no drag in progress.
            drags.cancelDrag();
            settle();
            continue;
        }
        timings[name].push_back(ms);
        calls[name].push_back(callMs);
        all.push_back(ms);
        ++done;
        // The views agree with the project after every step (not timed).
        if (done % 25 == 0) {
            // This check runs only after a completed step, and it is outside both timers.
            if (const QStringList faults = timeline->consistencyFaults(); !faults.isEmpty()) {
                *error = QStringLiteral("step %1 (%2) left the timeline inconsistent: %3").arg(done).arg(name, faults.first());
                return false;
            }
        }
    }
    if (const QStringList faults = timeline->consistencyFaults(); !faults.isEmpty()) {
        *error = QStringLiteral("the timeline is not consistent after the edits: %1").arg(faults.first());
        return false;
    }

    QJsonObject kinds;
    // Each entry was made by a push_back, so max_element has a value; calls holds as many samples
    // per name.
    for (const auto &[name, ms] : timings)
        kinds.insert(name, QJsonObject{{QStringLiteral("count"), double(ms.size())},
                                       {QStringLiteral("p50_ms"), percentile(ms, 0.5)},
                                       {QStringLiteral("call_p50_ms"), percentile(calls[name], 0.5)},
                                       {QStringLiteral("worst_ms"), *std::max_element(ms.begin(), ms.end())}});
    int total = 0;
    for (const QMTrackModelPtr &t : manager.tracklists())
        total += int(t->trackItems().size());
    *result = QJsonObject{{QStringLiteral("items_at_start"), items},
                          {QStringLiteral("items_at_end"), total},
                          {QStringLiteral("steps"), done},
                          {QStringLiteral("seed"), double(kSeed)},
                          {QStringLiteral("p50_ms"), percentile(all, 0.5)},
                          {QStringLiteral("p95_ms"), percentile(all, 0.95)},
                          {QStringLiteral("worst_ms"), all.empty() ? 0.0 : *std::max_element(all.begin(), all.end())},
                          {QStringLiteral("edits"), kinds},
                          {QStringLiteral("drag_start"),
                           QJsonObject{{QStringLiteral("count"), double(starts.size())},
                                       {QStringLiteral("p50_ms"), percentile(starts, 0.5)},
                                       {QStringLiteral("worst_ms"),
                                        starts.empty() ? 0.0 : *std::max_element(starts.begin(), starts.end())}}}};
    return true;
}
