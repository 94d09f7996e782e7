/*
 * Carries out every change to the track model and keeps the engine's builder in step with it. Each
 * edit checks its input and returns a refusal that changes nothing, or changes the manager's track
 * list and registers or unregisters items with the builder, then passes through commit. commit
 * renumbers the rows, counts the edit (or marks the open gesture changed), syncs sound IDs and
 * mutes, sets the overlay layer order, lists the clips whose placing changed and emits edited.
 * Gestures group edits: begin snapshots the tracks, commitGesture counts the outermost one once,
 * and rollbackGesture puts its records back.
 */
#include "Project/QMTimelineEdits.h"

#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVItemArchive.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Platform/KeyedArchiver.h"
#include "Project/QMClipSpeed.h"
#include "Project/QMGestureRecords.h"
#include "Project/QMPlacementRules.h"
#include "Project/QMProjectFile.h"
#include "Project/QMSnapRules.h"
#include "Project/QMTrackManager.h"
#include "Project/QMTrackPacking.h"
#include "Utils/NSStringExtension.h"

#include <QSet>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <cmath>
#include <utility>

namespace {

using Refusal = QMEditResult::Refusal;
using Code = QMAVTrackCode;

using QMSnapRules::at600Of;

// The value is in ticks of kEngineTimescale, the same ticks at600Of reads back, so whole-tick
// arithmetic round-trips without rounding.
CMTime time600(int64_t value)
{
    return CMTimeMake(value, kEngineTimescale);
}

// Codes of the clips that are placed by start time and packed into rows; main-track clips are laid
// out by their order instead, so the packing, the gap search and free moves reject them.
bool freeCode(Code code)
{
    return isTimelineTrackCode(code) && code != Code::MainVideo;
}

QMEditResult refuse(Refusal refusal, const QString &reason)
{
    return QMEditResult::refused(refusal, reason);
}

} // namespace

// The gesture records get archiveOfItem as their way of snapshotting an item; the track manager is
// held by reference and must outlive this object.
QMTimelineEdits::QMTimelineEdits(QMTrackManager &manager, QObject *parent)
    : QObject(parent)
    , m_gestures(std::make_unique<QMGestureRecords>(&QMTimelineEdits::archiveOfItem))
    , m_manager(manager)
{
}

QMTimelineEdits::~QMTimelineEdits() = default;

// ---- Reading ---------------------------------------------------------------------------------

const QList<QMTrackModelPtr> &QMTimelineEdits::tracks() const
{
    // Read-only view of the manager's rows; list() below is the writable one that edits change in
    // place.
    return m_manager.tracklists();
}

QList<QMTrackModelPtr> &QMTimelineEdits::list()
{
    // The manager's own list, not a copy: inserts, removals and reassignments here change the
    // project directly.
    return m_manager.m_tracklists;
}

// Writable item list of a track, used when a clip is inserted or removed outside the track's own
// setters.
QList<QMAVBaseItemPtr> &QMTimelineEdits::itemsOf(const QMTrackModelPtr &track)
{
    return track->m_trackItems;
}

QMAVBuilder &QMTimelineEdits::builder() const
{
    return QMAVBuilder::sharedInstance();
}

// The lowest row of that code, or null when the project has none; a null entry in the list is
// skipped.
QMTrackModelPtr QMTimelineEdits::firstTrack(QMAVTrackCode code) const
{
    for (const QMTrackModelPtr &track : tracks()) {
        if (track && track->trackCode() == code)
            return track;
    }
    return nullptr;
}

// A linear scan over every row; null for a null item or one that lies on no track. A load drops
// duplicates, so an item is found in at most one track.
QMTrackModelPtr QMTimelineEdits::trackOf(const QMAVBaseItemPtr &item) const
{
    if (!item)
        return nullptr;
    for (const QMTrackModelPtr &track : tracks()) {
        if (track && track->trackItems().contains(item))
            return track;
    }
    return nullptr;
}

qsizetype QMTimelineEdits::rowOf(const QMTrackModelPtr &track) const
{
    // -1 for a null track or one that is no longer in the list, which is also how callers detect a
    // stale row.
    return track ? tracks().indexOf(track) : -1;
}

// The latest end of any clip on any track; 0 for a project with no clips.
double QMTimelineEdits::projectEndSeconds() const
{
    double end = 0.0;
    for (const QMTrackModelPtr &track : tracks()) {
        if (!track)
            continue;
        for (const QMAVBaseItemPtr &item : track->trackItems()) {
            if (item)
                end = std::max(end, CMTimeGetSeconds(item->endTime()));
        }
    }
    return end;
}

// Walks the rows from the bottom up, so the clips of the lowest overlay picture row come first;
// within a row, in list order. Example: overlay picture rows 1 and 4 give row 4's clips, then row
// 1's.
std::vector<QMAVBaseItemPtr> QMTimelineEdits::layerOrder() const
{
    std::vector<QMAVBaseItemPtr> order;
    const QList<QMTrackModelPtr> &all = tracks();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (!*it || (*it)->trackCode() != Code::OverlayPicture)
            continue;
        for (const QMAVBaseItemPtr &item : (*it)->trackItems())
            order.push_back(item);
    }
    return order;
}

// ---- Common steps ------------------------------------------------------------------------------

QMEditResult QMTimelineEdits::commit(Change change, QMEditResult result)
{
    // A load keeps the rows as the file gives them.
    if (change != Change::Load) {
        // Rows shift after inserts and removals; renumbering gives each track its index again so
        // the rows and the row numbers in results agree.
        QMTrackPacking::renumber(list());
    }
    // An edit done through a gesture counts at the gesture's commit; any
    // other edit made while one is open is an edit of its own. Whatever
    // changed, the track manager compares the project with its file when
    // asked (the changed mark shows while a gesture runs, as each step shows).
    if (change != Change::Load && m_gestures->takesEdit(result.item()))
        m_gestures->markInnermostChanged();
    else if (change != Change::Load)
        ++m_editCount;
    // Runs for a load too, so the manager's changed mark is evaluated again after every commit.
    m_manager.noteEdited();
    // An item's own timing change does not move the main track: this does.
    builder().mainTrackTimingDidChange();
    // Track rows may have moved, so engine track IDs and mutes are matched to them again before
    // the views hear of the edit.
    syncSound();
    builder().setLayerOrder(layerOrder());
    // After a load every item is new to the views.
    if (change == Change::Load)
        m_stamps.clear();
    // The named item is always listed, even when only its settings changed and its placing did
    // not.
    result.setChangedItems(takeChanges(result.item()));
    emit edited(change, result);
    return result;
}

