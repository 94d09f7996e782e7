/*
 * Checks the start window, where the user picks a frame ratio or opens a project before the main
 * window takes over. Each test starts from `resetProgram()` and a fresh `FakeShellPrompts` in
 * `init()`. It builds the window through `show()`, with an optional shell host, then clicks a
 * ratio button, opens a path or presses close. It then checks the settings, the track manager and
 * the main window that result. The start window is destroyed some time after a successful
 * hand-over, so `m_window` is a `QPointer` and `QTRY_VERIFY(!m_window)` waits for it to clear.
 */
#include "FakeShellHost.h"
#include "FakeShellPrompts.h"
#include "ShellFixtures.h"
#include "TestSupport/DispatchPump.h"

#include "Widgets/QMHoverButton.h"
#include "Widgets/QMWindowContentView.h"
#include "Controls/QMCustomImageView.h"
#include "Shell/AppDelegate.h"
#include "Shell/QMMainSelectWindow.h"
#include "Shell/QMMainWindow.h"
#include "Controls/QMFrameOptionButton.h"

#include <QLabel>
#include <QtTest>

using namespace ShellFixtures;

class tst_QMMainSelectWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheProductAndThreeRatioButtons();
    void ratioButtonHandsOverToTheMainWindow_data();
    void ratioButtonHandsOverToTheMainWindow();
    void openingAProjectUsesTheFilesRatio();
    void openingHandsTheProjectToTheShellHost();
    void unusableProjectKeepsTheStartWindow_data();
    void unusableProjectKeepsTheStartWindow();
    void openingWithARecoveryPointerAsksFirst();
    void answerBeforeTheMainWindowsOwnQuestionIsFinal();
    void closeButtonEndsWithoutWritingAProject();

private:
    // Builds the start window with no parent and the given host (null by default), centres it and
    // brings it to the front. It also stores the pointer in `m_window`, so tests can wait for the
    // window's own destruction.
    QMMainSelectWindow *show(QMShellHost *host = nullptr);

    // Rebuilt in each `init()`, so the recorded messages and recovery questions start empty for
    // every test. It is reset in `cleanup()` before the program state is reset.
    std::unique_ptr<FakeShellPrompts> m_prompts;
    // Guarded pointer that turns null once the start window is destroyed. This is how the tests
    // see the delayed close that follows a hand-over to the main window.
    QPointer<QMMainSelectWindow> m_window;
};

void tst_QMMainSelectWindow::init()
{
    // Settings and the track manager are global and shared between tests, so each test starts from
    // the reset state before the prompts fake is created.
    resetProgram();
    m_prompts = std::make_unique<FakeShellPrompts>();
}

void tst_QMMainSelectWindow::cleanup()
{
    m_prompts.reset();
    resetProgram();
    // Puts delay timing back to normal, because `answerBeforeTheMainWindowsOwnQuestionIsFinal`
    // shrinks it to 0.1.
    setDispatchTimeScale(1.0);
}

QMMainSelectWindow *tst_QMMainSelectWindow::show(QMShellHost *host)
{
    m_window = loadForNib<QMMainSelectWindow>(nullptr, host);
    m_window->center();
    m_window->makeKeyAndOrderFront();
    return m_window;
}

void tst_QMMainSelectWindow::showsTheProductAndThreeRatioButtons()
{
    QMMainSelectWindow *window = show();
    QCOMPARE(window->titleTextField()->text(), QStringLiteral("Ovrin"));
    QCOMPARE(window->tipsTextField()->text(), AppSettings::GetAppLang(QStringLiteral("tips")));
    QVERIFY(!window->logoImageView()->pixmap().isNull());
    QVERIFY(!window->bgImageView()->image().isNull());

    // Tags run 1, 2, 3 in the order 16:9, 4:3, 9:16, which the loop checks as `i + 1`. Every
    // button must also lie inside the content view.
    const QList<QMFrameOptionButton *> buttons{window->ratio169Button(), window->ratio43Button(),
                                               window->ratio916Button()};
    const QStringList titles{QStringLiteral("16:9"), QStringLiteral("4:3"), QStringLiteral("9:16")};
    for (int i = 0; i < 3; ++i) {
        QMFrameOptionButton *button = buttons.at(i);
        QCOMPARE(button->tag(), i + 1);
        QCOMPARE(button->title(), titles.at(i));
        QCOMPARE(button->titleColor(), QColor(118, 191, 243));
        QVERIFY(!button->image().isNull());
        QVERIFY(!button->bgImage().isNull());
        QVERIFY(!button->hoverBgImage().isNull());
        QVERIFY(!button->downBgImage().isNull());
        QVERIFY(button->isVisible());
        QVERIFY(window->contextView()->rect().contains(button->geometry()));
    }
    // Side by side, in button order, none overlapping.
    QVERIFY(buttons[0]->geometry().right() < buttons[1]->geometry().left());
    QVERIFY(buttons[1]->geometry().right() < buttons[2]->geometry().left());
    QVERIFY(window->openButton()->isVisible());
    QCOMPARE(window->openButton()->title(), AppSettings::GetAppLang(QStringLiteral("open_project")));
    QVERIFY(window->isMovableByWindowBackground());
}

