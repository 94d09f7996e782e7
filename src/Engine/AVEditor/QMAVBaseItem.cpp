/*
 * Keeps an item's source, timeline place, in-range, speed and sound settings at timescale 600, and
 * refuses times outside 0…kMaximumTimeAt600 and speeds outside kMinimumSpeed…kMaximumSpeed. The
 * set… operations refuse registered items. Both they and the update… operations go through
 * applyStartTime or applyTimeRange, which normalize, check, clamp to a timed source and then call
 * timingDidChange. Every change draws a new revision from one process-wide counter, and timing or
 * composition changes are passed to the registering builder, if there is one. Archiving writes the
 * probe's answers next to the path, so decoding can fall back on them when the file can no longer
 * be probed.
 */
#include "Engine/AVEditor/QMAVBaseItem.h"

#include "Engine/AVEditor/QMAVArchiveKeys.h"
#include "Engine/AVEditor/QMAVAssetProbe.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVItemArchive.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Accepts values in 0…kMaximumTimeAt600, which is 2,160,000,000 at 600 per second. Keeping every
// stored time in this span keeps start + length and the speed products far from int64 overflow.
bool isUsableTimeValue(int64_t value)
{
    return value >= 0 && value <= QMAVBaseItem::kMaximumTimeAt600;
}

// Wraps a raw count as a time at the engine timescale. Callers pass values already counted at 600,
// so nothing is converted here.
CMTime at600(int64_t value)
{
    return CMTimeMake(value, kEngineTimescale);
}

// One sequence for every item: a bumped item's revision is above every
// revision handed out before, so the largest revision of a set of items grows
// whenever any of them changes.
std::atomic<quint64> g_lastRevision{0};

} // namespace

// Each new item takes a revision from the shared counter, so even an untouched fresh item answers
// more than every item made before it.
QMAVBaseItem::QMAVBaseItem()
{
    bumpRevision();
}

// A copy takes the other item's revision as it is. Registration's copy constructor leaves the
// builder pointer at its null default, so a copy starts unregistered.
QMAVBaseItem::QMAVBaseItem(const QMAVBaseItem &other) = default;

// Registration's assignment copies nothing, so the target keeps its own builder while every other
// field, the revision included, is taken from the other item.
QMAVBaseItem &QMAVBaseItem::operator=(const QMAVBaseItem &other) = default;

// Goes through timingDidChange rather than only bumpRevision, so the builder of a registered item
// also schedules a new player after the restore.
void QMAVBaseItem::restoredFromSnapshot()
{
    timingDidChange();
}

QMAVBaseItem::~QMAVBaseItem() = default;

void QMAVBaseItem::bumpRevision()
{
    // fetch_add returns the value before the increment, so adding 1 gives the value just claimed.
    // The first item ever gets 1. Relaxed ordering is used because only the counter's own growing
    // sequence is relied on.
    m_revision = g_lastRevision.fetch_add(1, std::memory_order_relaxed) + 1;
}

// An invalid time comes back as kCMTimeInvalid so that callers can reject it. Any other time is
// rescaled to 600; for example, value 3 at timescale 2 (1.5 s) becomes 900.
CMTime QMAVBaseItem::normalized(const CMTime &time)
{
    if (!time.isValid())
        return kCMTimeInvalid;
    return time.convertScale(kEngineTimescale);
}

// For a timed source, the answer is the source's value divided by the speed and rounded. A
// 6000-unit source answers 3000 at speed 2 and 12000 at speed 0.5.
CMTime QMAVBaseItem::duration() const
{
    if (!hasTimedSource())
        return m_timeRange.duration;
    return at600(std::llround(double(m_asset.duration.value) / m_speed));
}

// Only unregistered items may be placed this way. Registered items are moved through
// updateStartTime.
bool QMAVBaseItem::setStartTime(const CMTime &startTime)
{
    if (isRegistered())
        return false;
    return applyStartTime(startTime);
}

// A time equal to the current one answers true without a revision bump, so an edit that changes
// nothing causes no rebuild. A negative or over-limit time answers false and changes nothing.
bool QMAVBaseItem::applyStartTime(const CMTime &startTime)
{
    const CMTime time = normalized(startTime);
    if (!time.isValid() || !isUsableTimeValue(time.value))
        return false;
    if (time == m_startTime)
        return true;
    m_startTime = time;
    timingDidChange();
    return true;
}

