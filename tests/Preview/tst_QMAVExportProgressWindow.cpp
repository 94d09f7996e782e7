/*
 * Tests the export progress window against a fake exporter and fake system services instead of a
 * real export. initTestCase installs an exporter factory once, and that factory reads m_fake only
 * when a window asks for an exporter, so each window gets the current test's FakeExporter. The
 * fake logs every call and keeps the progress and completion callbacks, so a test can set progress
 * and decide the outcome. init writes the shared export record the window reads, speeds the
 * dispatch clock up a thousandfold and installs a shut-down saver that records the power-off count
 * each time it runs. cleanup removes the saver again.
 */
#include "Widgets/QMColorView.h"
#include "Platform/Dispatch.h"
#include "Platform/UserDefaults.h"
#include "Preview/QMAVExportProgressWindow.h"
#include "Preview/QMAVExportTools.h"
#include "TestSupport/DispatchPump.h"
#include "TestSupport/FakeSystemServices.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Controls/DialogTestSupport.h"
#include "Controls/QMComboBox.h"
#include "Controls/QMMenuTableView.h"

#include <QLabel>
#include <QProgressBar>

#include <cmath>

using namespace DialogTest;

namespace {

/** Records what the window asks of its exporter and lets the test answer. */
struct FakeExporter
{
    // Entry points in the order the window called them; tests compare the whole list, so any extra
    // pause, resume or cancel makes them fail.
    QStringList calls;
    QString path;
    QString solution;
    // Set only once start has run; succeed() and fail() call the stored completion, so they need a
    // window that has already started the export.
    QMAssetExport::ProgressHandler progress;
    QMAssetExport::Completion completion;

    QMAVExportProgressWindow::Exporter make()
    {
        QMAVExportProgressWindow::Exporter exporter;
        // Each lambda captures this, so the fake must outlive every exporter it hands out; init
        // replaces m_fake before each test opens a window.
        exporter.start = [this](const QString &p, const QString &s, QMAssetExport::ProgressHandler pr,
                                QMAssetExport::Completion c) {
            calls << QStringLiteral("start");
            path = p;
            solution = s;
            progress = std::move(pr);
            completion = std::move(c);
        };
        exporter.pause = [this] { calls << QStringLiteral("pause"); };
        exporter.resume = [this] { calls << QStringLiteral("resume"); };
        exporter.cancel = [this] { calls << QStringLiteral("cancel"); };
        return exporter;
    }
    // An empty optional means no error. fail() passes an Encoding error, which the window shows
    // with the failure icon and text.
    void succeed() { completion(std::nullopt); }
    void fail() { completion(QMAssetExport::Error{QMAssetExport::ErrorCode::Encoding, QStringLiteral("disk full")}); }
};

} // namespace

class tst_QMAVExportProgressWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMWindow> m_host;
    // Replaced in init rather than reset in cleanup, so the factory lambda always finds a live
    // fake.
    std::unique_ptr<FakeExporter> m_fake;
    std::unique_ptr<FakeSystemServices> m_services;
    /** The power-off requests there were each time the project was asked to be kept. */
    QList<int> m_savesBeforePowerOff;

    // Opens the window over the host from init; it starts the export at once through the fake.
    QMAVExportProgressWindow *open()
    {
        return QMAVExportProgressWindow::showProgressWindow(m_host->contextView());
    }

    /** Pumps long enough for a full countdown on the fast clock to have run out. */
    // Runs every delay due before a whole countdown would have ended.
    static bool pumpPastCountdown()
    {
        // Runs delays five seconds past the countdown's length on the window's clock. A second
        // power-off request, or a late one after the countdown was stopped, would therefore show
        // up before the test checks the count.
        return DispatchPump::runDelaysUpTo(QMAVExportProgressWindow::kCountdownSeconds + 5.0);
    }

