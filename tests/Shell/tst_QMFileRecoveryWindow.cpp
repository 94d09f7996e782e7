/*
 * Tests the project-recovery question, a free-standing window centred on the primary screen with
 * OK and Cancel buttons. The ok action set through setOkAction must be called exactly once: with 1
 * for OK, or with 0 for any other way of closing. The answer must not change however often the
 * window is later closed, shown again or dismissed. Each row of the answer test is a '+'-joined
 * script of steps run in order against the same window.
 */
#include "Widgets/QMColorView.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Platform/UserDefaults.h"
#include "Shell/QMFileRecoveryWindow.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"
#include "Controls/DialogTestSupport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWindow>

using namespace DialogTest;

class tst_QMFileRecoveryWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // initTestCase runs once, so every test below shares the reset preferences and the English
        // language.
        UserDefaults::standardUserDefaults().resetForTests();
        AppSettings::SetAppLanguage(QStringLiteral("en"));
    }

    void isAFreeStandingWindowCentredOnTheScreen()
    {
        QPointer<QMFileRecoveryWindow> window = QMFileRecoveryWindow::showOnScreen();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->isWindow());
        QVERIFY(!window->parentWidget());
        QVERIFY(!window->maskWindow());
        QCOMPARE(window->size(), QSize(580, 180));
        // The centre is compared with the primary screen's available geometry, which leaves out
        // areas such as task bars.
        QCOMPARE(window->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
        QVERIFY(window->minButton()->isHidden());
        QVERIFY(window->zoomButton()->isHidden());
        QVERIFY(window->canBecomeMainWindow());
        QCOMPARE(window->title(), AppSettings::GetAppLang(QStringLiteral("project_recovery")));
        QCOMPARE(window->titleLabel()->text(), AppSettings::GetAppLang(QStringLiteral("project_recovery_remind")));
        QCOMPARE(window->saveBtn()->title(), AppSettings::GetAppLang(QStringLiteral("ok")));
        QCOMPARE(window->cancelBtn()->title(), AppSettings::GetAppLang(QStringLiteral("cancel")));
        QVERIFY(isPrimaryLook(window->saveBtn()));
        QVERIFY(isSecondaryLook(window->cancelBtn()));
        QCOMPARE(window->backgroundView()->color(), QColor(Qt::white));
        QCOMPARE(window->backgroundView()->radius(), 6.0);
        QCOMPARE(window->titleBar()->color(), QColor::fromRgbF(0.12f, 0.12f, 0.12f));
        window->dismissWindow();
        QTRY_VERIFY(!window);
    }

    void answersExactlyOnceHoweverItCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::newRow("OK button") << "ok" << 1;
        QTest::newRow("Cancel button") << "cancel" << 0;
        QTest::newRow("title bar close button") << "titlebar" << 0;
        QTest::newRow("window manager close") << "wm" << 0;
        QTest::newRow("OK, then closed again") << "ok+close" << 1;
        // The close by the window system answers 0 first, so the later OK must not add a 1.
        QTest::newRow("closed by the window manager, then OK") << "wm+ok" << 0;
        QTest::newRow("dismissed twice") << "dismiss+dismiss" << 0;
        // A holder that keeps the window and shows it again still gets one answer.
        QTest::newRow("kept, shown again and closed again") << "keep+ok+show+titlebar" << 1;
        // After showing the window again, the OK must not replace the 0 that Cancel already gave.
        QTest::newRow("kept, cancelled, shown again and confirmed") << "keep+cancel+show+ok" << 0;
    }

    void answersExactlyOnceHoweverItCloses()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        QPointer<QMFileRecoveryWindow> window = QMFileRecoveryWindow::showOnScreen();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QList<int> answers;
        window->setOkAction([&answers](int result) { answers.append(result); });
        // What the window system does when its own close control is used.
        auto windowManagerClose = [&window] { window->windowHandle()->close(); };
        const QStringList steps = how.split(QLatin1Char('+'));
        for (const QString &step : steps) {
            // A step can delete the window through WA_DeleteOnClose, so the script stops once the
            // pointer is null.
            if (!window)
                break;
            if (step == QLatin1String("keep"))
                window->setAttribute(Qt::WA_DeleteOnClose, false);
            else if (step == QLatin1String("show"))
                window->show();
            else if (step == QLatin1String("ok"))
                window->actionForSave();
            else if (step == QLatin1String("cancel"))
                window->actionForCancel();
            else if (step == QLatin1String("titlebar"))
                clickCentre(window->closeButton());
            else if (step == QLatin1String("wm"))
                windowManagerClose();
            else if (step == QLatin1String("close"))
                window->close();
            else
                window->dismissWindow();
        }
        // The answers are checked once right after the steps and again after deletion, so an
        // answer sent while the window is destroyed would show up as a second entry.
        QCOMPARE(answers, QList<int>{answer});
        // A kept window never deletes itself, so the test deletes it to let the wait below end.
        if (window && !window->testAttribute(Qt::WA_DeleteOnClose))
            delete window.data();
        QTRY_VERIFY(!window);
        QCOMPARE(answers, QList<int>{answer});
    }

    void clickingTheButtonsAnswers_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void clickingTheButtonsAnswers()
    {
        QFETCH(bool, ok);
        QPointer<QMFileRecoveryWindow> window = QMFileRecoveryWindow::showOnScreen();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QList<int> answers;
        window->setOkAction([&answers](int result) { answers.append(result); });
        // Real clicks must answer at once, before the window finishes deleting itself.
        clickCentre(ok ? window->saveBtn() : window->cancelBtn());
        QCOMPARE(answers, QList<int>{ok ? 1 : 0});
        QTRY_VERIFY(!window);
    }
};

OVRIN_TEST_MAIN(tst_QMFileRecoveryWindow)
#include "tst_QMFileRecoveryWindow.moc"
