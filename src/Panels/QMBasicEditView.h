#pragma once

#include "Engine/AVEditor/QMAVBaseItem.h"
#include "Widgets/QMColorView.h"
#include "Project/QMTimelineEdits.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>

class QLabel;
class QMEnabledButton;
class QMHoverButton;
class QMHoverButton2;
class QMSlider;

/**
 * @brief Base of every edit panel: a filled view with a one-point border that
 * keeps every mouse event to itself (nothing behind the panel reacts), and the
 * binding to one engine item with the snapshot taken at binding.
 *
 * The panel is one gesture of the timeline's edit class
 * (QMTimelineEdits::begin), from its binding (takeSnapshot) to OK or Cancel:
 * the live settings it writes into the item (noteLiveChange) and a speed
 * (applySpeed, which lays the clip's track out again) are shown at once and
 * done through it; a slider's drag or key press is a gesture nested in it.
 * OK commits it as one edit; Reset and Cancel roll it back (restoreBinding:
 * the project is then byte for byte as at binding), Reset beginning it again.
 *
 * Every panel's footer ends in finish. Reset puts the item back
 * (restoreValues) and posts the panel's reloads (reloadNames), then
 * "NotificationEditReset" where boxes may show the item; Cancel hides the
 * panel, closes what it shows (closing), puts the item back, posts the
 * reloads, then "KNotificationEndEdit"; OK hides it, closes, keeps the
 * changes (confirmValues), then "KNotificationEndEdit". A panel whose
 * reloads come last (finishOrder, the image panel) posts
 * "NotificationEditReset" before its reloads on Reset, and on Cancel puts
 * the item back before it hides and posts its reloads after
 * "KNotificationEndEdit". Cancel and OK then end the
 * clip's edit in the timeline's edit session (QMTimelineCommands::endEdit),
 * which ends that clip's edit alone; the main window's panel area follows
 * and deletes the panel (later, never inside one of its own handlers). A
 * panel finishes once. Main thread only.
 */
class QMBasicEditView : public QMColorView
{
    Q_OBJECT
public:
    explicit QMBasicEditView(QWidget *parent = nullptr);
    ~QMBasicEditView() override;

    /** @brief Take-down hook, empty here: panels that must undo state of their own when removed override it. */
    virtual void removeView();

    /** @brief The footer's three ends. */
    enum class Finish { Reset, Cancel, OK };
    /** @brief Reset, Cancel or OK, in the one order every panel keeps (see the class). */
    void finish(Finish how);
    /** @brief Cancel or OK ran: the panel's edit is over. */
    bool finished() const { return m_finished; }

    QMAVBaseItemPtr baseItem() const { return m_baseItem; }
    /** @brief Whether the panel's gesture runs (from takeSnapshot to OK or Cancel). */
    bool hasBinding() const { return m_gesture.isOpen(); }

    /** @brief The keyed archive of @p item: what a saved project holds of it. */
    static QByteArray archiveOf(const QMAVBaseItemPtr &item);
    /** @brief The border colour of every panel. */
    static QColor borderColor();

    // ---- The look shared by the panels and their sections
    /** @brief A toggle or command with the resource image @p image and "<image>Hover" under the pointer. */
    static QMHoverButton2 *makeIconButton(QWidget *parent, const QString &image);
    static void applyTabLook(QMEnabledButton *tab);
    /** @brief Reset and Cancel. */
    static void applySecondaryLook(QMHoverButton *button);
    /** @brief OK. */
    static void applyPrimaryLook(QMHoverButton *button);
    static QLabel *makeCaption(QWidget *parent);
    /** @brief A slider with the panels' track colours and knob, holding doubles from @p minimum to @p maximum. */
    static QMSlider *makeSlider(QWidget *parent, double minimum, double maximum);
    /** @brief A caption, a slider and its value text: one row of a panel. */
    struct ValueRow
    {
        QLabel *caption = nullptr;
        QMSlider *slider = nullptr;
        QLabel *value = nullptr;
    };
    static ValueRow makeValueRow(QWidget *parent, double minimum, double maximum);
    /** @brief Places @p row at @p y between @p left and @p right; answers the y below it. */
    static int placeValueRow(const ValueRow &row, int left, int right, int y);
    static constexpr int kValueRowHeight = 46;
    /** @brief Places a caption over a row of 28 × 28 buttons at @p y; answers the y below it. */
    static int placeButtonRow(QLabel *caption, const QList<QMHoverButton2 *> &buttons, int right, int y);
    /** @brief Lays out the footer's buttons from the right, 80 × 30 each, 12 apart. */
    static void placeFooterButtons(QWidget *footer, const QList<QMHoverButton *> &buttons);
    static constexpr int kFooterHeight = 60;
    static constexpr int kSideInset = 29;
    static constexpr int kTabTop = 16;
    static constexpr int kTabHeight = 28;
    /** @brief Places the one or two tab buttons side by side at the top of @p panel. */
    static void placeTabs(QWidget *panel, QWidget *left, QWidget *right);
    /** @brief Where a chooser sits: 33 below the tabs, 29 and 28 inside the edges, down to @p bottom. */
    static QRect chooserRect(const QWidget *panel, int bottom);
    static QColor panelColor() { return QColor(24, 24, 24); }
    static QColor captionColor() { return QColor(170, 170, 170); }
    /** @brief The text of language key @p key. */
    static QString lang(const char *key);

protected:
    /** @brief Reset and Cancel: the item and the controls as at binding. */
    virtual void restoreValues() {}
    /** @brief OK: what the panel does with the kept changes before the edit ends. */
    virtual void confirmValues() {}
    /** @brief Cancel and OK, after the panel hid and before the item is put back: what it shows closes. */
    virtual void closing() {}
    /** @brief What Reset and Cancel post after putting the item back, in order. */
    virtual QStringList reloadNames() const { return {}; }
    /** @brief Whether Reset then tells the picture's boxes ("NotificationEditReset"). */
    virtual bool resetMovesBoxes() const { return true; }
    /** @brief Where Reset and Cancel post the reloads (see the class). */
    enum class FinishOrder { ReloadsFirst, ReloadsLast };
    virtual FinishOrder finishOrder() const { return FinishOrder::ReloadsFirst; }
    /** @brief Whether Cancel and OK post "KNotificationEndEdit" (the region panels post nothing). */
    virtual bool postsEndOfEdit() const { return true; }

    /** @brief Keeps @p item; with @p snapshot also begins the panel's gesture (takeSnapshot). */
    void setBoundItem(const QMAVBaseItemPtr &item, bool snapshot);
    /** @brief Begins the panel's gesture over the item as it is now (one that runs is committed first). */
    void takeSnapshot();
    /** @brief Posts @p name with the edited item as object. */
    void postWithItem(const QString &name) const;
    /** @brief Asks the edit class for @p requested, within what the clip allows; answers the speed the item has. */
    double applySpeed(double requested);
    /** @brief A control wrote a live setting into the item: shown, and done through the panel's gesture. */
    void noteLiveChange();
    /** @brief Reset and Cancel: the panel's gesture rolls back and begins again; false when nothing was put back. */
    bool restoreBinding();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    /** @brief A slider of the panel was pressed or a key pressed on it: its gesture, nested in the panel's. */
    void beginSliderGesture();
    void endSliderGesture();

    QMAVBaseItemPtr m_baseItem;
    QMTimelineEdits::Gesture m_gesture;
    QMTimelineEdits::Gesture m_sliderGesture;
    bool m_finished = false;
};
