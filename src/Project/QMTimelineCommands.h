#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Platform/CMTime.h"
#include "Project/QMEditResult.h"
#include "Project/QMTrackModel.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QMClipDragEdit;
class QMTimelineEdits;

/**
 * @brief The edit session of the timeline: its commands and the state they
 * act on, the selected clip, the clip being edited (whose panel is open, and
 * which panel), the clipboard and whether the project can be exported.
 *
 * The edit bar, the main menu and its keys, the lane menus, the libraries'
 * "add" and the clip views call it; it changes the project only through
 * QMTimelineEdits, whose refusals it passes on (a refused command changes
 * nothing and leaves the changed flag alone). It is headless: what a command
 * needs of the interface (the playhead's time, a dialog for a missing file)
 * the caller passes in or does with the answer.
 *
 * Selection: one clip's item, or the transition badge of a main clip, or
 * nothing. It lives here alone: it is not part of the project (no item
 * carries it, a save does not write it, a panel's Cancel does not bring it
 * back), and every change emits selectionChanged(previous, current) once,
 * naming the clips whose look changes, so only their views need to follow.
 *
 * Edit: at most one clip is edited at a time, in its own settings panel or
 * in the crop or blur panel of a main clip. beginEdit (a double click, the
 * Edit, Crop and Blur of the lane menus and the edit bar) ends the edit of
 * another clip first; endEdit (a panel's OK or Cancel) ends the edit of the
 * clip it names and of no other; a clip that leaves the project (a delete, a
 * load) leaves the edit. The session puts the engine into its single-item
 * edit mode while a main clip is edited (QMAVBuilder::beginEditMainItem) and
 * out of it when that edit ends. Asking for the settings panel of a filter or
 * an overlay, which have none, ends the open edit and begins none. Every change emits editChanged(previous,
 * current) once: the panel area, the preview's boxes and the clip views
 * follow it and keep no copy. Neither the selection nor the edit changes on
 * a notification.
 *
 * The clipboard holds the keys of
 * "NotificationAddToTrack" ("resourceType" with "resourcePath" below code 4,
 * "resourceIndex" from 4); it never touches the system's clipboard.
 *
 * Observes "NotificationTrackCopy", "NotificationTrackPaste" and
 * "NtificationSureExport"; posts, for observers that only follow,
 * "NtificationCancelItemSelected" before an add or a paste,
 * "KNotificationEndEdit" with a deleted clip, then
 * "NtificationDeleteItemSelected", a separated sound
 * ("NotifacationSeparateAudio" with its item, then
 * "NtificationCancelItemSelected", after which nothing is selected) and a
 * new edit's request (also a filter's or an overlay's); it keeps the
 * timer of the live settings' bursts. Owned by the track manager
 * (QMTrackManager::commands()); main thread only.
 */
class QMTimelineCommands : public QObject
{
    Q_OBJECT
public:
    /** @brief What is selected, as the edit bar tells the kinds apart. */
    enum class SelectionKind {
        None,
        MainClip,        ///< a video or a photo on the main track
        TitleFilterSound, ///< a title, a filter or a sound
        Overlay,         ///< an overlay template
        Layer,           ///< a picture or video layer on an overlay picture track
        TransitionBadge, ///< the transition of a main clip
    };
    Q_ENUM(SelectionKind)

    /** @brief Which edit bar buttons a selection enables. Cancel and recover are always off. */
    struct EditBar
    {
        bool edit = false;
        bool split = false;
        bool remove = false;
        bool crop = false;
        bool blur = false;
        /** @brief The selection turns the export button on (nothing turns it off but a delete's check). */
        bool enablesExport = false;
        bool operator==(const EditBar &) const = default;
    };

    /** @brief The answer of select(). */
    enum class Selected {
        Item,        ///< the item is selected
        Cleared,     ///< nothing was named: the selection is empty
        MissingFile, ///< the item's media file is gone: nothing is selected
        NotOnTimeline, ///< the item lies on no track: the selection stays as it was
    };

    /** @brief Delay of the delete's check of the export button and the playheads. */
    static constexpr double kDeleteSettleSeconds = 0.5;

    QMTimelineCommands(QMTimelineEdits &edits, QMClipDragEdit &drags, QObject *parent = nullptr);
    ~QMTimelineCommands() override;

