/*
 * Turns user requests from notifications, lanes and the edit bar into edits of the timeline, and
 * keeps the state those requests depend on: the selection (a clip or a transition badge), the clip
 * whose edit panel is open, the clipboard, and whether export is enabled. Every change of the
 * timeline goes through QMTimelineEdits or QMClipDragEdit; their refusals are logged and returned,
 * and successes are announced through the default NotificationCenter and this object's signals.
 * The handler connected to the edits class's edited signal drops a selected, badged or edited clip
 * once it is on no track. Deletions schedule a delayed recheck of the export flag, and live
 * setting changes are grouped into short bursts.
 */
#include "Project/QMTimelineCommands.h"

#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReTransitionEntity.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Project/QMClipDragEdit.h"
#include "Project/QMClipFactory.h"
#include "Project/QMMissingMedia.h"
#include "Project/QMTimelineEdits.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcCommands, "ovrin.timeline.commands")

namespace {

using Code = QMAVTrackCode;
using Refusal = QMEditResult::Refusal;

// The codes whose clips are made from a file path; paste and add use this to choose between a path
// and a template index.
bool isMediaCode(Code code)
{
    return code == Code::MainVideo || code == Code::OverlayPicture || code == Code::Audio;
}

} // namespace

QMTimelineCommands::QMTimelineCommands(QMTimelineEdits &edits, QMClipDragEdit &drags, QObject *parent)
    : QObject(parent)
    , m_edits(edits)
    , m_drags(drags)
{
    // The observers capture this, which is why the destructor removes them from the same default
    // center.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::NotificationTrackCopy, [this](const Notification &) { selectedCopy(); });
    center.addObserver(this, NotificationNames::NotificationTrackPaste, [this](const Notification &) { selectedPaste(); });
    center.addObserver(this, NotificationNames::NtificationSureExport, [this](const Notification &) { sureExport(); });
    // A clip that leaves the project leaves the selection.
    connect(&m_edits, &QMTimelineEdits::edited, this, [this](QMTimelineEdits::Change change) {
        // An opened project can be exported when it holds clips; a new one cannot.
        if (change == QMTimelineEdits::Change::Load)
            setExportEnabled(projectHasClips());
        // A null trackOf answer means the clip left every track; only the part that left is
        // cleared, and the other part of the selection is kept.
        const bool itemGone = m_selected && !m_edits.trackOf(m_selected);
        const bool badgeGone = m_badgeItem && !m_edits.trackOf(m_badgeItem);
        if (itemGone || badgeGone)
            setSelection(itemGone ? nullptr : m_selected, badgeGone ? nullptr : m_badgeItem);
        // A clip that leaves the project leaves its edit: its panel closes, once.
        if (m_edited && !m_edits.trackOf(m_edited))
            setEdit(nullptr, EditPanel::None);
    });
}

QMTimelineCommands::~QMTimelineCommands()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

QMEditResult QMTimelineCommands::refuse(Refusal refusal, const QString &reason, QMEditResult::Cause cause) const
{
    // The single path for logged refusals; callers that must attach a file path, or that stay
    // silent, build the refusal themselves.
    qCInfo(lcCommands).noquote() << "command refused:" << reason;
    return QMEditResult::refused(refusal, reason, cause);
}

// ---- Rules ----------------------------------------------------------------------------------

