#pragma once

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Project/QMEditGesture.h"
#include "Project/QMEditResult.h"
#include "Project/QMTrackModel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMAVBuilder;
class QMEditGesture;
class QMGestureRecords;
class QMTrackManager;

/**
 * @brief The one owner of every change of the project's timeline.
 *
 * Every operation that changes a track list, a track's items or the builder's
 * registrations lives here; nothing else in the program writes
 * QMTrackManager's track list or a QMTrackModel's items, or calls the
 * builder's add, remove or exchange. Widgets turn the pointer into times and
 * call an operation; the lanes and the timeline redraw from the model when
 * edited() is emitted.
 *
 * Every operation takes times (CMTime at timescale 600), items and track
 * codes, never pixels or views, and answers a QMEditResult: done, or refused
 * with the reason. A refused edit changes nothing. A done edit leaves the
 * track model, the builder's registrations and main order, and the picture
 * layer order handed to the renderer (QMAVBuilder::setLayerOrder) in
 * agreement, tells the track manager that the project may differ from its
 * file (QMTrackManager::noteEdited) and emits edited() once. Every operation
 * refuses what is already so: a done edit always changed the project.
 *
 * Rules kept by every edit: the main video track (code 1) holds its clips
 * side by side from 0 without gaps; off it, clips of one code never overlap
 * inside one track (QMTrackPacking re-packs the code after moves, trims,
 * splits, deletions and speed changes); every track's indexItem is its row.
 * It is also the one writer of a registered item's timing (the builder lays
 * the main track out again when told, QMAVBuilder::mainTrackTimingDidChange)
 * and of the builder's mute: every track with sound plays on an engine track
 * of its own (the main track on QMAVTrackIDs::mainVideo, the n-th audio track
 * on QMAVTrackIDs::audio + n), muted exactly when the track's Mute is set.
 *
 * Owned by the track manager (QMTrackManager::edits()); main thread only.
 */
class QMTimelineEdits : public QObject
{
    Q_OBJECT
public:
    /** @brief A trim never leaves a clip shorter than one second of timeline. */
    static constexpr int64_t kShortestClipAt600 = 600;
    /** @brief Gap threshold for stills and templates (their length: 4 s). */
    static constexpr double kTemplateGapSeconds = 4.0;
    /** @brief A title placed after another starts 0.01 s after it. */
    static constexpr int64_t kTextStartOffsetAt600 = 6;

    /** @brief What changed, for the views (the timeline reloads its rows, the preview redraws). */
    enum class Change {
        Place,
        Move,
        Trim,
        Split,
        Remove,
        DetachAudio,
        Speed,
        Mute,
        Transition,
        ItemSettings,
        Tracks,
        Load,
    };
    Q_ENUM(Change)

    /** @brief What a gesture is: the one edit of a press-to-release or open-to-close of the user's. */
    enum class GestureKind { ClipDrag, Panel, Slider, TemplateDrag };
    Q_ENUM(GestureKind)

    /** @brief One gesture of the user's as one edit or none (begin); see QMEditGesture. */
    using Gesture = QMEditGesture;

    explicit QMTimelineEdits(QMTrackManager &manager, QObject *parent = nullptr);
    ~QMTimelineEdits() override;

    /** @brief Opens a gesture of @p kind (nested into the innermost open one, when any). */
    Gesture begin(GestureKind kind);
    /** @brief Whether a gesture is open. */
    bool inGesture() const;
    /** @brief Whether @p item is kept by an open gesture (a panel's clip, a dragged clip). */
    bool keptByGesture(const QMAVBaseItemPtr &item) const;

    // ---- Reading ----------------------------------------------------------------------

    /** @brief The tracks in row order (the manager's list). */
    const QList<QMTrackModelPtr> &tracks() const;
    /** @brief The first (lowest-row) track of @p code; null when none. */
    QMTrackModelPtr firstTrack(QMAVTrackCode code) const;
    /** @brief The track holding @p item; null when none does. */
    QMTrackModelPtr trackOf(const QMAVBaseItemPtr &item) const;
    /** @brief The row of @p track; -1 when it is not in the project. */
    qsizetype rowOf(const QMTrackModelPtr &track) const;
    /** @brief The latest end of any item on the tracks, in seconds (off the main track items overlap); 0 without items. */
    double projectEndSeconds() const;

