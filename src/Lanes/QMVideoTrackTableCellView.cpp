#include "Lanes/QMVideoTrackTableCellView.h"
#include "Lanes/QMLaneScale.h"

#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/Widgets/QMMenu.h"
#include "Lanes/QMDragView.h"
#include "Lanes/QMLaneMenus.h"
#include "Lanes/QMLaneRules.h"
#include "Lanes/QMVideoTrackPreviewView.h"
#include "Lanes/QMWatermarkTrackView.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReTransitionEntity.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Timeline/Project/QMTimelineEdits.h"
#include "Timeline/Project/QMTrackManager.h"
#include "Model/QMLibraryImport.h"
#include "Utils/Controls/QMDeleteFileWindow.h"
#include "Utils/Controls/QMDrawImageView.h"
#include "Utils/ToolFile.h"
#include "Utils/ToolLog.h"
#include "Utils/ResourceFolder.h"

#include <QCursor>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <cmath>

namespace {


bool isVideoExtension(const QString &path)
{
    const QString extension = QMLaneRules::lowerExtension(path);
    return extension == QLatin1String("mp4") || extension == QLatin1String("mov")
        || extension == QLatin1String("3gp");
}

} // namespace

QMVideoTrackTableCellView::QMVideoTrackTableCellView(QWidget *parent)
    : QMBasicTrackTableCellView(parent)
{
}

QMVideoTrackTableCellView::~QMVideoTrackTableCellView() = default;

void QMVideoTrackTableCellView::awakeFromNib()
{
    QMBasicTrackTableCellView::awakeFromNib();
    setTrackType(trackCodeValue(QMAVTrackCode::MainVideo));
}

void QMVideoTrackTableCellView::mouseMoveEvent(QMouseEvent *)
{
    // Drags on empty lane space have no effect.
}

QMBasicTrackView *QMVideoTrackTableCellView::makeClipView(const QMAVBaseItemPtr &item)
{
    if (std::dynamic_pointer_cast<QMAVPhotoItem>(item)) {
        auto *view = loadForNib<QMWatermarkTrackView>(this);
        view->setTrackType(trackType());
        view->setCheckView(item->selected());
        view->setTrackItem(item);
        view->setDelegate(this);
        return view;
    }
    auto *view = loadForNib<QMVideoTrackPreviewView>(this);
    view->setSuperScrollView(superScrollView());
    view->setTrackType(trackType());
    view->setDelegate(this);
    view->setFrame(QRectF(0, 0, 0, height()));
    view->setTrackItem(item);
    return view;
}

void QMVideoTrackTableCellView::clearClipViews()
{
    for (QMBasicTrackView *view : std::as_const(m_trackItems))
        view->removeFromSuperviewLater();
    m_trackItems.clear();
}

void QMVideoTrackTableCellView::reloadSacle()
{
    QMutexLocker locker(&m_rebuildLock);
    clearClipViews();
    const QMTrackModelPtr track = trackItem();
    if (!track)
        return;
    for (const QMAVBaseItemPtr &item : std::as_const(track->trackItems())) {
        if (!item)
            continue;
        const double x = QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->startTime()));
        const double width = QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->timeRange().duration));
        QMBasicTrackView *view = makeClipView(item);
        view->setFrame(QRectF(x, 0, width, height()));
        if (auto *video = qobject_cast<QMVideoTrackPreviewView *>(view)) {
            video->setUI();
            video->reloadStrip();
        }
        view->show();
        m_trackItems.append(view);
    }
}

void QMVideoTrackTableCellView::reloadFrame()
{
    for (QMBasicTrackView *view : std::as_const(m_trackItems)) {
        if (view->parentWidget() == this)
            view->setFrame(QRectF(view->x(), 0, view->frameWidth(), height()));
    }
}

double QMVideoTrackTableCellView::laneEnd() const
{
    if (m_trackItems.isEmpty())
        return 0.0;
    const QRectF last = m_trackItems.last()->frame();
    return last.x() + last.width();
}