QMTimelineCommands::SelectionKind QMTimelineCommands::kindOf(const QMAVBaseItemPtr &item)
{
    // Checked in order and the first match wins. The fallback gives unknown classes the Overlay
    // bar, whose remove entry is on.
    if (!item)
        return SelectionKind::None;
    if (std::dynamic_pointer_cast<QMAVVideoItem>(item) || std::dynamic_pointer_cast<QMAVPhotoItem>(item)
        || std::dynamic_pointer_cast<QMAVMainItem>(item))
        return SelectionKind::MainClip;
    if (std::dynamic_pointer_cast<QMAVOverLayerItem>(item))
        return SelectionKind::Overlay;
    if (std::dynamic_pointer_cast<QMAVVideoStackItem>(item) || std::dynamic_pointer_cast<QMAVPhotoLayerItem>(item))
        return SelectionKind::Layer;
    if (std::dynamic_pointer_cast<QMAVRichTextItem>(item) || std::dynamic_pointer_cast<QMAVFilterItem>(item)
        || std::dynamic_pointer_cast<QMAVAudioItem>(item))
        return SelectionKind::TitleFilterSound;
    // An item of another class still is a clip: it can be deleted.
    return SelectionKind::Overlay;
}

QMTimelineCommands::EditBar QMTimelineCommands::editBarFor(SelectionKind kind)
{
    // The bar's six flags are positional. MainClip turns all of them on. TitleFilterSound and
    // Layer turn off the fourth and fifth. Overlay keeps only the third and the sixth. A badge
    // turns on only remove.
    EditBar bar;
    switch (kind) {
    case SelectionKind::None:
        break;
    case SelectionKind::TransitionBadge:
        bar.remove = true;
        break;
    case SelectionKind::MainClip:
        bar = {true, true, true, true, true, true};
        break;
    case SelectionKind::TitleFilterSound:
    case SelectionKind::Layer:
        bar = {true, true, true, false, false, true};
        break;
    case SelectionKind::Overlay:
        bar = {false, false, true, false, false, true};
        break;
    }
    return bar;
}

CMTime QMTimelineCommands::splitPoint(const QMAVBaseItemPtr &item, float playheadSeconds)
{
    // Returns an invalid time when there is no clip, or when the playhead is NaN or infinite.
    if (!item || !std::isfinite(playheadSeconds))
        return kCMTimeInvalid;
    const double s = CMTimeGetSeconds(item->startTime());
    const double p = double(playheadSeconds);
    const double e = s + CMTimeGetSeconds(item->insertRange().duration);
    // Strictly inside the clip, with its end taken from the insert range: a playhead exactly on
    // either edge cuts nothing.
    if (!(s < p && p < e))
        return kCMTimeInvalid;
    // Offset in 600ths of a second, truncated. E.g. start 2 s and playhead 3.5 s give trunc(1.5 *
    // 600) = 900, so the cut is at start value 1200 + 900 = 2100 at timescale 600.
    const int64_t cut = int64_t(std::trunc((p - s) * 600.0));
    const CMTime start = item->startTime().convertScale(kEngineTimescale);
    // A playhead less than 1/600 s past the start truncates to 0 and would make an empty first
    // half.
    if (cut <= 0)
        return kCMTimeInvalid;
    return CMTimeMake(start.value + cut, kEngineTimescale);
}

// ---- Selection ------------------------------------------------------------------------------

QMTimelineCommands::SelectionKind QMTimelineCommands::selectionKind() const
{
    // A badge takes precedence over a selected clip.
    if (m_badgeItem)
        return SelectionKind::TransitionBadge;
    return kindOf(m_selected);
}

void QMTimelineCommands::setSelection(const QMAVBaseItemPtr &item, const QMAVBaseItemPtr &badgeItem)
{
    // Setting the same pair again emits nothing.
    if (item == m_selected && badgeItem == m_badgeItem)
        return;
    // The previous and the new values reported are each the clip if there is one, else the badge.
    const QMAVBaseItemPtr previous = m_selected ? m_selected : m_badgeItem;
    m_selected = item;
    m_badgeItem = badgeItem;
    // Selecting can only turn export on; turning it off is left to the delete settle.
    if (m_selected && editBarFor(kindOf(m_selected)).enablesExport)
        setExportEnabled(true);
    emit selectionChanged(previous, m_selected ? m_selected : m_badgeItem);
}