    /**
     * @brief The picture layers (overlay-picture items) bottom first: the
     * lowest overlay-picture row first, each lane in order, so an upper track
     * draws over a lower one. The order the renderer is given after every edit.
     */
    std::vector<QMAVBaseItemPtr> layerOrder() const;

    // ---- Placing -----------------------------------------------------------------------

    /**
     * @brief Places the made item of a media file for track @p code
     * (QMClipFactory::makeMediaItem; null when the file did not open as media
     * of the track) as the add paths do: on the main track after the last
     * clip; elsewhere in the first track of the code, in the first gap longer
     * than the file (4 s for a picture), else after the last clip. Refused
     * for another code than 1 to 3, when no track of the code exists, and
     * for no item.
     */
    QMEditResult placeMedia(const QMAVBaseItemPtr &item, QMAVTrackCode code);
    /**
     * @brief Places the made item of a template of @p code (4 text, 5 filter,
     * 6 overlay; QMClipFactory::makeTemplateItem, null when the store lists
     * none) in the first gap longer than 4 s of the first track of the code
     * (a title 0.01 s after the clip before), making that track at row 1 when
     * there is none. Refused for another code and for no item.
     */
    QMEditResult placeTemplate(const QMAVBaseItemPtr &item, QMAVTrackCode code);
    /**
     * @brief Places a made, unregistered main item on the main track at
     * @p index (-1 or past the end: appended); the clips behind it move right.
     */
    QMEditResult placeMain(const QMAVBaseItemPtr &item, qsizetype index = -1);
    /**
     * @brief Places a made, unregistered item off the main track in the
     * first track of its code by the gap search with @p thresholdSeconds; its
     * start becomes the end of the clip before plus @p startOffset (0 in an
     * empty lane). With @p makeTrack a missing track is made at row 1.
     */
    QMEditResult placeInGap(const QMAVBaseItemPtr &item, double thresholdSeconds, CMTime startOffset = kCMTimeZero,
                            bool makeTrack = false);
    /**
     * @brief Places a made, unregistered item off the main track at
     * @p start, then re-packs its code (a track of the code is made at row 1
     * when none exists).
     */
    QMEditResult placeAt(const QMAVBaseItemPtr &item, CMTime start);
    /**
     * @brief Places a made, unregistered item off the main track at
     * @p start in @p track, the row it was dropped on: it goes among that
     * track's clips by its start, and no other track changes. When it would
     * cover a clip of that track, a new track of the code is made at that
     * track's row (which moves one row down) and takes it, so the clip still
     * lands where it was dropped and nothing overlaps. Refused for a track
     * not in the project or of another code, and for a start before 0.
     */
    QMEditResult placeInTrack(const QMAVBaseItemPtr &item, const QMTrackModelPtr &track, CMTime start);
    /**
     * @brief Gives main item @p item the transition @p transitionType (0
     * removes it). Any main clip takes one, the last too: it blends into
     * the clip that comes after it, and waits while none does.
     */
    QMEditResult setTransition(const QMAVBaseItemPtr &item, int transitionType);

    // ---- Moving, trimming, splitting, deleting -------------------------------------------------