bool QMAVBaseItem::updateStartTime(const CMTime &startTime)
{
    return applyStartTime(startTime);
}

bool QMAVBaseItem::setTimeRange(const CMTimeRange &timeRange)
{
    if (isRegistered())
        return false;
    return applyTimeRange(timeRange);
}

// Start and length are each checked before clamping. The clamped result, not the request, is
// compared with the current range, so a request that clamps to the present range changes nothing
// and answers true.
bool QMAVBaseItem::applyTimeRange(const CMTimeRange &timeRange)
{
    const CMTime start = normalized(timeRange.start);
    const CMTime length = normalized(timeRange.duration);
    if (!start.isValid() || !length.isValid() || !isUsableTimeValue(start.value) || !isUsableTimeValue(length.value))
        return false;
    const CMTimeRange range = clampedToSource(CMTimeRange{start, length});
    if (range == m_timeRange)
        return true;
    m_timeRange = range;
    timingDidChange();
    return true;
}

bool QMAVBaseItem::updateTimeRange(const CMTimeRange &timeRange)
{
    return applyTimeRange(timeRange);
}

CMTimeRange QMAVBaseItem::insertRange() const
{
    // The length of timeRange is already counted on the timeline at the item's speed, so no speed
    // conversion is needed.
    return CMTimeRange{m_startTime, m_timeRange.duration};
}

CMTime QMAVBaseItem::endTime() const
{
    // Both terms are at most kMaximumTimeAt600, so the sum fits easily. For example, start 1200
    // plus length 2400 ends at 3600, which is 6 s.
    return at600(m_startTime.value + m_timeRange.duration.value);
}

CMTimeRange QMAVBaseItem::sourceRange() const
{
    // Multiplies both the in-point and the length by the speed to reach source time. A range (600,
    // 1200) at speed 2 reads source (1200, 2400), that is 2 s to 6 s of the file.
    return CMTimeRange{at600(std::llround(double(m_timeRange.start.value) * m_speed)),
                       at600(std::llround(double(m_timeRange.duration.value) * m_speed))};
}

bool QMAVBaseItem::updateSpeed(double speed)
{
    if (!std::isfinite(speed) || speed < kMinimumSpeed || speed > kMaximumSpeed)
        return false;
    // Scaling by old ÷ new speed keeps the same part of the source. Going from speed 1 to 2, a
    // range (1200, 2400) becomes (600, 1200), and sourceRange stays (1200, 2400).
    const double ratio = m_speed / speed;
    const double start = std::round(double(m_timeRange.start.value) * ratio);
    const double length = std::round(double(m_timeRange.duration.value) * ratio);
    // Only the upper limit needs checking: the ratio is positive and the stored values are not
    // negative, so the results cannot fall below 0.
    if (start > double(kMaximumTimeAt600) || length > double(kMaximumTimeAt600))
        return false;
    if (speed == m_speed)
        return true;
    m_speed = speed;
    // m_speed is assigned first, so clampedToSource measures the range against the source's length
    // at the new speed.
    m_timeRange = clampedToSource(CMTimeRange{at600(int64_t(start)), at600(int64_t(length))});
    timingDidChange();
    return true;
}

CMTimeRange QMAVBaseItem::clampedToSource(const CMTimeRange &range) const
{
    // Items without a timed source, or whose source length is not positive, keep any range they
    // are given.
    if (!hasTimedSource() || m_asset.duration.value <= 0)
        return range;
    const int64_t whole = duration().value;
    // Start is held in 0…duration and length in 0…duration − start. With a duration of 3000, a
    // request (2500, 1000) becomes (2500, 500).
    const int64_t start = std::clamp<int64_t>(range.start.value, 0, whole);
    const int64_t length = std::clamp<int64_t>(range.duration.value, 0, whole - start);
    return CMTimeRange{at600(start), at600(length)};
}

void QMAVBaseItem::setVolume(double volume)
{
    // NaN is refused because std::clamp would return it unchanged. Infinities clamp to 0 or 1.
    if (std::isnan(volume))
        return;
    m_volume = std::clamp(volume, 0.0, 1.0);
    bumpRevision();
}

void QMAVBaseItem::setFadeIn(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    // Negative lengths become 0. No upper bound is tied to the item's own length.
    m_fadeIn = std::max(0.0, seconds);
    bumpRevision();
}

void QMAVBaseItem::setFadeOut(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    m_fadeOut = std::max(0.0, seconds);
    bumpRevision();
}