void tst_QMMainSelectWindow::ratioButtonHandsOverToTheMainWindow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("ratio");
    // The ratio sent is not the tag: 16:9 (tag 1) sends 0, 4:3 (tag 2) sends 2 and 9:16 (tag 3)
    // sends 1.
    QTest::newRow("16:9") << "ratio169Button" << 0;
    QTest::newRow("4:3 sends 2") << "ratio43Button" << 2;
    QTest::newRow("9:16 sends 1") << "ratio916Button" << 1;
}

void tst_QMMainSelectWindow::ratioButtonHandsOverToTheMainWindow()
{
    QFETCH(QString, button);
    QFETCH(int, ratio);
    // Starts from 4, a value no button sends, so a matching ratio afterwards can only come from
    // the click.
    QMAVDefaultSettings::SetEditFrameRatio(4);
    QMMainSelectWindow *window = show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *target = window->findChild<QMFrameOptionButton *>(button);
    QVERIFY(target);
    // A real mouse click at the button's centre needs the window to be exposed first, which the
    // line above waits for.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());

    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), ratio);
    QCOMPARE(AppSettings::defaultFrameRatio(), -1); // the choice is not stored as a default
    QMMainWindow *main = window->mainWindow();
    QVERIFY(main);
    QVERIFY(main->isVisible());
    // The new project the main window opens holds four tracks, the same count the main-window
    // tests check on load.
    QCOMPARE(QMTrackManager::trackManager().tracklists().size(), 4);
    QCOMPARE(CommUpdate::silentCheckCount(), 1); // at once on the hand-over
    QCOMPARE(VAViroviRedad::parentWindow(), main);
    QTRY_VERIFY(!m_window); // closed 0.2 s later
    // After the start window is gone, the engine must be drawing and the main window must still be
    // shown.
    QVERIFY(QMAVBuilder::isOpenGLDrawing());
    QVERIFY(main->isVisible());
}

void tst_QMMainSelectWindow::openingAProjectUsesTheFilesRatio()
{
    // The project file carries ratio 3 while the setting starts at 0, so a final ratio of 3 can
    // only come from the file.
    const QString trip = writeProject(QStringLiteral("Trip.ve"), 3);
    QMAVDefaultSettings::SetEditFrameRatio(0);
    QMMainSelectWindow *window = show();
    window->openProjectAtPath(trip);
    QCOMPARE(QMAVEditTools::instance().openWorkType(), 1);
    QMMainWindow *main = window->mainWindow();
    QVERIFY(main);
    QCOMPARE(QMTrackManager::trackManager().currentFileName(), trip);
    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), 3);
    QCOMPARE(main->title(), QStringLiteral("Trip"));
    QTRY_VERIFY(!m_window);
}

void tst_QMMainSelectWindow::openingHandsTheProjectToTheShellHost()
{
    FakeShellHost host;
    const QString trip = writeProject(QStringLiteral("Trip.ve"), 3);
    QMMainSelectWindow *window = show(&host);
    window->openProjectAtPath(trip);
    // The host's session opens it, in the main window the start window handed over to.
    QMMainWindow *main = window->mainWindow();
    QVERIFY(main);
    // The host records each main window it loads. Exactly one entry, equal to `main`, shows the
    // project went through the host's hand-over.
    QCOMPARE(main->shellHost(), &host);
    QCOMPARE(host.loaded.size(), 1);
    QCOMPARE(host.loaded.constFirst(), main);
    QCOMPARE(QMTrackManager::trackManager().currentFileName(), trip);
    QCOMPARE(main->title(), QStringLiteral("Trip"));
    QTRY_VERIFY(!m_window);
}

