#pragma once

#include "Widgets/QMMenu.h"
#include "Widgets/QMMenuItem.h"
#include "Lanes/QMBasicTrackView.h"
#include "Lanes/QMDragView.h"
#include "Utils/AppSettings.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

/** The steps of a lane's menu as a user takes them: a right click on a clip, then a click on an entry. */
namespace LaneMenuSteps {

/** @brief The lane or clip menu on the screen; null while none is. */
inline QMMenu *openMenu()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMMenu *>(top); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

/** @brief Right-clicks @p clip's grab area and clicks the entry whose title begins with the text of @p key. */
inline void chooseInMenu(QMBasicTrackView *clip, const QString &key)
{
    QVERIFY(clip);
    const QString text = AppSettings::GetAppLang(key);
    QVERIFY2(!text.isEmpty(), "no language table is read: every entry would match");
    QTest::mousePress(clip->dragView(), Qt::RightButton, Qt::NoModifier, QPoint(6, 10));
    const QPointer<QMMenu> menu = openMenu();
    QVERIFY2(menu, "a right click on the clip opens no menu");
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QMMenuItem *chosen = nullptr;
    for (QMMenuItem *item : menu->items()) {
        if (!item->isSeparator() && item->title().startsWith(text))
            chosen = item;
    }
    QVERIFY2(chosen, qPrintable(QStringLiteral("the menu has no %1").arg(key)));
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, chosen->geometry().center());
    QTRY_VERIFY(!menu || !menu->isVisible());
}

} // namespace LaneMenuSteps
