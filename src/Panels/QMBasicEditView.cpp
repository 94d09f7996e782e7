/*
 * Carries out what every edit panel shares: the binding to one item, the panel's undo gesture with
 * slider gestures nested in it, the footer's finish sequence, and the common look and layout
 * helpers. takeSnapshot opens a Panel gesture over the item and hooks each child slider, so that a
 * drag or key press opens a nested Slider gesture. restoreBinding rolls both gestures back and
 * opens a new one; finish commits or rolls them back and then ends the clip's edit. Subclasses
 * steer finish through the virtual hooks restoreValues, confirmValues, closing, reloadNames,
 * resetMovesBoxes, finishOrder and postsEndOfEdit. The mouse handlers accept every event, so each
 * one stays in the panel.
 */
#include "Panels/QMBasicEditView.h"

#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMNibView.h"
#include "Widgets/QMSlider.h"
#include "Panels/QMEditPanelRules.h"
#include "Widgets/QMSliderCell.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Project/QMClipSpeed.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTimelineIcons.h"
#include "Controls/QMDialogLook.h"
#include "Utils/AppSettings.h"
#include "Controls/QMIconLook.h"
#include "Controls/QMEnabledButton.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

QMBasicEditView::QMBasicEditView(QWidget *parent)
    : QMColorView(parent)
{
    setColor(panelColor());
    setAttribute(Qt::WA_NoMousePropagation);
}

QMBasicEditView::~QMBasicEditView()
{
    // A panel taken down without OK or Cancel keeps what it did, as one edit.
    m_sliderGesture.commit();
    m_gesture.commit();
}

void QMBasicEditView::removeView() {}

void QMBasicEditView::finish(Finish how)
{
    // A second Cancel or OK does nothing. Reset never sets the flag, so it can run any number of
    // times before one of them.
    if (m_finished)
        return;
    // Held: the end of the edit deletes the panel later, and the item may leave with it.
    const QMAVBaseItemPtr item = m_baseItem;
    const bool reloadsLast = finishOrder() == FinishOrder::ReloadsLast;
    const auto postReloads = [this] {
        for (const QString &name : reloadNames())
            postWithItem(name);
    };
    // Reset keeps the panel open and bound. The reloads come before or after NotificationEditReset
    // according to finishOrder.
    if (how == Finish::Reset) {
        restoreValues();
        if (!reloadsLast)
            postReloads();
        if (resetMovesBoxes())
            postWithItem(NotificationNames::NotificationEditReset);
        if (reloadsLast)
            postReloads();
        return;
    }
    // Set before hide and closing, so any call back into finish from them returns at the check
    // above.
    m_finished = true;
    // The item is put back while the panel shows (reloads last) or after it hid.
    if (how == Finish::Cancel && reloadsLast)
        restoreValues();
    hide();
    closing();
    if (how == Finish::Cancel && !reloadsLast) {
        restoreValues();
        postReloads();
    } else if (how == Finish::OK) {
        confirmValues();
    }
    // OK keeps the panel's gesture as its one edit; Cancel put it back above.
    m_sliderGesture.commit();
    if (how == Finish::OK)
        m_gesture.commit();
    else
        m_gesture.rollback();
    if (postsEndOfEdit())
        postWithItem(NotificationNames::KNotificationEndEdit);
    if (how == Finish::Cancel && reloadsLast)
        postReloads();
    // Runs last, after every notification, for Cancel and OK alike.
    QMTrackManager::trackManager().commands().endEdit(item);
}

QColor QMBasicEditView::borderColor()
{
    return QColor::fromRgbF(0.34f, 0.55f, 0.73f, 1.0f);
}

QByteArray QMBasicEditView::archiveOf(const QMAVBaseItemPtr &item)
{
    return QMTimelineEdits::archiveOfItem(item);
}

void QMBasicEditView::setBoundItem(const QMAVBaseItemPtr &item, bool snapshot)
{
    m_baseItem = item;
    if (snapshot)
        takeSnapshot();
}

void QMBasicEditView::takeSnapshot()
{
    if (!m_baseItem)
        return;
    // Gestures that are running are committed first, so a repeated takeSnapshot keeps earlier work
    // as its own edit and starts afresh from the current state.
    m_sliderGesture.commit();
    m_gesture.commit();
    m_gesture = QMTrackManager::trackManager().edits().begin(QMTimelineEdits::GestureKind::Panel);
    m_gesture.keep(m_baseItem);
    // Each of the panel's sliders runs its drags and key presses as gestures nested in the panel's.
    for (QMSlider *slider : findChildren<QMSlider *>()) {
        // UniqueConnection is needed because takeSnapshot runs on each binding, and a slider must
        // still be connected only once.
        connect(slider, &QMSlider::gestureBegan, this, &QMBasicEditView::beginSliderGesture, Qt::UniqueConnection);
        connect(slider, &QMSlider::gestureEnded, this, &QMBasicEditView::endSliderGesture, Qt::UniqueConnection);
    }
}

