#include "Lanes/QMClipLaneView.h"

#include "Widgets/QMMenu.h"
#include "Lanes/QMLaneMenus.h"
#include "Lanes/QMLaneScale.h"
#include "Lanes/QMWatermarkTrackView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Timeline/QMClipDragController.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTimelineGeometry.h"

#include <QCursor>
#include <QHash>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QTimer>

#include <cmath>
#include <limits>
#include <QScrollBar>

namespace {

// Hides a clip view. One that was never shown is only marked hidden: a hide
// would post a layout request to the lane (which has no layout), and posting
// it merges it with the lane's earlier one by walking the events posted so
// far, so making thousands of views out of sight took quadratic time. A view
// that has been on screen is hidden as usual.
void hideClipView(QWidget *view)
{
    if (view->testAttribute(Qt::WA_WState_Created) || view->isVisible()) {
        view->hide();
        return;
    }
    view->setAttribute(Qt::WA_WState_Hidden);
    view->setAttribute(Qt::WA_WState_ExplicitShowHide);
}

// Clip views a lane let go during one turn of the event loop, by item: a
// re-packing or a lift moves clips between rows, and the lane that takes a
// clip takes its view instead of making one. What no lane took goes at the
// next turn. Main thread only.
struct LooseView
{
    QPointer<QMBasicTrackView> view;
    const QMetaObject *laneClass = nullptr;
};
QHash<const QMAVBaseItem *, LooseView> &looseViews()
{
    static QHash<const QMAVBaseItem *, LooseView> views;
    return views;
}
bool flushPosted = false;

/** The lane frames @p a and @p b are as wide (within half a point) and as high. */
bool sameSize(const QRectF &a, const QRectF &b)
{
    return std::abs(a.width() - b.width()) <= 0.5 && a.height() == b.height();
}

void flushLooseViews()
{
    flushPosted = false;
    for (const LooseView &loose : std::as_const(looseViews())) {
        if (loose.view)
            loose.view->removeFromSuperviewLater();
    }
    looseViews().clear();
}

} // namespace

QMClipLaneView::QMClipLaneView(QWidget *parent)
    : QMBasicTrackTableCellView(parent)
{
}

QMClipLaneView::~QMClipLaneView() = default;

void QMClipLaneView::mouseMoveEvent(QMouseEvent *)
{
    // Drags on empty lane space have no effect.
}

// ---- Clip views ------------------------------------------------------------------------------

QRectF QMClipLaneView::frameForItem(const QMAVBaseItemPtr &item) const
{
    return QRectF(QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->startTime())), 0,
                  QMLaneScale::secondsToPoints(CMTimeGetSeconds(item->timeRange().duration)), height());
}

void QMClipLaneView::clearClipViews()
{
    for (QMBasicTrackView *view : std::as_const(m_trackItems))
        letGo(view);
    m_trackItems.clear();
}