// Compares each placed clip's track, start, length and in-point, in ticks, with the stamps of the
// previous call. A clip is listed when it is named, new, or differs in any of these; clips that
// left the project are simply not carried over. Example: a clip moved from 1200 to 1800 ticks on
// the same track is listed; a clip whose track object only changed row is not.
QList<QMAVBaseItemPtr> QMTimelineEdits::takeChanges(const QMAVBaseItemPtr &named)
{
    QHash<const QMAVBaseItem *, Stamp> stamps;
    stamps.reserve(m_stamps.size() + 1);
    QList<QMAVBaseItemPtr> changed;
    for (const QMTrackModelPtr &track : tracks()) {
        if (!track)
            continue;
        for (const QMAVBaseItemPtr &item : track->trackItems()) {
            if (!item)
                continue;
            const Stamp now{track.get(), at600Of(item->startTime()), at600Of(item->timeRange().duration),
                            at600Of(item->timeRange().start)};
            const auto before = m_stamps.constFind(item.get());
            if (item == named || before == m_stamps.constEnd() || before->track != now.track
                || before->start != now.start || before->length != now.length || before->inPoint != now.inPoint)
                changed.append(item);
            stamps.insert(item.get(), now);
        }
    }
    m_stamps = std::move(stamps);
    return changed;
}

// The main video track gets the main ID; every other track with sound gets, in row order, the next
// ID counting up from the first audio ID. Example: audio tracks in rows 3 and 5 get audio and
// audio + 1. Items carrying a different ID are moved to their track's ID.
void QMTimelineEdits::syncSound()
{
    QSet<QMAVTrackID> muted;
    QSet<QMAVTrackID> known{QMAVTrackIDs::mainVideo};
    QMAVTrackID nextAudio = QMAVTrackIDs::audio;
    for (const QMTrackModelPtr &track : tracks()) {
        if (!track || !hasSoundTrackCode(track->trackCode()))
            continue;
        const QMAVTrackID id = track->trackCode() == Code::MainVideo ? QMAVTrackIDs::mainVideo : nextAudio++;
        known.insert(id);
        for (const QMAVBaseItemPtr &item : track->trackItems()) {
            if (item && item->trackID() != id)
                item->setTrackID(id);
        }
        if (track->Mute())
            muted.insert(id);
    }
    QMAVBuilder &engine = builder();
    // Engine tracks of audio tracks that are gone are unmuted too.
    known.unite(engine.mutedAudioTrackIDs());
    // Only IDs whose engine mute state differs from the wanted one are set, so unchanged tracks
    // are not touched.
    for (const QMAVTrackID id : std::as_const(known)) {
        if (engine.isAudioTrackMuted(id) != muted.contains(id))
            engine.setAudioWithTrackId_isMuted(id, muted.contains(id));
    }
}

// Records the mute of each track of the code by its position among tracks of that code, runs the
// step (which may rebuild those tracks), then applies the mutes again by position. Extra tracks
// after the step are left unmuted. Example: mutes [off, on, off] before, two tracks after: the
// second is muted.
template <typename Step>
auto QMTimelineEdits::keepingMutes(QMAVTrackCode code, Step step)
{
    QList<bool> mutes;
    for (const QMTrackModelPtr &track : tracks()) {
        if (track && track->trackCode() == code)
            mutes.append(track->Mute());
    }
    auto answer = step();
    qsizetype n = 0;
    for (const QMTrackModelPtr &track : tracks()) {
        if (track && track->trackCode() == code) {
            track->setMute(n < mutes.size() && mutes.at(n));
            ++n;
        }
    }
    return answer;
}

// Both output pointers may be null. On success the answer is done(item, row), which many edits
// return unchanged as their own result.
QMEditResult QMTimelineEdits::checkItem(const QMAVBaseItemPtr &item, QMTrackModelPtr *track, qsizetype *index) const
{
    if (!item)
        return refuse(Refusal::UnknownItem, QStringLiteral("no item"));
    const QMTrackModelPtr owner = trackOf(item);
    if (!owner)
        return refuse(Refusal::UnknownItem, QStringLiteral("the item lies on no track of the project"));
    if (track)
        *track = owner;
    if (index)
        *index = owner->trackItems().indexOf(item);
    return QMEditResult::done(item, rowOf(owner));
}

// The index is clamped into the list, so -1 inserts first and a large index appends. The builder
// learns of the item before commit, so the commit's sound sync and layer order include it.
QMEditResult QMTimelineEdits::insertNew(const QMAVBaseItemPtr &item, const QMTrackModelPtr &track, qsizetype index,
                                        Change change)
{
    QList<QMAVBaseItemPtr> &items = itemsOf(track);
    items.insert(std::clamp<qsizetype>(index, 0, items.size()), item);
    builder().addAsset(item);
    // A gap just too short for the clip (a title's 0.01 s offset, a slowed
    // clip's sound): overlapping clips never share a track.
    if (freeCode(item->trackCode()) && QMTrackPacking::overlapsAny(item, items))
        repackCode(item->trackCode());
    return commit(change, QMEditResult::done(item, rowOf(trackOf(item))));
}

void QMTimelineEdits::repackCode(QMAVTrackCode code)
{
    // The packing makes the tracks anew; each row keeps its mute.
    if (freeCode(code))
        keepingMutes(code, [&] { return QMTrackPacking::repack(list(), code); });
}

// ---- Placing -------------------------------------------------------------------------------------

