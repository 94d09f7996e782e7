#pragma once

#include "Widgets/QMMenuItem.h"

#include <QString>

class QMMenu;
class QWidget;

/**
 * @brief The one look of the lanes' and the transition badge's context
 * menus: rows of 30 points, corner radius 4, the system font of 12 points, a
 * white background, titles 20 points nearer the icon slot; blue hover,
 * dark titles turning white. No entry is ever disabled.
 */
namespace QMLaneMenus {

/** @brief A menu of that look, attached to @p opener's window. */
QMMenu *newMenu(QWidget *opener);
/**
 * @brief An entry titled with the text of @p titleKey; with a @p keyText
 * (even an empty one) the title is padded to 30 characters before it.
 */
QMMenuItem *newItem(const QString &titleKey, const QString &keyText, int tag, QMMenuItem::Action action,
                    bool withKeyText = true);
/** @brief A separator line of 0.5 points in RGB 225, 225, 225. */
QMMenuItem *separator();

} // namespace QMLaneMenus