QMTimelineCommands::Selected QMTimelineCommands::select(const QMAVBaseItemPtr &item)
{
    // A null item clears both the clip and the badge.
    if (!item) {
        setSelection(nullptr, nullptr);
        return Selected::Cleared;
    }
    // A clip on no track leaves the current selection as it is.
    if (!m_edits.trackOf(item))
        return Selected::NotOnTimeline;
    if (const QString missing = QMMissingMedia::missingPath(item); !missing.isEmpty()) {
        qCInfo(lcCommands).noquote() << "not selected, its file is gone:" << missing;
        // A clip whose file is gone clears the selection rather than keeping the old clip.
        setSelection(nullptr, nullptr);
        return Selected::MissingFile;
    }
    setSelection(item, nullptr);
    return Selected::Item;
}

void QMTimelineCommands::selectTransitionBadge(const QMAVBaseItemPtr &mainItem)
{
    const auto main = std::dynamic_pointer_cast<QMAVMainItem>(mainItem);
    // The badge is set only for a main clip on a track whose transition type is nonzero; in any
    // other case the clip and the badge are both cleared.
    setSelection(nullptr, main && main->transitionType() != 0 && m_edits.trackOf(mainItem) ? mainItem : nullptr);
}

void QMTimelineCommands::clearSelection()
{
    setSelection(nullptr, nullptr);
}

// ---- Edit -----------------------------------------------------------------------------------

bool QMTimelineCommands::hasSettingsPanel(const QMAVBaseItemPtr &item)
{
    // A plain QMAVMainItem, a filter or an overlay is not in this list and has no settings panel.
    return std::dynamic_pointer_cast<QMAVVideoItem>(item) || std::dynamic_pointer_cast<QMAVVideoStackItem>(item)
        || std::dynamic_pointer_cast<QMAVPhotoItem>(item) || std::dynamic_pointer_cast<QMAVPhotoLayerItem>(item)
        || std::dynamic_pointer_cast<QMAVAudioItem>(item) || std::dynamic_pointer_cast<QMAVRichTextItem>(item);
}

bool QMTimelineCommands::panelEdits(EditPanel panel, const QMAVBaseItemPtr &item)
{
    // Crop and blur accept any QMAVMainItem here; beginEdit also requires the main video track.
    // The final return covers values outside the enum.
    switch (panel) {
    case EditPanel::None:
        return false;
    case EditPanel::Settings:
        return hasSettingsPanel(item);
    case EditPanel::Crop:
    case EditPanel::Blur:
        return std::dynamic_pointer_cast<QMAVMainItem>(item) != nullptr;
    }
    return false;
}

bool QMTimelineCommands::beginEdit(const QMAVBaseItemPtr &item, EditPanel panel)
{
    const QMTrackModelPtr track = item ? m_edits.trackOf(item) : nullptr;
    // This case is handled before any refusal, so such a request closes whatever panel was open
    // and still posts the file-edit notification, while returning false.
    if (track && panel == EditPanel::Settings && !hasSettingsPanel(item)) {
        // A filter or an overlay has no panel of its own: asking for it ends
        // the open edit, whoever's it was, and opens none.
        setEdit(nullptr, EditPanel::None);
        const QMAVBaseItemPtr held = item;
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::KNotificationEditFile,
                                                                 QMAVBaseItem::toVariant(held));
        return false;
    }
    if (!track || !panelEdits(panel, item)) {
        qCInfo(lcCommands).noquote() << "edit refused: no such panel for the clip, or the clip is on no track";
        return false;
    }
    if ((panel == EditPanel::Crop || panel == EditPanel::Blur) && track->trackCode() != Code::MainVideo) {
        qCInfo(lcCommands).noquote() << "edit refused: crop and blur edit main-track clips";
        return false;
    }
    // setEdit answers false when this clip already has this panel open: the request succeeds
    // without posting the notification again.
    if (!setEdit(item, panel))
        return true;
    // Announced for observers that follow: the panel's request, with the clip.
    const QString announced = panel == EditPanel::Crop  ? NotificationNames::KNtificationCutItemSelected
                            : panel == EditPanel::Blur  ? NotificationNames::KNotificationEditGuassFile
                                                        : NotificationNames::KNotificationEditFile;
    const QMAVBaseItemPtr held = item;
    NotificationCenter::defaultCenter().postNotificationName(announced, QMAVBaseItem::toVariant(held));
    return true;
}