QMEditResult QMTimelineEdits::placeMedia(const QMAVBaseItemPtr &item, QMAVTrackCode code)
{
    // Refusals come in a fixed order: a wrong code before a missing track, then a null item, then
    // an item that does not match the code.
    const QMTrackModelPtr track = firstTrack(code);
    if (code != Code::MainVideo && code != Code::OverlayPicture && code != Code::Audio)
        return refuse(Refusal::WrongTrackCode, QStringLiteral("media goes on the main, overlay picture or audio track"));
    if (!track)
        return refuse(Refusal::UnknownTrack, QStringLiteral("the project has no track of code %1").arg(int(code)));
    if (!item)
        return refuse(Refusal::BadMedia, QStringLiteral("the file does not open as media of track code %1").arg(int(code)));
    if (item->trackCode() != code)
        return refuse(Refusal::WrongTrackCode, QStringLiteral("the item does not belong on track code %1").arg(int(code)));
    if (code == Code::MainVideo)
        return placeMain(item);
    // A still image asks for a gap as long as a template's; other media ask for one as long as
    // their asset, passed through float. Example: an asset of 4 s looks for a gap of at least 4 s.
    const bool image = NSStringExtension::isImageType(item->assetUrl().toLocalFile());
    const double threshold = image ? kTemplateGapSeconds : double(float(CMTimeGetSeconds(item->asset().duration)));
    return placeInGap(item, threshold);
}

QMEditResult QMTimelineEdits::placeTemplate(const QMAVBaseItemPtr &item, QMAVTrackCode code)
{
    if (code != Code::Text && code != Code::Filter && code != Code::Overlay)
        return refuse(Refusal::WrongTrackCode, QStringLiteral("templates of code %1 make no clip").arg(int(code)));
    if (!item)
        return refuse(Refusal::BadMedia, QStringLiteral("no template of code %1").arg(int(code)));
    if (item->trackCode() != code)
        return refuse(Refusal::WrongTrackCode, QStringLiteral("the item does not belong on track code %1").arg(int(code)));
    // A text starts kTextStartOffsetAt600 ticks after the clip before its gap; with makeTrack true
    // a project without a track of the code gets one.
    return placeInGap(item, kTemplateGapSeconds, code == Code::Text ? time600(kTextStartOffsetAt600) : kCMTimeZero, true);
}

QMEditResult QMTimelineEdits::placeMain(const QMAVBaseItemPtr &item, qsizetype index)
{
    if (!item || item->isRegistered() || trackOf(item))
        return refuse(Refusal::UnknownItem, QStringLiteral("only a new item can be placed"));
    if (item->trackCode() != Code::MainVideo)
        return refuse(Refusal::WrongTrackCode, QStringLiteral("the item does not belong on the main track"));
    const QMTrackModelPtr track = firstTrack(Code::MainVideo);
    if (!track)
        return refuse(Refusal::UnknownTrack, QStringLiteral("the project has no main track"));
    const QList<QMAVBaseItemPtr> &items = track->trackItems();
    // An index outside 0 to the item count appends at the end.
    if (index < 0 || index > items.size())
        index = items.size();
    // The builder puts a main item before the first one ending after its start.
    const CMTime start = index == 0 ? kCMTimeZero : items.at(index - 1)->endTime();
    if (!item->setStartTime(start))
        return refuse(Refusal::TimeOutside, QStringLiteral("the start is no usable time"));
    return insertNew(item, track, index, Change::Place);
}

QMEditResult QMTimelineEdits::placeInGap(const QMAVBaseItemPtr &item, double thresholdSeconds, CMTime startOffset,
                                         bool makeTrack)
{
    if (!item || item->isRegistered() || trackOf(item))
        return refuse(Refusal::UnknownItem, QStringLiteral("only a new item can be placed"));
    const Code code = item->trackCode();
    if (!freeCode(code))
        return refuse(Refusal::WrongTrackCode, QStringLiteral("the gap search places clips off the main track only"));
    // A non-finite gap length, an invalid offset or a negative one is refused before anything
    // changes.
    if (!std::isfinite(thresholdSeconds) || !startOffset.isValid() || at600Of(startOffset) < 0)
        return refuse(Refusal::TimeOutside, QStringLiteral("the gap or the offset is no usable time"));
    QMTrackModelPtr track = firstTrack(code);
    if (!track && !makeTrack)
        return refuse(Refusal::UnknownTrack, QStringLiteral("the project has no track of code %1").arg(int(code)));
    // With no track yet, an empty gap place is used, and with no previous clip the start is 0.
    const QMPlacementRules::GapPlace place = track ? QMPlacementRules::gapSearch(track->trackItems(), thresholdSeconds) : QMPlacementRules::GapPlace{};
    // Example: the previous clip ends at 1800 ticks and a text offset is added, so the text starts
    // at 1800 plus the offset; other codes pass a zero offset.
    const CMTime start = place.previous ? time600(at600Of(place.previous->endTime()) + at600Of(startOffset)) : kCMTimeZero;
    if (!item->setStartTime(start))
        return refuse(Refusal::TimeOutside, QStringLiteral("the start is no usable time"));
    // The start is set before the track is made, so a refused start never leaves an empty track
    // behind. A new track goes to row 1, just below the main track, or to row 0 in an empty list.
    if (!track) {
        track = std::make_shared<QMTrackModel>(code, 1);
        list().insert(std::min<qsizetype>(1, list().size()), track);
    }
    return insertNew(item, track, place.index, Change::Place);
}

QMEditResult QMTimelineEdits::placeAt(const QMAVBaseItemPtr &item, CMTime start)
{
    if (!item || item->isRegistered() || trackOf(item))
        return refuse(Refusal::UnknownItem, QStringLiteral("only a new item can be placed"));
    const Code code = item->trackCode();
    if (!freeCode(code))
        return refuse(Refusal::WrongTrackCode, QStringLiteral("free placement is for clips off the main track"));
    if (!start.isValid() || at600Of(start) < 0)
        return refuse(Refusal::TimeOutside, QStringLiteral("a clip cannot start before 0"));
    // As in the gap search, the track is made only once the start is accepted.
    if (!item->setStartTime(start))
        return refuse(Refusal::TimeOutside, QStringLiteral("the start is no usable time"));
    QMTrackModelPtr track = firstTrack(code);
    if (!track) {
        track = std::make_shared<QMTrackModel>(code, 1);
        list().insert(std::min<qsizetype>(1, list().size()), track);
    }
    // Appended wherever it overlaps; repackCode then moves clips into rows so that no two overlap.
    itemsOf(track).append(item);
    builder().addAsset(item);
    repackCode(code);
    return commit(Change::Place, QMEditResult::done(item, rowOf(trackOf(item))));
}

