#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Engine/AVEditor/QMAVPlayerLayer.h"
#include "Widgets/QMColorView.h"
#include "Preview/QMBasicDragViewDelegte.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>

class QMBasicDragView;
class QMAVBaseStackItem;
class QMAVVideoPlayer;
struct Notification;

/**
 * @brief The picture view of the preview and the boxes over it.
 *
 * The engine's player hands it every picture it shows
 * (QMAVVideoPlayer::setPlayParentLayer) and it draws the latest one over its
 * whole area, proportions kept. The preview panel sizes it to the engine's
 * picture size times the magnification of its scroll view.
 *
 * It follows the timeline's edit session (QMTimelineCommands: its edit,
 * keeping no copy): for the overlaid video or picture, or title, opened for
 * editing (a double click, the lane menus' or the edit bar's Edit; a title's
 * boxes are its picture layer and each text layer), it lays one box per element
 * over the picture (QMAVEditDragView, QMAVTextEditDragView), tells the player
 * not to draw those elements while their boxes stand in for them (a text
 * box always, its field showing the text where the layer draws it; a picture
 * box only while it plays a motion, so that the layers above it stay above
 * it), and writes
 * every move, resize and text change straight into the engine items. The
 * "not drawn" list is the player's alone: nothing of it is kept in the items,
 * saved with the project or seen by an export. The boxes go when the edit
 * ends (the panel's OK or Cancel, another clip's edit, the clip's delete); a
 * clip that is only selected has none. A clip of the main track has no
 * boxes (the session puts the engine into its single-item edit mode).
 *
 * Box frames are the items' frames grown by 4 points, in the picture's
 * points (QMAVDefaultSettings::playFrameSize, y-up); the view maps them onto
 * the area it draws the picture into. Main thread.
 */
class QMAVPlayerWrapperView : public QMColorView, public QMAVPlayerLayer, public QMBasicDragViewDelegte
{
    Q_OBJECT
public:
    explicit QMAVPlayerWrapperView(QWidget *parent = nullptr);
    ~QMAVPlayerWrapperView() override;

    void displayPlayerPicture(const QImage &picture, double seconds) override;
    const QImage &picture() const { return m_picture; }
    double pictureSeconds() const { return m_seconds; }

    /** @brief Where the engine's picture lies in this view now. */
    QRect pictureArea() const;

    /** @brief Lays out one box per item of @p items; @p textEdit marks a title's picture layer. */
    void beginEditWithItems_withTextEdit(const QList<QMAVBaseItemPtr> &items, bool textEdit);
    /** @brief Removes every box; the player draws their items again. */
    void endEdit();
    /** @brief The boxes shown, in the order they were laid out. */
    QList<QMBasicDragView *> dragViews() const;
    /** @brief The items the player does not draw while their boxes show. */
    QSet<const QMAVBaseItem *> hiddenItems() const { return m_hidden; }

    /** @brief A still of @p item as the box shows it: a picture layer's picture, a video layer's first frame. */
    static QImage stillForItem(const QMAVBaseStackItem &item);

    void dragEditView_updataFrame(QMBasicDragView *view, const QRectF &rect) override;
    void dragEditViewDown(QMBasicDragView *view) override;
    void dragEditViewUp(QMBasicDragView *view) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupCommInit();
    /** @brief The session's edit changed: the boxes of boxesItem() show, unless they stand already. */
    void followSession();
    static bool hasBoxes(const QMAVBaseItemPtr &item);
    /** @brief The clip whose boxes show: the edited clip when it has boxes; null otherwise. */
    static QMAVBaseItemPtr boxesItem();
    /** @brief The elements of @p item that get a box: a layer itself; a title's picture layer and text layers. */
    static QList<QMAVBaseItemPtr> boxElements(const QMAVBaseItemPtr &item);
    /** @brief The boxes up now are those of @p item. */
    bool boxesShow(const QMAVBaseItemPtr &item) const;
    void textEditChange();
    void editRest(const Notification &notification);
    void addImageAnimation(const Notification &notification);
    void addImageMask(const Notification &notification);
    void restartAnimation(QMBasicDragView *view);
    /** @brief The item a picture or text box edits. */
    static std::shared_ptr<QMAVBaseStackItem> stackItemOf(const QMBasicDragView *box);
    /** @brief The first box (of a picture, with @p picturesOnly) that edits the notification's very object. */
    QMBasicDragView *firstBoxOf(const Notification &notification, bool picturesOnly) const;
    void placeBoxes();
    void applyHiddenItems();
    void commitTextBoxes();
    void noteChange();

    QImage m_picture;
    double m_seconds = 0.0;
    QList<QPointer<QMBasicDragView>> m_dragViews;
    QSet<const QMAVBaseItem *> m_hidden;
    QPointer<QMAVVideoPlayer> m_player; // the player told what not to draw
};
