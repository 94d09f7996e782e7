/*
 * Holds the registered items of one shared composition: all items, the main track kept in order
 * and laid end to end, the layer order, a main item under edit with its look, and the muted track
 * IDs. Registration sets each item's builder pointer, which the item uses to report timing and
 * composition changes back. Most list changes raise m_listRevision and schedule a single combined
 * updatePlayer notification on the main thread. Item revisions let watchers see edits made to the
 * items themselves.
 */
#include "Engine/AVEditor/QMAVBuilder.h"

#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVEditLog.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

std::unique_ptr<QMAVBuilder> g_builder;
std::atomic_bool g_openGLDrawing{false};

bool isMainTrackItem(const QMAVBaseItem &item)
{
    return item.trackCode() == QMAVTrackCode::MainVideo;
}

bool isVisualItem(const QMAVBaseItem &item)
{
    return isVisualTrackCode(item.trackCode());
}

} // namespace

QMAVBuilder &QMAVBuilder::sharedInstance()
{
    // Created on the first call and kept until resetSharedInstanceForTests destroys it; that
    // destructor unregisters its items.
    if (!g_builder)
        g_builder.reset(new QMAVBuilder);
    return *g_builder;
}

void QMAVBuilder::resetSharedInstanceForTests()
{
    g_builder.reset();
    g_openGLDrawing.store(false);
}

QMAVBuilder::QMAVBuilder() = default;

QMAVBuilder::~QMAVBuilder()
{
    // Unregisters each item, so shared items that outlive the builder stop reporting to it and can
    // be registered again.
    for (const QMAVBaseItemPtr &item : m_assets)
        item->m_registration.builder = nullptr;
}

bool QMAVBuilder::addAsset(const QMAVBaseItemPtr &item)
{
    return addAsset_withUpdate(item, true);
}

bool QMAVBuilder::addAsset_withUpdate(const QMAVBaseItemPtr &item, bool update)
{
    // A null or already registered item is refused, so an item belongs to at most one builder at a
    // time.
    if (!item || item->isRegistered())
        return false;
    item->m_registration.builder = this;
    m_assets.push_back(item);
    if (isMainTrackItem(*item)) {
        const int64_t start = item->startTime().value;
        const auto endsBefore = [start](const QMAVBaseItemPtr &other) { return other->endTime().value <= start; };
        // Laid out side by side, the main items' ends only grow: the place is found by halving,
        // and only the items from it on move, so a project's clips register in linear time.
        const bool sideBySide = m_mainTrackSideBySide;
        // Halving needs endsBefore to hold for a leading run of items, which is true when the
        // track is side by side. For items ending at 600, 1800 and 3000 and a new start of 1800,
        // the item is placed at index 2. Otherwise a linear scan finds the first item that does
        // not end before start.
        const auto place = sideBySide ? std::partition_point(m_mainTrack.begin(), m_mainTrack.end(), endsBefore)
                                      : std::find_if_not(m_mainTrack.begin(), m_mainTrack.end(), endsBefore);
        const size_t index = size_t(place - m_mainTrack.begin());
        m_mainTrack.insert(place, item);
        // Side by side, the items before index keep their starts, so only the tail is laid out
        // again. Otherwise the whole track is laid out, which also sets the side-by-side flag
        // again.
        if (sideBySide)
            resequenceMainTrackFrom(index);
        else
            resequenceMainTrack();
    }
    ++m_listRevision;
    // With update false, no player update is scheduled here.
    if (update)
        scheduleUpdate();
    return true;
}

bool QMAVBuilder::removeAsset(const QMAVBaseItemPtr &itemRef)
{
    // The caller may pass an element of assets() or mainTrackItems(): hold the
    // item itself before erasing, or the reference would move or die with it.
    const QMAVBaseItemPtr item = itemRef;
    if (!item || item->m_registration.builder != this)
        return false;
    // std::remove drops every equal pointer from the full list. The main track erases only the
    // first match.
    m_assets.erase(std::remove(m_assets.begin(), m_assets.end(), item), m_assets.end());
    const auto main = std::find(m_mainTrack.begin(), m_mainTrack.end(), item);
    const bool wasMain = main != m_mainTrack.end();
    if (wasMain)
        m_mainTrack.erase(main);
    item->m_registration.builder = nullptr;
    // Removing the edited item also ends the edit and clears its look.
    if (m_editItem == item) {
        m_editItem.reset();
        m_editLook = {};
    }
    if (wasMain)
        resequenceMainTrack();
    ++m_listRevision;
    scheduleUpdate();
    return true;
}