QMEditResult QMTimelineEdits::placeInTrack(const QMAVBaseItemPtr &item, const QMTrackModelPtr &track, CMTime start)
{
    if (!item || item->isRegistered() || trackOf(item))
        return refuse(Refusal::UnknownItem, QStringLiteral("only a new item can be placed"));
    const Code code = item->trackCode();
    if (!freeCode(code))
        return refuse(Refusal::WrongTrackCode, QStringLiteral("a drop on a row is for clips off the main track"));
    // A track that is no longer in the list gives -1 and is refused as unknown.
    const qsizetype row = rowOf(track);
    if (!track || row < 0)
        return refuse(Refusal::UnknownTrack, QStringLiteral("the row dropped on is not in the project"));
    if (track->trackCode() != code)
        return refuse(Refusal::WrongTrackCode,
                      QStringLiteral("a clip of code %1 does not go on a row of code %2").arg(int(code)).arg(int(track->trackCode())));
    if (!start.isValid() || at600Of(start) < 0)
        return refuse(Refusal::TimeOutside, QStringLiteral("a clip cannot start before 0"));
    if (!item->setStartTime(start))
        return refuse(Refusal::TimeOutside, QStringLiteral("the start is no usable time"));
    QMTrackModelPtr target = track;
    // Over a clip of the row, a new track of the same code takes that row and pushes the
    // dropped-on row down by one.
    if (QMTrackPacking::overlapsAny(item, track->trackItems())) {
        target = std::make_shared<QMTrackModel>(code, row);
        list().insert(row, target);
    }
    QList<QMAVBaseItemPtr> &items = itemsOf(target);
    // Among the row's clips by start; a clip starting with another goes after it.
    const auto at = std::upper_bound(items.begin(), items.end(), at600Of(start),
                                     [](int64_t value, const QMAVBaseItemPtr &other) { return value < at600Of(other->startTime()); });
    items.insert(at, item);
    builder().addAsset(item);
    return commit(Change::Place, QMEditResult::done(item, rowOf(target)));
}

QMEditResult QMTimelineEdits::setTransition(const QMAVBaseItemPtr &item, int transitionType)
{
    // The item is first checked to lie on a track, so an unknown item is refused as such before a
    // clip that is not on the main track.
    const auto main = std::dynamic_pointer_cast<QMAVMainItem>(item);
    QMEditResult known = checkItem(item, nullptr, nullptr);
    if (!known)
        return known;
    if (!main)
        return refuse(Refusal::WrongTrackCode, QStringLiteral("only main-track clips have transitions"));
    // Type 0 clears the transition; negative types are refused.
    if (transitionType < 0)
        return refuse(Refusal::NothingToDo, QStringLiteral("no transition %1").arg(transitionType));
    if (main->transitionType() == transitionType)
        return refuse(Refusal::NothingToDo, QStringLiteral("the clip already has transition %1").arg(transitionType));
    main->updateTransitionType(transitionType);
    return commit(Change::Transition, known);
}

// ---- Moving, trimming, splitting, deleting ------------------------------------------------------------

QMEditResult QMTimelineEdits::moveMain(const QMAVBaseItemPtr &item, qsizetype toIndex)
{
    QMTrackModelPtr track;
    qsizetype from = -1;
    QMEditResult known = checkItem(item, &track, &from);
    if (!known)
        return known;
    if (track->trackCode() != Code::MainVideo)
        return refuse(Refusal::WrongTrackCode, QStringLiteral("only main-track clips are moved by position"));
    QList<QMAVBaseItemPtr> &items = itemsOf(track);
    // Only an existing index is accepted; unlike placeMain, an out-of-range position is refused,
    // not appended.
    if (toIndex < 0 || toIndex >= items.size())
        return refuse(Refusal::TimeOutside, QStringLiteral("position %1 lies outside the main track").arg(toIndex));
    if (toIndex == from)
        return refuse(Refusal::NothingToDo, QStringLiteral("the clip is already there"));
    // Neighbour by neighbour, so that the builder's main order follows the model's.
    const qsizetype step = toIndex > from ? 1 : -1;
    // Example: from 1 to 3 exchanges positions 1 and 2, then 2 and 3. Builder positions are looked
    // up again at each step because they need not equal the model's indices.
    for (qsizetype i = from; i != toIndex; i += step) {
        const auto builderIndex = [this](const QMAVBaseItemPtr &of) {
            const auto &main = builder().mainTrackItems();
            return int(std::find(main.begin(), main.end(), of) - main.begin());
        };
        builder().mainTrackExchangeItemAtIndex_withIndex(builderIndex(items.at(i)), builderIndex(items.at(i + step)));
        items.swapItemsAt(i, i + step);
    }
    return commit(Change::Move, known);
}

QMEditResult QMTimelineEdits::moveFree(const QMAVBaseItemPtr &item, CMTime start)
{
    QMTrackModelPtr track;
    QMEditResult known = checkItem(item, &track, nullptr);
    if (!known)
        return known;
    if (!freeCode(track->trackCode()))
        return refuse(Refusal::WrongTrackCode, QStringLiteral("main-track clips are moved by position"));
    if (!start.isValid() || at600Of(start) < 0)
        return refuse(Refusal::TimeOutside, QStringLiteral("a clip cannot start before 0"));
    // Compared in ticks, so a start that differs only below one tick counts as no move.
    if (at600Of(start) == at600Of(item->startTime()))
        return refuse(Refusal::NothingToDo, QStringLiteral("the clip starts there already"));
    // The start is rounded to whole ticks before it is written; the repack may then move the clip
    // to another row, so the result looks its row up again.
    if (!item->updateStartTime(time600(at600Of(start))))
        return refuse(Refusal::TimeOutside, QStringLiteral("the start is no usable time"));
    repackCode(track->trackCode());
    return commit(Change::Move, QMEditResult::done(item, rowOf(trackOf(item))));
}

