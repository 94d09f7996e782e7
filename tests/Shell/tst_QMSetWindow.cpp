/*
 * Checks the settings dialog shown over a host window: its size and chrome, the stored choices it
 * shows for frame ratio, close behaviour and auto-save interval, and that each click writes its
 * choice at once. init resets the user defaults and builds a new shown host for each test, and
 * cleanup destroys the host. The language is set to English once, and the language sweep switches
 * it per row and sets it back at the end. Clicks go through clickCentre, and stored values are
 * read back raw so that both their value and their type can be checked.
 */
#include "Widgets/QMCheckHoverButton.h"
#include "Widgets/QMColorView.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Platform/UserDefaults.h"
#include "Shell/QMSetWindow.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"
#include "Controls/DialogTestSupport.h"
#include "Controls/QMComboBox.h"
#include "Controls/QMMenuTableCellView.h"
#include "Controls/QMMenuTableView.h"
#include "Utils/LanguageTables.h"
#include "Utils/QMUserDefaultKit.h"
#include "Utils/UserDefaultKeys.h"

#include <QLabel>

using namespace DialogTest;

namespace {
// An invalid QVariant means the key was never written. The close test relies on that after init's
// reset.
QVariant stored(const QString &key)
{
    return UserDefaults::standardUserDefaults().objectForKey(key);
}

// Looks up the text for a key in the current application language, so expectations follow whatever
// language is set.
QString settingsLang(const char *key)
{
    return AppSettings::GetAppLang(QString::fromLatin1(key));
}

// The ratio buttons that are on, by title.
QStringList ratiosOn(const QMSetWindow *dialog)
{
    // Stays empty when no ratio button is on, as with a stored code that matches no button.
    QStringList on;
    for (const QMCheckHoverButton *button : dialog->ratioButtons()) {
        if (button->state() == QMCheckHoverButton::On)
            on.append(button->title());
    }
    return on;
}
} // namespace

class tst_QMSetWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMWindow> m_host;

    // Opens at the main menu size. Each test that opens the dialog dismisses it itself.
    QMSetWindow *open()
    {
        return QMSetWindow::showOver(m_host->contextView(), QMSetWindow::kMenuSize);
    }