QMBasicTrackView *QMVideoTrackTableCellView::clipViewAt(const QPointF &lanePoint) const
{
    for (QMBasicTrackView *view : m_trackItems) {
        if (view->frameContains(lanePoint))
            return view;
    }
    return nullptr;
}

// ---- Drag preview and drop ------------------------------------------------------------------

void QMVideoTrackTableCellView::dragWithList_withPoint(const QStringList &paths, const QPointF &lanePoint)
{
    if (paths.isEmpty())
        return;
    const QString first = paths.first();
    if (QMLaneRules::lowerExtension(first) == QLatin1String("transition")) {
        QMBasicTrackView *clip = clipViewAt(QPointF(lanePoint.x(), 0.0));
        if (!clip)
            return;
        if (!m_dragImageView)
            m_dragImageView = new QMDrawImageView(clip);
        else if (m_dragImageView->parentWidget() != clip)
            m_dragImageView->setParent(clip);
        if (const auto entity = std::dynamic_pointer_cast<QMReTransitionEntity>(
                QMPlistHelper::instance().getItemWithFilePath(first)))
            m_dragImageView->setImage(ResourceFolder::imageNamed(entity->imageName()));
        bool soundRow = false;
        if (const auto video = std::dynamic_pointer_cast<QMAVVideoItem>(clip->trackItem()))
            soundRow = !video->isSeparatedAudio() && video->containAudio();
        const QRectF r = QMLaneRules::transitionPreviewFrame(clip->frameWidth(), clip->frame().height(), QMLaneScale::timeScale(),
                                                             soundRow);
        m_dragImageView->setGeometry(r.toAlignedRect());
        m_dragImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_dragImageView->show();
        m_dragImageView->raise();
        return;
    }
    if (m_dragView)
        return;
    const double x = laneEnd();
    QMBasicTrackView *preview = nullptr;
    const QUrl url = QUrl::fromLocalFile(first);
    if (isVideoExtension(first)) {
        const CMTime start = CMTimeMake(int64_t(QMLaneScale::timeScale() * x / QMLaneScale::kPointsPerTick * 600.0), 600);
        const auto item = QMAVVideoItem::initWithAssetURL_atTime(url, start);
        auto *view = loadForNib<QMVideoTrackPreviewView>(this);
        view->setSuperScrollView(superScrollView());
        view->setFrame(QRectF(x, 0, 0, height()));
        view->setTrackItem(item);
        view->setFrame(QRectF(x, 0, QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->timeRange().duration)), height()));
        preview = view;
    } else {
        const auto item = QMAVPhotoItem::initWithAssetURL_atTime(url, kCMTimeZero);
        item->setTimeRange(CMTimeRangeMake(CMTimeMake(0, 600), CMTimeMake(QMAVBaseItem::kDefaultStillLengthAt600, 600)));
        auto *view = loadForNib<QMWatermarkTrackView>(this);
        view->setTrackItem(item);
        view->setFrame(QRectF(x, 0, 4.0 * QMLaneScale::kPointsPerTick / QMLaneScale::timeScale(), height()));
        preview = view;
    }
    // A preview answers no notification: it is no clip of the project.
    preview->removeNotification();
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    preview->show();
    m_dragView = preview;
}

void QMVideoTrackTableCellView::draggingFileExited()
{
    if (m_dragView)
        m_dragView->removeFromSuperviewLater();
    m_dragView = nullptr;
    if (m_dragImageView) {
        m_dragImageView->hide();
        m_dragImageView->deleteLater();
    }
    m_dragImageView = nullptr;
}

