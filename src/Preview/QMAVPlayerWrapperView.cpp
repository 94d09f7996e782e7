/*
 * Shows the player's latest picture and, over it, editing boxes for the clip being edited in the
 * timeline session. The player pushes pictures in through displayPlayerPicture; paintEvent fits
 * the stored one into the view. Each editChanged from the session runs followSession, which tears
 * down and rebuilds the boxes only when the edited clip changes. Box presses and moves come back
 * through the delegate methods and are written into the engine items. m_hidden is kept in step
 * with the boxes and pushed into the shared player's capture options, so that hidden elements are
 * not drawn twice.
 */
#include "Preview/QMAVPlayerWrapperView.h"

#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVShapeImages.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Preview/QMAVEditDragView.h"
#include "Preview/QMAVTextEditDragView.h"
#include "Preview/QMDragBoxGeometry.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QMAVPlayerWrapperView::QMAVPlayerWrapperView(QWidget *parent)
    : QMColorView(parent)
{
    // paintEvent fills with this colour while it is valid and not fully transparent, and with
    // black otherwise.
    setColor(QColor(15, 15, 15));
    // Every paintEvent fills the whole rect first, so Qt does not need to clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setupCommInit();
}

QMAVPlayerWrapperView::~QMAVPlayerWrapperView()
{
    // The observers' lambdas capture this, so they must go before the object does.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Only a view that hid items resets the player's list, so those items are drawn again once the
    // view is gone; m_player is a QPointer and reads null if the player has been destroyed.
    if (m_player && !m_hidden.isEmpty()) {
        QMAVRenderSnapshot::CaptureOptions options = m_player->captureOptions();
        options.hiddenItems.clear();
        m_player->setCaptureOptions(options);
    }
}

void QMAVPlayerWrapperView::setupCommInit()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    namespace N = NotificationNames;
    center.addObserver(this, N::NotificationAddImageAnimation, [this](const Notification &n) { addImageAnimation(n); });
    center.addObserver(this, N::NotificationAddImageMask, [this](const Notification &n) { addImageMask(n); });
    center.addObserver(this, N::NotificationEditReset, [this](const Notification &n) { editRest(n); });
    center.addObserver(this, N::NotificationEidtTextChange, [this](const Notification &) { textEditChange(); });
    // The boxes follow the session's edit (a clip that leaves the project leaves it): a mere
    // selection lays out none.
    const QMTimelineCommands &session = QMTrackManager::trackManager().commands();
    // With this as the context object, the connection ends by itself when the view is destroyed.
    connect(&session, &QMTimelineCommands::editChanged, this, [this] { followSession(); });
}

void QMAVPlayerWrapperView::displayPlayerPicture(const QImage &picture, double seconds)
{
    m_picture = picture;
    m_seconds = seconds;
    update();
}

QRect QMAVPlayerWrapperView::pictureArea() const
{
    // Before the first picture arrives, the engine's frame size stands in, so the area is still
    // defined.
    const QSize size = m_picture.isNull() ? QMAVDefaultSettings::playFrameSize().toSize() : m_picture.size();
    return QMDragBoxGeometry::fittedRect(QSizeF(size), rect());
}

void QMAVPlayerWrapperView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The opaque-paint attribute means every pixel must be painted here, including the margins
    // around the fitted picture.
    painter.fillRect(rect(), color().isValid() && color().alpha() > 0 ? color() : QColor(Qt::black));
    if (m_picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QMDragBoxGeometry::fittedRect(QSizeF(m_picture.size()), rect()), m_picture);
    Q_UNUSED(event);
}

// Boxes keep their frames in the picture's points; a new size only places them again.
void QMAVPlayerWrapperView::resizeEvent(QResizeEvent *event)
{
    QMColorView::resizeEvent(event);
    placeBoxes();
}

void QMAVPlayerWrapperView::placeBoxes()
{
    const QSizeF space = QMAVDefaultSettings::playFrameSize();
    // The area is fitted from the engine's frame size, not from the current picture, so boxes map
    // to the same space that their items' frames use.
    const QRectF area = QRectF(QMDragBoxGeometry::fittedRect(QSizeF(space.toSize()), rect()));
    for (QMBasicDragView *box : dragViews())
        box->setSpace(space, area);
}

QList<QMBasicDragView *> QMAVPlayerWrapperView::dragViews() const
{
    QList<QMBasicDragView *> boxes;
    // A QPointer reads null once its box has been deleted, so deleted boxes drop out here.
    for (const QPointer<QMBasicDragView> &box : m_dragViews)
        if (box)
            boxes.append(box);
    return boxes;
}

// ---- Notifications -------------------------------------------------------------------------

