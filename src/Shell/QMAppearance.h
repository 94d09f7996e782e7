#pragma once

class QApplication;

/**
 * @brief The program-wide look: the Fusion style with the editor's dark
 * palette and "Arial" as the interface font, so that the few standard Qt
 * windows the program shows (file choosers, menus, tooltips) match its own
 * dark views.
 */
class QMAppearance
{
public:
    QMAppearance() = delete;

    static void apply(QApplication &app);
};