    /** @brief Moves a main-track clip to position @p toIndex among the main clips; the others close up. */
    QMEditResult moveMain(const QMAVBaseItemPtr &item, qsizetype toIndex);
    /** @brief Moves a clip off the main track to start at @p start (0 or later), then re-packs its code. Refused for the start it has. */
    QMEditResult moveFree(const QMAVBaseItemPtr &item, CMTime start);
    /**
     * @brief Moves the clip's left edge to @p newStart, keeping its right
     * edge over the same content: the in-point of a clip with a timed source
     * moves by the same amount (never before the source's start). On the main
     * track the clip then stays where it was and the clips behind it move
     * left or right. At least kShortestClipAt600 remains.
     */
    QMEditResult trimStart(const QMAVBaseItemPtr &item, CMTime newStart);
    /** @brief Moves the clip's right edge to @p newEnd (never past its source's end); at least kShortestClipAt600 remains. */
    QMEditResult trimEnd(const QMAVBaseItemPtr &item, CMTime newEnd);
    /**
     * @brief The start nearest to @p wanted (at timescale 600) that trimStart
     * takes for @p item: not before 0, not before its source's start, and at
     * least kShortestClipAt600 before its end. The views ask it for a trim's
     * release.
     */
    static int64_t trimStartWithinLimits(const QMAVBaseItemPtr &item, int64_t wanted);
    /** @brief The end nearest to @p wanted that trimEnd takes: not past the source's end, at least kShortestClipAt600 after the start. */
    static int64_t trimEndWithinLimits(const QMAVBaseItemPtr &item, int64_t wanted);
    /**
     * @brief Splits the clip at @p at, strictly inside it: the clip keeps
     * its in-point and ends at @p at; a copy starts at @p at with the rest,
     * directly after it in its lane. Answers the copy.
     */
    QMEditResult split(const QMAVBaseItemPtr &item, CMTime at);
    /**
     * @brief Deletes the clip: the main track closes its gap; off it, an
     * emptied filter or overlay track goes and the code is re-packed.
     */
    QMEditResult remove(const QMAVBaseItemPtr &item);
    /**
     * @brief Separates the sound of main video item @p item into an audio
     * item on the first audio track, in the first gap longer than the sound,
     * else after the last clip. Answers the audio item (the commands
     * announce it, QMTimelineCommands::videoWithAudioSeparation).
     */
    QMEditResult detachAudio(const QMAVBaseItemPtr &item);
    /**
     * @brief Changes the clip's speed (keeping the same part of its source) and
     * re-packs its code. Refused for the speed it has and for one QMClipSpeed::accepts does not take.
     */
    QMEditResult setSpeed(const QMAVBaseItemPtr &item, double speed);
    /** @brief Mutes or unmutes one clip's own sound. Refused when it already is so. */
    QMEditResult setItemMuted(const QMAVBaseItemPtr &item, bool muted);
    /** @brief Takes the motion off a picture (a photo or a picture layer). Refused for a picture without one. */
    QMEditResult removeMotion(const QMAVBaseItemPtr &item);
    /**
     * @brief Mutes or unmutes the track at @p row (main video or audio): its
     * Mute flag, which the project file keeps, and its engine track in the
     * builder, so preview and export leave it silent. Refused for a track
     * without sound and when the track already is in that state.
     */
    QMEditResult setTrackMuted(qsizetype row, bool muted);

    // ---- Edit panels and picture boxes ----------------------------------------------------------

    /** @brief The archive of @p item alone: what a saved project holds of it. */
    static QByteArray archiveOfItem(const QMAVBaseItemPtr &item);
    /**
     * @brief A live setting of the clip changed in an edit panel or a picture
     * box (colour, rotation, mirror, frame, text, motion, mask, volume, fades):
     * the project is marked changed and the views told. Refused only for a
     * clip on no track; the commands note a burst of changes once
     * (QMTimelineCommands::noteLiveSetting).
     */
    QMEditResult noteLiveSetting(const QMAVBaseItemPtr &item);
    /** @brief Whether an edit ran since the project was last saved or opened (QMTrackManager::editedSinceSaved). */
    bool editedSinceSaved() const;

    /** @brief Grows by one with every done edit (a load or a new project does not count). */
    quint64 editCount() const { return m_editCount; }

    // ---- Tracks -----------------------------------------------------------------------------