void QMVideoTrackTableCellView::addFileList_withPoint(const QStringList &paths, const QPointF &lanePoint)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postNotificationName(NotificationNames::NtificationSureExport);
    if (paths.isEmpty())
        return;
    const QString first = paths.first();

    if (QMLaneRules::lowerExtension(first) == QLatin1String("transition")) {
        if (m_dragImageView) {
            m_dragImageView->hide();
            m_dragImageView->deleteLater();
        }
        m_dragImageView = nullptr;
        QMBasicTrackView *clip = clipViewAt(QPointF(lanePoint.x(), 0.0));
        const auto entity = std::dynamic_pointer_cast<QMReTransitionEntity>(
            QMPlistHelper::instance().getItemWithFilePath(first));
        // A placeholder naming no template (a bad index) changes nothing.
        if (!clip || !entity)
            return;
        if (auto *video = qobject_cast<QMVideoTrackPreviewView *>(clip))
            video->addTransforType(int(entity->transitionType()));
        else if (auto *photo = qobject_cast<QMWatermarkTrackView *>(clip))
            photo->addTransforType(int(entity->transitionType()));
        return;
    }

    if (m_dragView)
        m_dragView->removeFromSuperviewLater();
    m_dragView = nullptr;
    if (!ToolFile::isFileExistsAtPath(first)) {
        QMDeleteFileWindow::showForPath(this, first);
        return;
    }

    center.postNotificationName(NotificationNames::NtificationCancelItemSelected);
    const QMEditResult placed = QMLaneScale::edits().placeMedia(first, QMAVTrackCode::MainVideo);
    // A file that cannot be opened (damaged, not media at all) never joins the project.
    if (!placed) {
        ToolLog(QStringLiteral("dropped file not added: %1").arg(placed.reason()));
        return;
    }
    const QMAVBaseItemPtr item = placed.item();
    followTrack();
    QMBasicTrackView *view = viewOfItem(item);
    m_dragIndex = int(m_trackItems.indexOf(view));
    if (view)
        view->setCheckView(true);
    if (std::dynamic_pointer_cast<QMAVVideoItem>(item)) {
        center.postNotificationName(NotificationNames::NotificationAddVideoFile, QVariant(),
                                    {{NotificationKeys::AddMaxTime, CMTimeGetSeconds(item->startTime())
                                                                        + CMTimeGetSeconds(item->insertRange().duration)}});
    }
    QMLibraryImport::importFileWithSourcePath(first);
    if (view && delegateAnswers(QMBasicTrackTableCellViewDelegate::Operation::CheckView))
        delegate()->trackTableCellVie_checkView(this, view);
}

QMBasicTrackView *QMVideoTrackTableCellView::viewOfItem(const QMAVBaseItemPtr &item) const
{
    for (QMBasicTrackView *view : m_trackItems) {
        if (view->trackItem() == item)
            return view;
    }
    return nullptr;
}

QList<QMTrackClip *> QMVideoTrackTableCellView::laneClips() const
{
    QList<QMTrackClip *> clips;
    clips.reserve(m_trackItems.size());
    for (QMBasicTrackView *view : m_trackItems)
        clips.append(view);
    return clips;
}

void QMVideoTrackTableCellView::followTrack()
{
    // The timeline rebuilds its lanes after every edit; a lane on its own (or
    // one the timeline has not reached yet) rebuilds here.
    const QMTrackModelPtr track = trackItem();
    const QList<QMAVBaseItemPtr> items = track ? track->trackItems() : QList<QMAVBaseItemPtr>();
    bool same = items.size() == m_trackItems.size();
    for (qsizetype i = 0; same && i < items.size(); ++i)
        same = m_trackItems.at(i)->trackItem() == items.at(i)
            && std::abs(m_trackItems.at(i)->x() - QMLaneScale::secondsToPoints(CMTimeGetSeconds(items.at(i)->startTime()))) <= 0.5
            && std::abs(m_trackItems.at(i)->frameWidth()
                        - QMLaneScale::secondsToPoints(CMTimeGetSeconds(items.at(i)->timeRange().duration))) <= 0.5;
    if (!same)
        reloadSacle();
}