void QMAVBaseItem::setSource(const QUrl &url)
{
    // Only a local file with a non-empty path is probed. Anything else clears both the URL and the
    // probe's answer, so the two never disagree.
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
        m_assetUrl = url;
        m_asset = QMAVAssetProbe::probe(url.toLocalFile());
    } else {
        m_assetUrl = QUrl();
        m_asset = QMAVAssetInfo();
    }
    bumpRevision();
    // Runs last, so subclass hooks see the new asset.
    sourceDidChange();
}

void QMAVBaseItem::adoptSourceAndTiming(QMAVBaseItem &target, const QMAVBaseItem &source)
{
    // Assigns fields directly, passing over the set/update checks and the registration test.
    target.m_assetUrl = source.m_assetUrl;
    target.m_asset = source.m_asset;
    // The new source and its hook come before the timing fields are copied.
    target.sourceDidChange();
    target.m_startTime = source.m_startTime;
    target.m_speed = source.m_speed;
    // The speed is copied first, so the clamp measures against the new source's length at the
    // copied speed.
    target.m_timeRange = target.clampedToSource(source.m_timeRange);
    target.m_volume = source.m_volume;
    target.m_fadeIn = source.m_fadeIn;
    target.m_fadeOut = source.m_fadeOut;
    target.m_muted = source.m_muted;
    target.bumpRevision();
    // A registered target's builder is told once, after every field is in place.
    target.timingDidChange();
}

void QMAVBaseItem::placeNewItem(const CMTime &atTime)
{
    const CMTime start = normalized(atTime);
    // An invalid or out-of-span start falls back to 0 instead of failing. Only the revision is
    // bumped here; no builder is told.
    m_startTime = start.isValid() && isUsableTimeValue(start.value) ? start : at600(0);
    m_timeRange = clampedToSource(defaultTimeRange());
    bumpRevision();
}

CMTimeRange QMAVBaseItem::defaultTimeRange() const
{
    // Built from duration(), so a 6000-unit timed source at speed 2 defaults to (0, 3000). Other
    // kinds get 2400 units, which is 4 s.
    if (hasTimedSource())
        return CMTimeRange{at600(0), duration()};
    return CMTimeRange{at600(0), at600(kDefaultStillLengthAt600)};
}

void QMAVBaseItem::timingDidChange()
{
    // The revision grows before the builder hears of the change.
    bumpRevision();
    if (m_registration.builder)
        m_registration.builder->itemTimingDidChange(*this);
}

void QMAVBaseItem::compositionDidChange()
{
    bumpRevision();
    if (m_registration.builder)
        m_registration.builder->itemCompositionDidChange(*this);
}

QVariant QMAVBaseItem::toVariant(const QMAVBaseItemPtr &item)
{
    return QVariant::fromValue(item);
}

QMAVBaseItemPtr QMAVBaseItem::fromVariant(const QVariant &value)
{
    // Accepts a direct item pointer, or an Archivable pointer from an archive, which is downcast.
    // Any other type, or an Archivable that is not an item, gives null.
    if (value.metaType() == QMetaType::fromType<QMAVBaseItemPtr>())
        return value.value<QMAVBaseItemPtr>();
    if (value.metaType() == QMetaType::fromType<ArchivablePtr>())
        return std::dynamic_pointer_cast<QMAVBaseItem>(value.value<ArchivablePtr>());
    return nullptr;
}

void QMAVBaseItem::encodeWithCoder(KeyedArchiver &coder) const
{
    namespace K = QMAVArchiveKeys;
    coder.encodeString(K::assetPath, assetPath());
    coder.encodeBool(K::assetValid, m_asset.valid);
    // The duration is converted to scale 600 so that the stored number matches the other At600
    // keys.
    coder.encodeInt(K::assetDurationAt600, m_asset.duration.convertScale(kEngineTimescale).value);
    coder.encodeBool(K::assetHasVideo, m_asset.hasVideo);
    coder.encodeBool(K::assetHasAudio, m_asset.hasAudio);
    coder.encodeBool(K::assetIsStill, m_asset.isStill);
    coder.encodeString(K::assetNaturalSize, QMAVItemArchive::sizeToString(QSizeF(m_asset.naturalSize)));
    coder.encodeInt(K::assetRotationDegrees, m_asset.rotationDegrees);
    coder.encodeInt(K::trackID, m_trackID);
    coder.encodeInt(K::startTimeAt600, m_startTime.value);
    coder.encodeInt(K::timeRangeStartAt600, m_timeRange.start.value);
    coder.encodeInt(K::timeRangeDurationAt600, m_timeRange.duration.value);
    coder.encodeDouble(K::speed, m_speed);
    // The selection belongs to the timeline, not to the project: every item is
    // written unselected, which older readers of the key still understand.
    coder.encodeBool(K::selected, false);
    coder.encodeDouble(K::volume, m_volume);
    coder.encodeDouble(K::fadeIn, m_fadeIn);
    coder.encodeDouble(K::fadeOut, m_fadeOut);
    coder.encodeBool(K::muted, m_muted);
}

