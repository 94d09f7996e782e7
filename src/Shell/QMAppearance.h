#pragma once

#include <QString>

class QApplication;

/**
 * @brief The program-wide look: the Fusion style with the editor's dark
 * palette and "Arial" as the interface font, so that the few standard Qt
 * windows the program shows (file choosers, menus, tooltips) match its own
 * dark views. The program's icon is every window's icon (the taskbar and
 * the window switcher take it from the window).
 */
class QMAppearance
{
public:
    QMAppearance() = delete;

    static void apply(QApplication &app);

    /**
     * @brief The program's icon file for the resource folder @p resourceFolder:
     * desktop/ovrin.svg in a build tree's resources, else the installed
     * icons/hicolor/scalable/apps/ovrin.svg beside the installed share/ovrin;
     * empty when neither exists (the desktop's icon theme is asked then).
     */
    static QString programIconFile(const QString &resourceFolder);
};