void tst_QMMainSelectWindow::unusableProjectKeepsTheStartWindow_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::newRow("missing") << false;
    QTest::newRow("damaged") << true;
}

void tst_QMMainSelectWindow::unusableProjectKeepsTheStartWindow()
{
    QFETCH(bool, damaged);
    // A missing path and a damaged file must end the same way: one message naming the file, no
    // main window, and the start window still shown.
    const QString path = damaged ? writeDamagedProject(QStringLiteral("Broken.ve"))
                                 : TestEnvironment::home() + QStringLiteral("/projects/Gone.ve");
    QMMainSelectWindow *window = show();
    window->openProjectAtPath(path);
    QCOMPARE(m_prompts->messages.size(), 1);
    QVERIFY(m_prompts->messages.first().contains(QFileInfo(path).fileName()));
    QVERIFY(!window->mainWindow());
    QVERIFY(m_window && m_window->isVisible());
}

void tst_QMMainSelectWindow::openingWithARecoveryPointerAsksFirst()
{
    // With a recovery file left behind, opening a project asks about recovery first. The project
    // stays unloaded until the question is answered.
    leaveRecoveryFile();
    AppDelegate delegate;
    // Exit is replaced by a no-op, so nothing ends the test run while the delegate handles the
    // flow.
    delegate.setExitFunction([] {});
    const QString trip = writeProject(QStringLiteral("Trip.ve"));
    QMMainSelectWindow *window = show(&delegate);
    window->openProjectAtPath(trip);
    QVERIFY(DispatchPump::runDelaysUpTo(1.0)); // past the main window's own question
    QCOMPARE(m_prompts->recoveryQuestions, 1);
    QVERIFY(QMTrackManager::trackManager().currentFileName().isEmpty());
    // Answer 0 lets the deferred open go ahead and load `Trip.ve`, and the question is not asked a
    // second time.
    m_prompts->answerRecovery(0);
    QTRY_COMPARE(QMTrackManager::trackManager().currentFileName(), trip);
    QCOMPARE(m_prompts->recoveryQuestions, 1);
}

void tst_QMMainSelectWindow::answerBeforeTheMainWindowsOwnQuestionIsFinal()
{
    // The answer comes before the main window's own step has run; restoring keeps
    // the pointer, and the question must not come back.
    setDispatchTimeScale(0.1);
    // The recovery data left here carries ratio 3, which the test later sees as the edit frame
    // ratio once recovery is chosen.
    leaveRecoveryFile(3);
    AppDelegate delegate;
    delegate.setExitFunction([] {});
    const QString trip = writeProject(QStringLiteral("Trip.ve"));
    QMMainSelectWindow *window = show(&delegate);
    window->openProjectAtPath(trip);
    QCOMPARE(m_prompts->recoveryQuestions, 1);
    // Answer 1 restores the recovery project: its ratio 3 replaces the setting, `Trip.ve` is never
    // opened and the stored recovery pointer stays.
    m_prompts->answerRecovery(1);
    QTRY_COMPARE(QMAVDefaultSettings::editFrameRatio(), 3);
    QVERIFY(DispatchPump::runDelaysUpTo(1.0)); // past the main window's step
    QCOMPARE(m_prompts->recoveryQuestions, 1);
    QVERIFY(QMTrackManager::trackManager().currentFileName().isEmpty());
    QVERIFY(!storedRecoveryPointer().isEmpty());
}

void tst_QMMainSelectWindow::closeButtonEndsWithoutWritingAProject()
{
    QMMainSelectWindow *window = show();
    // Closing from the start window must leave the track manager not saving and able to quit, with
    // neither a recovery file nor a stored pointer left behind.
    window->closeButton()->click();
    QTRY_VERIFY(!m_window);
    QMTrackManager &manager = QMTrackManager::trackManager();
    QVERIFY(manager.NotSave());
    QVERIFY(manager.canQuit());
    QVERIFY(manager.autoSaveFile()); // suppressed: writes nothing
    QVERIFY(!QFileInfo::exists(QMTrackManager::recoveryFilePath()));
    QVERIFY(storedRecoveryPointer().isEmpty());
}

OVRIN_TEST_MAIN(tst_QMMainSelectWindow)
#include "tst_QMMainSelectWindow.moc"