    // ---- Rules --------------------------------------------------------------------------

    static SelectionKind kindOf(const QMAVBaseItemPtr &item);
    /** @brief The edit bar's enabling for a selection of @p kind. */
    static EditBar editBarFor(SelectionKind kind);
    /**
     * @brief The start of the second half when @p item is split at the
     * playhead @p playheadSeconds (single precision, as the playhead keeps
     * it): its start plus ⌊(p − start) × 600⌋ / 600. Invalid when the
     * playhead is not strictly inside the clip.
     */
    static CMTime splitPoint(const QMAVBaseItemPtr &item, float playheadSeconds);

    // ---- Playhead -----------------------------------------------------------------------

    /** @brief The playhead's time in seconds, where the splits cut. */
    using PlayheadSource = std::function<float()>;
    /** @brief Installed by the timeline; without one the playhead is at 0 s. */
    void setPlayheadSource(PlayheadSource source) { m_playhead = std::move(source); }
    float playheadSeconds() const;

    // ---- Selection ----------------------------------------------------------------------

    QMAVBaseItemPtr selectedItem() const { return m_selected; }
    /** @brief The main clip whose transition badge is selected; null when no badge is. */
    QMAVBaseItemPtr selectedBadgeItem() const { return m_badgeItem; }
    /** @brief @p item is the selected clip (a null item never is). */
    bool isSelected(const QMAVBaseItemPtr &item) const { return item && item == m_selected; }
    /** @brief The transition badge of @p item is selected. */
    bool isBadgeSelected(const QMAVBaseItemPtr &item) const { return item && item == m_badgeItem; }
    SelectionKind selectionKind() const;
    EditBar editBar() const { return editBarFor(selectionKind()); }

    /** @brief Selects @p item (null clears); a media item whose file is gone, or an item on no track, is not selected. */
    Selected select(const QMAVBaseItemPtr &item);
    /** @brief Selects the transition badge of main clip @p mainItem (the clip itself is not selected). */
    void selectTransitionBadge(const QMAVBaseItemPtr &mainItem);
    void clearSelection();

    // ---- Edit ----------------------------------------------------------------------------

    /** @brief The panel an edit shows: the clip's own settings, or a main clip's crop or blur. */
    enum class EditPanel { None, Settings, Crop, Blur };
    Q_ENUM(EditPanel)

    /** @brief The clip being edited; null when no panel is open. */
    QMAVBaseItemPtr editedItem() const { return m_edited; }
    /** @brief The panel of the edit; None when nothing is edited. */
    EditPanel editPanel() const { return m_edited ? m_editPanel : EditPanel::None; }
    /** @brief @p item is the clip being edited (a null item never is): no drag starts on it. */
    bool isEdited(const QMAVBaseItemPtr &item) const { return item && item == m_edited; }
    /** @brief Whether @p item has a settings panel: videos, pictures, sounds and titles. */
    static bool hasSettingsPanel(const QMAVBaseItemPtr &item);
    /** @brief Whether @p panel can edit @p item (crop and blur: a main clip); the track is not checked. */
    static bool panelEdits(EditPanel panel, const QMAVBaseItemPtr &item);
    /**
     * @brief Begins the edit of @p item in @p panel, ending any other edit
     * first. Refused (false, nothing changes) for a clip on no track or one
     * the panel does not edit (crop and blur only on the main track). True
     * when the clip is edited in that panel now, also when it already was. A
     * new edit is announced for observers that follow:
     * "KNotificationEditFile", "KNtificationCutItemSelected" or
     * "KNotificationEditGuassFile" with the clip. The settings panel of a clip
     * that has none (a filter, an overlay) ends any edit and answers false,
     * announced with "KNotificationEditFile" all the same.
     */
    bool beginEdit(const QMAVBaseItemPtr &item, EditPanel panel = EditPanel::Settings);
    /** @brief Ends the edit of @p item (its panel's OK or Cancel); false, changing nothing, when another clip or none is edited. */
    bool endEdit(const QMAVBaseItemPtr &item);

    // ---- Export -------------------------------------------------------------------------