void QMAVBuilder::clear()
{
    for (const QMAVBaseItemPtr &item : m_assets)
        item->m_registration.builder = nullptr;
    m_assets.clear();
    m_mainTrack.clear();
    // An empty track is laid end to end by definition, so the fast insertion path is allowed
    // again.
    m_mainTrackSideBySide = true;
    m_layerOrder.clear();
    m_editItem.reset();
    m_editLook = {};
    m_mutedTrackIDs.clear();
    ++m_listRevision;
    scheduleUpdate();
}

bool QMAVBuilder::mainTrackExchangeItemAtIndex_withIndex(int index, int otherIndex)
{
    const int count = int(m_mainTrack.size());
    // Both indices must be in range. Equal indices answer true with no change and no update.
    if (index < 0 || otherIndex < 0 || index >= count || otherIndex >= count)
        return false;
    if (index == otherIndex)
        return true;
    std::swap(m_mainTrack[size_t(index)], m_mainTrack[size_t(otherIndex)]);
    resequenceMainTrack();
    ++m_listRevision;
    scheduleUpdate();
    return true;
}

void QMAVBuilder::setLayerOrder(std::vector<QMAVBaseItemPtr> order)
{
    // Compares item pointers, so the same items in the same order count as no change.
    if (order == m_layerOrder)
        return;
    m_layerOrder = std::move(order);
    ++m_listRevision;
    scheduleUpdate();
}

bool QMAVBuilder::beginEditMainItem(const QMAVBaseItemPtr &item)
{
    // Only main items can be edited. A new edit target starts with the default look.
    if (!std::dynamic_pointer_cast<QMAVMainItem>(item))
        return false;
    if (m_editItem == item)
        return true;
    m_editItem = item;
    m_editLook = {};
    ++m_listRevision;
    scheduleUpdate();
    return true;
}

void QMAVBuilder::endEdit()
{
    if (!m_editItem)
        return;
    m_editItem.reset();
    m_editLook = {};
    ++m_listRevision;
    scheduleUpdate();
}

bool QMAVBuilder::setEditLook(const EditLook &look)
{
    // Needs an edit in progress. A look equal to the current one answers true without an update.
    if (!m_editItem)
        return false;
    if (look == m_editLook)
        return true;
    m_editLook = look;
    ++m_listRevision;
    scheduleUpdate();
    return true;
}

void QMAVBuilder::refreshUI()
{
    emit refreshRequested();
}

int QMAVBuilder::preViewRatio() const
{
    return QMAVDefaultSettings::editFrameRatio();
}

bool QMAVBuilder::setPreViewRatio(int ratioCode)
{
    // The ratio is stored in QMAVDefaultSettings. The builder only checks it, then raises its list
    // revision and schedules an update.
    if (!QMAVDefaultSettings::isValidRatio(ratioCode))
        return false;
    if (ratioCode == QMAVDefaultSettings::editFrameRatio())
        return true;
    QMAVDefaultSettings::SetEditFrameRatio(ratioCode);
    ++m_listRevision;
    scheduleUpdate();
    return true;
}

CMTime QMAVBuilder::maxVideoTimeDuration() const
{
    // Only visual items count. With no items the answer is 0.
    int64_t end = 0;
    for (const QMAVBaseItemPtr &item : m_assets)
        if (isVisualItem(*item))
            end = std::max(end, item->endTime().value);
    return CMTimeMake(end, kEngineTimescale);
}

CMTime QMAVBuilder::totalDuration() const
{
    int64_t end = 0;
    for (const QMAVBaseItemPtr &item : m_assets)
        end = std::max(end, item->endTime().value);
    return CMTimeMake(end, kEngineTimescale);
}

