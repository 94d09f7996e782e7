#include "FakeShellPrompts.h"
#include "ShellFixtures.h"

#include "Widgets/QMHoverButton.h"
#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMMenu.h"
#include "Widgets/QMMenuItem.h"
#include "Widgets/QMWindow.h"
#include "Preview/QMAVPreView.h"
#include "Shell/QMMainMenu.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMSetWindow.h"
#include "Shell/QMSideBar.h"
#include "Shell/QMSideBarButtonCell.h"
#include "Controls/QMComboBox.h"
#include "Utils/LanguageTables.h"
#include "Lanes/QMWatermarkTrackView.h"
#include "Model/QMImageMotionEntity.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReFilterEntity.h"
#include "Model/QMReOverLayerEntity.h"
#include "Panels/QMMotionCollectionViewItem.h"
#include "Panels/QMMotionImageView.h"
#include "TestSupport/ProjectAccess.h"
#include "Project/QMTimelineCommands.h"
#include "Timeline/QMTrackEditBar.h"
#include "Timeline/QMTrackView.h"
#include "Controls/QMDrawFieldView.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QtTest>

using namespace ShellFixtures;

namespace {

QString withoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

/** @brief Every text @p root and the visible widgets in it show: labels, buttons, window and menu titles, menu rows, tooltips. */
QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    auto add = [&texts](const QString &text) {
        const QString plain = withoutMnemonic(text).trimmed();
        if (!plain.isEmpty())
            texts.append(plain);
    };
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        if (!widget->isVisible())
            continue;
        add(widget->toolTip());
        if (auto *label = qobject_cast<QLabel *>(widget))
            add(label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            add(button->text());
        else if (auto *window = qobject_cast<QMWindow *>(widget))
            add(window->title());
        else if (auto *box = qobject_cast<QMComboBox *>(widget))
            add(box->title());
        else if (auto *item = qobject_cast<QMMenuItem *>(widget))
            add(item->title());
        if (auto *menu = qobject_cast<QMenu *>(widget))
            add(menu->title());
        for (QAction *action : widget->actions())
            add(action->text());
    }
    return texts;
}

/** @brief The English texts that @p code translates, that is, English a user of @p code must not see. */
QSet<QString> englishOnly(const QString &code)
{
    const LanguageTables::Table english = LanguageTables::load(QStringLiteral("en")).value();
    const LanguageTables::Table table = LanguageTables::load(code).value();
    const QList<QString> translated = table.values();
    QSet<QString> own(translated.cbegin(), translated.cend());
    QSet<QString> found;
    for (auto it = english.constBegin(); it != english.constEnd(); ++it) {
        if (!own.contains(it.value()))
            found.insert(it.value());
    }
    return found;
}

QStringList englishIn(const QStringList &texts, const QString &code)
{
    const QSet<QString> english = englishOnly(code);
    QStringList found;
    for (const QString &text : texts) {
        if (english.contains(text) && !found.contains(text))
            found.append(text);
    }
    return found;
}

/** @brief Down to row @p row of @p menu (rows count from 1 for the first key press), as the keyboard does. */
void keyDownTo(QMMenu *menu, int row)
{
    for (int i = 0; i < row; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
}

} // namespace

/**
 * The language menu of the main window switches the interface at run time:
 * the menu bar, the window's tabs and captions and the dialogs opened after
 * the switch all read in the chosen language, and no English is left.
 */
