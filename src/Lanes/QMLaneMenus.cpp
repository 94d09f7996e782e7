/*
 * Builds lane menus with one shared style. newMenu makes a styled menu attached to the opener's
 * window. newItem makes a translated, tagged entry that carries its action. separator makes the
 * divider line.
 */
#include "Lanes/QMLaneMenus.h"

#include "Widgets/QMMenu.h"
#include "Widgets/QMMenuSeparatorItem.h"
#include "Utils/AppSettings.h"

#include <QFont>
#include <QGuiApplication>

namespace QMLaneMenus {

QMMenu *newMenu(QWidget *opener)
{
    // Without an opener the menu gets no parent window.
    QMMenu *menu = QMMenu::NewMenu(opener ? opener->window() : nullptr);
    menu->setRowHeight(30);
    menu->setRadius(4);
    QFont font = QGuiApplication::font();
    font.setPointSizeF(12);
    menu->setItemFont(font);
    menu->setBackgroundColor(Qt::white);
    menu->setXOffsetBetweenIconTitle(-20);
    return menu;
}

QMMenuItem *newItem(const QString &titleKey, const QString &keyText, int tag, QMMenuItem::Action action,
                    bool withKeyText)
{
    // The key is translated first, so the key text is joined to the translated title, not to the
    // key.
    const QString title = AppSettings::GetAppLang(titleKey);
    // With withKeyText false, keyText is ignored entirely.
    auto *item = QMMenuItem::NewMenuItem(withKeyText ? AppSettings::title_withKeyString(title, keyText) : title);
    item->setTag(tag);
    item->setHoverBackgroundColor(QColor(24, 119, 225));
    item->setTitleColor(QColor(51, 51, 51));
    item->setTitleHoverColor(Qt::white);
    item->setTitleDownColor(Qt::white);
    item->setAction(std::move(action));
    return item;
}

QMMenuItem *separator()
{
    auto *line = QMMenuSeparatorItem::SeparatorItem();
    line->setLineWidth(0.5);
    line->setLineColor(QColor(225, 225, 225));
    return line;
}

} // namespace QMLaneMenus