QMEditResult QMTimelineEdits::trimStart(const QMAVBaseItemPtr &item, CMTime newStart)
{
    QMTrackModelPtr track;
    QMEditResult known = checkItem(item, &track, nullptr);
    if (!known)
        return known;
    if (!newStart.isValid() || at600Of(newStart) < 0)
        return refuse(Refusal::TimeOutside, QStringLiteral("a clip cannot start before 0"));
    const int64_t start = at600Of(item->startTime());
    const int64_t end = at600Of(item->endTime());
    const int64_t wanted = at600Of(newStart);
    // This also rejects a new start at or after the clip's end. Example: end 4200 ticks, wanted
    // 3900 gives 300 ticks and is refused when that is below kShortestClipAt600.
    if (end - wanted < kShortestClipAt600)
        return refuse(Refusal::TooShort, QStringLiteral("the clip would last less than one second"));
    const CMTimeRange range = item->timeRange();
    int64_t inPoint = at600Of(range.start);
    // The in-point moves with the left edge by the same amount. Example: start 1200, in-point 600,
    // wanted 1800 gives in-point 1200; wanted 0 would need in-point -600 and is refused. Sources
    // without timing keep in-point 0.
    if (item->hasTimedSource()) {
        inPoint += wanted - start;
        if (inPoint < 0)
            return refuse(Refusal::TimeOutside, QStringLiteral("the left edge cannot pass the start of the source"));
    } else {
        inPoint = 0;
    }
    // The main track keeps the clip's place: the commit lays the main track out again.
    const std::optional<int64_t> movedStart
        = track->trackCode() != Code::MainVideo ? std::optional<int64_t>(wanted) : std::nullopt;
    return writeTrim(item, track, CMTimeRangeMake(time600(inPoint), time600(end - wanted)), movedStart);
}

QMEditResult QMTimelineEdits::trimEnd(const QMAVBaseItemPtr &item, CMTime newEnd)
{
    QMTrackModelPtr track;
    QMEditResult known = checkItem(item, &track, nullptr);
    if (!known)
        return known;
    if (!newEnd.isValid())
        return refuse(Refusal::TimeOutside, QStringLiteral("no usable end"));
    // The new length is measured from the clip's current start, which a right-edge trim does not
    // move.
    const int64_t length = at600Of(newEnd) - at600Of(item->startTime());
    if (length < kShortestClipAt600)
        return refuse(Refusal::TooShort, QStringLiteral("the clip would last less than one second"));
    const CMTimeRange range = item->timeRange();
    // The source limit applies only when the item reports a valid, positive duration. Example:
    // in-point 600, source 3000, length 2600 ticks: 3200 passes 3000 and is refused.
    if (item->hasTimedSource() && item->duration().isValid() && item->duration().value > 0
        && at600Of(range.start) + length > at600Of(item->duration()))
        return refuse(Refusal::TimeOutside, QStringLiteral("the right edge cannot pass the end of the source"));
    return writeTrim(item, track, CMTimeRangeMake(range.start, time600(length)), std::nullopt);
}

QMEditResult QMTimelineEdits::writeTrim(const QMAVBaseItemPtr &item, const QMTrackModelPtr &track,
                                        const CMTimeRange &trimmed, std::optional<int64_t> startAt600)
{
    // The old range and start are kept so that a failed write puts both back and the edit is all
    // or nothing.
    const CMTimeRange oldRange = item->timeRange();
    const CMTime oldStart = item->startTime();
    // The item may keep less of its source than asked: then nothing changes.
    if (!item->updateTimeRange(trimmed) || at600Of(item->timeRange().duration) != at600Of(trimmed.duration)) {
        item->updateTimeRange(oldRange);
        return refuse(Refusal::TimeOutside, QStringLiteral("the source does not reach that far"));
    }
    if (startAt600 && !item->updateStartTime(time600(*startAt600))) {
        item->updateTimeRange(oldRange);
        item->updateStartTime(oldStart);
        return refuse(Refusal::TimeOutside, QStringLiteral("the start is no usable time"));
    }
    // A trim changes which clips overlap, so the rows of the code are packed again.
    repackCode(track->trackCode());
    return commit(Change::Trim, QMEditResult::done(item, rowOf(trackOf(item))));
}

// Used while dragging: the value is clamped into the allowed range instead of being refused. A
// null item passes it through unchanged.
int64_t QMTimelineEdits::trimStartWithinLimits(const QMAVBaseItemPtr &item, int64_t wanted)
{
    if (!item)
        return wanted;
    const int64_t start = at600Of(item->startTime());
    const int64_t end = at600Of(item->endTime());
    // Never before the source's start, never shorter than one second.
    if (item->hasTimedSource())
        wanted = std::max(wanted, start - at600Of(item->timeRange().start));
    // Example: start 1200, end 4200, in-point 600, wanted 300: the source limit raises it to 600,
    // then it is clamped to at most 4200 minus the shortest length.
    return std::clamp<int64_t>(wanted, 0, std::max<int64_t>(0, end - kShortestClipAt600));
}

int64_t QMTimelineEdits::trimEndWithinLimits(const QMAVBaseItemPtr &item, int64_t wanted)
{
    if (!item)
        return wanted;
    const int64_t start = at600Of(item->startTime());
    // Never past the source's end, never shorter than one second.
    if (item->hasTimedSource() && item->duration().isValid() && item->duration().value > 0)
        wanted = std::min(wanted, start + at600Of(item->duration()) - at600Of(item->timeRange().start));
    // The shortest length is applied last, so it wins over the source limit. Example: start 1200,
    // source 3000, in-point 600: the end is capped at 3600 ticks.
    return std::max(wanted, start + kShortestClipAt600);
}

QMEditResult QMTimelineEdits::split(const QMAVBaseItemPtr &item, CMTime at)
{
    QMTrackModelPtr track;
    qsizetype index = -1;
    QMEditResult known = checkItem(item, &track, &index);
    if (!known)
        return known;
    const int64_t start = at600Of(item->startTime());
    const int64_t end = at600Of(item->endTime());
    const int64_t cut = at600Of(at);
    // Example: a clip from 600 to 3000 ticks accepts cuts from 601 to 2999; a cut at 600 or 3000
    // is refused.
    if (!at.isValid() || !(cut > start && cut < end))
        return refuse(Refusal::TimeOutside, QStringLiteral("the split point lies not strictly inside the clip"));
    const QMAVBaseItemPtr rest = item->copy();
    if (!rest)
        return refuse(Refusal::BadMedia, QStringLiteral("the clip cannot be copied"));
    const CMTimeRange range = item->timeRange();
    const int64_t inPoint = at600Of(range.start);
    // Example: start 600, end 3000, in-point 300, cut 1800: before is 1200; the first piece keeps
    // range (300, 1200), the second starts at 1800 with range (1500, 1200).
    const int64_t before = cut - start;
    // A still or a template has no in-point of its own to move.
    const int64_t restIn = rest->hasTimedSource() ? inPoint + before : 0;
    // The copy is not yet in any track or in the builder, so it takes the plain setters; the
    // placed original takes the update calls.
    rest->setStartTime(time600(cut));
    rest->setTimeRange(CMTimeRangeMake(time600(restIn), time600(end - cut)));
    item->updateTimeRange(CMTimeRangeMake(time600(inPoint), time600(before)));
    // The transition into the next clip stays at the clip's end: on the second piece.
    if (const auto main = std::dynamic_pointer_cast<QMAVMainItem>(item); main && main->transitionType() != 0)
        main->updateTransitionType(0);
    // The second piece goes right after the first, and the result names it, not the original.
    itemsOf(track).insert(index + 1, rest);
    builder().addAsset(rest);
    return commit(Change::Split, QMEditResult::done(rest, rowOf(track)));
}