void QMBasicEditView::beginSliderGesture()
{
    // Slider gestures nest only inside an open panel gesture; before binding or after finish, a
    // slider opens none.
    if (!m_gesture.isOpen())
        return;
    // A slider gesture that never got its end signal is committed before the next one opens.
    m_sliderGesture.commit();
    m_sliderGesture = QMTrackManager::trackManager().edits().begin(QMTimelineEdits::GestureKind::Slider);
}

void QMBasicEditView::endSliderGesture()
{
    m_sliderGesture.commit();
}

void QMBasicEditView::postWithItem(const QString &name) const
{
    NotificationCenter::defaultCenter().postNotificationName(name, QMAVBaseItem::toVariant(m_baseItem));
}

void QMBasicEditView::noteLiveChange()
{
    if (m_baseItem)
        QMTrackManager::trackManager().commands().noteLiveSetting(m_baseItem);
}

bool QMBasicEditView::restoreBinding()
{
    if (!m_baseItem || !m_gesture.isOpen())
        return false;
    // The archive taken before the rollback lets the answer also catch changes that the gesture
    // did not record.
    const QByteArray before = archiveOf(m_baseItem);
    // The nested slider gesture rolls back first, then the panel's gesture.
    m_sliderGesture.rollback();
    const bool changed = m_gesture.hasChanges();
    m_gesture.rollback();
    const bool putBack = changed || archiveOf(m_baseItem) != before;
    // A fresh gesture opens at once, so the panel stays bound for further edits after Reset.
    m_gesture = QMTrackManager::trackManager().edits().begin(QMTimelineEdits::GestureKind::Panel);
    m_gesture.keep(m_baseItem);
    return putBack;
}

double QMBasicEditView::applySpeed(double requested)
{
    if (!m_baseItem)
        return requested;
    // QMClipSpeed::allowed fits the request to the clip's duration and current speed. The edit
    // class is asked only when that answer differs from the current speed.
    const double speed =
        QMClipSpeed::allowed(requested, m_baseItem->timeRange().duration.value, m_baseItem->speed());
    if (speed != m_baseItem->speed())
        QMTrackManager::trackManager().edits().setSpeed(m_baseItem, speed);
    // Answers the item's speed after the edit, which is the value the caller shows.
    return m_baseItem->speed();
}

QString QMBasicEditView::lang(const char *key)
{
    return AppSettings::GetAppLang(QString::fromLatin1(key));
}

// ---- Look ---------------------------------------------------------------------------------------

QMHoverButton2 *QMBasicEditView::makeIconButton(QWidget *parent, const QString &image)
{
    auto *button = loadForNib<QMHoverButton2>(parent);
    QMIconLook::apply(button, image);
    return button;
}

void QMBasicEditView::applyTabLook(QMEnabledButton *tab)
{
    const QColor accent(98, 164, 224);
    tab->setTitleColor(captionColor());
    tab->setTitleHoverColor(accent);
    tab->setTitleDownColor(accent);
    tab->setTitleDisableColor(accent);
    tab->setBorderColor(Qt::transparent);
    tab->setBorderHoverColor(accent);
    tab->setBorderDownColor(accent);
    tab->setBorderLineWith(1.0);
    tab->setHasBorder(true);
    tab->setBackgroundColor(QColor(51, 51, 51));
    tab->setBackgroundHoverColor(panelColor());
    tab->setBackgroundDownColor(panelColor());
    tab->setBackgroundDisableColor(panelColor());
    tab->setTitleFont(QMDialogLook::systemFont(14));
}

void QMBasicEditView::applySecondaryLook(QMHoverButton *button)
{
    button->setTitleColor(captionColor());
    button->setTitleHoverColor(Qt::white);
    button->setTitleDownColor(Qt::white);
    button->setBackgroundColor(QColor(51, 51, 51));
    button->setBackgroundHoverColor(QMDialogLook::hoverColor());
    button->setBackgroundDownColor(QMDialogLook::pressedColor());
    button->setBorderRadius(QMDialogLook::kCornerRadius);
    button->setHasBorder(false);
    button->setTitleFont(QMDialogLook::systemFont(14));
}

void QMBasicEditView::applyPrimaryLook(QMHoverButton *button)
{
    QMDialogLook::applyPrimaryLook(button);
}

QLabel *QMBasicEditView::makeCaption(QWidget *parent)
{
    return QMDialogLook::plainLabel(parent, 13, captionColor());
}

QMSlider *QMBasicEditView::makeSlider(QWidget *parent, double minimum, double maximum)
{
    auto *slider = new QMSlider(parent);
    slider->setMinValue(minimum);
    slider->setMaxValue(maximum);
    slider->setMouseNotExit(true);
    slider->cell()->setRightTrackColor(QColor(51, 51, 51));
    slider->cell()->setLeftTrackColor(QColor(131, 131, 130));
    slider->cell()->setKnobImage(QMTimelineIcons::image(QStringLiteral("trackZoomDot")));
    return slider;
}