private slots:
    // Every test except the language sweep compares against English text, and the sweep sets
    // English back after each row.
    void initTestCase()
    {
        AppSettings::SetAppLanguage(QStringLiteral("en"));
    }

    // Nothing is stored at the start of each test. The 1100 by 760 host leaves room for both menu
    // sizes and for the interval list below the dialog.
    void init()
    {
        UserDefaults::standardUserDefaults().resetForTests();
        m_host = shownHost(QSize(1100, 760));
        QVERIFY(m_host);
    }

    void cleanup()
    {
        m_host.reset();
    }

    void opensAtTheSizeOfItsMenu_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("main menu") << QSize(630, 375);
        QTest::newRow("more menu") << QSize(650, 375);
    }

    // The dialog must take exactly the size it is given. It keeps only the close control, with its
    // minimize and zoom buttons hidden.
    void opensAtTheSizeOfItsMenu()
    {
        QFETCH(QSize, size);
        QMSetWindow *dialog = QMSetWindow::showOver(m_host->contextView(), size);
        QVERIFY(dialog);
        QCOMPARE(dialog->size(), size);
        QVERIFY(dialog->maskWindow());
        QVERIFY(dialog->minButton()->isHidden());
        QVERIFY(dialog->zoomButton()->isHidden());
        QCOMPARE(dialog->title(), settingsLang("settings"));
        QCOMPARE(dialog->titleBarView()->color(), QColor::fromRgbF(0.12f, 0.12f, 0.12f));
        QCOMPARE(dialog->backgroundView()->color(), QColor(Qt::white));
        QCOMPARE(dialog->backgroundView()->radius(), 6.0);
        QCOMPARE(dialog->backgroundView()->orientationRadius(), 3);
        // Each label is checked by the key of the text it shows, as the accessors stand.
        QCOMPARE(dialog->minuteLabel()->text(), settingsLang("automatically_save_every"));
        QCOMPARE(dialog->automoatcallLabel()->text(), settingsLang("minute"));
        QCOMPARE(dialog->ratioNoneBtn()->title(), settingsLang("none"));
        QCOMPARE(dialog->ratio916Btn()->title(), QStringLiteral("9 : 16"));
        dialog->dismissWindow();
    }

    // An invalid column leaves that key unwritten, so the dialog shows its defaults: the None
    // ratio, exit on and an interval of 5.
    void showsTheStoredChoices_data()
    {
        QTest::addColumn<QVariant>("ratio");    // invalid: not stored
        QTest::addColumn<QVariant>("exit");     // invalid: not stored
        QTest::addColumn<QVariant>("interval"); // invalid: not stored
        QTest::addColumn<QString>("ratioOn");
        QTest::addColumn<bool>("exitOn");
        QTest::addColumn<QString>("shownInterval");
        QTest::newRow("nothing stored") << QVariant() << QVariant() << QVariant() << "None" << true << "5";
        QTest::newRow("9:16, hide, 30") << QVariant(1) << QVariant(false) << QVariant(QStringLiteral("30")) << "9 : 16"
                                        << false << "30";
        QTest::newRow("1:1, quit, 60") << QVariant(4) << QVariant(true) << QVariant(QStringLiteral("60")) << "1 : 1"
                                       << true << "60";
        QTest::newRow("interval written elsewhere") << QVariant(2) << QVariant() << QVariant(QStringLiteral("7"))
                                                    << "4 : 3" << true << "7";
        // Code 9 matches no button, so no ratio button is on.
        QTest::newRow("ratio code of no button") << QVariant(9) << QVariant() << QVariant() << "" << true << "5";
    }

    void showsTheStoredChoices()
    {
        QFETCH(QVariant, ratio);
        QFETCH(QVariant, exit);
        QFETCH(QVariant, interval);
        QFETCH(QString, ratioOn);
        QFETCH(bool, exitOn);
        QFETCH(QString, shownInterval);
        if (ratio.isValid())
            AppSettings::setDefaultFrameRatio(ratio.toInt());
        if (exit.isValid())
            AppSettings::setCloseWindowExitProgra(exit.toBool());
        if (interval.isValid())
            AppSettings::saveTime(interval.toString());
        // "None" stands in the table for the localized text of the none button, which is only
        // known once the language is set.
        if (ratioOn == QLatin1String("None"))
            ratioOn = settingsLang("none");
        QMSetWindow *dialog = open();
        QCOMPARE(ratiosOn(dialog), ratioOn.isEmpty() ? QStringList() : QStringList{ratioOn});
        // The exit and hide buttons are checked as opposites: exactly one of them is on.
        QCOMPARE(dialog->extitBtn()->state() == QMCheckHoverButton::On, exitOn);
        QCOMPARE(dialog->hideTaskbarNotification()->state() == QMCheckHoverButton::On, !exitOn);
        QCOMPARE(dialog->minuteBOx()->title(), shownInterval);
        QCOMPARE(dialog->minuteBOx()->textList(), QMSetWindow::minuteEntries());
        dialog->dismissWindow();
    }

    // The codes do not follow the button order: 16:9 is 0, 9:16 is 1, 4:3 is 2, 3:4 is 3, 1:1 is
    // 4, and none is -1.
    void choosingARatioStoresItsCodeAtOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("code");
        QTest::newRow("none") << "ratioNoneBtn" << -1;
        QTest::newRow("16 : 9") << "ratio169Btn" << 0;
        QTest::newRow("4 : 3") << "ratio43Btn" << 2;
        QTest::newRow("9 : 16") << "ratio916Btn" << 1;
        QTest::newRow("3 : 4") << "ratio34Btn" << 3;
        QTest::newRow("1 : 1") << "ratio11Btn" << 4;
    }

    void choosingARatioStoresItsCodeAtOnce()
    {
        QFETCH(QString, button);
        QFETCH(int, code);
        // Stores a different code first so the click has to change it. The 3 : 4 row starts from
        // 4, and every other row starts from 3.
        AppSettings::setDefaultFrameRatio(code == 3 ? 4 : 3); // something else before
        QMSetWindow *dialog = open();
        // Buttons are found by object name, so each must carry the name given in the table.
        auto *pressed = dialog->findChild<QMCheckHoverButton *>(button);
        QVERIFY(pressed);
        clickCentre(pressed);
        QCOMPARE(stored(UserDefaultKeys::KFrameRatio), QVariant(code));
        // The ratio is stored as an Int. The interval test expects a QString.
        QCOMPARE(stored(UserDefaultKeys::KFrameRatio).typeId(), QMetaType::Int);
        QCOMPARE(ratiosOn(dialog), QStringList{pressed->title()});
        // Pressing the chosen one again keeps it on.
        clickCentre(pressed);
        QCOMPARE(ratiosOn(dialog), QStringList{pressed->title()});
        QCOMPARE(stored(UserDefaultKeys::KFrameRatio), QVariant(code));
        dialog->dismissWindow();
    }

    // Hide and exit act as a pair of radio buttons. Choosing hide stores false for KExitProgram,
    // and pressing the chosen button again leaves it on.
    void closeBehaviourIsStoredAtOnce()
    {
        QMSetWindow *dialog = open();
        clickCentre(dialog->hideTaskbarNotification());
        QCOMPARE(stored(UserDefaultKeys::KExitProgram), QVariant(false));
        QCOMPARE(dialog->hideTaskbarNotification()->state(), int(QMCheckHoverButton::On));
        QCOMPARE(dialog->extitBtn()->state(), int(QMCheckHoverButton::Off));
        QVERIFY(!AppSettings::closeWindowExitProgram());

        clickCentre(dialog->hideTaskbarNotification()); // again: stays chosen
        QCOMPARE(dialog->hideTaskbarNotification()->state(), int(QMCheckHoverButton::On));

        clickCentre(dialog->extitBtn());
        QCOMPARE(stored(UserDefaultKeys::KExitProgram), QVariant(true));
        QCOMPARE(dialog->extitBtn()->state(), int(QMCheckHoverButton::On));
        QCOMPARE(dialog->hideTaskbarNotification()->state(), int(QMCheckHoverButton::Off));
        dialog->dismissWindow();
    }

    // The list is 160 pixels high and may reach past the dialog, but not past the host. Row 2
    // reads "30", and choosing it keeps the dialog open.
    void choosingAnIntervalStoresItsText()
    {
        QMSetWindow *dialog = open();
        QMComboBox *box = dialog->minuteBOx();
        clickCentre(box);
        QMMenuTableView *list = box->existingMenuView();
        QVERIFY(list);
        QCOMPARE(list->height(), 160);
        QVERIFY(list->geometry().bottom() < m_host->height()); // not clipped by the dialog
        QMMenuTableCellView *row = list->tableView_viewForTableColumn_row(2);
        QCOMPARE(row->text(), QStringLiteral("30"));
        clickCentre(row);
        QCOMPARE(stored(UserDefaultKeys::KSaveTime), QVariant(QStringLiteral("30")));
        QCOMPARE(stored(UserDefaultKeys::KSaveTime).typeId(), QMetaType::QString);
        QCOMPARE(box->title(), QStringLiteral("30"));
        QVERIFY(dialog->isVisible());
        dialog->dismissWindow();
    }

    // The close button destroys the dialog, and QTRY_VERIFY waits for that. The ok action is never
    // called, and all three keys stay unwritten.
    void closingAnswersNothingAndStoresNothingMore()
    {
        QMSetWindow *dialog = open();
        int answers = 0;
        dialog->setOkAction([&answers](int) { ++answers; });
        QPointer<QMSetWindow> watched(dialog);
        clickCentre(dialog->closeButton());
        QTRY_VERIFY(!watched);
        QCOMPARE(answers, 0);
        QVERIFY(!stored(UserDefaultKeys::KFrameRatio).isValid());
        QVERIFY(!stored(UserDefaultKeys::KExitProgram).isValid());
        QVERIFY(!stored(UserDefaultKeys::KSaveTime).isValid());
    }

    // One row for each language at each of the two menu sizes.
    void everyTextFitsInEveryLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QSize>("size");
        for (const LanguageTables::Language &language : LanguageTables::languages()) {
            QTest::addRow("%s, main menu", qPrintable(language.code)) << language.code << QMSetWindow::kMenuSize;
            QTest::addRow("%s, more menu", qPrintable(language.code)) << language.code << QMSetWindow::kMoreMenuSize;
        }
    }

    // The language is switched before the dialog is shown so it lays out in that language.
    // processEvents lets the layout settle before any geometry is read.
    void everyTextFitsInEveryLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QSize, size);
        AppSettings::SetAppLanguage(code);
        QMSetWindow *dialog = QMSetWindow::showOver(m_host->contextView(), size);
        QVERIFY(dialog);
        QCoreApplication::processEvents();
        // The visible body of the dialog in dialog coordinates. A text counts as cut if it leaves
        // this rectangle.
        const QRect body(dialog->backgroundView()->mapTo(dialog, QPoint(0, 0)), dialog->backgroundView()->size());
        auto inBody = [&](const QWidget *widget) {
            return body.contains(QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size()));
        };
        QStringList cut;
        for (const QLabel *label : dialog->backgroundView()->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(dialog) || label->text().isEmpty())
                continue;
            // A wrapping label fits if the height it needs at its width fits its height. Any other
            // label fits if its preferred width fits its width.
            const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                                : label->sizeHint().width() <= label->width();
            if (!fits || !inBody(label))
                cut.append(label->text());
        }
        // The ratio buttons and both close-behaviour buttons must fit their titles on one line
        // within the body.
        for (const QMCheckHoverButton *button : dialog->ratioButtons() + QList<QMCheckHoverButton *>{
                                                    dialog->hideTaskbarNotification(), dialog->extitBtn()}) {
            if (button->sizeHint().width() > button->width() || !inBody(button))
                cut.append(button->title());
        }
        // On failure the message lists every cut text, separated by " | ".
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
        dialog->dismissWindow();
        AppSettings::SetAppLanguage(QStringLiteral("en"));
    }
};

OVRIN_TEST_MAIN(tst_QMSetWindow)
#include "tst_QMSetWindow.moc"