QMEditResult QMTimelineEdits::remove(const QMAVBaseItemPtr &itemRef)
{
    const QMAVBaseItemPtr item = itemRef; // the caller's reference may be a list element
    QMTrackModelPtr track;
    QMEditResult known = checkItem(item, &track, nullptr);
    if (!known)
        return known;
    const Code code = track->trackCode();
    itemsOf(track).removeOne(item);
    builder().removeAsset(item);
    // Emptied rows of the free codes are tidied away, and the mutes of the remaining rows kept by
    // position.
    if (freeCode(code))
        keepingMutes(code, [&] { return QMTrackPacking::tidyAfterDeletion(list(), track); });
    // Row -1: the removed item lies on no track any more.
    return commit(Change::Remove, QMEditResult::done(item, -1));
}

QMEditResult QMTimelineEdits::detachAudio(const QMAVBaseItemPtr &item)
{
    QMEditResult known = checkItem(item, nullptr, nullptr);
    if (!known)
        return known;
    const auto video = std::dynamic_pointer_cast<QMAVVideoItem>(item);
    if (!video)
        return refuse(Refusal::WrongTrackCode, QStringLiteral("only main-track videos have sound to detach"));
    // A video whose sound was separated already, or which has none, is refused before anything is
    // made.
    if (video->isSeparatedAudio() || !video->containAudio())
        return refuse(Refusal::NothingToDo, QStringLiteral("the clip has no sound left to detach"));
    // The audio track is checked before separateAudio runs, so the video is not separated when
    // there is nowhere to put the sound.
    const QMTrackModelPtr audioTrack = firstTrack(Code::Audio);
    if (!audioTrack)
        return refuse(Refusal::UnknownTrack, QStringLiteral("the project has no audio track"));
    const std::shared_ptr<QMAVAudioItem> audio = video->separateAudio();
    if (!audio)
        return refuse(Refusal::NothingToDo, QStringLiteral("the clip has no sound left to detach"));
    // The gap search asks for a gap as long as the sound's asset, passed through float as
    // placeMedia does; the sound starts right at the previous clip's end, with no offset.
    const double length = double(float(CMTimeGetSeconds(audio->asset().duration)));
    const QMPlacementRules::GapPlace place = QMPlacementRules::gapSearch(audioTrack->trackItems(), length);
    audio->setStartTime(place.previous ? place.previous->endTime() : kCMTimeZero);
    return insertNew(audio, audioTrack, place.index, Change::DetachAudio);
}

QMEditResult QMTimelineEdits::setSpeed(const QMAVBaseItemPtr &item, double speed)
{
    QMTrackModelPtr track;
    QMEditResult known = checkItem(item, &track, nullptr);
    if (!known)
        return known;
    // An exact comparison: only the very same speed is NothingToDo.
    if (speed == item->speed())
        return refuse(Refusal::NothingToDo, QStringLiteral("the clip plays at %1 already").arg(speed));
    // The speed is checked against the clip's current duration and speed first; the item may still
    // refuse the update, and both cases give the same refusal.
    if (!QMClipSpeed::accepts(speed, item->timeRange().duration.value, item->speed()) || !item->updateSpeed(speed))
        return refuse(Refusal::TimeOutside,
                      QStringLiteral("speed %1 is outside %2–%3 or leaves the clip shorter than a frame")
                          .arg(speed)
                          .arg(QMClipSpeed::kMinimum)
                          .arg(QMClipSpeed::kMaximum));
    // Speed changes a clip's length, so overlaps are resolved by repacking.
    repackCode(track->trackCode());
    return commit(Change::Speed, QMEditResult::done(item, rowOf(trackOf(item))));
}

QMEditResult QMTimelineEdits::setItemMuted(const QMAVBaseItemPtr &item, bool muted)
{
    QMEditResult known = checkItem(item, nullptr, nullptr);
    if (!known)
        return known;
    if (item->muted() == muted)
        return refuse(Refusal::NothingToDo, muted ? QStringLiteral("the clip is muted already")
                                                  : QStringLiteral("the clip is not muted"));
    item->setMuted(muted);
    // The engine's view is refreshed before the commit reports the edit.
    builder().refreshUI();
    return commit(Change::Mute, known);
}

QMEditResult QMTimelineEdits::removeMotion(const QMAVBaseItemPtr &item)
{
    QMEditResult known = checkItem(item, nullptr, nullptr);
    if (!known)
        return known;
    if (const auto photo = std::dynamic_pointer_cast<QMAVPhotoItem>(item)) {
        // Animation type 0 is no motion; pictures on the main track and layers keep it in
        // different classes, so each is checked.
        if (photo->animationType() == 0)
            return refuse(Refusal::NothingToDo, QStringLiteral("the picture has no motion"));
        photo->setAnimationType(0);
    } else if (const auto layer = std::dynamic_pointer_cast<QMAVPhotoLayerItem>(item)) {
        if (layer->animationType() == 0)
            return refuse(Refusal::NothingToDo, QStringLiteral("the picture has no motion"));
        layer->setAnimationType(0);
    } else {
        return refuse(Refusal::WrongTrackCode, QStringLiteral("only pictures have a motion"));
    }
    return commit(Change::ItemSettings, known);
}