QMClipLaneView::Span QMClipLaneView::shownSpan() const
{
    // What the timeline shows of the lane, with a view's width more on each side.
    const QAbstractScrollArea *scroll = superScrollView();
    if (!scroll || !scroll->viewport())
        return Span{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    const double visible = scroll->viewport()->width();
    const double left = scroll->horizontalScrollBar()->value() - QMTimelineGeometry::kHeaderWidth;
    return Span{left - visible, left + 2.0 * visible};
}

void QMClipLaneView::showIfInView(QMBasicTrackView *view, const Span &span)
{
    // Clips far outside the view stay hidden: moving a hidden view costs nothing
    // to draw, so an edit that moves a thousand clips stays quick.
    const bool inView = span.holds(view->frame());
    if (view->isHidden() == inView) {
        if (inView) {
            view->applyPendingFrame();
            if (view->takeStale() && view->trackItem()) {
                view->setTrackType(trackType());
                view->setTrackItem(view->trackItem());
                view->setFrame(view->frame());
                clipViewPlaced(view);
            }
        }
        view->setVisible(inView);
    }
}

void QMClipLaneView::giveItem(QMBasicTrackView *view, const QMAVBaseItemPtr &item)
{
    if (m_makingOutOfSight)
        view->holdItem(item);
    else
        view->setTrackItem(item);
}

void QMClipLaneView::followScroll()
{
    const Span span = shownSpan();
    for (QMBasicTrackView *view : std::as_const(m_trackItems))
        showIfInView(view, span);
}

void QMClipLaneView::letGo(QMBasicTrackView *view)
{
    const QMAVBaseItemPtr item = view->trackItem();
    if (!item) {
        view->removeFromSuperviewLater();
        return;
    }
    hideClipView(view);
    const LooseView before = looseViews().value(item.get());
    if (before.view && before.view != view)
        before.view->removeFromSuperviewLater();
    looseViews().insert(item.get(), LooseView{view, metaObject()});
    if (!flushPosted) {
        flushPosted = true;
        QTimer::singleShot(0, qApp, [] { flushLooseViews(); });
    }
}

QMBasicTrackView *QMClipLaneView::takeLooseView(const QMAVBaseItemPtr &item)
{
    const auto it = looseViews().find(item.get());
    if (it == looseViews().end())
        return nullptr;
    const LooseView loose = *it;
    // Only a lane of the same class takes it: each class configures its own views.
    if (!loose.view || loose.laneClass != metaObject() || loose.view->trackItem() != item)
        return nullptr;
    looseViews().erase(it);
    QMBasicTrackView *view = loose.view;
    // The lane that let it go hears no more of it.
    if (QObject *before = view->parent(); before && before != this)
        QObject::disconnect(view, nullptr, before, nullptr);
    view->setParent(this);
    connectClipView(view);
    view->setTrackType(trackType());
    // The selection may have changed while no lane held the view.
    view->followSelection();
    return view;
}

void QMClipLaneView::reloadSacle()
{
    follow(nullptr);
}

void QMClipLaneView::followTrack()
{
    follow(nullptr);
}

void QMClipLaneView::followItems(const QSet<const QMAVBaseItem *> &changed)
{
    follow(&changed);
}

void QMClipLaneView::place(QMBasicTrackView *view, const QMAVBaseItemPtr &item, bool refresh)
{
    const QRectF wanted = frameForItem(item);
    const QRectF now = view->frame();
    const bool sameX = std::abs(now.x() - wanted.x()) <= 0.5;
    const bool sameSize = ::sameSize(now, wanted);
    if (sameX && sameSize && !refresh)
        return;
    if (view->isHidden()) {
        // Out of view: the frame now, the widget's place and what it shows when it is shown.
        view->setHiddenFrame(wanted);
        if (!sameSize || refresh)
            view->markStale();
        return;
    }
    // A clip that only moved keeps what it shows; one that changed otherwise shows its item again.
    if (!sameSize || (sameX && refresh)) {
        view->setTrackType(trackType());
        view->setTrackItem(item);
    }
    view->setFrame(wanted);
    clipViewPlaced(view);
}

void QMClipLaneView::follow(const QSet<const QMAVBaseItem *> *changed)
{
    QMutexLocker locker(&m_rebuildLock);
    const QMTrackModelPtr track = trackItem();
    const QList<QMAVBaseItemPtr> items = track ? track->trackItems() : QList<QMAVBaseItemPtr>();
    const auto done = qScopeGuard([this] {
        if (m_dragView)
            m_dragView->raise();
    });

    // The same clips in the same order: after an edit only those it changed are
    // touched; without one (a zoom, a reload) each is placed where its item lies.
    bool sameClips = m_trackItems.size() == items.size();
    for (qsizetype i = 0; sameClips && i < items.size(); ++i)
        sameClips = m_trackItems.at(i)->isViewOf(items.at(i).get());
    const Span span = shownSpan();
    if (sameClips) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            const bool refresh = changed && changed->contains(items.at(i).get());
            if (changed && !refresh)
                continue;
            place(m_trackItems.at(i), items.at(i), refresh);
            showIfInView(m_trackItems.at(i), span);
        }
        return;
    }

    QHash<const QMAVBaseItem *, QMBasicTrackView *> old;
    old.reserve(m_trackItems.size());
    for (QMBasicTrackView *view : std::as_const(m_trackItems))
        old.insert(view->trackItem().get(), view);
    QList<QMBasicTrackView *> kept;
    kept.reserve(items.size());
    for (const QMAVBaseItemPtr &item : items) {
        if (!item)
            continue;
        // A view that still shows its item stays: it may be the one under the pointer.
        if (QMBasicTrackView *view = old.take(item.get())) {
            place(view, item, changed && changed->contains(item.get()));
            showIfInView(view, span);
            kept.append(view);
            continue;
        }
        QMBasicTrackView *view = takeLooseView(item);
        const QRectF wanted = frameForItem(item);
        if (view && !span.holds(wanted)) {
            // Handed over out of sight: laid out when it comes into sight, as a view made there.
            const bool resized = !sameSize(view->frame(), wanted);
            hideClipView(view);
            view->setHiddenFrame(wanted);
            if (resized || (changed && changed->contains(item.get())))
                view->markStale();
            kept.append(view);
            continue;
        }
        if (!view && !span.holds(wanted)) {
            // Made out of sight: it holds its item and is shown when it comes into sight.
            m_makingOutOfSight = true;
            view = makeClipView(item);
            m_makingOutOfSight = false;
            connectClipView(view);
            hideClipView(view);
            view->setHiddenFrame(wanted);
            kept.append(view);
            continue;
        }
        if (!view) {
            view = makeClipView(item);
            connectClipView(view);
        }
        view->setFrame(wanted);
        clipViewPlaced(view);
        showIfInView(view, span);
        kept.append(view);
    }
    // A view whose item left may be taken by the lane the item went to.
    for (QMBasicTrackView *gone : std::as_const(old))
        letGo(gone);
    m_trackItems = kept;
}