class tst_LanguageSwitch : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        resetProgram();
        m_prompts = std::make_unique<FakeShellPrompts>();
    }

    void cleanup()
    {
        m_prompts.reset();
        resetProgram();
        setDispatchTimeScale(1.0);
    }

    void theWindowFollowsTheLanguageMenu_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("Japanese") << "ja";
        QTest::newRow("Czech") << "cs";
        QTest::newRow("Traditional Chinese") << "tw";
        QTest::newRow("Greek") << "el";
    }

    void theWindowFollowsTheLanguageMenu()
    {
        QFETCH(QString, code);
        QMMainWindow *window = load();
        QCOMPARE(AppSettings::appLang(), QStringLiteral("en"));
        QCOMPARE(withoutMnemonic(window->mainMenu()->fileItem()->title()), QStringLiteral("File"));

        chooseLanguage(window, code);
        QCOMPARE(AppSettings::appLang(), code);
        QCOMPARE(QMUserDefaultKit::getFromUserDefaults_NSString(UserDefaultKeys::userdefaultAppLanguage), code);

        const LanguageTables::Table table = LanguageTables::load(code).value();
        QMMainMenu *menu = window->mainMenu();
        QCOMPARE(withoutMnemonic(menu->fileItem()->title()), table.value("file"));
        QCOMPARE(withoutMnemonic(menu->editItem()->title()), table.value("edit"));
        QCOMPARE(withoutMnemonic(menu->windowItem()->title()), table.value("window"));
        QCOMPARE(withoutMnemonic(menu->helpItem()->title()), table.value("help"));
        QCOMPARE(withoutMnemonic(menu->openFileItem()->text()), table.value("open_project"));
        QCOMPARE(withoutMnemonic(menu->exportVideoItem()->text()), table.value("export_as_video"));
        QCOMPARE(withoutMnemonic(menu->quitItem()->text()), table.value("tray_quit"));

        const char *const tabKeys[] = {"medias", "text", "filters", "overlays", "transitions", "dlc"};
        QCOMPARE(window->sideBar()->numberOfRows(), int(std::size(tabKeys)));
        for (int i = 0; i < window->sideBar()->numberOfRows(); ++i)
            QCOMPARE(window->sideBar()->cellForItem(i)->text(), table.value(QString::fromLatin1(tabKeys[i])));
        QCOMPARE(window->title(), table.value("untitled"));
        QCOMPARE(window->preView()->ratioField()->text(), table.value("aspect_ratio"));

        QStringList texts = shownTexts(window);
        texts += shownTexts(menu);
        QCOMPARE(englishIn(texts, code).join(u'|'), QString());

        // The more menu and a dialog opened now speak the new language too.
        QMMenu *more = window->actionForMore();
        QStringList rows;
        for (QMMenuItem *item : more->items())
            rows.append(item->title());
        QVERIFY2(rows.contains(table.value("settings")), qPrintable(rows.join(u'|')));
        QCOMPARE(englishIn(rows, code).join(u'|'), QString());
        more->close();

        more = window->actionForMore();
        keyDownTo(more, 1);
        QTest::keyClick(more, Qt::Key_Return);
        QMSetWindow *settings = QMBaseWindow::openPanelOfClass<QMSetWindow>(window);
        QVERIFY(settings);
        QCOMPARE(settings->title(), table.value("settings"));
        QCOMPARE(englishIn(shownTexts(settings), code).join(u'|'), QString());
        delete settings;
    }

    // The bar takes the width of its titles after every switch: titles longer
    // than the English ones were pushed into the bar's overflow button.
    void theMenuBarKeepsItsFourMenusInEveryLanguage()
    {
        // The desktop's usual font: its Chinese and Japanese come from a
        // fallback font with taller lines than its own.
        const QFont desktop = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("Arial")));
        const auto restore = qScopeGuard([desktop] { QApplication::setFont(desktop); });
        QMMainWindow *window = load();
        QMMainMenu *bar = window->mainMenu();
        for (const LanguageTables::Language &language : LanguageTables::languages()) {
            chooseLanguage(window, language.code);
            QCOMPARE(AppSettings::appLang(), language.code);
            for (QMenu *menu : {bar->fileItem(), bar->editItem(), bar->windowItem(), bar->helpItem()}) {
                const QRect place = bar->actionGeometry(menu->menuAction());
                QVERIFY2(!place.isEmpty() && bar->rect().contains(place),
                         qPrintable(language.code + u' ' + withoutMnemonic(menu->title())));
                bar->setActiveAction(menu->menuAction());
                QTRY_VERIFY2(menu->isVisible(), qPrintable(language.code + u' ' + withoutMnemonic(menu->title())));
                menu->close();
                QTRY_VERIFY(!menu->isVisible());
            }
            // The bar is as tall as its titles and stays inside the title bar.
            QVERIFY2(bar->height() >= bar->sizeHint().height(), qPrintable(language.code));
            QVERIFY2(bar->parentWidget()->rect().contains(bar->geometry()), qPrintable(language.code));
            // Qt's overflow button shows only when a title does not fit.
            for (QWidget *child : bar->findChildren<QWidget *>(QStringLiteral("qt_menubar_ext_button")))
                QVERIFY2(!child->isVisible(), qPrintable(language.code));
        }
    }

    // Clip names stay their items' own at a switch; tool tips are read again,
    // motion presets keep their stored titles; every button of the edit bar,
    // the preview and a panel names what it does.
    void clipsPresetsAndToolTipsFollowTheLanguage()
    {
        QMMainWindow::installEditPanelLoaders();
        QMMainWindow *window = load();
        window->resize(1280, 800);
        QMTimelineCommands &commands = manager().commands();
        QVERIFY(commands.addTemplate(0, QMAVTrackCode::Filter));
        QVERIFY(commands.addTemplate(0, QMAVTrackCode::Overlay));
        const QMAVBaseItemPtr title = commands.addTemplate(0, QMAVTrackCode::Text).item();
        QVERIFY(title);
        QMTrackView *timeline = window->trackView();
        // The title's panel is open: its motion presets are on screen.
        QTRY_VERIFY(timeline->findChildren<QMWatermarkTrackView *>().size() == 3);
        commands.select(title);
        QMTrackEditBar *bar = timeline->editBar();
        QVERIFY(bar->trackEditBtn()->isEnabled());
        bar->trackEditBtn()->click();
        QTRY_VERIFY(window->editPanel() && !window->editPanel()->findChildren<QMMotionCollectionViewItem *>().isEmpty());

        const LanguageTables::Table english = LanguageTables::load(QStringLiteral("en")).value();
        const auto differs = [&english](const LanguageTables::Table &table, const QString &key) {
            return !table.value(key).isEmpty() && table.value(key) != english.value(key);
        };
        // A clip's name is its item's own (a title's and a filter's title, an
        // overlay's source name), the same in every language.
        QHash<const QMAVBaseItem *, QString> names;
        for (QMWatermarkTrackView *clip : timeline->findChildren<QMWatermarkTrackView *>()) {
            const QMAVBaseItemPtr item = clip->trackItem();
            QString own;
            if (const auto rich = std::dynamic_pointer_cast<QMAVRichTextItem>(item))
                own = rich->title();
            else if (const auto filter = std::dynamic_pointer_cast<QMAVFilterItem>(item))
                own = filter->title();
            else if (const auto overlay = std::dynamic_pointer_cast<QMAVOverLayerItem>(item))
                own = overlay->sourceName();
            QVERIFY(!own.isEmpty());
            QTRY_COMPARE(clip->dragTitleLabel()->title(), own);
            names.insert(item.get(), own);
        }
        QCOMPARE(names.size(), 3);

        for (const QString &code : {QStringLiteral("ja"), QStringLiteral("de"), QStringLiteral("en")}) {
            chooseLanguage(window, code);
            QCOMPARE(AppSettings::appLang(), code);
            const LanguageTables::Table table = LanguageTables::load(code).value();
            for (QMWatermarkTrackView *clip : timeline->findChildren<QMWatermarkTrackView *>()) {
                clip->repaint();
                QCOMPARE(clip->dragTitleLabel()->title(), names.value(clip->trackItem().get()));
            }
            // The motion presets' tiles show their titles as the catalogue stores them, in every language.
            QStringList stored;
            for (const auto &motion : QMPlistHelper::instance().imageMotionArray())
                stored << motion->title();
            for (QMMotionCollectionViewItem *tile : window->editPanel()->findChildren<QMMotionCollectionViewItem *>()) {
                const QString shown = tile->titleLabel()->text();
                QVERIFY2(stored.contains(shown), qPrintable(code + u' ' + shown));
                QCOMPARE(tile->icon()->toolTip(), shown);
            }
            const struct { QAbstractButton *button; const char *key; } tips[] = {
                {bar->trackEditBtn(), "edit"},           {bar->trackTrimBtn(), "split"},
                {bar->trackDeleteBtn(), "delete"},       {bar->trackCutBtn(), "crop"},
                {bar->trackGaussEditBtn(), "blur_areas"}, {bar->trackCancelBtn(), "undo_unavailable"},
                {bar->trackRecoverBtn(), "redo_unavailable"},
            };
            for (const auto &tip : tips) {
                QCOMPARE(tip.button->toolTip(), table.value(QLatin1String(tip.key)));
                if (code != QLatin1String("en") && differs(table, QLatin1String(tip.key)))
                    QVERIFY(tip.button->toolTip() != english.value(QLatin1String(tip.key)));
            }
        }

        // In every language every button of the edit bar, the preview and the panel has a tip.
        for (const LanguageTables::Language &language : LanguageTables::languages()) {
            chooseLanguage(window, language.code);
            QList<QMHoverButton *> buttons = bar->findChildren<QMHoverButton *>();
            buttons += window->preView()->findChildren<QMHoverButton *>();
            buttons += window->editPanel()->findChildren<QMHoverButton *>();
            QVERIFY(buttons.size() > 20);
            for (QMHoverButton *button : std::as_const(buttons))
                QVERIFY2(!button->shownToolTip().trimmed().isEmpty(),
                         qPrintable(language.code + u' ' + button->objectName() + u' '
                                    + QString::fromLatin1(button->parentWidget()->metaObject()->className())));
        }
        chooseLanguage(window, QStringLiteral("en"));
    }

    // Every titled button of the edit bar and the preview shows its whole title
    // with room around it, and the more menu opens whole inside the window.
    void buttonsAndTheMoreMenuFitTheirTextsInEveryLanguage()
    {
        QMMainWindow *window = load();
        window->resize(QMMainWindow::kDefaultSize);
        QMTrackEditBar *bar = window->trackView()->editBar();
        const QRect inWindow(window->mapToGlobal(QPoint(0, 0)), window->size());
        for (const LanguageTables::Language &language : LanguageTables::languages()) {
            chooseLanguage(window, language.code);
            QCoreApplication::processEvents();
            QMHoverButton *exportButton = bar->trackExportBtn();
            QVERIFY2(exportButton->width() >= exportButton->sizeHint().width() + 8,
                     qPrintable(language.code + u' ' + exportButton->title()));
            QVERIFY(bar->rect().contains(exportButton->geometry()));
            QList<QMHoverButton *> buttons = bar->findChildren<QMHoverButton *>();
            buttons += window->preView()->findChildren<QMHoverButton *>();
            for (QMHoverButton *button : std::as_const(buttons)) {
                if (button->isVisible() && !button->title().isEmpty())
                    QVERIFY2(!button->isTitleElided(), qPrintable(language.code + u' ' + button->title()));
            }
            QMMenu *more = window->actionForMore();
            QTRY_VERIFY(more->isVisible());
            const QRect menu(more->mapToGlobal(QPoint(0, 0)), more->size());
            QVERIFY2(inWindow.contains(menu), qPrintable(language.code));
            for (QMMenuItem *item : more->items())
                QVERIFY2(item->preferredWidth() <= item->width(), qPrintable(language.code + u' ' + item->title()));
            more->close();
        }
        chooseLanguage(window, QStringLiteral("en"));
    }

    void switchingBackGivesEnglishAgain()
    {
        QMMainWindow *window = load();
        chooseLanguage(window, QStringLiteral("ja"));
        QCOMPARE(withoutMnemonic(window->mainMenu()->fileItem()->title()), QStringLiteral("ファイル"));
        chooseLanguage(window, QStringLiteral("en"));
        QCOMPARE(withoutMnemonic(window->mainMenu()->fileItem()->title()), QStringLiteral("File"));
        QCOMPARE(window->sideBar()->cellForItem(0)->text(), QStringLiteral("Media"));
        QCOMPARE(window->title(), QStringLiteral("Untitled"));
        // The texts are found where they are shown, so the checks above can see English.
        QVERIFY(!englishIn(shownTexts(window), QStringLiteral("ja")).isEmpty());
    }

