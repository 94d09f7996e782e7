#pragma once

#include "Lanes/QMBasicTrackTableCellView.h"
#include "Lanes/QMBasicTrackView.h"

#include <QList>
#include <QPointer>
#include <QRecursiveMutex>
#include <QSet>

#include <functional>

class QMMenu;
class QMMenuItem;

/**
 * @brief What every lane that shows clips shares, the main lane and the
 * lanes of free clips alike: one clip view per item of the track, in the
 * track's order, at x = start × 12 / timeScale and as wide as the clip; the
 * following of edits; the temporary clip of a drag over the lane; the lane
 * menu and its commands; the clip views' reports (connectClipView: a drag
 * start goes straight to the timeline's drag controller).
 *
 * Following the track keeps every clip view whose item stays in the lane and
 * touches only the views of items an edit changed (followItems, with what
 * QMTimelineEdits names in its result), or whose place no longer matches
 * their item; views of new items are made, those of items that left go.
 * Clip views far outside the part of the lane the timeline shows (more than
 * a view's width away) are hidden, and shown again as the timeline scrolls
 * (followScroll).
 *
 * The menu: copy, paste, edit, mute (menuOffersMute), split, the lane's own
 * entries (addLaneMenuItems), delete and remove motion (menuOffersRemoveMotion,
 * disabled where menuEnablesRemoveMotion says so),
 * acting on the clip the right click hit; the menu holds it, the lane keeps
 * nothing for a later command. The lane shows the timeline's selection: of a
 * change (QMTimelineCommands::selectionChanged) only the views of the two
 * clips it names follow. Main thread only.
 */
class QMClipLaneView : public QMBasicTrackTableCellView
{
    Q_OBJECT
public:
    explicit QMClipLaneView(QWidget *parent = nullptr);
    ~QMClipLaneView() override;

    /** @brief The lane's clip views, in the order of the track's items. */
    const QList<QMBasicTrackView *> &trackItems() const { return m_trackItems; }
    /** @brief The temporary clip shown while a file is dragged over the lane; null otherwise. */
    QMBasicTrackView *dragView() const { return m_dragView; }
    int dragIndex() const { return m_dragIndex; }

    // Hooks of the base.
    void reloadFrame() override;
    /** @brief Follows the whole track: every view is checked against its item. */
    void reloadSacle() override;
    void popOperationWithPoint(const QPointF &windowPoint) override;

    /**
     * @brief Follows the track after an edit that changed @p changed (the
     * items QMTimelineEdits named): their views are refreshed, views of new
     * items made, views of items that left removed, and every other view is
     * only moved when its place no longer matches its item.
     */
    void followItems(const QSet<const QMAVBaseItem *> &changed) override;
    /** @brief Rebuilds what no longer shows the track's items where they lie. */
    void followTrack() override;
    /** @brief The timeline scrolled: clip views near the shown part of the lane are shown, those far from it hidden. */
    void followScroll() override;
    /** @brief Frees the lane's clip views (the timeline drops a lane that no row uses). */
    void clearClipViews();

    // QMTrackLane
    bool showsClips() const override { return true; }
    QList<QMTrackClip *> laneClips() const override;

    /** @brief The lane removes @p view's clip (the command deletes it and re-packs its code) and follows its track. */
    void basicTrackViewaDelete(QMBasicTrackView *view);

    /** @brief The clip view whose frame holds @p lanePoint (half-open), or null. */
    QMBasicTrackView *clipViewAt(const QPointF &lanePoint) const;
    /** @brief The clip view of @p item, or null. */
    QMBasicTrackView *viewOfItem(const QMAVBaseItemPtr &item) const;

    /** @brief The clip whose menu a right click on empty lane space opens: the last one right-clicked, while its view exists. */
    QMBasicTrackView *rightCheckDragView() const { return m_rightCheckDragView; }
    /** @brief The lane menu of @p clip (null: no clip behind it), as a right click opens it. */
    QMMenu *makeMenu(QMBasicTrackView *clip);
    void selectCopyFile(QMBasicTrackView *clip);
    void selectPasteFile();
    void selectEditFile(QMBasicTrackView *clip);
    void silenceFile(QMBasicTrackView *clip, bool mark);
    void selectCutFile(QMBasicTrackView *clip);
    void selectDeleteFile(QMBasicTrackView *clip);
    void selectDeleteMotion(QMBasicTrackView *clip);

protected:
    void awakeFromNib() override;
    void mouseMoveEvent(QMouseEvent *event) override;