void QMClipLaneView::reloadFrame()
{
    // Only the lane's height reaches its clips; a wider lane leaves them where they are.
    for (QMBasicTrackView *view : std::as_const(m_trackItems)) {
        // A hidden view takes its new height when it is shown.
        if (view->parentWidget() == this && view->frame().height() != height())
            view->setHiddenFrame(QRectF(view->x(), 0, view->frameWidth(), height()));
    }
    if (m_dragView)
        m_dragView->setFrame(QRectF(m_dragView->x(), 0, m_dragView->frameWidth(), height()));
}

QList<QMTrackClip *> QMClipLaneView::laneClips() const
{
    QList<QMTrackClip *> clips;
    clips.reserve(m_trackItems.size());
    for (QMBasicTrackView *view : m_trackItems)
        clips.append(view);
    return clips;
}

QMBasicTrackView *QMClipLaneView::clipViewAt(const QPointF &lanePoint) const
{
    for (QMBasicTrackView *view : m_trackItems) {
        if (view->frameContains(lanePoint))
            return view;
    }
    return nullptr;
}

QMBasicTrackView *QMClipLaneView::viewOfItem(const QMAVBaseItemPtr &item) const
{
    for (QMBasicTrackView *view : m_trackItems) {
        if (view->trackItem() == item)
            return view;
    }
    return nullptr;
}

// ---- Clip views' reports and deletes ---------------------------------------------------------------

void QMClipLaneView::connectClipView(QMBasicTrackView *view)
{
    if (QMClipDragController *controller = dragController())
        connect(view, &QMBasicTrackView::basicTrackViewasicDragimage_withDragingView, controller,
                &QMClipDragController::start, Qt::UniqueConnection);
}

void QMClipLaneView::basicTrackViewaDelete(QMBasicTrackView *view)
{
    if (!m_trackItems.contains(view))
        return;
    // Held until every observer of the command's notifications has run.
    const QMAVBaseItemPtr item = view->trackItem();
    // The command re-packs the code (an emptied filter or overlay track goes) and ends the clip's edit.
    if (QMLaneScale::commands().deleteClip(item))
        followTrack();
}

// ---- Selection and menu ----------------------------------------------------------------------------

void QMClipLaneView::awakeFromNib()
{
    QMBasicTrackTableCellView::awakeFromNib();
    // Only the views of the clips a change names follow it.
    connect(&QMLaneScale::commands(), &QMTimelineCommands::selectionChanged, this,
            [this](const QMAVBaseItemPtr &previous, const QMAVBaseItemPtr &current) {
                for (const QMAVBaseItemPtr &item : {previous, current}) {
                    if (QMBasicTrackView *view = item ? viewOfItem(item) : nullptr)
                        view->followSelection();
                }
            });
}

void QMClipLaneView::popOperationWithPoint(const QPointF &windowPoint)
{
    const QPointF lanePoint = QPointF(mapFrom(window(), windowPoint.toPoint()));
    // A click beside the clips opens the menu of the clip right-clicked before.
    if (QMBasicTrackView *hit = clipViewAt(lanePoint))
        m_rightCheckDragView = hit;
    QMBasicTrackView *clip = m_rightCheckDragView;
    if (clip && !m_trackItems.contains(clip))
        clip = nullptr; // a view that left the lane (it is about to go)
    if (!clip && !menuWithoutClip())
        return;
    makeMenu(clip)->popMenuToMouseLocation(QCursor::pos());
}