// ---- Swaps, trims and deletes -----------------------------------------------------------------

QMTrackClip *QMVideoTrackTableCellView::dragMoveView()
{
    for (QMBasicTrackView *view : std::as_const(m_trackItems)) {
        if (view->checkView())
            return view;
    }
    return nullptr;
}

float QMVideoTrackTableCellView::moveTrackView_dragMove(QMTrackClip *clip, float offset)
{
    auto *view = dynamic_cast<QMBasicTrackView *>(clip);
    const qsizetype i = m_trackItems.indexOf(view);
    if (i < 0)
        return 0.0f;
    const QMTrackModelPtr track = trackItem();
    const bool right = offset > 0.0f;
    const qsizetype j = right ? i + 1 : i - 1;
    const bool hasNeighbour = j >= 0 && j < m_trackItems.size();
    QMBasicTrackView *neighbour = hasNeighbour ? m_trackItems.at(j) : nullptr;
    const double answer = QMLaneRules::swapDistance(offset, view->frameWidth(),
                                                    neighbour ? neighbour->frameWidth() : 0.0, hasNeighbour);
    if (answer == 0.0)
        return 0.0f;
    QRectF v = view->frame();
    QRectF n = neighbour->frame();
    if (right) {
        n.moveLeft(v.x());
        v.moveLeft(n.x() + n.width());
    } else {
        v.moveLeft(n.x());
        n.moveLeft(v.x() + v.width());
    }
    const QMAVBaseItemPtr item = view->trackItem();
    if (!track || !item || track->trackItems().indexOf(item) != i)
        return 0.0f;
    // The views swap at once (the drag goes on with them); the edit swaps model and builder.
    neighbour->setFrame(n);
    view->setFrame(v);
    m_trackItems.swapItemsAt(i, j);
    if (!QMLaneScale::edits().moveMain(item, j)) {
        m_trackItems.swapItemsAt(i, j);
        followTrack();
        return 0.0f;
    }
    return float(answer);
}

void QMVideoTrackTableCellView::basicTrackViewasicTrackView_mouseDragedWithTime(QMBasicTrackView *view, double)
{
    const qsizetype i = m_trackItems.indexOf(view);
    if (i < 0)
        return;
    for (qsizetype k = i + 1; k < m_trackItems.size(); ++k) {
        const QRectF before = m_trackItems.at(k - 1)->frame();
        QRectF f = m_trackItems.at(k)->frame();
        f.moveLeft(before.x() + before.width());
        m_trackItems.at(k)->setFrame(f);
    }
}

void QMVideoTrackTableCellView::basicTrackViewasicTrackView_mouseDownWhithPoint(QMBasicTrackView *view,
                                                                                const QPointF &)
{
    for (QMBasicTrackView *other : std::as_const(m_trackItems))
        other->setCheckView(other == view);
    if (delegateAnswers(QMBasicTrackTableCellViewDelegate::Operation::CheckView))
        delegate()->trackTableCellVie_checkView(this, view);
}

void QMVideoTrackTableCellView::basicTrackViewasicDragimage_withDragingView(QMBasicTrackView *view,
                                                                            QMDragView *dragView)
{
    const quint64 type = QMLaneRules::draggingTypeForArrowType(dragView ? dragView->arrowType() : 0);
    if (delegateAnswers(QMBasicTrackTableCellViewDelegate::Operation::StartDragWithType))
        delegate()->trackTableCellViewStartDragimage_withDragingView_withDragingType(this, view, type);
}

void QMVideoTrackTableCellView::layoutSideBySide()
{
    double x = 0.0;
    for (QMBasicTrackView *view : std::as_const(m_trackItems)) {
        QRectF f = view->frame();
        f.moveLeft(x);
        view->setFrame(f);
        x += f.width();
    }
}