bool QMTimelineCommands::endEdit(const QMAVBaseItemPtr &item)
{
    if (!isEdited(item))
        return false;
    setEdit(nullptr, EditPanel::None);
    return true;
}

bool QMTimelineCommands::setEdit(const QMAVBaseItemPtr &item, EditPanel panel)
{
    // Nothing changes for the same clip with the same panel, or when no clip was edited and none
    // is asked for.
    if (item == m_edited && (panel == m_editPanel || !item))
        return false;
    const QMAVBaseItemPtr previous = m_edited;
    m_edited = item;
    // A null clip always pairs with no panel.
    m_editPanel = item ? panel : EditPanel::None;
    // The engine plays an edited main clip alone; any other edit, or none, leaves that mode.
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    // The builder's edit mode follows m_edited: a main clip enters it, or restarts its look if
    // already in it; any other clip, or none, leaves it. The signal comes after the builder is
    // updated.
    if (std::dynamic_pointer_cast<QMAVMainItem>(item)) {
        // Another panel of the same clip starts from the clip's own look.
        if (builder.editItem() == item)
            builder.setEditLook({});
        else
            builder.beginEditMainItem(item);
    } else if (builder.editItem())
        builder.endEdit();
    emit editChanged(previous, m_edited);
    return true;
}

// ---- Export ---------------------------------------------------------------------------------

void QMTimelineCommands::setExportEnabled(bool enabled)
{
    // The signal fires only on a real change.
    if (m_exportEnabled == enabled)
        return;
    m_exportEnabled = enabled;
    emit exportEnabledChanged(enabled);
}

void QMTimelineCommands::sureExport()
{
    setExportEnabled(true);
}

bool QMTimelineCommands::projectHasClips() const
{
    // Null tracks are skipped; one item on any track is enough.
    for (const QMTrackModelPtr &track : m_edits.tracks()) {
        if (track && !track->trackItems().isEmpty())
            return true;
    }
    return false;
}

// ---- Clipboard ------------------------------------------------------------------------------

QMEditResult QMTimelineCommands::selectedCopy()
{
    // Wraps copySelected so that requests from the notification and direct calls both get a
    // copyAnswered.
    const QMEditResult result = copySelected();
    emit copyAnswered(result);
    return result;
}

QMEditResult QMTimelineCommands::copySelected()
{
    const QMAVBaseItemPtr item = m_selected;
    if (!item)
        return refuse(Refusal::UnknownItem, QStringLiteral("copy: no clip is selected"));
    // The code of the track that holds the clip; a clip on no track counts as 0.
    quint64 code = 0;
    // The loop runs over all tracks, so if the clip lies on more than one track, the last holding
    // track gives the code.
    for (const QMTrackModelPtr &track : m_edits.tracks()) {
        if (track && track->trackItems().contains(item))
            code = track->trackType();
    }
    // Codes below 4 are copied as a file path and codes 4 and above as a template index;
    // copyLaneSource and pasteClipBoard use the same split.
    if (code >= 4) {
        // The template's own index, whatever language its title was shown in.
        const qint64 index = QMPlistHelper::instance().templateIndexOfItem(item);
        if (index < 0)
            return refuse(Refusal::NothingToDo, QStringLiteral("copy: no template of the store made the clip"),
                          QMEditResult::Cause::NoTemplate);
        m_clipBoard = {{NotificationKeys::resourceIndex, index}, {NotificationKeys::resourceType, code}};
    } else {
        m_clipBoard = {{NotificationKeys::resourcePath, item->assetPath()}, {NotificationKeys::resourceType, code}};
    }
    return QMEditResult::done(item);
}

