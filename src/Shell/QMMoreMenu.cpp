/*
 * Builds the main window's more menu and carries out its commands. popUp assembles every row
 * through the item factory. Each row's action calls one of the static commands, so a row and the
 * menu button run the same code. The language rows carry their index in the settings' language
 * list as their tag, and menuLuanguageClick reads that list again when a row is chosen. The link
 * commands return false and open nothing when the build's address is empty.
 */
#include "Shell/QMMoreMenu.h"

#include "Engine/Comm/CommAppInfo.h"
#include "Engine/Comm/CommFeedback.h"
#include "Engine/Comm/CommUpdate.h"
#include "Widgets/QMMenu.h"
#include "Widgets/QMMenuItem.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Shell/QMAboutWindow.h"
#include "Shell/QMSetWindow.h"
#include "Utils/AppIdentity.h"
#include "Utils/AppSettings.h"
#include "Utils/ResourceFolder.h"
#include "Utils/ToolFile.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

QMMenuItem *QMMoreMenu::createMenuItemWithTitle_titleColor_hoverTitleColor_image_hoverBackgroundColor_action(
    const QString &title, const QColor &titleColor, const QColor &hoverTitleColor, const QString &image,
    const QColor &hoverBackgroundColor, std::function<void()> action)
{
    // Icons are set only for a named image; the hover icon is that name plus "Hover", so
    // "topMenuSet" also loads "topMenuSetHover".
    QMMenuItem *item = QMMenuItem::NewMenuItem(title);
    if (!image.isEmpty()) {
        item->setIconImage(QPixmap::fromImage(ResourceFolder::imageNamed(image)));
        item->setIconHoverImage(QPixmap::fromImage(ResourceFolder::imageNamed(image + QStringLiteral("Hover"))));
    }
    item->setHoverBackgroundColor(hoverBackgroundColor);
    item->setTitleColor(titleColor);
    item->setTitleHoverColor(hoverTitleColor);
    // The pressed title uses the hover color, so a row doesn't change color again when clicked.
    item->setTitleDownColor(hoverTitleColor);
    // Rows made with an empty action, such as the languages and help headers, get no action and
    // only open their submenus.
    if (action)
        item->setAction([action = std::move(action)](QMMenuItem *) { action(); });
    return item;
}