void QMVideoTrackTableCellView::basicTrackViewaDelete(QMBasicTrackView *view)
{
    const qsizetype i = m_trackItems.indexOf(view);
    if (i < 0)
        return;
    if (view != m_rightCheckDragView)
        rememberSelectedClip();
    // Held until every observer of the notifications below has run.
    const QMAVBaseItemPtr item = view->trackItem();
    // The edit posts "KNotificationEndEdit" with the item; the lane follows the track.
    if (QMLaneScale::edits().remove(item))
        followTrack();
}

void QMVideoTrackTableCellView::rememberSelectedClip()
{
    for (QMBasicTrackView *view : std::as_const(m_trackItems)) {
        if (view->checkView()) {
            m_rightCheckDragView = view;
            return;
        }
    }
}

void QMVideoTrackTableCellView::trimView()
{
    rememberSelectedClip();
    if (m_rightCheckDragView && m_rightCheckDragView->trackItem()
        && delegateAnswers(QMBasicTrackTableCellViewDelegate::Operation::Cut))
        delegate()->basicTrackViewaCut_withBaseItem(this, m_rightCheckDragView->trackItem());
}

// ---- Context menu ------------------------------------------------------------------------------------

void QMVideoTrackTableCellView::popOperationWithPoint(const QPointF &windowPoint)
{
    const QPointF lanePoint = QPointF(mapFrom(window(), windowPoint.toPoint()));
    if (QMBasicTrackView *hit = clipViewAt(lanePoint))
        m_rightCheckDragView = hit;
    makeMenu()->popMenuToMouseLocation(QCursor::pos());
}

QMMenu *QMVideoTrackTableCellView::makeMenu()
{
    using QMLaneMenus::newItem;
    QMMenu *menu = QMLaneMenus::newMenu(this);
    const QPointer<QMVideoTrackTableCellView> self(this);
    auto act = [self](void (QMVideoTrackTableCellView::*method)()) {
        return [self, method](QMMenuItem *) {
            if (self)
                (self.data()->*method)();
        };
    };
    const bool photo = qobject_cast<QMWatermarkTrackView *>(m_rightCheckDragView.data()) != nullptr;
    menu->addItem(newItem(QStringLiteral("copy"), QStringLiteral("Ctrl+C"), 0, act(&QMVideoTrackTableCellView::selectCopyFile)));
    menu->addItem(newItem(QStringLiteral("paste"), QStringLiteral("Ctrl+V"), 1, act(&QMVideoTrackTableCellView::selectPasteFile)));
    menu->addItem(QMLaneMenus::separator());
    menu->addItem(newItem(QStringLiteral("edit"), QString(), 1, act(&QMVideoTrackTableCellView::selectEditFile), false));
    if (!photo) {
        QMMenuItem *mute = newItem(QStringLiteral("mute"), QString(), 1, {}, false);
        const QMAVBaseItemPtr item = m_rightCheckDragView ? m_rightCheckDragView->trackItem() : nullptr;
        mute->setIsSelected(item && item->muted());
        mute->setAction([self](QMMenuItem *entry) {
            if (self)
                self->silenceFile(!entry->isSelected());
        });
        menu->addItem(mute);
    }
    menu->addItem(newItem(QStringLiteral("split"), QString(), 1, act(&QMVideoTrackTableCellView::selectCutFile), false));
    if (!photo)
        menu->addItem(newItem(QStringLiteral("audio_detach"), QString(), 1,
                              act(&QMVideoTrackTableCellView::selectSeparationFile), false));
    menu->addItem(newItem(QStringLiteral("crop"), QString(), 1, act(&QMVideoTrackTableCellView::selectCropFile), false));
    menu->addItem(newItem(QStringLiteral("blur"), QString(), 1, act(&QMVideoTrackTableCellView::selectBlurFile), false));
    menu->addItem(QMLaneMenus::separator());
    menu->addItem(newItem(QStringLiteral("delete"), QStringLiteral("Del"), 5, act(&QMVideoTrackTableCellView::selectDeleteFile)));
    if (photo)
        menu->addItem(newItem(QStringLiteral("remove_motion"), QString(), 6,
                              act(&QMVideoTrackTableCellView::selectDeleteMotion)));
    return menu;
}