private slots:
    void initTestCase()
    {
        UserDefaults::standardUserDefaults().resetForTests();
        AppSettings::SetAppLanguage(QStringLiteral("en"));
        // Installed once for the whole run. The lambda captures this and reads m_fake when called,
        // not when installed.
        QMAVExportProgressWindow::setExporterFactory([this](QObject *) { return m_fake->make(); });
    }

    void init()
    {
        // Every delay runs a thousandth as long. Tests that must click during the countdown raise
        // this to 0.01.
        setDispatchTimeScale(0.001);
        m_fake = std::make_unique<FakeExporter>();
        m_services = std::make_unique<FakeSystemServices>();
        QMTrackManager::resetForTests();
        QMTrackManager::trackManager().setNotSave(true);
        // The record the window builds its target from: home + "/Trip.MOV" as the path and
        // "960x540" as the resolution, both checked in startsAtOnceAndShowsProgress.
        QMAVExportParameter record;
        record.setFileName(QStringLiteral("Trip"));
        record.setOutputPath(TestEnvironment::home());
        record.setFormat(QStringLiteral("MOV"));
        record.setSolution(QStringLiteral("960x540"));
        QMAVExportTools::tools().setParameter(record);
        m_savesBeforePowerOff.clear();
        // Records powerOffRequests at the moment of saving. A recorded 0 therefore proves the
        // project was kept before the power-off request.
        QMAVExportProgressWindow::setShutDownSaver([this] { m_savesBeforePowerOff.append(m_services->powerOffRequests); });
        m_host = shownHost();
        QVERIFY(m_host);
    }

    void cleanup()
    {
        // Clears the saver so a window outliving this test cannot call a lambda bound to this
        // test's members.
        QMAVExportProgressWindow::setShutDownSaver({});
        m_host.reset();
        m_services.reset();
        // Restores real time for whatever runs after this test.
        setDispatchTimeScale(1.0);
    }

    void startsAtOnceAndShowsProgress()
    {
        QMAVExportProgressWindow *window = open();
        QVERIFY(window);
        QCOMPARE(window->size(), QMAVExportProgressWindow::kSize);
        QVERIFY(window->zoomButton()->isHidden());
        QCOMPARE(m_fake->calls, QStringList{"start"});
        QCOMPARE(m_fake->path, TestEnvironment::home() + QStringLiteral("/Trip.MOV"));
        QCOMPARE(m_fake->solution, QStringLiteral("960x540"));
        QCOMPARE(window->titleField()->text(), QStringLiteral("Trip.MOV"));
        QCOMPARE(window->title(), AppSettings::GetAppLang("exporting"));
        QCOMPARE(window->completedBox()->shownText(), AppSettings::GetAppLang("enum_finishaction_soundreminder"));
        m_fake->progress(0.42);
        // Progress 0.42 becomes 42 percent and is shown with one decimal, "42.0".
        QCOMPARE(window->progressView()->text(), QStringLiteral("42.0"));
        QVERIFY(window->successView()->isHidden());
        window->dismissWindow();
    }

    void progressShowsTenthsOfAPercent_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("shown"); // on the bar, in percent
        QTest::addColumn<QString>("text");
        // Progress is a fraction and the bar shows percent. Values outside 0..1 are clamped: 1.2
        // shows 100.0 and -0.1 shows 0.0.
        QTest::newRow("start") << 0.0 << 0.0 << "0.0";
        QTest::newRow("three eighths") << 0.375 << 37.5 << "37.5";
        // 0.0041 is 0.41 percent and is cut to tenths, so both the bar and the text show 0.4.
        QTest::newRow("a little") << 0.0041 << 0.4 << "0.4";
        QTest::newRow("done") << 1.0 << 100.0 << "100.0";
        QTest::newRow("past the end") << 1.2 << 100.0 << "100.0";
        QTest::newRow("below zero") << -0.1 << 0.0 << "0.0";
    }

    void progressShowsTenthsOfAPercent()
    {
        QFETCH(double, progress);
        QFETCH(double, shown);
        QMAVExportProgressWindow *window = open();
        QVERIFY(window);
        m_fake->progress(progress);
        QProgressBar *bar = window->progressView();
        // Computed from the bar's own range, so the check holds for any minimum and maximum the
        // window picks. For example, a 0..1000 range with value 375 gives 37.5.
        const double percent = 100.0 * (bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum());
        QVERIFY2(std::abs(percent - shown) < 1e-9, qPrintable(QString::number(percent)));
        QTEST(bar->text(), "text");
        window->dismissWindow();
    }

    void deviceExportWritesMp4()
    {
        // An empty format marks a device export, which is written as a lower-case .mp4.
        QMAVExportTools::tools().parameter().setFormat(QString());
        QMAVExportProgressWindow *window = open();
        QCOMPARE(m_fake->path, TestEnvironment::home() + QStringLiteral("/Trip.mp4"));
        QCOMPARE(window->titleField()->text(), QStringLiteral("Trip.mp4"));
        window->dismissWindow();
    }

    void aRecordNameThatIsNotAFileNameFailsWithoutWriting()
    {
        // This name climbs out of the output folder. The window must fail without ever calling
        // start and show the alert icon.
        QMAVExportTools::tools().parameter().setFileName(QStringLiteral("../../outside"));
        QMAVExportProgressWindow *window = open();
        QVERIFY(m_fake->calls.isEmpty());
        // QTRY because the failure may be shown from a queued step rather than during open().
        QTRY_VERIFY(!window->successView()->isHidden());
        QCOMPARE(window->successImageName(), QStringLiteral("iconAlert2"));
        window->dismissWindow();
    }

    void finishActions_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("textKey");
        QTest::addColumn<int>("sounds");
        // Action 0 plays a sound, 1 shuts down and 2 does nothing. A failed export plays no sound
        // and never shuts down, whatever was chosen.
        QTest::newRow("sound") << 0 << false << "iconOK" << "export_successful" << 1;
        QTest::newRow("nothing") << 2 << false << "iconOK" << "export_successful" << 0;
        QTest::newRow("failed, sound chosen") << 0 << true << "iconAlert2" << "export_failed" << 0;
        QTest::newRow("failed, shut-down chosen") << 1 << true << "iconAlert2" << "export_failed" << 0;
    }

    void finishActions()
    {
        QFETCH(int, action);
        QFETCH(bool, fails);
        QFETCH(QString, icon);
        QFETCH(QString, textKey);
        QFETCH(int, sounds);
        QPointer<QMAVExportProgressWindow> window = open();
        // Chosen in the box while exporting; the value at completion counts.
        QMComboBox *box = window->completedBox();
        // Chosen through the popped menu as a user would: select the row, then send the
        // selection-change notice the box listens for.
        box->popMenu();
        QVERIFY(box->existingMenuView());
        box->existingMenuView()->selectRow(action);
        box->existingMenuView()->tableViewSelectionDidChange();
        QCOMPARE(window->exportType(), action);
        fails ? m_fake->fail() : m_fake->succeed();
        QVERIFY(!window->successView()->isHidden());
        QVERIFY(window->shutDownView()->isHidden());
        QCOMPARE(window->successImageName(), icon);
        QCOMPARE(window->successField()->text(), AppSettings::GetAppLang(textKey));
        QCOMPARE(m_services->playedSounds.size(), sounds);
        // Lets a whole countdown pass, so that a shut-down chosen for a failed export would have
        // had time to request a power-off.
        QVERIFY(pumpPastCountdown());
        QCOMPARE(m_services->powerOffRequests, 0);
        clickCentre(window->successOKBtn());
        // The QPointer turns null once the OK button has made the window delete itself.
        QTRY_VERIFY(!window);
        // No confirmation was asked, so the export was never paused.
        QVERIFY(!m_fake->calls.contains("pause"));
    }

    void cancelAsksAndPauses()
    {
        QPointer<QMAVExportProgressWindow> window = open();
        // Cancel asks first, and the export is paused while the question shows.
        clickCentre(window->cancelBtn());
        QVERIFY(!window->cancelView()->isHidden());
        QCOMPARE(window->giveupField()->text(), AppSettings::GetAppLang("export_cancel_confirm"));
        // Parenthesised because the braced list's comma would otherwise split the macro arguments.
        QCOMPARE(m_fake->calls, (QStringList{"start", "pause"}));
        clickCentre(window->cancelNoBtn());
        QVERIFY(window->cancelView()->isHidden());
        QCOMPARE(m_fake->calls, (QStringList{"start", "pause", "resume"}));
        clickCentre(window->cancelBtn());
        clickCentre(window->cancelConfirmBtn());
        // Only the first five calls are checked, so calls after the cancel do not break the test.
        QCOMPARE(m_fake->calls.mid(0, 5), (QStringList{"start", "pause", "resume", "pause", "cancel"}));
        QTRY_VERIFY(!window);
    }

    void completionDuringConfirmationStaysUnderIt()
    {
        QMAVExportProgressWindow *window = open();
        // Opens the confirmation directly, then completes the export underneath it.
        window->onCancelAction();
        m_fake->succeed();
        QVERIFY(!window->successView()->isHidden());
        QVERIFY(!window->cancelView()->isHidden());
        const QPoint centre = window->cancelView()->geometry().center();
        // childAt returns the topmost widget at the point. Finding the cancel view or one of its
        // children there shows the success view did not come up over the question.
        QWidget *top = window->cancelView()->parentWidget()->childAt(centre);
        QVERIFY(top == window->cancelView() || window->cancelView()->isAncestorOf(top));
        window->dismissWindow();
    }

    void titleBarCloseAsksBeforeItStops()
    {
        QPointer<QMAVExportProgressWindow> window = open();
        clickCentre(window->closeButton());
        // Asked as Cancel asks, the export paused until the answer.
        QVERIFY(window);
        QVERIFY(!window->cancelView()->isHidden());
        QCOMPARE(window->giveupField()->text(), AppSettings::GetAppLang("export_cancel_confirm"));
        QCOMPARE(m_fake->calls, (QStringList{"start", "pause"}));
        // A second close while the question shows neither pauses again nor asks again.
        clickCentre(window->closeButton()); // still the one question
        QCOMPARE(m_fake->calls, (QStringList{"start", "pause"}));
        clickCentre(window->cancelNoBtn());
        QVERIFY(window->cancelView()->isHidden());
        QCOMPARE(m_fake->calls, (QStringList{"start", "pause", "resume"}));
        QVERIFY(window);
        clickCentre(window->closeButton());
        clickCentre(window->cancelConfirmBtn());
        QTRY_VERIFY(!window);
        QCOMPARE(m_fake->calls.mid(0, 5), (QStringList{"start", "pause", "resume", "pause", "cancel"}));
    }

    void titleBarCloseAfterTheExportClosesAtOnce_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("done") << false;
        QTest::newRow("failed") << true;
    }

    void titleBarCloseAfterTheExportClosesAtOnce()
    {
        QFETCH(bool, fails);
        QPointer<QMAVExportProgressWindow> window = open();
        fails ? m_fake->fail() : m_fake->succeed();
        QVERIFY(!window->successView()->isHidden());
        // After the export has ended, close dismisses the window without asking.
        clickCentre(window->closeButton());
        QTRY_VERIFY(!window);
        // The exporter is told to cancel in every state, also after it ended.
        QCOMPARE(m_fake->calls, (QStringList{"start", "cancel"}));
    }

    void countdownShutsDownAfterSettling()
    {
        QPointer<QMAVExportProgressWindow> window = open();
        // Export type 1 is the shut-down finish action; the successful export then starts the
        // countdown.
        window->setExportType(1);
        m_fake->succeed();
        QVERIFY(!window->shutDownView()->isHidden());
        QCOMPARE(window->title(), AppSettings::GetAppLang("export_successful"));
        // The countdown label starts at 60.
        QVERIFY(window->countDownLabel()->text().contains(QStringLiteral("60")));
        QVERIFY(window->isCountingDown());
        QCOMPARE(m_services->playedSounds.size(), 0);
        // With the fast clock the whole countdown passes in well under QTRY's default wait.
        QTRY_COMPARE(m_services->powerOffRequests, 1);
        QCOMPARE(window->timeCount(), 0);
        QVERIFY(window->countDownLabel()->text().contains(QStringLiteral(" 0 ")));
        // The project was kept first, by what keeps it (the project session), and once.
        QCOMPARE(m_savesBeforePowerOff, QList<int>{0});
        QVERIFY(!window->isCountingDown());
        // A full countdown later there is still only the one power-off request.
        QVERIFY(pumpPastCountdown());
        QCOMPARE(m_services->powerOffRequests, 1);   // once
        window->dismissWindow();
    }

    void countdownEndsWithoutShutDown_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("title-bar close") << "close";
    }

    void countdownEndsWithoutShutDown()
    {
        QFETCH(QString, how);
        setDispatchTimeScale(0.01);   // 0.6 s countdown: long enough to act within
        QPointer<QMAVExportProgressWindow> window = open();
        window->setExportType(1);
        m_fake->succeed();
        QVERIFY(window->isCountingDown());
        // Both ways must stop the countdown and close the window.
        clickCentre(how == "cancel" ? window->shutDownCancel() : window->closeButton());
        QTRY_VERIFY(!window);
        QVERIFY(pumpPastCountdown());
        QCOMPARE(m_services->powerOffRequests, 0);
        // The saver never ran, so nothing was saved for a shut-down that did not happen.
        QVERIFY(m_savesBeforePowerOff.isEmpty());
    }

    void yesShutsDownAtOnce()
    {
        setDispatchTimeScale(0.01);
        QPointer<QMAVExportProgressWindow> window = open();
        window->setExportType(1);
        m_fake->succeed();
        // Yes powers off at once without waiting for the countdown, and the save before it still
        // happens.
        clickCentre(window->shutDownSure());
        QCOMPARE(m_services->powerOffRequests, 1);
        QCOMPARE(m_savesBeforePowerOff, QList<int>{0});
        QTRY_VERIFY(!window);
        QVERIFY(pumpPastCountdown());
        QCOMPARE(m_services->powerOffRequests, 1);
    }
};

OVRIN_TEST_MAIN(tst_QMAVExportProgressWindow)
#include "tst_QMAVExportProgressWindow.moc"
