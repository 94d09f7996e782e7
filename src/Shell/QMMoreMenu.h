#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QMMenu;
class QMMenuItem;
class QWidget;

/**
 * @brief The main window's more menu and its commands: settings, the
 * language list, help (technical support and feedback), the update check
 * and about. The link actions (the help page, the video channel) open the
 * build's addresses; the message button uses the help page's.
 *
 * The menu is a QMMenu in the window's dark look, anchored to the more
 * button; the settings and about dialogs open over the window it was shown
 * for. Main thread only.
 */
class QMMoreMenu
{
public:
    QMMoreMenu() = delete;

    /** @brief Shows the more menu for @p window under @p button; it is released when it closes. */
    static QMMenu *popUp(QWidget *window, QWidget *button);
    static QMMenuItem *createMenuItemWithTitle_titleColor_hoverTitleColor_image_hoverBackgroundColor_action(
        const QString &title, const QColor &titleColor, const QColor &hoverTitleColor, const QString &image,
        const QColor &hoverBackgroundColor, std::function<void()> action);

    /** @brief The settings dialog over @p window, at the more menu's size. */
    static void onSetting(QWidget *window);
    /** @brief The language of entry @p tag of the language list becomes the program's. */
    static void menuLuanguageClick(int tag);
    static void onHelp();
    static void onFeedBack();
    static void onRefresh();
    static void onAboutUs(QWidget *window);
    static void onForum();
    /**
     * @brief Opens the product's help page (AppIdentity::helpPageAddress).
     * False, doing nothing, when the build has none; only http and https
     * addresses open.
     */
    static bool actionForMessage();
    static bool onTutorial();
    /** @brief Opens the maker's video channel, as actionForMessage. */
    static bool onLeanVideo();
};