QMEditResult QMTimelineEdits::setTrackMuted(qsizetype row, bool muted)
{
    // A null track at a valid row is refused like a row outside the list.
    if (row < 0 || row >= tracks().size() || !tracks().at(row))
        return refuse(Refusal::UnknownTrack, QStringLiteral("no track at row %1").arg(row));
    const QMTrackModelPtr &track = tracks().at(row);
    if (!hasSoundTrackCode(track->trackCode()))
        return refuse(Refusal::WrongTrackCode, QStringLiteral("a track of code %1 has no sound").arg(track->trackType()));
    if (track->Mute() == muted)
        return refuse(Refusal::NothingToDo, QStringLiteral("the track is %1 already").arg(muted ? "muted" : "audible"));
    track->setMute(muted);
    // The commit's sound sync carries the new mute to the engine; the result names the row, not an
    // item.
    return commit(Change::Mute, QMEditResult::done(nullptr, row));
}

// ---- Edit panels and picture boxes -------------------------------------------------------------------

QByteArray QMTimelineEdits::archiveOfItem(const QMAVBaseItemPtr &item)
{
    // A null item gives an empty array; the item is encoded under the key "root", and the gesture
    // records compare and restore items from these bytes.
    if (!item)
        return {};
    KeyedArchiver archiver;
    archiver.encodeObject(QStringLiteral("root"), item);
    return archiver.encodedData();
}

QMEditResult QMTimelineEdits::noteLiveSetting(const QMAVBaseItemPtr &item)
{
    QMEditResult known = checkItem(item, nullptr, nullptr);
    if (!known)
        return known;
    // Nothing changes in the model here: the commit counts the panel's writes as one edit (or
    // marks the open gesture changed) and names the item so its views refresh.
    return commit(Change::ItemSettings, known);
}

bool QMTimelineEdits::editedSinceSaved() const
{
    return m_manager.editedSinceSaved();
}

// ---- Tracks -------------------------------------------------------------------------------------------

QMEditResult QMTimelineEdits::addTrack(QMAVTrackCode code, qsizetype row)
{
    if (!isTimelineTrackCode(code))
        return refuse(Refusal::WrongTrackCode, QStringLiteral("code %1 forms no track").arg(int(code)));
    // The project has at most one main track; a second is refused.
    if (code == Code::MainVideo && firstTrack(Code::MainVideo))
        return refuse(Refusal::WrongTrackCode, QStringLiteral("the project has its main track"));
    // The main track may only be row 0; other tracks go no higher than row 1. Example: with four
    // tracks, an audio track asked for row 0 goes to row 1, and row 10 becomes row 4.
    const qsizetype lowest = code == Code::MainVideo ? 0 : std::min<qsizetype>(1, list().size());
    row = std::clamp<qsizetype>(row, lowest, list().size());
    auto track = std::make_shared<QMTrackModel>(code, row);
    list().insert(row, track);
    return commit(Change::Tracks, QMEditResult::done(nullptr, row));
}

QMEditResult QMTimelineEdits::dropEmptyTracks(QMAVTrackCode code)
{
    if (!freeCode(code))
        return refuse(Refusal::WrongTrackCode, QStringLiteral("the main track stays"));
    const bool any = std::any_of(tracks().cbegin(), tracks().cend(), [code](const QMTrackModelPtr &track) {
        return track && track->trackCode() == code && track->trackItems().isEmpty();
    });
    // Refused when no track of the code is empty, so no commit is counted for nothing.
    if (!any)
        return refuse(Refusal::NothingToDo, QStringLiteral("no empty track of code %1").arg(int(code)));
    return commit(Change::Tracks, QMEditResult::done(nullptr, QMTrackPacking::removeEmptyTracks(list(), code)));
}

QMEditResult QMTimelineEdits::liftIntoOwnTrack(const QMAVBaseItemPtr &item)
{
    QMTrackModelPtr track;
    QMEditResult known = checkItem(item, &track, nullptr);
    if (!known)
        return known;
    const Code code = track->trackCode();
    if (!freeCode(code))
        return refuse(Refusal::WrongTrackCode, QStringLiteral("main-track clips stay in their track"));
    // A clip alone in its row has nothing to leave.
    if (track->trackItems().size() < 2)
        return refuse(Refusal::NothingToDo, QStringLiteral("the clip is alone in its track"));
    const qsizetype row = rowOf(track);
    itemsOf(track).removeOne(item);
    // The new track takes the clip's row and pushes the old row down; the item is already
    // registered with the builder, so only the model changes.
    auto own = std::make_shared<QMTrackModel>(code, row);
    itemsOf(own).append(item);
    list().insert(row, own);
    return commit(Change::Tracks, QMEditResult::done(item, row));
}

QMEditResult QMTimelineEdits::repack(QMAVTrackCode code)
{
    if (!freeCode(code))
        return refuse(Refusal::WrongTrackCode, QStringLiteral("only codes 2 to 6 are packed"));
    if (!firstTrack(code))
        return refuse(Refusal::UnknownTrack, QStringLiteral("the project has no track of code %1").arg(int(code)));
    // Tracks packed already stay the very tracks they are.
    const auto shape = [this] {
        // The shape records each row's type, mute and items, so a repack that rebuilds identical
        // rows is detected as no change.
        QList<std::tuple<quint64, bool, QList<QMAVBaseItemPtr>>> rows;
        for (const QMTrackModelPtr &track : tracks())
            rows.append({track->trackType(), track->Mute(), track->trackItems()});
        return rows;
    };
    const auto shapeBefore = shape();
    const QList<QMTrackModelPtr> before = list();
    repackCode(code);
    if (shape() == shapeBefore) {
        // The original track objects are put back, so views holding them keep the very same
        // tracks.
        list() = before;
        return refuse(Refusal::NothingToDo, QStringLiteral("the clips of code %1 are packed already").arg(int(code)));
    }
    return commit(Change::Tracks, QMEditResult::done(nullptr, rowOf(firstTrack(code))));
}

// ---- The whole project ---------------------------------------------------------------------------------

QList<QMTrackModelPtr> QMTimelineEdits::defaultTracks()
{
    // A new project's rows: main video, overlay picture, text and audio, in rows 0 to 3.
    return {std::make_shared<QMTrackModel>(Code::MainVideo, 0), std::make_shared<QMTrackModel>(Code::OverlayPicture, 1),
            std::make_shared<QMTrackModel>(Code::Text, 2), std::make_shared<QMTrackModel>(Code::Audio, 3)};
}