bool QMAVPlayerWrapperView::hasBoxes(const QMAVBaseItemPtr &item)
{
    // Only video layers, titles and picture layers get boxes; any other item (or null) gets none.
    return std::dynamic_pointer_cast<QMAVVideoStackItem>(item) || std::dynamic_pointer_cast<QMAVRichTextItem>(item)
        || std::dynamic_pointer_cast<QMAVPhotoLayerItem>(item);
}

QMAVBaseItemPtr QMAVPlayerWrapperView::boxesItem()
{
    const QMAVBaseItemPtr edited = QMTrackManager::trackManager().commands().editedItem();
    return hasBoxes(edited) ? edited : QMAVBaseItemPtr();
}

QList<QMAVBaseItemPtr> QMAVPlayerWrapperView::boxElements(const QMAVBaseItemPtr &item)
{
    QList<QMAVBaseItemPtr> items;
    // The order matters: a title's picture layer comes before its text layers, and beginEdit makes
    // the first text layer in this list the live one.
    if (const auto title = std::dynamic_pointer_cast<QMAVRichTextItem>(item)) {
        if (const auto photo = title->photoLayer())
            items.append(photo);
        for (const auto &layer : title->textArray())
            items.append(layer);
    } else if (hasBoxes(item)) {
        items.append(item);
    }
    return items;
}

bool QMAVPlayerWrapperView::boxesShow(const QMAVBaseItemPtr &item) const
{
    const QList<QMBasicDragView *> boxes = dragViews();
    if (!item || boxes.isEmpty())
        return false;
    const QList<QMAVBaseItemPtr> elements = boxElements(item);
    // True when each box up edits one of the item's elements, compared by address.
    return std::all_of(boxes.begin(), boxes.end(), [&](const QMBasicDragView *box) {
        const auto stack = stackItemOf(box);
        return std::any_of(elements.begin(), elements.end(),
                           [&](const QMAVBaseItemPtr &element) { return element.get() == stack.get(); });
    });
}

void QMAVPlayerWrapperView::followSession()
{
    // The edited layer or title shows its boxes; boxes up for it stay as they are.
    const QMAVBaseItemPtr wanted = boxesItem();
    // A repeated editChanged for the same clip leaves its boxes alone, keeping which box is live
    // and any text being typed.
    if (wanted && boxesShow(wanted))
        return;
    // beginEdit also ends the edit, but this call is what clears the boxes when no clip with boxes
    // is edited any more.
    if (!dragViews().isEmpty())
        endEdit();
    if (wanted)
        beginEditWithItems_withTextEdit(boxElements(wanted), std::dynamic_pointer_cast<QMAVRichTextItem>(wanted) != nullptr);
}

void QMAVPlayerWrapperView::textEditChange()
{
    // Only the first unlocked text box is refreshed: setStackItem with its own item makes it
    // reread the item, and its frame follows the item's new frame.
    for (QMBasicDragView *box : dragViews()) {
        auto *text = qobject_cast<QMAVTextEditDragView *>(box);
        if (!text || text->nonCanDrag())
            continue;
        const auto item = text->stackItem();
        text->setStackItem(item);
        if (item)
            text->setFrame(QMDragBoxGeometry::frameForContent(item->frame()));
        return;
    }
}

std::shared_ptr<QMAVBaseStackItem> QMAVPlayerWrapperView::stackItemOf(const QMBasicDragView *box)
{
    if (const auto *picture = qobject_cast<const QMAVEditDragView *>(box))
        return picture->stackItem();
    if (const auto *text = qobject_cast<const QMAVTextEditDragView *>(box))
        return text->stackItem();
    return {};
}

QMBasicDragView *QMAVPlayerWrapperView::firstBoxOf(const Notification &notification, bool picturesOnly) const
{
    const QMAVBaseItemPtr item = QMAVBaseItem::fromVariant(notification.object);
    if (!item)
        return nullptr;
    for (QMBasicDragView *box : dragViews()) {
        if (picturesOnly && !qobject_cast<QMAVEditDragView *>(box))
            continue;
        // Addresses are compared because the notification carries the very item that was changed.
        if (stackItemOf(box).get() == item.get()) // the very item, not an equal one
            return box;
    }
    return nullptr;
}

void QMAVPlayerWrapperView::addImageAnimation(const Notification &notification)
{
    if (QMBasicDragView *box = firstBoxOf(notification, false))
        restartAnimation(box);
}

void QMAVPlayerWrapperView::addImageMask(const Notification &notification)
{
    auto *picture = qobject_cast<QMAVEditDragView *>(firstBoxOf(notification, true));
    if (!picture)
        return;
    const auto item = picture->stackItem();
    // Only picture and video layers carry a mask name.
    if (std::dynamic_pointer_cast<QMAVPhotoLayerItem>(item) || std::dynamic_pointer_cast<QMAVVideoStackItem>(item))
        picture->setMaskImageName(item->maskImageName());
}