    /** @brief The clip view of @p item on this lane, configured but not placed. */
    virtual QMBasicTrackView *makeClipView(const QMAVBaseItemPtr &item) = 0;
    /**
     * @brief Gives a view being made its item: a view made in sight shows it at once;
     * one made out of sight only holds it and shows it when it first comes into sight,
     * so a long project's lanes build what is in sight first and the rest cheaply.
     */
    void giveItem(QMBasicTrackView *view, const QMAVBaseItemPtr &item);
    /** @brief Connects the reports of @p view, made by or handed to this lane: its drag start to the drag controller. */
    virtual void connectClipView(QMBasicTrackView *view);
    /** @brief A view was placed anew (made, or moved or resized to follow its item). */
    virtual void clipViewPlaced(QMBasicTrackView *view) { (void)view; }
    /** @brief The lane's frame for the view of @p item: its start and length at the current zoom, the lane's height. */
    QRectF frameForItem(const QMAVBaseItemPtr &item) const;
    /** @brief Whether a right click that hit no clip, with none remembered, still opens the menu (for paste). */
    virtual bool menuWithoutClip() const { return false; }
    /** @brief The value copy hands the timeline for @p item (a path, or a template index). */
    virtual QVariant copySource(const QMAVBaseItemPtr &item) const;
    virtual bool menuOffersMute(const QMBasicTrackView *view) const;
    virtual bool menuOffersRemoveMotion(const QMBasicTrackView *view) const;
    /** @brief Whether the "remove_motion" entry offered for @p view can be chosen (by default always). */
    virtual bool menuEnablesRemoveMotion(const QMBasicTrackView *view) const { (void)view; return true; }
    /** @brief The lane's own entries for @p clip, after split. */
    virtual void addLaneMenuItems(QMMenu *menu, QMBasicTrackView *clip) { (void)menu; (void)clip; }
    /** @brief A menu entry's action: @p method on the menu's clip, while lane and clip exist. */
    template <typename Lane>
    static std::function<void(QMMenuItem *)> clipAction(Lane *lane, QMBasicTrackView *clip,
                                                        void (Lane::*method)(QMBasicTrackView *))
    {
        const QPointer<Lane> self(lane);
        const QPointer<QMBasicTrackView> held(clip);
        return [self, held, method](QMMenuItem *) {
            if (self && held)
                (self.data()->*method)(held.data());
        };
    }

    void setDragView(QMBasicTrackView *view) { m_dragView = view; }
    void setDragIndex(int index) { m_dragIndex = index; }
    QList<QMBasicTrackView *> &clipViews() { return m_trackItems; }

private:
    /** @brief The part of the lane (lane x) whose clips are shown: the visible part and a view's width each side. */
    struct Span
    {
        double left;
        double right;
        /** A lane frame touches the span. */
        bool holds(const QRectF &frame) const { return frame.x() + frame.width() >= left && frame.x() <= right; }
    };
    Span shownSpan() const;
    void showIfInView(QMBasicTrackView *view, const Span &span);
    void follow(const QSet<const QMAVBaseItem *> *changed);
    /** @brief Puts @p view where @p item lies; with @p refresh (or a new length) it shows the item again. */
    void place(QMBasicTrackView *view, const QMAVBaseItemPtr &item, bool refresh);
    /** @brief Hides @p view and keeps it until the next turn of the event loop for the lane its item went to. */
    void letGo(QMBasicTrackView *view);
    /** @brief The view another lane of this class let go for @p item, now this lane's; null when none. */
    QMBasicTrackView *takeLooseView(const QMAVBaseItemPtr &item);

    QList<QMBasicTrackView *> m_trackItems;
    QPointer<QMBasicTrackView> m_dragView;
    int m_dragIndex = 0;
    /**
     * @brief The clip last right-clicked in this lane, while its view exists:
     * a right click on empty lane space opens its menu again. It serves that
     * menu only; no command acts on it (split and delete act on the selection).
     */
    QPointer<QMBasicTrackView> m_rightCheckDragView;
    QRecursiveMutex m_rebuildLock;
    bool m_makingOutOfSight = false; ///< the view being made lies out of sight (giveItem)
};