QMMenu *QMMoreMenu::popUp(QWidget *window, QWidget *button)
{
    const QColor title(51, 51, 51);
    const QColor hoverBackground(92, 159, 228);
    QFont font = QGuiApplication::font();
    font.setPointSize(12);
    // Makes a row titled with the localised text of key, dark grey turning white on the blue
    // hover; a negative tag leaves the row untagged.
    auto makeItem = [&](const char *key, const char *image, std::function<void()> action, int tag) {
        QMMenuItem *item = createMenuItemWithTitle_titleColor_hoverTitleColor_image_hoverBackgroundColor_action(
            AppSettings::GetAppLang(key), title, Qt::white, QString::fromLatin1(image), hoverBackground, std::move(action));
        if (tag >= 0)
            item->setTag(tag);
        return item;
    };

    // The more menu and its help list: rows of 40 with a corner radius of 6.
    auto makeMenu = [&font](QWidget *parent, const QString &name) {
        QMMenu *made = QMMenu::NewMenu(parent);
        made->setObjectName(name);
        made->setRowHeight(40);
        made->setRadius(6);
        made->setItemFont(font);
        made->setBackgroundColor(Qt::white);
        return made;
    };
    QMMenu *menu = makeMenu(window, QStringLiteral("moreMenu"));
    // The menu is released when it closes, so the returned pointer should not be kept past that.
    menu->setReleasedWhenClosed(true);

    menu->addItem(makeItem("settings", "topMenuSet", [window] { onSetting(window); }, 0));

    QMMenuItem *languages = makeItem("languages", "topLanguage", {}, -1);
    // Parented to the more menu so it goes with it; it has its own look (radius 4, rows of 42, 13
    // pt) instead of makeMenu's.
    auto *languageMenu = new QMMenu(menu);
    languageMenu->setObjectName(QStringLiteral("languageMenu"));
    languageMenu->setRadius(4);
    languageMenu->setRowHeight(42);
    languageMenu->setBackgroundColor(Qt::white);
    QFont languageFont = font;
    languageFont.setPointSize(13);
    languageMenu->setItemFont(languageFont);
    const QStringList infos = AppSettings::getAppLangInfos();
    // Tag i is the row's index into infos: with three entries the tags are 0 to 2, and
    // menuLuanguageClick drops any tag outside the list it reads again.
    for (qsizetype i = 0; i < infos.size(); ++i) {
        // The row shows the language name for the file's complete base name, which for "a.b.ini"
        // is "a.b".
        QMMenuItem *item = QMMenuItem::NewMenuItem(AppSettings::getLangrageName(QFileInfo(infos.at(i)).completeBaseName()));
        item->setHoverBackgroundColor(hoverBackground);
        item->setTitleColor(title);
        item->setTitleHoverColor(Qt::white);
        item->setTitleDownColor(Qt::white);
        item->setTag(int(i));
        item->setAction([](QMMenuItem *chosen) { menuLuanguageClick(chosen->tag()); });
        languageMenu->addItem(item);
    }
    languages->setSubMenu(languageMenu);
    menu->addItem(languages);

    // Top-level rows get tags 0, 4, 5 and 6; the languages row and the help list's rows stay
    // untagged.
    QMMenuItem *help = makeItem("help", "topHelp", {}, 4);
    QMMenu *helpMenu = makeMenu(menu, QStringLiteral("helpMenu"));
    helpMenu->addItem(makeItem("tech_support", "surpport", [] { onHelp(); }, -1));
    helpMenu->addItem(makeItem("feedback", "feedback", [] { onFeedBack(); }, -1));
    help->setSubMenu(helpMenu);
    menu->addItem(help);

    menu->addItem(makeItem("check_update", "topReflesh", [] { onRefresh(); }, 5));
    menu->addItem(makeItem("about", "topAboutUs", [window] { onAboutUs(window); }, 6));
    // Pops up anchored to the more button, offset by 14 and 10.
    menu->popMenuToView_offset_withJoinDirection(button, QPointF(14, 10), 1);
    return menu;
}

void QMMoreMenu::onSetting(QWidget *window)
{
    QMSetWindow::showOver(window, QMSetWindow::kMoreMenuSize);
}

void QMMoreMenu::menuLuanguageClick(int tag)
{
    const QStringList infos = AppSettings::getAppLangInfos();
    if (tag < 0 || tag >= infos.size())
        return;
    // The language is stored by the same base name the row showed, then the notification lets
    // listeners such as the main window retitle themselves.
    AppSettings::SetAppLanguage(QFileInfo(infos.at(tag)).completeBaseName());
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationLangrageChange);
}

void QMMoreMenu::onHelp()
{
    ToolFile::openFileAtURL(QUrl(AppSettings::getCommAppInfo().urlSupport()));
}

void QMMoreMenu::onForum()
{
    ToolFile::openFileAtURL(QUrl(AppSettings::getCommAppInfo().urlForum()));
}

namespace {

// A link address of the build; an empty one means its action is off.
bool openLinkAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    // The address is parsed in strict mode, and whatever openFileAtURL returns is passed back to
    // the caller.
    return ToolFile::openFileAtURL(QUrl(address, QUrl::StrictMode));
}

} // namespace

bool QMMoreMenu::actionForMessage()
{
    return openLinkAddress(AppIdentity::helpPageAddress());
}

bool QMMoreMenu::onTutorial()
{
    // Opens the same help page as the message button.
    return actionForMessage();
}

bool QMMoreMenu::onLeanVideo()
{
    return openLinkAddress(AppIdentity::videoChannelAddress());
}

void QMMoreMenu::onFeedBack()
{
    CommFeedback::submit();
}

void QMMoreMenu::onRefresh()
{
    CommUpdate::check();
}

void QMMoreMenu::onAboutUs(QWidget *window)
{
    QMAboutWindow::showOver(window);
}
