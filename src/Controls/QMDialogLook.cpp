/*
 * Applies the shared dialog styling to widgets the dialogs create. The button looks set every
 * title, background and border state at once. addBody frames a panel and returns its white body,
 * and plainLabel and systemFont give labels and fonts built from the application font.
 */
#include "Controls/QMDialogLook.h"

#include "Widgets/QMColorView.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMWindow.h"
#include "Widgets/QMWindowContentView.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Controls/QMElidedLabel.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

void QMDialogLook::applyPrimaryLook(QMHoverButton *button)
{
    // A null button is ignored, as a null widget is in every apply function here.
    if (!button)
        return;
    button->setTitleColor(Qt::white);
    button->setTitleHoverColor(Qt::white);
    button->setTitleDownColor(Qt::white);
    button->setBackgroundColor(primaryColor());
    button->setBackgroundHoverColor(hoverColor());
    button->setBackgroundDownColor(pressedColor());
    // The primary look has no border; its hover and pressed states change only the fill.
    button->setHasBorder(false);
    button->setBorderRadius(kCornerRadius);
    button->setTitleFont(systemFont(14));
}

void QMDialogLook::applySecondaryLook(QMHoverButton *button)
{
    if (!button)
        return;
    button->setTitleColor(secondaryTitleColor());
    button->setTitleHoverColor(Qt::white);
    button->setTitleDownColor(Qt::white);
    button->setBackgroundColor(secondaryBackgroundColor());
    button->setBackgroundHoverColor(hoverColor());
    button->setBackgroundDownColor(pressedColor());
    button->setBorderColor(secondaryBorderColor());
    button->setBorderHoverColor(hoverColor());
    button->setBorderDownColor(pressedColor());
    // The one-pixel border follows the same hover and pressed blues as the fill.
    button->setBorderLineWith(1);
    button->setHasBorder(true);
    button->setBorderRadius(kCornerRadius);
    button->setTitleFont(systemFont(14));
}

void QMDialogLook::applyBodyLook(QMColorView *body, bool underTitleBar)
{
    if (!body)
        return;
    body->setColor(Qt::white);
    body->setRadius(kCornerRadius);
    // Example: a body under a title bar of height 28 gets BottomCorners, while titleBarHeight 0
    // gives AllCorners so its top is rounded too.
    body->setOrientationRadius(underTitleBar ? QMColorView::BottomCorners : QMColorView::AllCorners);
}

void QMDialogLook::applyTitleBarLook(QMWindowTitleBarView *titleBar)
{
    if (!titleBar)
        return;
    titleBar->setColor(titleBarColor());
    titleBar->setRadius(kCornerRadius);
    titleBar->setOrientationRadius(QMColorView::TopCorners);
    titleBar->setTitleColor(QColor(230, 230, 230));
}

QMColorView *QMDialogLook::addBody(QMWindow *panel, const QString &title)
{
    panel->setBorderRadius(kCornerRadius);
    applyTitleBarLook(panel->titleBar());
    panel->setTitle(title);
    auto *body = new QMColorView(panel->contextView());
    body->setObjectName(QStringLiteral("backgroundView"));
    applyBodyLook(body, panel->titleBarHeight() > 0);
    auto *layout = new QVBoxLayout(panel->contextView());
    // The top margin equals the title bar height, so the body starts just below the bar; with
    // height 0 it fills the whole content view.
    layout->setContentsMargins(0, panel->titleBarHeight(), 0, 0);
    layout->setSpacing(0);
    layout->addWidget(body);
    return body;
}

QLabel *QMDialogLook::plainLabel(QWidget *parent, int pixelSize, const QColor &color)
{
    auto *label = new QMElidedLabel(parent);
    // Plain text format keeps translated strings from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(systemFont(pixelSize));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QFont QMDialogLook::systemFont(int pixelSize, bool bold)
{
    QFont font = QApplication::font();
    // A pixel size rather than a point size, so the design's numbers give the same text height on
    // any screen.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
