#pragma once

#include "Widgets/QMMenu.h"
#include "Widgets/QMMenuItem.h"
#include "Widgets/QMMenuSeparatorItem.h"

#include <QColor>
#include <QStringList>

// The colours a pop-up menu is built with: its background, every row's
// titles (at rest, under the pointer, pressed) and hover background, and its
// separator lines. A table of menus and their looks compares each against
// what the menu's builder made.
struct MenuLook
{
    QColor background;
    QColor title;
    QColor titleHover; // also the pressed title
    QColor hoverBackground;
    QColor line; // invalid: the menu has no separator
};
Q_DECLARE_METATYPE(MenuLook)

// Every way @p menu differs from @p look, one line each; empty when it has that look.
inline QStringList menuLookFaults(const QMMenu *menu, const MenuLook &look)
{
    QStringList faults;
    if (!menu)
        return {QStringLiteral("no menu")};
    const auto name = [](const QColor &c) { return c.name(QColor::HexArgb); };
    const auto differs = [&](const QString &what, const QColor &is, const QColor &should) {
        if (is.rgba() != should.rgba())
            faults << QStringLiteral("%1 is %2, not %3").arg(what, name(is), name(should));
    };
    differs(QStringLiteral("background"), menu->backgroundColor(), look.background);
    bool sawLine = false;
    int rows = 0;
    for (const QMMenuItem *item : menu->items()) {
        if (item->isSeparator()) {
            sawLine = true;
            const auto *line = static_cast<const QMMenuSeparatorItem *>(item);
            differs(QStringLiteral("separator"), line->lineColor(), look.line);
            continue;
        }
        ++rows;
        const QString row = QStringLiteral("row \"%1\"").arg(item->title().trimmed());
        differs(row + QStringLiteral(" title"), item->titleColor(), look.title);
        differs(row + QStringLiteral(" hover title"), item->titleHoverColor(), look.titleHover);
        differs(row + QStringLiteral(" pressed title"), item->titleDownColor(), look.titleHover);
        differs(row + QStringLiteral(" hover background"), item->hoverBackgroundColor(), look.hoverBackground);
    }
    if (rows == 0)
        faults << QStringLiteral("no rows");
    if (look.line.isValid() && !sawLine)
        faults << QStringLiteral("no separator");
    return faults;
}