void QMAVBuilder::setAudioWithTrackId_isMuted(QMAVTrackID trackID, bool muted)
{
    // Only the set and the list revision change; no player update is scheduled here.
    if (muted)
        m_mutedTrackIDs.insert(trackID);
    else
        m_mutedTrackIDs.remove(trackID);
    ++m_listRevision;
}

quint64 QMAVBuilder::latestItemRevision() const
{
    // Because revisions come from one growing sequence, this maximum grows whenever any registered
    // item changes. Removing the item with the largest revision can lower it.
    quint64 latest = 0;
    for (const QMAVBaseItemPtr &item : m_assets)
        latest = std::max(latest, item->revision());
    return latest;
}

bool QMAVBuilder::isItemSilenced(const QMAVBaseItem &item) const
{
    // Item mute and track mute combine: either one silences the item.
    return item.muted() || m_mutedTrackIDs.contains(item.trackID());
}

void QMAVBuilder::initOpenGLDraw()
{
    // exchange lets only the change from off to on log, so repeated calls log once.
    if (!g_openGLDrawing.exchange(true))
        QMAVEditLog::openGLLog(QStringLiteral("renderer started"));
}

void QMAVBuilder::UninitOpenGLDraw()
{
    // Logs only when drawing was actually on.
    if (g_openGLDrawing.exchange(false))
        QMAVEditLog::openGLLog(QStringLiteral("renderer stopped"));
}

bool QMAVBuilder::isOpenGLDrawing()
{
    return g_openGLDrawing.load();
}

bool QMAVBuilder::containsAsset(const QMAVBaseItemPtr &item) const
{
    return item && item->m_registration.builder == this;
}

void QMAVBuilder::itemTimingDidChange(QMAVBaseItem &item)
{
    // A main item's own length may now leave a gap or an overlap until the track is laid out again.
    if (isMainTrackItem(item))
        m_mainTrackSideBySide = false;
    scheduleUpdate();
}

void QMAVBuilder::mainTrackTimingDidChange()
{
    std::vector<int64_t> before;
    before.reserve(m_mainTrack.size());
    for (const QMAVBaseItemPtr &item : m_mainTrack)
        before.push_back(item->startTime().value);
    // Layout keeps the order, so starts are compared index by index. An update is scheduled only
    // when some start actually moved.
    resequenceMainTrack();
    for (size_t i = 0; i < m_mainTrack.size(); ++i) {
        if (m_mainTrack[i]->startTime().value != before[i]) {
            scheduleUpdate();
            return;
        }
    }
}

void QMAVBuilder::itemCompositionDidChange(QMAVBaseItem &)
{
    scheduleUpdate();
}

void QMAVBuilder::resequenceMainTrack()
{
    int64_t start = 0;
    for (const QMAVBaseItemPtr &item : m_mainTrack) {
        // Starts are the running sum of lengths: lengths 2400, 1200 and 600 give starts 0, 2400
        // and 3600. assignStartTime only bumps the revision and does not call timingDidChange, so
        // layout does not feed back into the builder.
        item->assignStartTime(CMTimeMake(start, kEngineTimescale));
        start += item->timeRange().duration.value;
    }
    m_mainTrackSideBySide = true;
}

void QMAVBuilder::resequenceMainTrackFrom(size_t index)
{
    // Begins at the previous item's end and relies on the items before index already being laid
    // end to end.
    int64_t start = index == 0 ? 0 : m_mainTrack[index - 1]->endTime().value;
    for (size_t i = index; i < m_mainTrack.size(); ++i) {
        m_mainTrack[i]->assignStartTime(CMTimeMake(start, kEngineTimescale));
        start += m_mainTrack[i]->timeRange().duration.value;
    }
}

void QMAVBuilder::scheduleUpdate()
{
    // Any number of calls before the queued block runs produce one updatePlayer notification.
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    dispatchAsyncMain(this, [this] {
        // The flag is cleared inside the block, so changes made after the block starts schedule
        // another post.
        m_updateScheduled = false;
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::updatePlayer);
    });
}