void QMAVPlayerWrapperView::editRest(const Notification &notification)
{
    auto *picture = qobject_cast<QMAVEditDragView *>(firstBoxOf(notification, true));
    if (!picture)
        return;
    const auto item = picture->stackItem();
    // For a picture layer, restartAnimation also places the box; the frame and mask are still set
    // afterwards, for both kinds of layer.
    const bool photo = std::dynamic_pointer_cast<QMAVPhotoLayerItem>(item) != nullptr;
    if (!photo && !std::dynamic_pointer_cast<QMAVVideoStackItem>(item))
        return;
    if (photo)
        restartAnimation(picture);
    picture->setFrame(QMDragBoxGeometry::frameForContent(item->frame()));
    picture->setMaskImageName(item->maskImageName());
}

void QMAVPlayerWrapperView::restartAnimation(QMBasicDragView *view)
{
    // The box stands where its item's frame puts it again and plays the motion from its start.
    const auto item = stackItemOf(view);
    if (!item)
        return;
    view->setFrame(QMDragBoxGeometry::frameForContent(item->frame()));
    if (auto *picture = qobject_cast<QMAVEditDragView *>(view))
        picture->playMotion(item->animationType(), CMTimeGetSeconds(item->timeRange().duration));
}

// ---- Boxes ---------------------------------------------------------------------------------