bool QMClipLaneView::menuOffersMute(const QMBasicTrackView *) const
{
    return false;
}

bool QMClipLaneView::menuOffersRemoveMotion(const QMBasicTrackView *) const
{
    return false;
}

QMMenu *QMClipLaneView::makeMenu(QMBasicTrackView *clip)
{
    using QMLaneMenus::newItem;
    QMMenu *menu = QMLaneMenus::newMenu(this);
    const QPointer<QMClipLaneView> self(this);
    auto act = [this, clip](void (QMClipLaneView::*method)(QMBasicTrackView *)) {
        return clipAction(this, clip, method);
    };
    menu->addItem(newItem(QStringLiteral("copy"), QStringLiteral("Ctrl+C"), 0, act(&QMClipLaneView::selectCopyFile)));
    menu->addItem(newItem(QStringLiteral("paste"), QStringLiteral("Ctrl+V"), 1, [self](QMMenuItem *) {
        if (self)
            self->selectPasteFile();
    }));
    menu->addItem(QMLaneMenus::separator());
    menu->addItem(newItem(QStringLiteral("edit"), QString(), 1, act(&QMClipLaneView::selectEditFile), false));
    if (menuOffersMute(clip)) {
        QMMenuItem *mute = newItem(QStringLiteral("mute"), QString(), 1, {}, false);
        const QMAVBaseItemPtr item = clip ? clip->trackItem() : nullptr;
        mute->setIsSelected(item && item->muted());
        const QPointer<QMBasicTrackView> held(clip);
        mute->setAction([self, held](QMMenuItem *entry) {
            if (self && held)
                self->silenceFile(held, !entry->isSelected());
        });
        menu->addItem(mute);
    }
    menu->addItem(newItem(QStringLiteral("split"), QString(), 1, act(&QMClipLaneView::selectCutFile), false));
    addLaneMenuItems(menu, clip);
    menu->addItem(QMLaneMenus::separator());
    menu->addItem(newItem(QStringLiteral("delete"), QStringLiteral("Del"), 5, act(&QMClipLaneView::selectDeleteFile)));
    if (menuOffersRemoveMotion(clip)) {
        QMMenuItem *removeMotion = newItem(QStringLiteral("remove_motion"), QString(), 6,
                                           act(&QMClipLaneView::selectDeleteMotion));
        removeMotion->setEnabled(menuEnablesRemoveMotion(clip));
        menu->addItem(removeMotion);
    }
    return menu;
}

QVariant QMClipLaneView::copySource(const QMAVBaseItemPtr &item) const
{
    return item ? QVariant(item->assetPath()) : QVariant();
}

void QMClipLaneView::selectCopyFile(QMBasicTrackView *clip)
{
    if (!clip || !clip->trackItem())
        return;
    QMLaneScale::commands().copyFromLane(laneTrackType(), copySource(clip->trackItem()));
}

void QMClipLaneView::selectPasteFile()
{
    QMLaneScale::commands().selectedPaste();
}

void QMClipLaneView::selectEditFile(QMBasicTrackView *clip)
{
    if (!clip || !clip->trackItem())
        return;
    QMLaneScale::commands().beginEdit(clip->trackItem(), QMTimelineCommands::EditPanel::Settings);
}

void QMClipLaneView::silenceFile(QMBasicTrackView *clip, bool mark)
{
    if (clip && clip->trackItem())
        QMLaneScale::commands().setMuted(clip->trackItem(), mark);
}

void QMClipLaneView::selectCutFile(QMBasicTrackView *clip)
{
    if (!clip || !clip->trackItem())
        return;
    QMLaneScale::commands().splitAtPlayhead(clip->trackItem());
}

void QMClipLaneView::selectDeleteFile(QMBasicTrackView *clip)
{
    if (clip)
        basicTrackViewaDelete(clip);
}

void QMClipLaneView::selectDeleteMotion(QMBasicTrackView *clip)
{
    if (auto *picture = qobject_cast<QMWatermarkTrackView *>(clip))
        picture->removeMotion();
}
