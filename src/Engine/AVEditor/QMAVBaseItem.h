#pragma once

#include "Engine/AVEditor/QMAVAssetInfo.h"
#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Platform/CMTime.h"
#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedUnarchiver.h"

#include <QMetaType>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <typeinfo>

class QMAVBaseItem;
class QMAVBuilder;

/** @brief Engine items are shared: the track models and the builder hold the same objects. */
using QMAVBaseItemPtr = std::shared_ptr<QMAVBaseItem>;

/**
 * @brief One element of the composition: a clip, a still, a title, a filter or an overlay.
 *
 * The base of the item family. It owns the item's source (a local file and
 * what the probe said about it), its place on the timeline and the sound
 * settings that every kind has. Items are plain values that the track models
 * and the builder share; they are made and changed on the main thread.
 *
 * Time convention, the one for the whole engine (all times at timescale 600):
 * - `startTime` is where the item begins on the timeline.
 * - `timeRange` is the in-point and length of the item counted in seconds of
 *   the timeline at the item's speed. The engine reads the source over
 *   `timeRange` × `speed` (sourceRange).
 * - `insertRange` = (`startTime`, length of `timeRange`): the span the item
 *   covers on the timeline.
 * - `duration` is the whole source at the item's speed: the source's length
 *   ÷ `speed`. Items without a timed source (stills, titles, filters,
 *   overlays) answer the length of their `timeRange`.
 * - `updateSpeed` rescales `timeRange` by old ÷ new speed, so the same part
 *   of the source stays in the item. A speed that is not above 0 is refused.
 * - For a timed source of known length the range is kept inside the source.
 *
 * Timing has few writers. The `set…` operations serve the item factory and
 * the archive reader: they place an item that is not registered yet and
 * refuse a registered one. The `update…` operations and restoreFrom change
 * the timing of an item on the timeline; only the timeline's edit class
 * (QMTimelineEdits) reaches them, and it tells the builder to lay the main
 * track out again (QMAVBuilder::mainTrackTimingDidChange). A timing change
 * of a registered item only asks the builder for a new player.
 */
class QMAVBaseItem : public Archivable
{
public:
    ~QMAVBaseItem() override;

    /** @brief A deep, unregistered copy holding every field (layers of a title included). */
    virtual QMAVBaseItemPtr copy() const = 0;
    /** @brief The code of the track the item belongs on; None for a layer inside a title. */
    virtual QMAVTrackCode trackCode() const = 0;
    /** @brief True when the source is a clip whose length limits the item (video, audio). */
    virtual bool hasTimedSource() const { return false; }

    // --- Source --------------------------------------------------------------
    /** @brief The source file (a local file URL), or an empty URL. */
    QUrl assetUrl() const { return m_assetUrl; }
    QString assetPath() const { return m_assetUrl.toLocalFile(); }
    /** @brief What the probe said about the source (its duration, streams, size). */
    const QMAVAssetInfo &asset() const { return m_asset; }
    /** @brief The source has sound of its own. */
    bool containAudio() const { return m_asset.hasAudio; }
    /** @brief The whole source at the item's speed (see the class comment). */
    virtual CMTime duration() const;

    /** @brief The engine track whose sound QMAVBuilder::setAudioWithTrackId_isMuted switches. */
    QMAVTrackID trackID() const { return m_trackID; }
    void setTrackID(QMAVTrackID trackID) { m_trackID = trackID; bumpRevision(); }

    // --- Time ----------------------------------------------------------------
    CMTime startTime() const { return m_startTime; }
    /**
     * @brief Places an item that is not registered yet; refuses a registered
     * item and an invalid or negative time (false). Answers at timescale 600.
     */
    bool setStartTime(const CMTime &startTime);
    CMTimeRange timeRange() const { return m_timeRange; }
    /**
     * @brief The range of an item that is not registered yet; refuses a
     * registered item, invalid ranges and negative starts or lengths (false);
     * clamps to a timed source.
     */
    bool setTimeRange(const CMTimeRange &timeRange);
    /** @brief (`startTime`, length of `timeRange`). */
    CMTimeRange insertRange() const;
    /** @brief End of `insertRange`. */
    CMTime endTime() const;
    /** @brief The part of the source the item plays: `timeRange` × `speed`. */
    CMTimeRange sourceRange() const;
    /** @brief A multiple of the normal rate; 1 for new items. */
    double speed() const { return m_speed; }

    // --- State and sound -----------------------------------------------------
    /** @brief Slider value 0–1; the sound's gain is 2 × volume. New items have 0.5 (gain 1). */
    double volume() const { return m_volume; }
    /** @brief Clamped to 0–1; a value that is not a number is refused. */
    void setVolume(double volume);
    double gain() const { return 2.0 * m_volume; }
    /** @brief Fade lengths in seconds of the timeline, not below 0. */
    double fadeIn() const { return m_fadeIn; }
    void setFadeIn(double seconds);
    double fadeOut() const { return m_fadeOut; }
    void setFadeOut(double seconds);
    bool muted() const { return m_muted; }
    void setMuted(bool muted) { m_muted = muted; bumpRevision(); }

    /** @brief Registered with the builder (part of the composition). */
    bool isRegistered() const { return m_registration.builder != nullptr; }