    /**
     * @brief Whether the export button is on: after an add, a drop or a
     * selection; checked again after a delete, and set by a load (or a new
     * project) to whether the project holds clips.
     */
    bool exportEnabled() const { return m_exportEnabled; }
    /** @brief "NtificationSureExport": a drop added clips. */
    void sureExport();

    // ---- Clipboard ----------------------------------------------------------------------

    QVariantMap clipBoard() const { return m_clipBoard; }
    /**
     * @brief Copies the selected clip. Refused without a selection, and,
     * with the cause NoTemplate, for a title, filter or overlay that no
     * template of the store made. Answered by copyAnswered().
     */
    QMEditResult selectedCopy();
    /**
     * @brief A lane's copy: @p source is the media path for lanes of codes 1
     * to 3; from 4 the template's index in the store when the lane hands an
     * integer (what the text, filter and overlay lane does), else the title or
     * the overlay's source name, looked up in the template store (a name it
     * does not list gives template 0). An index the store does not list (the
     * lane's clip was made by no template) is refused with the cause
     * NoTemplate. Answered by copyAnswered().
     */
    QMEditResult copyFromLane(quint64 laneTrackType, const QVariant &source);
    /**
     * @brief Adds the clipboard's clip again where an add of it goes, then
     * emits pasted(). Refused, changing nothing, when nothing was copied or
     * the copied file is gone. The clipboard keeps its content.
     */
    QMEditResult selectedPaste();
    /** @brief Copies the selected clip, then deletes it. */
    QMEditResult cutSelected();

    // ---- Edits --------------------------------------------------------------------------

    /**
     * @brief Deletes the selected clip, or the selected badge's transition,
     * as one edit, then posts "NtificationDeleteItemSelected" (observers only
     * follow it) and clears the selection. kDeleteSettleSeconds later
     * deleteSettled() tells whether any clip is left.
     */
    QMEditResult deleteItem();
    /**
     * @brief Deletes clip @p item (a lane menu's delete) as deleteItem deletes
     * the selection; the selection goes only when it was that clip.
     */
    QMEditResult deleteClip(const QMAVBaseItemPtr &item);
    /** @brief Splits @p item at the playhead when it lies strictly inside the clip. */
    QMEditResult splitAt(const QMAVBaseItemPtr &item, float playheadSeconds);
    /** @brief splitAt at the installed playhead (a lane menu's split). */
    QMEditResult splitAtPlayhead(const QMAVBaseItemPtr &item);
    /** @brief splitAt on the selected clip. */
    QMEditResult splitSelected(float playheadSeconds);
    /**
     * @brief Places the sound of main video @p item on the first audio track
     * (QMTimelineEdits::detachAudio), announces it ("NotifacationSeparateAudio"
     * with the sound's item, then "NtificationCancelItemSelected") and clears
     * the selection: neither the video nor its new sound stays selected.
     */
    QMEditResult videoWithAudioSeparation(const QMAVBaseItemPtr &item);

    /** @brief How long after the first note of a burst further notes of the same clip count as noted. */
    static constexpr double kLiveBurstSeconds = 0.5;
    /**
     * @brief An edit panel or a picture box wrote a live setting of @p item
     * (colour, rotation, mirror, frame, text, motion, mask, volume, fades):
     * once per burst the edit class notes it (QMTimelineEdits::noteLiveSetting,
     * an edit). Further notes for the same clip in the next kLiveBurstSeconds
     * are refused as NothingToDo (already noted), unless a save in between
     * left the project unchanged. Refused for a clip on no track.
     */
    QMEditResult noteLiveSetting(const QMAVBaseItemPtr &item);

    /**
     * @brief "NotificationAddToTrack" and the libraries' add: media
     * ("resourceType" 1 to 3 with "resourcePath") or a template (4 to 7 with
     * "resourceIndex"). A media file that is gone is refused as BadMedia with
     * its path as the reason, so the caller can ask the user about it. A
     * transition (7) goes onto the selected main clip. Every answer, done or
     * refused, is told by addAnswered().
     */
    QMEditResult addResource(const QVariantMap &userInfo);
    /** @brief Adds the media file @p path to the first track of @p code (1 to 3) and selects the new clip. */
    QMEditResult addMedia(const QString &path, QMAVTrackCode code);
    /** @brief Adds template @p index of @p code (4 to 6) and selects it, or gives the selected main clip transition @p index (7). */
    QMEditResult addTemplate(qint64 index, QMAVTrackCode code);
    /**
     * @brief A drop on a lane of free clips: places the made, unregistered
     * @p item in @p track at @p start (QMTimelineEdits::placeInTrack) and
     * selects it, once. A refused drop leaves the selection as it was.
     */
    QMEditResult dropInTrack(const QMAVBaseItemPtr &item, const QMTrackModelPtr &track, CMTime start);

