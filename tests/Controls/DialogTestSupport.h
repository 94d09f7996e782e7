#pragma once

#include "Widgets/QMHoverButton.h"
#include "Widgets/QMWindow.h"
#include "Widgets/QMWindowContentView.h"
#include "Widgets/WidgetTestSupport.h"

#include <QPointer>
#include <QTest>

#include <memory>

/**
 * Helpers for the dialog tests: a shown main-window stand-in to put panels
 * over, and clicks on widgets through the window system, so masks and
 * stacking decide who gets them.
 */
namespace DialogTest {

/** A top-level window of @p size at a fixed place, shown and exposed; null when it could not be shown. */
inline std::unique_ptr<QMWindow> shownHost(const QSize &size = QSize(1000, 700))
{
    auto host = std::make_unique<QMWindow>();
    host->setGeometry(QRect(QPoint(40, 40), size));
    if (!WidgetTest::showAndWait(*host))
        return nullptr;
    return host;
}

/** A click in the middle of @p widget. */
inline void clickCentre(const QWidget *widget)
{
    WidgetTest::click(widget, widget->rect().center());
}

/** The colours a hover button paints at rest. */
struct RestingLook
{
    QColor background;
    QColor title;
    QColor border;
    bool hasBorder = false;
    qreal radius = 0;
};

inline RestingLook restingLook(const QMHoverButton *button)
{
    return {button->drawnBackgroundColor(), button->drawnTitleColor(), button->drawnBorderColor(), button->hasBorder(),
            button->borderRadius()};
}

inline bool isPrimaryLook(const QMHoverButton *button)
{
    const RestingLook look = restingLook(button);
    return look.background == QColor(24, 119, 225) && look.title == QColor(Qt::white) && !look.hasBorder
           && look.radius == 6;
}

inline bool isSecondaryLook(const QMHoverButton *button)
{
    const RestingLook look = restingLook(button);
    return look.background == QColor(252, 252, 252) && look.title == QColor(51, 51, 51) && look.hasBorder
           && look.border == QColor(238, 238, 238) && look.radius == 6;
}

} // namespace DialogTest