void QMVideoTrackTableCellView::selectCopyFile()
{
    if (!m_rightCheckDragView || !m_rightCheckDragView->trackItem())
        return;
    if (delegateAnswers(QMBasicTrackTableCellViewDelegate::Operation::Copy))
        delegate()->basicTrackViewaCopy_WithCopyUrl(this, m_rightCheckDragView->trackItem()->assetPath());
}

void QMVideoTrackTableCellView::selectPasteFile()
{
    if (delegateAnswers(QMBasicTrackTableCellViewDelegate::Operation::Paste))
        delegate()->basicTrackViewaPaste(this);
}

void QMVideoTrackTableCellView::selectEditFile()
{
    if (!m_rightCheckDragView || !m_rightCheckDragView->trackItem())
        return;
    const QMAVBaseItemPtr held = m_rightCheckDragView->trackItem();
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::KNotificationEditFile,
                                                             QMAVBaseItem::toVariant(held));
}

void QMVideoTrackTableCellView::selectCropFile()
{
    if (!m_rightCheckDragView || !m_rightCheckDragView->trackItem())
        return;
    // The crop panel opens on the selected main-track clip.
    const QPointer<QMBasicTrackView> view = m_rightCheckDragView;
    view->selectOwnItemOnPress();
    if (view)
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::KNtificationCutItemSelected,
                                                                 QMAVBaseItem::toVariant(view->trackItem()));
}

void QMVideoTrackTableCellView::selectBlurFile()
{
    if (!m_rightCheckDragView || !m_rightCheckDragView->trackItem())
        return;
    const QPointer<QMBasicTrackView> view = m_rightCheckDragView;
    view->selectOwnItemOnPress();
    if (view)
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::KNotificationEditGuassFile,
                                                                 QMAVBaseItem::toVariant(view->trackItem()));
}

void QMVideoTrackTableCellView::silenceFile(bool mark)
{
    if (!m_rightCheckDragView || !m_rightCheckDragView->trackItem())
        return;
    QMLaneScale::edits().setItemMuted(m_rightCheckDragView->trackItem(), mark);
}

void QMVideoTrackTableCellView::selectCutFile()
{
    if (!m_rightCheckDragView || !m_rightCheckDragView->trackItem())
        return;
    if (delegateAnswers(QMBasicTrackTableCellViewDelegate::Operation::Cut))
        delegate()->basicTrackViewaCut_withBaseItem(this, m_rightCheckDragView->trackItem());
}

void QMVideoTrackTableCellView::selectSeparationFile()
{
    auto *view = qobject_cast<QMVideoTrackPreviewView *>(m_rightCheckDragView.data());
    const auto video = view ? std::dynamic_pointer_cast<QMAVVideoItem>(view->trackItem()) : nullptr;
    if (!video || video->isSeparatedAudio())
        return;
    ToolLog(QStringLiteral("音视频开始分离"));
    // A clip without sound gives nothing: nothing is posted. The edit posts
    // "NotifacationSeparateAudio" and "NtificationCancelItemSelected".
    const QMEditResult detached = QMTrackManager::trackManager().commands().videoWithAudioSeparation(video);
    if (!detached)
        return;
    if (m_trackItems.contains(view))
        view->setVideoWithAudioSeparation(true);
    ToolLog(QStringLiteral("音视频分离成功"));
}

void QMVideoTrackTableCellView::selectDeleteFile()
{
    if (m_rightCheckDragView)
        basicTrackViewaDelete(m_rightCheckDragView);
}

void QMVideoTrackTableCellView::selectDeleteMotion()
{
    if (auto *photo = qobject_cast<QMWatermarkTrackView *>(m_rightCheckDragView.data()))
        photo->removeMotion();
}