void QMAVBaseItem::decodeWithCoder(const KeyedUnarchiver &coder)
{
    namespace K = QMAVArchiveKeys;
    using A = QMAVItemArchive;

    // The file is probed again; what the archive remembers serves when the file is gone.
    const QString path = A::readPath(coder, K::assetPath).value_or(QString());
    // Only an absolute path is probed again. A relative or empty path leaves the item without a
    // source.
    if (!path.isEmpty() && QDir::isAbsolutePath(path))
        setSource(QUrl::fromLocalFile(path));
    // The archived probe answers are used only when a path was set, the fresh probe gave no valid
    // asset, and the archive says the asset was valid.
    if (!m_assetUrl.isEmpty() && !m_asset.valid && A::readBool(coder, K::assetValid).value_or(false)) {
        QMAVAssetInfo archived;
        archived.valid = true;
        const int64_t length = A::readInt(coder, K::assetDurationAt600).value_or(0);
        archived.duration = at600(isUsableTimeValue(length) ? length : 0);
        archived.hasVideo = A::readBool(coder, K::assetHasVideo).value_or(false);
        archived.hasAudio = A::readBool(coder, K::assetHasAudio).value_or(false);
        archived.isStill = A::readBool(coder, K::assetIsStill).value_or(false);
        const QSizeF size = A::readSize(coder, K::assetNaturalSize).value_or(QSizeF());
        // Each archived value is checked: each side of the size must be in 1…65536.
        if (size.width() >= 1 && size.height() >= 1 && size.width() <= 1 << 16 && size.height() <= 1 << 16)
            archived.naturalSize = size.toSize();
        const int64_t rotation = A::readInt(coder, K::assetRotationDegrees).value_or(0);
        // Rotation must be 90, 180 or 270; any other value becomes 0.
        archived.rotationDegrees = (rotation == 90 || rotation == 180 || rotation == 270) ? int(rotation) : 0;
        m_asset = archived;
        sourceDidChange();
    }

    // The value is checked against the 32-bit range before the narrowing conversion.
    if (const auto trackID = A::readInt(coder, K::trackID); trackID && *trackID >= INT32_MIN && *trackID <= INT32_MAX)
        m_trackID = QMAVTrackID(*trackID);
    // Speed is read before the range, so defaultTimeRange and the clamp below use the archived
    // speed.
    if (const auto speed = A::readDouble(coder, K::speed); speed && *speed >= kMinimumSpeed && *speed <= kMaximumSpeed)
        m_speed = *speed;

    // Starts from the kind's default range, so a missing or out-of-range key keeps the default for
    // that part.
    CMTimeRange range = defaultTimeRange();
    if (const auto start = A::readInt(coder, K::timeRangeStartAt600); start && isUsableTimeValue(*start))
        range.start = at600(*start);
    if (const auto length = A::readInt(coder, K::timeRangeDurationAt600); length && isUsableTimeValue(*length))
        range.duration = at600(*length);
    m_timeRange = clampedToSource(range);
    // Assigned directly rather than through applyStartTime, so decoding tells no builder.
    if (const auto start = A::readInt(coder, K::startTimeAt600); start && isUsableTimeValue(*start))
        m_startTime = at600(*start);

    // "selected" is not read: a file never brings a selection with it.
    if (const auto volume = A::readDouble(coder, K::volume))
        setVolume(*volume);
    // Sound settings go through their setters, so archived NaN, infinite or negative values are
    // refused or clamped as they are in edits.
    if (const auto fade = A::readDouble(coder, K::fadeIn))
        setFadeIn(*fade);
    if (const auto fade = A::readDouble(coder, K::fadeOut))
        setFadeOut(*fade);
    if (const auto muted = A::readBool(coder, K::muted))
        m_muted = *muted;
    // One final bump covers the fields that were assigned directly above.
    bumpRevision();
}