    /** @brief Inserts an empty track of @p code at @p row (kept within the list; never above the main track). */
    QMEditResult addTrack(QMAVTrackCode code, qsizetype row);
    /**
     * @brief Removes every empty track of @p code (not the main track), as
     * one edit. (The end of a template drag that takes back only the track it
     * offered is no edit: QMClipDragEdit::dropEmptyTracks.)
     */
    QMEditResult dropEmptyTracks(QMAVTrackCode code);
    /**
     * @brief While a clip off the main track is dragged: a clip that shares
     * its track goes into a track of its own, inserted at the row of its old
     * track (which moves one row down). The next move, trim or re-pack of
     * the code packs it back. Refused for a clip alone in its track.
     */
    QMEditResult liftIntoOwnTrack(const QMAVBaseItemPtr &item);
    /** @brief Re-packs every clip of @p code (2 to 6) into as few consecutive tracks as they need (QMTrackPacking). Refused when they are packed so already. */
    QMEditResult repack(QMAVTrackCode code);

    // ---- The whole project --------------------------------------------------------------------

    /**
     * @brief Makes @p tracks the project (a load or a new project): the
     * builder is cleared and every item registered without a post per item.
     * Null tracks and items, items on the wrong track
     * and repeated items are left out. The rows keep their indexItem as
     * given. Does not mark the project changed.
     */
    void replaceTracks(const QList<QMTrackModelPtr> &tracks);
    /** @brief The four tracks of a new project: main video, overlay picture, text, audio. */
    static QList<QMTrackModelPtr> defaultTracks();

signals:
    /** @brief Emitted once after every done edit and load. */
    void edited(QMTimelineEdits::Change change, const QMEditResult &result);
    /** @brief A load begins (replaceTracks), before the old tracks go: a running clip drag ends, nothing put back. */
    void replacingTracks();

private:
    friend class QMEditGesture;
    QList<QMTrackModelPtr> &list();
    static QList<QMAVBaseItemPtr> &itemsOf(const QMTrackModelPtr &track);
    QMAVBuilder &builder() const;
    /** @brief The common close of a done edit: renumbering, layer order, project changed, edited(). */
    QMEditResult commit(Change change, QMEditResult result);
    QMEditResult checkItem(const QMAVBaseItemPtr &item, QMTrackModelPtr *track, qsizetype *index) const;
    QMEditResult insertNew(const QMAVBaseItemPtr &item, const QMTrackModelPtr &track, qsizetype index, Change change);
    void repackCode(QMAVTrackCode code);
    /** @brief Runs @p step (which may make the tracks of @p code anew) keeping the mute flags of the code's rows. */
    template <typename Step>
    auto keepingMutes(QMAVTrackCode code, Step step);
    /** @brief Gives every track with sound its engine track and the builder the tracks' mute. */
    void syncSound();
    /**
     * @brief The one write of a trim, after its checks: @p item of @p track
     * takes @p trimmed and, given @p startAt600, that start; refused with the
     * item as it was when the item keeps another length or refuses the start.
     * A done trim re-packs the code and commits.
     */
    QMEditResult writeTrim(const QMAVBaseItemPtr &item, const QMTrackModelPtr &track, const CMTimeRange &trimmed,
                           std::optional<int64_t> startAt600);

    // ---- Gestures -------------------------------------------------------------------------------
    bool commitGesture(quint64 id, bool count = true);
    void rollbackGesture(quint64 id);
    /** @brief Renumbers the rows and tells the builder and the views, without counting an edit. */
    void showQuietly(Change change, const QMEditResult &result);
    std::unique_ptr<QMGestureRecords> m_gestures;

    /** @brief Where an item stood at the last edit: its track, start, length and in-point (at 600). */
    struct Stamp
    {
        const QMTrackModel *track = nullptr;
        int64_t start = 0;
        int64_t length = 0;
        int64_t inPoint = 0;
    };
    /** @brief The items that differ from their stamps (and @p named), the stamps renewed. */
    QList<QMAVBaseItemPtr> takeChanges(const QMAVBaseItemPtr &named);
    QHash<const QMAVBaseItem *, Stamp> m_stamps;

    QMTrackManager &m_manager;
    quint64 m_editCount = 0;
};