QMEditResult QMTimelineCommands::copyFromLane(quint64 laneTrackType, const QVariant &source)
{
    const QMEditResult result = copyLaneSource(laneTrackType, source);
    emit copyAnswered(result);
    return result;
}

QMEditResult QMTimelineCommands::copyLaneSource(quint64 laneTrackType, const QVariant &source)
{
    // Accepted lane codes run from 1 up to the value of Code::Overlay.
    if (laneTrackType == 0 || laneTrackType > quint64(Code::Overlay))
        return refuse(Refusal::WrongTrackCode, QStringLiteral("copy: a lane of code %1 holds no clips").arg(laneTrackType));
    if (laneTrackType < 4) {
        m_clipBoard = {{NotificationKeys::resourcePath, source.toString()},
                       {NotificationKeys::resourceType, laneTrackType}};
    } else {
        const QMAVTrackCode code = trackCodeFromValue(laneTrackType);
        // Only Int and LongLong variants count as an index; any other variant is read as a source
        // name and looked up by code.
        const bool isIndex = source.typeId() == QMetaType::LongLong || source.typeId() == QMetaType::Int;
        const qint64 index = isIndex ? source.toLongLong()
                                     : QMPlistHelper::instance().getFileListWithSourceName_withType(source.toString(), code);
        // Only an index given directly is checked against the store.
        if (isIndex && !QMPlistHelper::instance().getItemWithType_sourceIndex(code, index))
            return refuse(Refusal::NothingToDo,
                          QStringLiteral("copy: the store holds no template %1 of code %2").arg(index).arg(laneTrackType),
                          QMEditResult::Cause::NoTemplate);
        m_clipBoard = {{NotificationKeys::resourceIndex, index}, {NotificationKeys::resourceType, laneTrackType}};
    }
    return QMEditResult::done();
}

QMEditResult QMTimelineCommands::selectedPaste()
{
    const QMEditResult result = pasteClipBoard();
    // pasted is emitted only on success; a refusal is returned without a signal.
    if (result)
        emit pasted(result);
    return result;
}

QMEditResult QMTimelineCommands::pasteClipBoard()
{
    if (m_clipBoard.isEmpty())
        return refuse(Refusal::NothingToDo, QStringLiteral("paste: nothing was copied"));
    const quint64 type = m_clipBoard.value(NotificationKeys::resourceType).toULongLong();
    const Code code = trackCodeFromValue(type);
    // A path-type clipboard still has to name a media code and a file that exists, since the file
    // can vanish between copy and paste.
    if (type < 4) {
        const QString path = m_clipBoard.value(NotificationKeys::resourcePath).toString();
        if (!isMediaCode(code))
            return refuse(Refusal::WrongTrackCode, QStringLiteral("paste: the copied clip lay on no media track"));
        if (QMMissingMedia::fileGone(path))
            return refuse(Refusal::BadMedia, QStringLiteral("paste: the copied clip's file %1 is gone").arg(path));
        return addMedia(path, code);
    }
    return addTemplate(m_clipBoard.value(NotificationKeys::resourceIndex).toLongLong(), code);
}

QMEditResult QMTimelineCommands::cutSelected()
{
    if (!m_selected)
        return refuse(Refusal::UnknownItem, QStringLiteral("cut: no clip is selected"));
    // The clipboard is saved first, so a cut whose delete is refused leaves the clipboard as it
    // was; a refused copy returns before anything is removed.
    const QVariantMap before = m_clipBoard;
    const QMEditResult copied = selectedCopy();
    if (!copied)
        return copied;
    const QMEditResult removed = deleteItem();
    if (!removed)
        m_clipBoard = before;
    return removed;
}

// ---- Edits ----------------------------------------------------------------------------------