    // ---- Lane gestures on one clip ---------------------------------------------------------

    /** @brief A transition dropped on main clip @p item (0: its badge's delete removes it). */
    QMEditResult setTransition(const QMAVBaseItemPtr &item, int transitionType);
    /** @brief The lane menu's mute of @p item. */
    QMEditResult setMuted(const QMAVBaseItemPtr &item, bool muted);
    /** @brief The lane menu's remove motion of picture @p item. */
    QMEditResult removeMotion(const QMAVBaseItemPtr &item);
    /** @brief A template of @p code dragged over the timeline: an empty track of its kind to drop it in. */
    QMEditResult offerTrack(QMAVTrackCode code);
    /** @brief The end of such a drag: the empty tracks of @p code go again. */
    QMEditResult dropEmptyTracks(QMAVTrackCode code);

signals:
    /**
     * @brief The selection went from @p previous to @p current: the clip (or
     * the main clip of a transition badge) selected before and now; either
     * may be null. Only those two clips' views change their look.
     */
    void selectionChanged(const QMAVBaseItemPtr &previous, const QMAVBaseItemPtr &current);
    /**
     * @brief The edit went from @p previous to @p current (either may be null;
     * both are the same clip when only its panel changed, editPanel() tells
     * which).
     */
    void editChanged(const QMAVBaseItemPtr &previous, const QMAVBaseItemPtr &current);
    void exportEnabledChanged(bool enabled);
    /**
     * @brief addResource answered @p result to @p request: the timeline shows a placed clip,
     * asks about a file that is gone, or says why the add was refused.
     */
    void addAnswered(const QMEditResult &result, const QVariantMap &request);
    /**
     * @brief A copy, from the selection or a lane, answered @p result: the
     * timeline tells the user why a copy was refused when the cause says.
     */
    void copyAnswered(const QMEditResult &result);
    /** @brief A paste placed a clip (@p added names it): the timeline makes room for it and shows it. */
    void pasted(const QMEditResult &added);
    /** @brief kDeleteSettleSeconds after a delete: @p clipsLeft is false when no track holds a clip. */
    void deleteSettled(bool clipsLeft);

private:
    QMEditResult answerAdd(const QVariantMap &userInfo);
    /** @brief An add from a library: @p place runs; when it placed a clip the selection goes to it (a refused add leaves it as it was). */
    QMEditResult placeAndSelect(const std::function<QMEditResult()> &place);
    void setSelection(const QMAVBaseItemPtr &item, const QMAVBaseItemPtr &badgeItem);
    /** @brief Makes @p item the edited clip in @p panel (null: none); false when it already was. */
    bool setEdit(const QMAVBaseItemPtr &item, EditPanel panel);
    /** @brief The edit of a delete, its announcement and the export button's later check. */
    QMEditResult removeClip(const QMAVBaseItemPtr &item);
    void settleAfterDelete();
    void setExportEnabled(bool enabled);
    bool projectHasClips() const;
    QMEditResult refuse(QMEditResult::Refusal refusal, const QString &reason,
                        QMEditResult::Cause cause = QMEditResult::Cause::Unspecified) const;
    QMEditResult copySelected();
    QMEditResult copyLaneSource(quint64 laneTrackType, const QVariant &source);
    QMEditResult pasteClipBoard();

    QMTimelineEdits &m_edits;
    QMClipDragEdit &m_drags;
    PlayheadSource m_playhead;
    QMAVBaseItemPtr m_selected;
    QMAVBaseItemPtr m_badgeItem;
    QMAVBaseItemPtr m_edited;
    EditPanel m_editPanel = EditPanel::None;
    QVariantMap m_clipBoard;
    /** @brief Items whose live settings were noted in the current burst. */
    std::vector<std::weak_ptr<QMAVBaseItem>> m_liveBurst;
    bool m_exportEnabled = false;
};