private:
    QMMainWindow *load()
    {
        QMMainWindow *window = loadForNib<QMMainWindow>(nullptr);
        window->center();
        window->makeKeyAndOrderFront();
        if (!QTest::qWaitForWindowExposed(window))
            qWarning("main window not exposed");
        return window;
    }

    /** @brief The more menu, its language row, the row of @p code, by keyboard as a user would. */
    static void chooseLanguage(QMMainWindow *window, const QString &code)
    {
        QMMenu *more = window->actionForMore();
        int languagesRow = -1;
        for (qsizetype i = 0; i < more->items().size(); ++i) {
            if (more->items().at(i)->subMenu())
                languagesRow = languagesRow < 0 ? int(i) : languagesRow;
        }
        QVERIFY(languagesRow >= 0);
        keyDownTo(more, languagesRow + 1);
        QTest::keyClick(more, Qt::Key_Right);
        QMMenu *languages = more->openSubMenu();
        QVERIFY(languages);
        int row = -1;
        for (qsizetype i = 0; i < languages->items().size(); ++i) {
            if (languages->items().at(i)->title() == AppSettings::getLangrageName(code))
                row = int(i);
        }
        QVERIFY2(row >= 0, qPrintable(code));
        keyDownTo(languages, row);
        QTest::keyClick(languages, Qt::Key_Return);
    }

    std::unique_ptr<FakeShellPrompts> m_prompts;
};

OVRIN_TEST_MAIN(tst_LanguageSwitch)
#include "tst_LanguageSwitch.moc"