QMEditResult QMTimelineCommands::deleteItem()
{
    QMEditResult result;
    // A selected badge means deleting the transition, by setting its type to 0, not removing the
    // clip.
    if (const QMAVBaseItemPtr badge = m_badgeItem) {
        const auto main = std::dynamic_pointer_cast<QMAVMainItem>(badge);
        if (!main || main->transitionType() == 0)
            return refuse(Refusal::NothingToDo, QStringLiteral("delete: the clip has no transition"));
        if (!(result = m_edits.setTransition(badge, 0))) {
            qCInfo(lcCommands).noquote() << "delete refused:" << result.reason();
            return result;
        }
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NtificationDeleteItemSelected);
        clearSelection();
        settleAfterDelete();
        return result;
    }
    if (!m_selected)
        return refuse(Refusal::UnknownItem, QStringLiteral("delete: no clip is selected"));
    // removeClip also announces the removal, clears the selection and schedules the export
    // recheck.
    return removeClip(m_selected);
}

QMEditResult QMTimelineCommands::deleteClip(const QMAVBaseItemPtr &item)
{
    // Unlike deleteItem, this path removes any clip still on a track, selected or not.
    if (!item || !m_edits.trackOf(item))
        return refuse(Refusal::UnknownItem, QStringLiteral("delete: the clip is on no track"));
    return removeClip(item);
}

QMEditResult QMTimelineCommands::removeClip(const QMAVBaseItemPtr &item)
{
    // Held until every observer of the notifications below has run.
    const QMAVBaseItemPtr held = item;
    // The local copy keeps the clip alive through the observers of the notifications posted below.
    const QMEditResult result = m_edits.remove(held);
    if (!result) {
        qCInfo(lcCommands).noquote() << "delete refused:" << result.reason();
        return result;
    }
    // Announced for observers that follow; the edit of the clip, if any, ended with the edit above.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::KNotificationEndEdit,
                                                             QMAVBaseItem::toVariant(held));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NtificationDeleteItemSelected);
    // Only the selection of this same clip is cleared; a selection of another clip is kept.
    if (m_selected == held)
        clearSelection();
    settleAfterDelete();
    return result;
}

void QMTimelineCommands::settleAfterDelete()
{
    // The recheck runs after kDeleteSettleSeconds. When clips remain, the flag is set false and
    // then true, so observers see the change even if it was already true; when none remain, it
    // ends false.
    dispatchAfter(kDeleteSettleSeconds, this, [this] {
        const bool left = projectHasClips();
        setExportEnabled(false);
        if (left)
            setExportEnabled(true);
        emit deleteSettled(left);
    });
}

QMEditResult QMTimelineCommands::splitAt(const QMAVBaseItemPtr &item, float playheadSeconds)
{
    if (!item || !m_edits.trackOf(item))
        return refuse(Refusal::UnknownItem, QStringLiteral("split: the clip is on no track"));
    const CMTime at = splitPoint(item, playheadSeconds);
    // An ordinary no-op (the lanes hear of every split the edit bar makes and ask again): no log line.
    if (!at.isValid())
        return QMEditResult::refused(Refusal::TimeOutside, QStringLiteral("split: the playhead is not inside the clip"));
    const QMEditResult result = m_edits.split(item, at);
    if (!result)
        qCInfo(lcCommands).noquote() << "split refused:" << result.reason();
    return result;
}

float QMTimelineCommands::playheadSeconds() const
{
    // Without a playhead source, splits are asked at time 0, which lies inside no clip.
    return m_playhead ? m_playhead() : 0.0f;
}

QMEditResult QMTimelineCommands::splitAtPlayhead(const QMAVBaseItemPtr &item)
{
    return splitAt(item, playheadSeconds());
}

QMEditResult QMTimelineCommands::splitSelected(float playheadSeconds)
{
    if (!m_selected)
        return refuse(Refusal::UnknownItem, QStringLiteral("split: no clip is selected"));
    return splitAt(m_selected, playheadSeconds);
}