void QMTimelineEdits::replaceTracks(const QList<QMTrackModelPtr> &tracks)
{
    // A load ends every gesture: nothing of the old tracks is put back.
    m_gestures->clear();
    // Observers hear this while the old tracks are still in the list and the builder still holds
    // their items.
    emit replacingTracks();
    QMAVBuilder &engine = builder();
    engine.clear();
    QList<QMTrackModelPtr> kept;
    QSet<const QMAVBaseItem *> seen;
    for (const QMTrackModelPtr &track : tracks) {
        if (!track)
            continue;
        QList<QMAVBaseItemPtr> &items = itemsOf(track);
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const QMAVBaseItemPtr &item) {
                                       // Dropped from a loaded track: null items, items the track
                                       // does not accept, an item already seen on an earlier track
                                       // and an item already registered with the builder.
                                       if (!item || !track->itemFitsTrack(*item) || seen.contains(item.get())
                                           || item->isRegistered())
                                           return true;
                                       seen.insert(item.get());
                                       return false;
                                   }),
                    items.end());
        for (const QMAVBaseItemPtr &item : std::as_const(items))
            engine.addAsset_withUpdate(item, false);
        kept.append(track);
    }
    // Null tracks are left out of the new list; the commit as a load keeps the rows as given and
    // clears the stamps.
    list() = kept;
    commit(Change::Load, QMEditResult::done());
}

// ---- Gestures -------------------------------------------------------------------------------------------

QMTimelineEdits::Gesture QMTimelineEdits::begin(GestureKind kind)
{
    const auto &main = builder().mainTrackItems();
    // The record keeps the track list, the builder's main order and the current edit count, which
    // rollback compares against later.
    return Gesture(this, m_gestures->open(kind, list(), QList<QMAVBaseItemPtr>(main.begin(), main.end()), m_editCount));
}

bool QMTimelineEdits::inGesture() const
{
    return !m_gestures->empty();
}

bool QMTimelineEdits::keptByGesture(const QMAVBaseItemPtr &item) const
{
    return m_gestures->keeps(item);
}

bool QMTimelineEdits::commitGesture(quint64 id, bool count)
{
    const std::optional<QMGestureRecords::Closed> closed = m_gestures->close(id);
    // An unknown or already closed id answers false and changes nothing.
    if (!closed)
        return false;
    // A nested gesture only reports whether it changed; the count is left to the outermost one.
    if (!closed->outermost)
        return closed->changed;
    if (!closed->changed || !count)
        return false;
    // The outermost gesture that changed something counts as exactly one edit, however many steps
    // it took.
    ++m_editCount;
    m_manager.noteEdited();
    return true;
}

void QMTimelineEdits::rollbackGesture(quint64 id)
{
    // Each record put back, innermost first: bit for bit when no edit counted since its begin, else its clips alone.
    for (const QMGestureRecords::Record &record : m_gestures->takeForRollback(id)) {
        bool restored = false;
        // Every snapshot is restored; restored turns true when any item's settings came back.
        for (const auto &[item, snapshot] : m_gestures->snapshotsToRestore(record))
            restored = item->restoreFrom(*snapshot) || restored;
        // A record that changed nothing and restored no settings is skipped entirely.
        if (!record.changed && !restored)
            continue;
        if (m_editCount == record.editCountAtBegin) {
            // Nothing else counted meanwhile: the tracks as they were, bit for bit.
            const QMGestureRecords::Registrations registrations = QMGestureRecords::registrationsToPutBack(record, tracks());
            // Items the gesture added are unregistered before the track lists go back; items it
            // removed are registered again after.
            for (const QMAVBaseItemPtr &item : registrations.removed)
                builder().removeAsset(item);
            for (qsizetype i = 0; i < record.tracks.size(); ++i) {
                if (const QMTrackModelPtr &track = record.tracks.at(i)) {
                    itemsOf(track) = record.items.at(i);
                    track->setMute(record.mutes.at(i));
                }
            }
            for (const QMAVBaseItemPtr &item : registrations.added)
                builder().addAsset(item);
            // The whole list is put back, so rows the gesture made or removed are undone as well.
            list() = record.tracks;
            // The builder's main order as it was, neighbour exchanges as moveMain makes them.
            for (const auto &[index, other] : QMGestureRecords::mainOrderExchanges(builder().mainTrackItems(), record.mainOrder))
                builder().mainTrackExchangeItemAtIndex_withIndex(index, other);
        } else {
            // Another edit counted meanwhile: only the gesture's clips go back, their codes packed again.
            for (const auto &kept : record.kept) {
                // Clips of the gesture that are still placed have their codes packed again, since
                // their restored timing may overlap others.
                if (trackOf(kept.first) && freeCode(kept.first->trackCode()))
                    repackCode(kept.first->trackCode());
            }
            for (const auto &kept : record.keptTracks) {
                const QMTrackModelPtr track = kept.lock();
                // Rows the gesture made and that are now empty are removed; the main track is
                // never removed.
                if (track && track->trackItems().isEmpty() && list().contains(track) && freeCode(track->trackCode()))
                    list().removeOne(track);
            }
        }
        // The track manager compares the project with its file when asked: put
        // back after a save, it differs from the file.
        m_manager.noteEdited();
        builder().mainTrackTimingDidChange();
        // The first kept clip is named, so its views refresh; without one the result names no
        // item.
        const QMAVBaseItemPtr named = record.kept.isEmpty() ? nullptr : record.kept.constFirst().first;
        // A clip's settings put back are shown as a panel's change is; tracks alone as tracks.
        showQuietly(restored ? Change::ItemSettings : Change::Tracks,
                    QMEditResult::done(named, named ? rowOf(trackOf(named)) : -1));
    }
}

// Does what commit does for the views (rows, sound, layer order, changed clips, edited) without
// counting an edit or clearing the stamps.
void QMTimelineEdits::showQuietly(Change change, const QMEditResult &result)
{
    QMTrackPacking::renumber(list());
    syncSound();
    builder().setLayerOrder(layerOrder());
    QMEditResult told = result;
    told.setChangedItems(takeChanges(result.item()));
    emit edited(change, told);
}