QMBasicEditView::ValueRow QMBasicEditView::makeValueRow(QWidget *parent, double minimum, double maximum)
{
    ValueRow row;
    row.caption = makeCaption(parent);
    row.slider = makeSlider(parent, minimum, maximum);
    row.value = makeCaption(parent);
    row.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

int QMBasicEditView::placeValueRow(const ValueRow &row, int left, int right, int y)
{
    constexpr int kCaptionHeight = 18;
    constexpr int kValueWidth = 48;
    constexpr int kSliderHeight = 18;
    row.caption->setGeometry(left, y, right - left, kCaptionHeight);
    // The slider leaves 48 for the value text plus an 8 gap. For example, left 29 and right 271
    // give a 186-wide slider and put the value at x 223.
    row.slider->setGeometry(left, y + kCaptionHeight + 4, std::max(0, right - left - kValueWidth - 8), kSliderHeight);
    row.value->setGeometry(right - kValueWidth, y + kCaptionHeight + 4, kValueWidth, kSliderHeight);
    // kValueRowHeight (46) covers caption 18, gap 4 and slider 18, leaving 6 below.
    return y + kValueRowHeight;
}

int QMBasicEditView::placeButtonRow(QLabel *caption, const QList<QMHoverButton2 *> &buttons, int right, int y)
{
    caption->setGeometry(0, y, right, 18);
    int x = 0;
    for (QMHoverButton2 *button : buttons) {
        // Buttons sit 22 below the caption's top and 40 apart, starting at x 0; the whole row
        // takes 58.
        button->setGeometry(x, y + 22, 28, 28);
        x += 40;
    }
    return y + 58;
}

void QMBasicEditView::placeFooterButtons(QWidget *footer, const QList<QMHoverButton *> &buttons)
{
    constexpr int kWidth = 80;
    constexpr int kHeight = 30;
    constexpr int kGap = 12;
    constexpr int kMargin = 20;
    // Each button at least 80 wide and as wide as its title; when the row is
    // wider than the footer, all of them give up room alike (a title still
    // too long ends in an ellipsis, whole in the button's tool tip).
    QList<int> widths;
    int total = 0;
    for (const QMHoverButton *button : buttons) {
        widths << std::max(kWidth, button->sizeHint().width());
        total += widths.last();
    }
    // room is the footer's width less 20 on each side and 12 between each pair. For example, 300
    // wide with three buttons gives 300 - 40 - 24 = 236.
    const int room = footer->width() - 2 * kMargin - kGap * std::max<int>(0, int(buttons.size()) - 1);
    if (total > room && total > 0) {
        // Widths are scaled in proportion, floored, and kept at least 1. For example, 80, 80 and
        // 120 (total 280) in a room of 236 become 67, 67 and 101.
        for (int &width : widths)
            width = std::max(1, int(std::floor(double(width) * std::max(0, room) / total)));
    }
    // Buttons are placed right to left from 20 inside the right edge, each centred vertically.
    int x = footer->width() - kMargin;
    for (qsizetype i = buttons.size() - 1; i >= 0; --i) {
        x -= widths.at(i);
        buttons.at(i)->setGeometry(x, (footer->height() - kHeight) / 2, widths.at(i), kHeight);
        x -= kGap;
    }
}

void QMBasicEditView::placeTabs(QWidget *panel, QWidget *left, QWidget *right)
{
    // With two tabs each takes half the inner width; one tab takes all of it; neither is ever
    // under 40.
    const int tabWidth = std::max(40, (panel->width() - 2 * kSideInset) / (right ? 2 : 1));
    left->setGeometry(kSideInset, kTabTop, tabWidth, kTabHeight);
    if (right)
        right->setGeometry(kSideInset + tabWidth, kTabTop, tabWidth, kTabHeight);
}

QRect QMBasicEditView::chooserRect(const QWidget *panel, int bottom)
{
    constexpr int kGapBelowTabs = 33;
    constexpr int kRightInset = 28;
    // top is 16 + 28 + 33 = 77, and the height is 0 when bottom lies above it.
    const int top = kTabTop + kTabHeight + kGapBelowTabs;
    return QRect(kSideInset, top, std::max(0, panel->width() - kSideInset - kRightInset), std::max(0, bottom - top));
}

// ---- Drawing and mouse --------------------------------------------------------------------------

void QMBasicEditView::paintEvent(QPaintEvent *event)
{
    QMColorView::paintEvent(event);
    QPainter painter(this);
    QPen pen(borderColor());
    pen.setWidthF(1.0);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-wide line on whole pixels inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// Every button's events stop here: nothing behind the panel (the libraries) reacts.
void QMBasicEditView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void QMBasicEditView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void QMBasicEditView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void QMBasicEditView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void QMBasicEditView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}
