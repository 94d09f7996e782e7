#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Platform/CMTime.h"

#include <QObject>
#include <QSet>

#include <cstdint>
#include <vector>

/**
 * @brief The composition: every item on the timeline, registered by the track code.
 *
 * The one builder of the program (sharedInstance). The track models own the
 * order of their lanes; the builder holds the same items, keeps the main track
 * (items of track code 1) gap-free and in order, and tells the preview and the
 * timeline that the composition changed by posting "updatePlayer" once per
 * burst of changes: any number of changes made in one turn of the main event
 * loop give one post, queued to run after them.
 *
 * Main track: registered main items stand side by side from time 0; adding,
 * removing or exchanging a main item re-sequences the start times of all
 * main items, and so does mainTrackTimingDidChange, which the timeline's edit
 * class calls after it changed the length or speed of one (an item's own
 * timing change only asks for a new player). A new main item is
 * placed before the first main item that ends after its start time (so
 * appending at the end and inserting the second half of a split both land
 * where the caller put them).
 *
 * Changes that post "updatePlayer": add (unless asked not to), remove, clear,
 * exchange, a new ratio, entering or leaving the single-item edit mode or
 * changing its look, and
 * changes of a registered item's timing, transition or separated sound.
 * Live settings (volume, fades, colours, rotation, crop, frames, texts) post
 * nothing; the renderer reads them at each frame.
 *
 * Main thread only.
 */
class QMAVBuilder : public QObject
{
    Q_OBJECT
public:
    static QMAVBuilder &sharedInstance();
    /** @brief Tests: drops the builder (its items are unregistered, a pending post is dropped) and the renderer state. */
    static void resetSharedInstanceForTests();

    ~QMAVBuilder() override;

    /** @brief Registers @p item and posts "updatePlayer"; false for null or an item already registered. */
    bool addAsset(const QMAVBaseItemPtr &item);
    /** @brief As addAsset; with @p update false the registration posts nothing by itself (used while a project loads). */
    bool addAsset_withUpdate(const QMAVBaseItemPtr &item, bool update);
    /** @brief Unregisters @p item; false when it was not registered. Ends the edit mode when it is the edited item. */
    bool removeAsset(const QMAVBaseItemPtr &item);
    /**
     * @brief Unregisters every item, ends the edit mode and unmutes every engine track.
     * Always posts "updatePlayer", so a project registered right after it with
     * addAsset_withUpdate(…, false) gets exactly one post once it is loaded.
     */
    void clear();
    /** @brief Swaps two main items by their index on the main track; false when an index is outside. */
    bool mainTrackExchangeItemAtIndex_withIndex(int index, int otherIndex);
    /**
     * @brief Lays the main items side by side from 0 again, in their order,
     * after the length or speed of one of them changed; posts "updatePlayer"
     * when a start moved.
     */
    void mainTrackTimingDidChange();

    /**
     * @brief The drawing order of the picture layers, bottom first, as the
     * timeline's tracks give it (the timeline's edit class sets it after every
     * change). The preview and the export capture with it, so they agree. A
     * change posts "updatePlayer"; clear() empties it.
     */
    void setLayerOrder(std::vector<QMAVBaseItemPtr> order);
    const std::vector<QMAVBaseItemPtr> &layerOrder() const { return m_layerOrder; }

    /** @brief Single-item edit mode: the preview plays @p item alone. Only main items; false otherwise. */
    bool beginEditMainItem(const QMAVBaseItemPtr &item);
    /** @brief Leaves the edit mode; the edit look goes with it. */
    void endEdit();
    QMAVBaseItemPtr editItem() const { return m_editItem; }

    /**
     * @brief How the compositions capture the edited item while the edit mode
     * lasts, without the item itself changing (so a save meanwhile keeps the
     * clip as it is): the crop and blur panels measure on the upright, and for
     * blur the uncropped, picture.
     */
    struct EditLook
    {
        bool defaultRotation = false;
        bool withoutCrop = false;
        bool operator==(const EditLook &) const = default;
    };
    /** @brief Sets the look of the edited item; ignored (false) outside the edit mode. A change posts "updatePlayer". */
    bool setEditLook(const EditLook &look);
    EditLook editLook() const { return m_editLook; }
    /** @brief Asks for the preview picture to be drawn again (emits refreshRequested). */
    void refreshUI();

    /** @brief The ratio code 0–4 (QMAVDefaultSettings). */
    int preViewRatio() const;
    /** @brief A code outside 0–4 is refused (false). */
    bool setPreViewRatio(int ratioCode);

    /** @brief End of the visual part: the latest end of a main, overlay picture, title or overlay item; 0 when none. */
    CMTime maxVideoTimeDuration() const;
    /** @brief End of the composition: the latest end of any registered item; 0 when none. */
    CMTime totalDuration() const;

    /** @brief Mutes or unmutes the sound of every item whose `trackID` is @p trackID. */
    void setAudioWithTrackId_isMuted(QMAVTrackID trackID, bool muted);
    bool isAudioTrackMuted(QMAVTrackID trackID) const { return m_mutedTrackIDs.contains(trackID); }
    /** @brief The engine tracks that are muted now. */
    QSet<QMAVTrackID> mutedAudioTrackIDs() const { return m_mutedTrackIDs; }
    /** @brief The item's sound is off: muted itself or on a muted engine track. */
    bool isItemSilenced(const QMAVBaseItem &item) const;

    /** @brief Starts the renderer (the main window does at start-up). */
    static void initOpenGLDraw();
    /** @brief Stops the renderer. */
    static void UninitOpenGLDraw();
    static bool isOpenGLDrawing();

    /** @brief Every registered item in the order of registration. */
    const std::vector<QMAVBaseItemPtr> &assets() const { return m_assets; }
    /** @brief The registered main items in main-track order. */
    const std::vector<QMAVBaseItemPtr> &mainTrackItems() const { return m_mainTrack; }
    bool containsAsset(const QMAVBaseItemPtr &item) const;
    /**
     * @brief Grows with every change of what the builder itself holds: items
     * added, removed or exchanged, the list cleared, the edit mode entered
     * or left, a new ratio, a track muted or unmuted. Changes inside the
     * items are told by their own revisions (latestItemRevision).
     */
    quint64 listRevision() const { return m_listRevision; }
    /** @brief The largest revision of the registered items: it grows whenever any of them changes. */
    quint64 latestItemRevision() const;
    /** @brief An "updatePlayer" post is queued. */
    bool isUpdateScheduled() const { return m_updateScheduled; }

signals:
    void refreshRequested();

private:
    friend class QMAVBaseItem;
    QMAVBuilder();

    void itemTimingDidChange(QMAVBaseItem &item);
    void itemCompositionDidChange(QMAVBaseItem &item);
    void resequenceMainTrack();
    /** @brief As resequenceMainTrack for the items from @p index on, the ones before it standing side by side. */
    void resequenceMainTrackFrom(size_t index);
    void scheduleUpdate();

    std::vector<QMAVBaseItemPtr> m_assets;
    std::vector<QMAVBaseItemPtr> m_mainTrack;
    std::vector<QMAVBaseItemPtr> m_layerOrder;
    QMAVBaseItemPtr m_editItem;
    EditLook m_editLook;
    QSet<QMAVTrackID> m_mutedTrackIDs;
    /** The main items stand side by side from 0 (no item's own timing changed since they were laid out). */
    bool m_mainTrackSideBySide = true;
    bool m_updateScheduled = false;
    quint64 m_listRevision = 0;
};