QImage QMAVPlayerWrapperView::stillForItem(const QMAVBaseStackItem &item)
{
    const QString path = item.assetPath();
    if (path.isEmpty()) {
        if (const auto *photo = dynamic_cast<const QMAVPhotoLayerItem *>(&item)) {
            // Rounding can give a zero size; for example a 0.4 × 0 frame becomes 0 × 0 and is
            // raised to 1 × 1.
            const QSize size = item.frame().size().toSize().expandedTo(QSize(1, 1));
            return QMAVShapeImages::backgroundImage(photo->imageName(), size);
        }
        return {};
    }
    QMAVFrameSource source(path);
    // A video shows the first frame of its trimmed range; any other item shows the file at 0
    // seconds.
    const double at = dynamic_cast<const QMAVVideoStackItem *>(&item) ? CMTimeGetSeconds(item.sourceRange().start) : 0.0;
    const QMAVVideoFramePtr frame = source.frameAtTime(at);
    if (!frame)
        return {};
    // The box redraws its still at every drag step: a camera picture is brought down to the preview's scale.
    const QSize bound = QMAVDefaultSettings::playFrameSize().toSize().expandedTo(QSize(1, 1));
    const QImage &image = frame->image;
    // Smaller pictures are returned as they are. With a 1280 × 720 bound, a 4000 × 3000 still
    // would become 960 × 720.
    if (image.width() <= bound.width() && image.height() <= bound.height())
        return image;
    return image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void QMAVPlayerWrapperView::beginEditWithItems_withTextEdit(const QList<QMAVBaseItemPtr> &items, bool textEdit)
{
    // Old boxes are committed and removed, and m_hidden is emptied, before the new set is laid
    // out.
    endEdit();
    const QSizeF space = QMAVDefaultSettings::playFrameSize();
    const QRectF area = QRectF(QMDragBoxGeometry::fittedRect(QSizeF(space.toSize()), rect()));
    // The first text box starts live: the text panel edits the first text
    // layer until another box is pressed, and one box always shows.
    const auto firstText = std::find_if(items.begin(), items.end(), [](const QMAVBaseItemPtr &item) {
        return std::dynamic_pointer_cast<QMAVTextLayerItem>(item) != nullptr;
    });
    // For items [picture, textA, textB], live is 1, so textA starts unlocked and textB locked; it
    // is -1 when there is no text layer.
    const qsizetype live = firstText == items.end() ? -1 : firstText - items.begin();
    for (int i = 0; i < items.size(); ++i) {
        const QMAVBaseItemPtr &item = items.at(i);
        const auto stack = std::dynamic_pointer_cast<QMAVBaseStackItem>(item);
        // Items that are not stack items get no box.
        if (!stack)
            continue;
        const QRectF frame = QMDragBoxGeometry::frameForContent(stack->frame());
        if (std::dynamic_pointer_cast<QMAVTextLayerItem>(item)) {
            auto *box = new QMAVTextEditDragView(this);
            box->setSpace(space, area);
            box->setFrame(frame);
            box->setStackItem(stack);
            box->setTitle(std::static_pointer_cast<QMAVTextLayerItem>(item)->text());
            box->show();
            box->raise();
            // Only the live text box accepts drags and typing until another box is pressed.
            box->setNonCanDrag(i != live);
            box->setDelegate(this);
            m_dragViews.append(box);
        } else if (std::dynamic_pointer_cast<QMAVVideoStackItem>(item)
                   || std::dynamic_pointer_cast<QMAVPhotoLayerItem>(item)) {
            // A title's picture layer starts locked and, pressed, tells the text panel.
            const bool titlePicture = textEdit && std::dynamic_pointer_cast<QMAVPhotoLayerItem>(item);
            auto *box = new QMAVEditDragView(this);
            box->setSpace(space, area);
            box->setFrame(frame);
            box->setStackItem(stack);
            box->show();
            box->raise();
            // The still is decoded once per box, here, and the box keeps it.
            box->setImage(stillForItem(*stack));
            box->setTextEdit(titlePicture);
            if (titlePicture)
                box->setNonCanDrag(true);
            box->setMaskImageName(stack->maskImageName());
            box->setDelegate(this);
            // The preview draws the picture in its place among the layers; the
            // box stands in for it only while it plays a motion.
            const QMAVBaseItem *shown = item.get();
            connect(box, &QMAVEditDragView::standInChanged, this, [this, shown](bool standsIn) {
                if (standsIn)
                    m_hidden.insert(shown);
                else
                    m_hidden.remove(shown);
                // Each toggle is pushed to the player at once; applyHiddenItems skips the push
                // when nothing changed.
                applyHiddenItems();
            });
            m_dragViews.append(box);
            // Skipping the insert below means a picture is hidden only while it plays a motion.
            continue;
        } else {
            continue;
        }
        // A text box's field shows its text in place of the preview.
        m_hidden.insert(item.get());
    }
    // One push covers all text boxes added in the loop.
    applyHiddenItems();
}

void QMAVPlayerWrapperView::commitTextBoxes()
{
    for (QMBasicDragView *box : dragViews())
        if (auto *text = qobject_cast<QMAVTextEditDragView *>(box))
            text->commitEditing();
}

void QMAVPlayerWrapperView::endEdit()
{
    // Text typed in the last tenth of a second reaches its layer before the box goes.
    commitTextBoxes();
    for (QMBasicDragView *box : dragViews()) {
        // Clearing the delegate and the connections keeps a box that is waiting for deletion from
        // reporting moves or changing m_hidden.
        box->setDelegate(nullptr);
        disconnect(box, nullptr, this, nullptr);
        box->hide();
        // deleteLater lets any event the box is handling finish before it is destroyed.
        box->deleteLater();
    }
    m_dragViews.clear();
    m_hidden.clear();
    // The emptied set reaches the player, which draws every element again.
    applyHiddenItems();
}

void QMAVPlayerWrapperView::applyHiddenItems()
{
    QMAVVideoPlayer &player = QMAVVideoPlayer::sharedInstance();
    // The player is remembered so that the destructor can reset its hidden list.
    m_player = &player;
    QMAVRenderSnapshot::CaptureOptions options = player.captureOptions();
    // Setting the options makes the player take the project again and redraw, so equal sets are
    // not pushed.
    if (options.hiddenItems == m_hidden)
        return;
    options.hiddenItems = m_hidden;
    player.setCaptureOptions(options); // takes the project again and redraws the paused picture
}

// ---- Box reports ---------------------------------------------------------------------------

void QMAVPlayerWrapperView::dragEditView_updataFrame(QMBasicDragView *view, const QRectF &rect)
{
    if (const auto item = stackItemOf(view)) {
        // The item's frame takes the box's reported rect at each drag step, and the preview then
        // draws the item there.
        item->setFrame(rect);
        noteChange();
    }
}

void QMAVPlayerWrapperView::dragEditViewDown(QMBasicDragView *view)
{
    // Pressing a box makes it the only unlocked one; a text box, or a title's picture box, also
    // posts the item so the text panel edits that element.
    for (QMBasicDragView *box : dragViews()) {
        if (box != view) {
            box->setNonCanDrag(true);
            continue;
        }
        box->setNonCanDrag(false);
        const auto *picture = qobject_cast<QMAVEditDragView *>(box);
        const bool tellsTheTextPanel = qobject_cast<QMAVTextEditDragView *>(box) || (picture && picture->textEdit());
        if (const auto item = stackItemOf(box); item && tellsTheTextPanel)
            NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationEidtText,
                                                                     QMAVBaseItem::toVariant(item));
    }
}

// Releasing a box needs no action; the frame was already written at each drag step.
void QMAVPlayerWrapperView::dragEditViewUp(QMBasicDragView *) {}

// A moved, resized or retyped element is a change of the project (closing asks to save it); the
// edit class marks it once per burst, as drag steps and keystrokes come many times a second.
void QMAVPlayerWrapperView::noteChange()
{
    // The change is noted against the edited clip, not the element, and only while a clip with
    // boxes is being edited.
    if (const QMAVBaseItemPtr item = boxesItem())
        QMTrackManager::trackManager().commands().noteLiveSetting(item);
}