QMEditResult QMTimelineCommands::videoWithAudioSeparation(const QMAVBaseItemPtr &item)
{
    const QMEditResult result = m_edits.detachAudio(item);
    if (!result) {
        qCInfo(lcCommands).noquote() << "sound not separated:" << result.reason();
        return result;
    }
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The result's item goes with the notification; afterwards the selection is cleared, so
    // neither clip stays selected.
    center.postNotificationName(NotificationNames::NotifacationSeparateAudio, QMAVBaseItem::toVariant(result.item()));
    center.postNotificationName(NotificationNames::NtificationCancelItemSelected);
    // The clear announced above: neither the video nor its new sound stays selected.
    clearSelection();
    return result;
}

QMEditResult QMTimelineCommands::noteLiveSetting(const QMAVBaseItemPtr &item)
{
    // A clip on no track: the edit class refuses it. A clip an open gesture
    // keeps (an edit panel's): the gesture makes the one edit.
    if (!m_edits.trackOf(item) || m_edits.keptByGesture(item))
        return m_edits.noteLiveSetting(item);
    // The burst holds weak pointers, so a clip it lists is not kept alive by it.
    const bool noted = std::any_of(m_liveBurst.cbegin(), m_liveBurst.cend(),
                                   [&item](const std::weak_ptr<QMAVBaseItem> &other) { return other.lock() == item; });
    // A save in the middle of a burst clears the changed flag: the next
    // change of the burst marks the project again.
    if (noted && m_edits.editedSinceSaved())
        return QMEditResult::refused(Refusal::NothingToDo, QStringLiteral("the change is noted in this burst already"));
    // The first clip of a burst starts the single timer that empties the list after
    // kLiveBurstSeconds.
    if (m_liveBurst.empty())
        dispatchAfter(kLiveBurstSeconds, this, [this] { m_liveBurst.clear(); });
    m_liveBurst.push_back(item);
    return m_edits.noteLiveSetting(item);
}

QMEditResult QMTimelineCommands::addResource(const QVariantMap &userInfo)
{
    // Wraps answerAdd so that every answer is emitted with the request's user info.
    const QMEditResult result = answerAdd(userInfo);
    emit addAnswered(result, userInfo);
    return result;
}

QMEditResult QMTimelineCommands::answerAdd(const QVariantMap &userInfo)
{
    bool ok = false;
    // ok is false when the key is missing or cannot be read as an unsigned number.
    const quint64 type = userInfo.value(NotificationKeys::resourceType).toULongLong(&ok);
    if (!ok)
        return refuse(Refusal::WrongTrackCode, QStringLiteral("add: no resource type"));
    const Code code = trackCodeFromValue(type);
    if (isMediaCode(code)) {
        const QString path = userInfo.value(NotificationKeys::resourcePath).toString();
        // Built directly instead of through refuse, so the refusal carries the MissingFile cause
        // and the path.
        if (QMMissingMedia::fileGone(path)) {
            qCInfo(lcCommands).noquote() << "command refused: add: the file is gone:" << path;
            return QMEditResult::refused(Refusal::BadMedia, QStringLiteral("add: the file %1 is gone").arg(path),
                                         QMEditResult::Cause::MissingFile, path);
        }
        return addMedia(path, code);
    }
    const qint64 index = userInfo.value(NotificationKeys::resourceIndex).toLongLong(&ok);
    if (!ok)
        return refuse(Refusal::BadMedia, QStringLiteral("add: no template index"));
    return addTemplate(index, code);
}

QMEditResult QMTimelineCommands::addMedia(const QString &path, QMAVTrackCode code)
{
    return placeAndSelect([&] { return m_edits.placeMedia(QMClipFactory::makeMediaItem(path, code), code); });
}