    /**
     * @brief Grows whenever a setting of the item changes (every setter bumps
     * it), so a watcher compares numbers instead of contents. Values come
     * from one process-wide sequence: a changed item answers more than any
     * revision handed out before the change. An item holding other items
     * (a title's layers) answers the largest of its own and theirs.
     */
    virtual quint64 revision() const { return m_revision; }

    // --- Archiving -----------------------------------------------------------
    void encodeWithCoder(KeyedArchiver &coder) const override;

    static QVariant toVariant(const QMAVBaseItemPtr &item);
    /** @brief The item a QVariant carries (as QMAVBaseItemPtr or as an archived object); null otherwise. */
    static QMAVBaseItemPtr fromVariant(const QVariant &value);
    template <typename T>
    static std::shared_ptr<T> fromVariantAs(const QVariant &value)
    {
        return std::dynamic_pointer_cast<T>(fromVariant(value));
    }

    static constexpr double kDefaultVolume = 0.5;
    /** @brief Speeds outside this span are refused, so no length can overflow. */
    static constexpr double kMinimumSpeed = 0.01;
    static constexpr double kMaximumSpeed = 100.0;
    /** @brief Times beyond 1000 hours are refused (file input cannot make sums overflow). */
    static constexpr int64_t kMaximumTimeAt600 = int64_t(1000) * 3600 * kEngineTimescale;
    /** @brief Length of new stills, titles, filters and overlays: 2400/600 s. */
    static constexpr int64_t kDefaultStillLengthAt600 = 2400;

protected:
    QMAVBaseItem();
    /** @brief Copies every field; the copy is not registered. */
    QMAVBaseItem(const QMAVBaseItem &other);
    /** @brief Takes every field of @p other; the registration stays this item's own. */
    QMAVBaseItem &operator=(const QMAVBaseItem &other);

    /** @brief @p snapshot as an item of exactly @p self's class (what restoreFrom takes from); null otherwise. */
    template <typename T>
    static const T *sameClass(const T &self, const QMAVBaseItem &snapshot)
    {
        const T *same = dynamic_cast<const T *>(&snapshot);
        return same && typeid(*same) == typeid(self) ? same : nullptr;
    }
    /** @brief After restoreFrom: a new revision, and the builder told that the timing may have changed. */
    void restoredFromSnapshot();

    /** @brief Reads the fields written by encodeWithCoder; subclasses read their own after calling it. */
    virtual void decodeWithCoder(const KeyedUnarchiver &coder);

    /** @brief Gives the item its source: the probe's answer, then sourceDidChange. A non-local URL gives none. */
    void setSource(const QUrl &url);
    /** @brief Gives @p target the source, place, range, speed and sound settings of @p source. */
    static void adoptSourceAndTiming(QMAVBaseItem &target, const QMAVBaseItem &source);
    /** @brief Hook for subclasses whose defaults follow the source (rotation, frame). */
    virtual void sourceDidChange() {}
    /** @brief Places a new item: start (0 when not usable) and the default range for its kind. */
    void placeNewItem(const CMTime &atTime);
    /** @brief The range of a new item: the whole timed source, or 2400/600 s. */
    virtual CMTimeRange defaultTimeRange() const;

    /** @brief Tells the builder that the item's place or length changed. */
    void timingDidChange();
    /** @brief Tells the builder that the composition must be rebuilt (transition, separated sound). */
    void compositionDidChange();

    static CMTime normalized(const CMTime &time);

    /** @brief Gives the item a new revision; every setter calls it. */
    void bumpRevision();

private:
    friend class QMAVBuilder;
    // The writers of a registered item's timing (see the class comment).
    friend class QMTimelineEdits;
    friend class QMAVRichTextItem;      // a title restores its layers
    friend struct QMAVItemTimingAccess; // tests and benchmarks build their fixtures through it

    bool updateStartTime(const CMTime &startTime);
    bool updateTimeRange(const CMTimeRange &timeRange);
    /** @brief Changes the rate, keeping the same part of the source; refuses a speed outside 0.01–100. */
    bool updateSpeed(double speed);
    /**
     * @brief Takes every setting of @p snapshot, an item of the same class
     * (a copy or an archive of this one): the edit panels' Reset and Cancel.
     * False, changing nothing, for an item of another class.
     */
    virtual bool restoreFrom(const QMAVBaseItem &snapshot) = 0;
    bool applyStartTime(const CMTime &startTime);
    bool applyTimeRange(const CMTimeRange &timeRange);

    struct Registration
    {
        QMAVBuilder *builder = nullptr;
        Registration() = default;
        Registration(const Registration &) {}
        Registration &operator=(const Registration &) { return *this; }
    };

    CMTimeRange clampedToSource(const CMTimeRange &range) const;
    void assignStartTime(const CMTime &startTime)
    {
        m_startTime = startTime;
        bumpRevision();
    }

    QUrl m_assetUrl;
    QMAVAssetInfo m_asset;
    QMAVTrackID m_trackID = QMAVTrackIDs::titleLayer;
    CMTime m_startTime = CMTimeMake(0, kEngineTimescale);
    CMTimeRange m_timeRange{CMTimeMake(0, kEngineTimescale), CMTimeMake(0, kEngineTimescale)};
    double m_speed = 1.0;
    double m_volume = kDefaultVolume;
    double m_fadeIn = 0.0;
    double m_fadeOut = 0.0;
    bool m_muted = false;
    quint64 m_revision = 0;
    Registration m_registration;
};

Q_DECLARE_METATYPE(QMAVBaseItemPtr)
