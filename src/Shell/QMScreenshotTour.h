#pragma once

#include <QObject>
#include <QString>

class AppDelegate;

/**
 * @brief Saves pictures of the program's windows for a look at them without
 * a screen: started when the environment variable OVRIN_SCREENSHOT_DIR names
 * a folder (scripts/screenshot runs the editor so under Xvfb).
 *
 * The tour waits for the first window, saves it as "start.png" (the start
 * window) or "main.png", chooses 16:9 on the start window, saves the main
 * window as "main.png", saves the whole screen as "screen.png" (free-standing
 * windows such as the recovery question show there), and quits through the
 * delegate like the tray's quit command. With files for the timeline
 * (OVRIN_SCREENSHOT_MEDIA, OVRIN_SCREENSHOT_TEMPLATES) it also saves the
 * main window with them as "timeline.png", then the screen with the settings
 * dialog ("settings.png") and with the export dialog ("export.png"), so that
 * the dialogs can be checked in every language. With OVRIN_SCREENSHOT_LEAVE_CHANGED
 * set, the project is marked changed before quitting, so that the next run
 * finds a recovery file and asks the recovery question. With
 * OVRIN_SCREENSHOT_SWITCH_LANGUAGE naming a language code, it then switches
 * to that language as the more menu's language list does and saves the main
 * window as "switched.png" and each library of the side bar as
 * "library-N.png" (N from 0, in the side bar's order).
 */
class QMScreenshotTour : public QObject
{
    Q_OBJECT
public:
    /** @brief The folder of the pictures; empty when no tour was asked for. */
    static QString requestedFolder();

    QMScreenshotTour(AppDelegate *delegate, const QString &folder);

    void start();

private:
    void saveWindow(QWidget *window, const QString &name) const;
    void saveScreen(const QString &name) const;
    /** @brief Adds the files and templates the environment names to the timeline; false when none. */
    bool addTimelineMedia() const;
    /** @brief Saves the settings and export dialogs, then goes on to the language switch. */
    void saveDialogs();
    /** @brief Switches the language when asked, saves the main window and its libraries, then finishes. */
    void saveMenus();
    void saveAfterLanguageSwitch();
    /** @brief Shows library @p index of the side bar and saves it, then the next one. */
    void saveLibrary(int index);
    void finish();

    AppDelegate *m_delegate;
    QString m_folder;
};