QMEditResult QMTimelineCommands::addTemplate(qint64 index, QMAVTrackCode code)
{
    // A transition template is not placed as a clip: it sets the type on the selected main clip on
    // the first main video track, and leaves the selection unchanged.
    if (code == Code::Transition) {
        const auto main = std::dynamic_pointer_cast<QMAVMainItem>(m_selected);
        const auto entity = std::dynamic_pointer_cast<QMReTransitionEntity>(
            QMPlistHelper::instance().getItemWithType_sourceIndex(Code::Transition, index));
        // Checked before the template entity, so with no suitable main clip selected the refusal
        // names the clip even if the index is also wrong.
        if (!main || m_edits.trackOf(main) != m_edits.firstTrack(Code::MainVideo)) {
            qCInfo(lcCommands).noquote() << "command refused: transition: no main clip is selected";
            return QMEditResult::refused(Refusal::UnknownItem, QStringLiteral("transition: no main clip is selected"),
                                         QMEditResult::Cause::NoMainClip);
        }
        if (!entity)
            return refuse(Refusal::BadMedia, QStringLiteral("transition: no template %1").arg(index));
        const QMEditResult result = m_edits.setTransition(main, int(entity->transitionType()));
        if (!result)
            qCInfo(lcCommands).noquote() << "transition not set:" << result.reason();
        return result;
    }
    // Besides transitions, only text, filter and overlay templates are placed.
    if (code != Code::Text && code != Code::Filter && code != Code::Overlay)
        return refuse(Refusal::WrongTrackCode, QStringLiteral("add: code %1 takes no template").arg(int(code)));
    return placeAndSelect([&] { return m_edits.placeTemplate(QMClipFactory::makeTemplateItem(index, code), code); });
}

QMEditResult QMTimelineCommands::placeAndSelect(const std::function<QMEditResult()> &place)
{
    // A refused add changes nothing, the selection included.
    const QMEditResult placed = place();
    // The place call runs first; a refusal returns at once, with no notification, no change to
    // export and no change to the selection.
    if (!placed) {
        qCInfo(lcCommands).noquote() << "not added:" << placed.reason();
        return placed;
    }
    // Announced as always, then one change of the selection, to the new clip.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NtificationCancelItemSelected);
    // After the cancel notification, export is enabled and the new clip is selected, giving a
    // single selectionChanged.
    setExportEnabled(true);
    select(placed.item());
    return placed;
}

QMEditResult QMTimelineCommands::dropInTrack(const QMAVBaseItemPtr &item, const QMTrackModelPtr &track, CMTime start)
{
    return placeAndSelect([&] { return m_edits.placeInTrack(item, track, start); });
}

// ---- Lane gestures on one clip --------------------------------------------------------------

namespace {

QMEditResult logged(const QMEditResult &result, const char *what)
{
    // Logs only refusals, prefixed with the gesture name, and passes the result through unchanged.
    if (!result)
        qCInfo(lcCommands).noquote() << what << "refused:" << result.reason();
    return result;
}

} // namespace

QMEditResult QMTimelineCommands::setTransition(const QMAVBaseItemPtr &item, int transitionType)
{
    return logged(m_edits.setTransition(item, transitionType), "transition");
}

QMEditResult QMTimelineCommands::setMuted(const QMAVBaseItemPtr &item, bool muted)
{
    return logged(m_edits.setItemMuted(item, muted), "mute");
}

QMEditResult QMTimelineCommands::removeMotion(const QMAVBaseItemPtr &item)
{
    return logged(m_edits.removeMotion(item), "remove motion");
}

QMEditResult QMTimelineCommands::offerTrack(QMAVTrackCode code)
{
    // Track offers and empty-track cleanup go straight to the drag edit class, without logging
    // here.
    return m_drags.offerTrack(code);
}

QMEditResult QMTimelineCommands::dropEmptyTracks(QMAVTrackCode code)
{
    return m_drags.dropEmptyTracks(code);
}
