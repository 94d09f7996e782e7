/*
 * Tests the save-changes question that the project session raises over a host window when there
 * are unsaved edits, driving it with clicks and reading the project manager, the recovery pointer
 * and the files on disk afterwards. Each test starts from freshly reset settings, manager and
 * builder singletons, a new temporary folder, a shown host titled "before" and a fake shell host
 * whose request hook copies its termination and hide counts into the test. An observer on the
 * reload notification counts projects opened by a follow-up. The test records any follow-up that
 * runs while the dialog or its mask still covers the host, and the tests that save expect none.
 * Cases cover Cancel and the close box, Save on a titled project, Save through a file panel on an
 * untitled one, saves that fail, and Not save.
 */
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVEditTools.h"
#include "Widgets/QMColorView.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Platform/UserDefaults.h"
#include "FakeShellHost.h"
#include "Shell/QMDefaultShellPrompts.h"
#include "Shell/QMWorkChangeSaveWindow.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Controls/DialogTestSupport.h"
#include "Utils/QMUserDefaultKit.h"
#include "Utils/UserDefaultKeys.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>

using namespace DialogTest;

namespace {
// Reads the stored path under the default-save-file key, which points at the auto-saved recovery
// file; tests read it before and after an answer to see whether that answer cleared it.
QString recoveryPointer()
{
    return QMUserDefaultKit::getFromUserDefaults_NSString(UserDefaultKeys::KDefoultSaveFilePath);
}

bool writeProjectFile(const QString &path, const QByteArray &data)
{
    // True only when the file opened for writing and every byte of data was written.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}
} // namespace

class tst_QMWorkChangeSaveWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMWindow> m_host;
    // The application the dialog's session asks: it hides, ends, and holds m_host as its editor window.
    std::unique_ptr<FakeShellHost> m_shell;
    // The shell's real prompts, installed as the global instance in init, so the dialog under test
    // is the one the session actually shows.
    QMDefaultShellPrompts m_prompts;
    // Rebuilt in init, so each test writes into its own empty folder.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Copied from the fake shell in its request hook; a follow-up that quits or hides shows up
    // here.
    int m_terminations = 0;
    int m_hides = 0;
    int m_projectsOpened = 0; // projects opened or started by a follow-up
    int m_followUpsWhileShown = 0; // follow-ups that ran while the dialog or its mask was still shown
    // The key under which the reload observer is registered in init and removed in cleanup.
    QObject m_observer;

    QString path(const QString &name) const { return m_folder->filePath(name); }

    /** The question as the session asks it, over the host window, with the shell's own prompts. */
    QMWorkChangeSaveWindow *open(bool openNewProject = false, const QString &url = QString(), qint64 ratio = 0)
    {
        // The request carries the follow-up: openNewProject with an empty url starts a new
        // project, a url opens that file, and neither means quit or hide. The panel is looked up
        // on the host afterwards and is null if the session opened none.
        QMShellPrompts::SaveChangesRequest request;
        request.openNewProject = openNewProject;
        request.openNewUrl = url;
        request.preViewRatio = int(ratio);
        m_shell->session().askSaveChanges(request);
        return QMBaseWindow::openPanelOfClass<QMWorkChangeSaveWindow>(m_host.get());
    }

    /** Lets everything already queued on the main loop run. */
    static void drainMainQueue()
    {
        // The marker is queued after everything already on the main queue, and QTRY_VERIFY spins
        // the event loop until it runs, so the work queued before it has had its turn.
        bool ran = false;
        QObject context;
        dispatchAsyncMain(&context, [&ran] { ran = true; });
        QTRY_VERIFY(ran);
    }

    /** A titled project at @p name with unsaved changes; the recovery pointer set to an auto-saved file. */
    void openChangedTitledProject(const QString &name)
    {
        // Saving first gives the project a file name and title; only then are changes marked and
        // the recovery pointer set, so the dialog sees a titled, changed project.
        QVERIFY(manager().saveCurrentVallueWithFilePath(path(name)));
        manager().setProjectChange(true);
        setRecoveryPointerToAFile();
    }

    /** True while a save-changes dialog or a mask still covers the host window. */
    bool dialogStillShown() const
    {
        // Without a host nothing can be covering it.
        if (!m_host)
            return false;
        // The panel is looked for under the host's content view; a mask that is merely visible
        // also counts as still shown.
        if (QMBaseWindow::openPanelOfClass<QMWorkChangeSaveWindow>(m_host->contextView()))
            return true;
        const auto masks = m_host->findChildren<QMMaskWindow *>();
        return std::any_of(masks.begin(), masks.end(), [](const QMMaskWindow *mask) { return mask->isVisible(); });
    }

    void noteFollowUp()
    {
        // A follow-up that arrives while the question is still on screen is counted; the saving
        // tests expect this count to stay zero.
        if (dialogStillShown())
            ++m_followUpsWhileShown;
    }

    /**
     * Types @p name into the open save panel's name field with the panel in
     * the test's folder, as a user would, and confirms the panel.
     */
    void chooseInSavePanel(QFileDialog *panel, const QString &name)
    {
        // The panel is moved into the test folder so that the typed name resolves there. The field
        // is looked up by its object name, so the panel must be the widget-based file dialog.
        panel->setDirectory(m_folder->path());
        auto *nameField = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameField);
        nameField->setText(name);
        // The panel must resolve the name to the test folder with the default suffix before it is
        // accepted.
        QCOMPARE(panel->selectedFiles().value(0), withDefaultSuffix(path(name)));
        // Accepting through the meta-object acts like pressing the panel's save button.
        QVERIFY(QMetaObject::invokeMethod(panel, "accept"));
    }

    static QString withDefaultSuffix(const QString &path)
    {
        // "My film" becomes "My film.ve", while "Holiday.ve" and "plain/film.ve" stay as given,
        // because only the last path component is searched for a dot.
        return QFileInfo(path).fileName().contains(QLatin1Char('.')) ? path : path + QStringLiteral(".ve");
    }

    void setRecoveryPointerToAFile()
    {
        // A real file holds the recovery content, so tests can see whether an answer cleared the
        // pointer or left it. The read-back check proves the setter stores it under the key that
        // recoveryPointer reads.
        const QString recovery = path(QStringLiteral("tempFile.ve"));
        QVERIFY(writeProjectFile(recovery, "auto-saved"));
        AppSettings::setDefoultSavework(recovery);
        QCOMPARE(recoveryPointer(), recovery);
    }

    void expectNoFollowUp()
    {
        // Queued follow-ups are given their turn first, so a zero count means none ran rather than
        // none ran yet.
        drainMainQueue();
        QCOMPARE(m_terminations, 0);
        QCOMPARE(m_hides, 0);
    }

private slots:
    void initTestCase()
    {
        // The dispatch time scale and the English language are set once for the whole class; the
        // language makes button titles comparable with GetAppLang.
        setDispatchTimeScale(0.001);
        AppSettings::SetAppLanguage(QStringLiteral("en"));
    }

    void init()
    {
        // Every singleton is reset before the manager reloads its data, so no state from a
        // previous test reaches this one.
        UserDefaults::standardUserDefaults().resetForTests();
        QMTrackManager::resetForTests();
        QMAVBuilder::resetSharedInstanceForTests();
        QMAVDefaultSettings::resetForTests();
        QMAVEditTools::resetForTests();
        manager().reloadData();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        m_terminations = 0;
        m_hides = 0;
        m_projectsOpened = 0;
        m_followUpsWhileShown = 0;
        // Each reload of the track view after the dialog counts as one project opened or started,
        // and also as a follow-up.
        NotificationCenter::defaultCenter().addObserver(&m_observer, NotificationNames::OpenFileRelaodTrackView,
                                                        [this](const Notification &) {
                                                            noteFollowUp();
                                                            ++m_projectsOpened;
                                                        });
        // The host's title starts as "before", so a test can see whether the follow-up renamed the
        // window.
        m_host = shownHost();
        QVERIFY(m_host);
        m_host->setTitle(QStringLiteral("before"));
        m_shell = std::make_unique<FakeShellHost>();
        m_shell->editor = m_host.get();
        // Terminations count both immediate ones and those deferred for later.
        m_shell->onRequest = [this] {
            noteFollowUp();
            m_terminations = int(m_shell->laterTerminations.size() + m_shell->terminations.size());
            m_hides = m_shell->hides;
        };
        // The session's title changes are shown on the host, which the tests compare with
        // titleAfter.
        QObject::connect(&m_shell->session(), &QMProjectSession::titleChanged, m_host.get(),
                         [this](const QString &title) { m_host->setTitle(title); });
        QMShellPrompts::setInstance(&m_prompts);
    }

    void cleanup()
    {
        // The observer and the prompt instance are removed before the host and shell go, so
        // nothing calls back into a destroyed fixture.
        NotificationCenter::defaultCenter().removeObserver(&m_observer);
        QMShellPrompts::setInstance(nullptr);
        m_host.reset();
        m_shell.reset();
        QMTrackManager::resetForTests();
    }

    void looksAndTexts()
    {
        QMWorkChangeSaveWindow *dialog = open();
        QCOMPARE(dialog->size(), QSize(580, 192));
        QVERIFY(dialog->maskWindow());
        QCOMPARE(dialog->titleLabel()->text(), AppSettings::GetAppLang(QStringLiteral("project_save_remind")));
        QCOMPARE(dialog->saveBtn()->title(), AppSettings::GetAppLang(QStringLiteral("save")));
        QCOMPARE(dialog->notSaveBtn()->title(), AppSettings::GetAppLang(QStringLiteral("no")));
        QCOMPARE(dialog->cancelBtn()->title(), AppSettings::GetAppLang(QStringLiteral("cancel")));
        QVERIFY(isPrimaryLook(dialog->saveBtn()));
        QVERIFY(isSecondaryLook(dialog->notSaveBtn()));
        QVERIFY(isSecondaryLook(dialog->cancelBtn()));
        QCOMPARE(dialog->backgroundView()->color(), QColor(Qt::white));
        QCOMPARE(dialog->backgroundView()->radius(), 6.0);
        // The title bar color is checked against an exact gray, and the min and zoom buttons must
        // be hidden.
        QCOMPARE(dialog->titleBar()->color(), QColor::fromRgbF(0.12f, 0.12f, 0.12f));
        QVERIFY(dialog->minButton()->isHidden());
        QVERIFY(dialog->zoomButton()->isHidden());
        QVERIFY(dialog->saveFailureText().isEmpty());
        QVERIFY(dialog->failureLabel()->isHidden());
        dialog->dismissWindow();
    }

    void showingTheDialogLeavesTheRecoveryPointer()
    {
        // For an untitled project, autoSaveFile writes the recovery file and points to it, which
        // gives the test a pointer that is not empty.
        QVERIFY(manager().autoSaveFile()); // untitled: writes the recovery file and points to it
        const QString pointer = recoveryPointer();
        QVERIFY(!pointer.isEmpty());
        // A QPointer turns null once the dialog is deleted, which QTRY_VERIFY waits for.
        QPointer<QMWorkChangeSaveWindow> dialog = open();
        QCOMPARE(recoveryPointer(), pointer);
        clickCentre(dialog->cancelBtn());
        QTRY_VERIFY(!dialog);
        QCOMPARE(recoveryPointer(), pointer);
        expectNoFollowUp();
    }

    void cancellingOrClosingChangesNothing_data()
    {
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("Cancel") << false;
        QTest::newRow("title bar close") << true;
    }

    void cancellingOrClosingChangesNothing()
    {
        QFETCH(bool, titleBar);
        openChangedTitledProject(QStringLiteral("film.ve"));
        const QString pointer = recoveryPointer();
        // Even with a new project requested, Cancel and the close box run no follow-up and keep
        // the changed state, the file name and the pointer.
        QPointer<QMWorkChangeSaveWindow> dialog = open(true, QString());
        clickCentre(titleBar ? dialog->closeButton() : dialog->cancelBtn());
        QTRY_VERIFY(!dialog);
        expectNoFollowUp();
        QVERIFY(manager().projectChange());
        QCOMPARE(manager().currentFileName(), path(QStringLiteral("film.ve")));
        QCOMPARE(recoveryPointer(), pointer);
        QVERIFY(!manager().NotSave());
    }

    void savingATitledProjectThenSettles_data()
    {
        QTest::addColumn<bool>("openNewProject");
        QTest::addColumn<QString>("url"); // file name in the folder; empty: a new project
        QTest::addColumn<bool>("exitProgram");
        QTest::addColumn<int>("terminations");
        QTest::addColumn<int>("hides");
        QTest::addColumn<QString>("currentAfter"); // file name, empty for untitled
        QTest::addColumn<QString>("titleAfter");
        // Quit ends the program once, and hide hides once when closing the window is set not to
        // exit. Opening other.ve retitles the host "other", and a new project leaves no file name.
        QTest::newRow("quit") << false << QString() << true << 1 << 0 << "film.ve" << "before";
        QTest::newRow("hide") << false << QString() << false << 0 << 1 << "film.ve" << "before";
        QTest::newRow("open another project") << true << "other.ve" << true << 0 << 0 << "other.ve" << "other";
        QTest::newRow("start a new project") << true << QString() << true << 0 << 0 << QString() << "before";
    }

    void savingATitledProjectThenSettles()
    {
        QFETCH(bool, openNewProject);
        QFETCH(QString, url);
        QFETCH(bool, exitProgram);
        QFETCH(int, terminations);
        QFETCH(int, hides);
        QFETCH(QString, currentAfter);
        QFETCH(QString, titleAfter);
        // other.ve exists before the test so the "open another project" row has a file to open.
        QVERIFY(manager().saveCurrentVallueWithFilePath(path(QStringLiteral("other.ve"))));
        openChangedTitledProject(QStringLiteral("film.ve"));
        // With film.ve removed, its presence after Save proves that Save wrote it again in place.
        QFile::remove(path(QStringLiteral("film.ve")));
        AppSettings::setCloseWindowExitProgra(exitProgram);

        QPointer<QMWorkChangeSaveWindow> dialog = open(openNewProject, url.isEmpty() ? QString() : path(url), 2);
        clickCentre(dialog->saveBtn());
        // Written in place at once; the dialog and its mask go before anything follows.
        QVERIFY(QFile::exists(path(QStringLiteral("film.ve"))));
        QVERIFY(!manager().projectChange());
        // A successful save clears the recovery pointer.
        QVERIFY(recoveryPointer().isEmpty());
        QVERIFY(!dialog || dialog->isDismissed());
        QVERIFY(!dialogStillShown());
        QTRY_VERIFY(!dialog);

        QTRY_COMPARE(m_terminations, terminations);
        QTRY_COMPARE(m_hides, hides);
        QTRY_COMPARE(m_projectsOpened, openNewProject ? 1 : 0);
        // No follow-up ran while the dialog or its mask was still up.
        QCOMPARE(m_followUpsWhileShown, 0);
        QTRY_COMPARE(manager().currentFileName(), currentAfter.isEmpty() ? QString() : path(currentAfter));
        QCOMPARE(m_host->title(), titleAfter);
        QCOMPARE(manager().canQuit(), true);
        QVERIFY(!manager().NotSave());
    }

    void aFailedSaveIsNeverTakenForASave()
    {
        // The project is saved into a folder that is then deleted, so the next save to the same
        // path must fail.
        QVERIFY(QDir().mkpath(path(QStringLiteral("gone"))));
        QVERIFY(manager().saveCurrentVallueWithFilePath(path(QStringLiteral("gone/film.ve"))));
        manager().setProjectChange(false);
        setRecoveryPointerToAFile();
        const QString pointer = recoveryPointer();
        QVERIFY(QDir(path(QStringLiteral("gone"))).removeRecursively()); // the folder went away

        // A save that fails keeps the dialog up with the failure text, runs no follow-up, and
        // leaves the changed state and the recovery pointer as they were.
        QPointer<QMWorkChangeSaveWindow> dialog = open(true, QString(), 1);
        clickCentre(dialog->saveBtn());
        expectNoFollowUp();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->saveFailureText().contains(QDir::toNativeSeparators(path(QStringLiteral("gone/film.ve")))));
        // Only the first ten characters of the translated failure text are compared, because the
        // full message also holds the path checked above.
        QVERIFY(dialog->saveFailureText().startsWith(AppSettings::GetAppLang(QStringLiteral("project_save_failed")).left(10)));
        QVERIFY(manager().projectChange()); // changed: nothing was saved
        QCOMPARE(manager().currentFileName(), path(QStringLiteral("gone/film.ve")));
        QCOMPARE(recoveryPointer(), pointer);
        QVERIFY(!QFile::exists(path(QStringLiteral("gone/film.ve"))));

        // Once the folder is back, saving again settles the project.
        QVERIFY(QDir().mkpath(path(QStringLiteral("gone"))));
        clickCentre(dialog->saveBtn());
        QTRY_VERIFY(!dialog);
        QVERIFY(QFile::exists(path(QStringLiteral("gone/film.ve"))));
        // The request asked for a new project with no url, so after the save the current file name
        // is empty.
        QTRY_VERIFY(manager().currentFileName().isEmpty()); // the new project followed
    }

    void untitledProjectIsSavedThroughAPanel_data()
    {
        // A cancelled panel writes nothing; a name without an extension gains ".ve".
        QTest::addColumn<QString>("chosen"); // empty: the panel is cancelled
        QTest::addColumn<QString>("written");
        QTest::newRow("cancelled") << QString() << QString();
        QTest::newRow("name without extension") << "My film" << "My film.ve";
        QTest::newRow("name with extension") << "Holiday.ve" << "Holiday.ve";
    }

    void untitledProjectIsSavedThroughAPanel()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        manager().setProjectChange(true);
        setRecoveryPointerToAFile();
        const QString pointer = recoveryPointer();
        QPointer<QMWorkChangeSaveWindow> dialog = open();
        clickCentre(dialog->saveBtn());
        QPointer<QFileDialog> panel = dialog->savePanel();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->windowModality(), Qt::WindowModal);
        QCOMPARE(panel->acceptMode(), QFileDialog::AcceptSave);
        // The panel opens on the desktop folder with a default name, until chooseInSavePanel moves
        // it into the test folder.
        QCOMPARE(QDir(panel->directory()).absolutePath(), QDir(AppSettings::desktopDir()).absolutePath());
        QVERIFY(panel->selectedFiles().value(0).endsWith(QStringLiteral("VideoEdit_1.ve")));
        QCOMPARE(QMAVEditTools::instance().openWorkType(), 1);
        QVERIFY(dialog->isVisible()); // stays open under the panel
        clickCentre(dialog->notSaveBtn()); // the panel is modal: nothing else is answered meanwhile
        drainMainQueue();
        QVERIFY(dialog && !dialog->isDismissed());

        if (chosen.isEmpty()) {
            // Rejecting the panel closes the dialog as well, with nothing saved and the recovery
            // file kept.
            panel->reject();
            QTRY_VERIFY(!dialog);
            expectNoFollowUp();
            QVERIFY(manager().currentFileName().isEmpty());
            QVERIFY(manager().projectChange());
            QCOMPARE(recoveryPointer(), pointer);
            return;
        }
        chooseInSavePanel(panel, chosen);
        QTRY_VERIFY(!dialog);
        QVERIFY(QFile::exists(path(written)));
        QCOMPARE(manager().currentFileName(), path(written));
        QVERIFY(!manager().projectChange());
        QVERIFY(recoveryPointer().isEmpty());
        QTRY_COMPARE(m_terminations, 1); // quitting, "KExitProgram" on by default
        QCOMPARE(m_followUpsWhileShown, 0);
    }

    void aFailedSaveFromThePanelKeepsTheDialog()
    {
        // A plain file named "plain" makes "plain/film.ve" a path that cannot be created.
        QVERIFY(writeProjectFile(path(QStringLiteral("plain")), "not a folder"));
        manager().setProjectChange(true);
        setRecoveryPointerToAFile();
        const QString pointer = recoveryPointer();
        QPointer<QMWorkChangeSaveWindow> dialog = open();
        clickCentre(dialog->saveBtn());
        QPointer<QFileDialog> panel = dialog->savePanel();
        QVERIFY(panel);
        const QString impossible = path(QStringLiteral("plain/film.ve")); // under a file, not a folder
        chooseInSavePanel(panel, QStringLiteral("plain/film.ve"));
        QTRY_VERIFY(!panel);
        expectNoFollowUp();
        QCOMPARE(m_projectsOpened, 0);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->saveFailureText().contains(QDir::toNativeSeparators(impossible)));
        QVERIFY(dialog->failureLabel()->isVisible());
        QVERIFY(manager().projectChange()); // nothing was saved
        QVERIFY(manager().currentFileName().isEmpty());
        QCOMPARE(recoveryPointer(), pointer); // the recovery file still holds the work
        // The panel's default name was never written to the desktop.
        QVERIFY(!QFile::exists(QDir(AppSettings::desktopDir()).filePath(QStringLiteral("VideoEdit_1.ve"))));

        // The dialog is still usable: a second save to a real folder settles the project.
        clickCentre(dialog->saveBtn());
        panel = dialog->savePanel();
        QVERIFY(panel);
        chooseInSavePanel(panel, QStringLiteral("film.ve"));
        QTRY_VERIFY(!dialog);
        QVERIFY(QFile::exists(path(QStringLiteral("film.ve"))));
        QCOMPARE(manager().currentFileName(), path(QStringLiteral("film.ve")));
        QVERIFY(!manager().projectChange());
        QTRY_COMPARE(m_terminations, 1);
        QCOMPARE(m_followUpsWhileShown, 0);
    }

    void notSavingGivesTheChangesUp_data()
    {
        QTest::addColumn<bool>("openNewProject");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("exitProgram");
        QTest::addColumn<bool>("pointerCleared");
        QTest::addColumn<bool>("notSave");
        QTest::addColumn<bool>("hostClosed");
        QTest::addColumn<int>("hides");
        QTest::addColumn<QString>("currentAfter");
        // Columns: whether the pointer was cleared, whether NotSave is set, whether the host
        // closed, and the hide count. Only the quit row sets NotSave and closes the host; the hide
        // row keeps the pointer and hides once.
        QTest::newRow("open another project") << true << "other.ve" << true << true << false << false << 0 << "other.ve";
        QTest::newRow("start a new project") << true << QString() << true << true << false << false << 0 << QString();
        QTest::newRow("quit") << false << QString() << true << true << true << true << 0 << "film.ve";
        QTest::newRow("hide") << false << QString() << false << false << false << false << 1 << "film.ve";
    }

    void notSavingGivesTheChangesUp()
    {
        QFETCH(bool, openNewProject);
        QFETCH(QString, url);
        QFETCH(bool, exitProgram);
        QFETCH(bool, pointerCleared);
        QFETCH(bool, notSave);
        QFETCH(bool, hostClosed);
        QFETCH(int, hides);
        QFETCH(QString, currentAfter);
        QVERIFY(manager().saveCurrentVallueWithFilePath(path(QStringLiteral("other.ve"))));
        openChangedTitledProject(QStringLiteral("film.ve"));
        // The saved bytes are read before the answer, or stay empty if the file cannot be read,
        // and are compared afterwards to prove that Not save wrote nothing.
        const QByteArray savedBefore = [this] {
            QFile file(path(QStringLiteral("film.ve")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const QString pointer = recoveryPointer();
        AppSettings::setCloseWindowExitProgra(exitProgram);

        QPointer<QMWorkChangeSaveWindow> dialog = open(openNewProject, url.isEmpty() ? QString() : path(url), 1);
        clickCentre(dialog->notSaveBtn());
        QTRY_VERIFY(!dialog);
        drainMainQueue();
        QCOMPARE(recoveryPointer(), pointerCleared ? QString() : pointer);
        QCOMPARE(manager().NotSave(), notSave);
        QCOMPARE(!m_host->isVisible(), hostClosed);
        QCOMPARE(m_hides, hides);
        QCOMPARE(m_terminations, 0); // closing the main window ends the program, not this dialog
        QCOMPARE(manager().currentFileName(), currentAfter.isEmpty() ? QString() : path(currentAfter));
        if (!url.isEmpty())
            QCOMPARE(m_host->title(), QStringLiteral("other"));
        QFile file(path(QStringLiteral("film.ve")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), savedBefore); // nothing was written
        if (notSave)
            QVERIFY(manager().canQuit());
    }
};

OVRIN_TEST_MAIN(tst_QMWorkChangeSaveWindow)
#include "tst_QMWorkChangeSaveWindow.moc"
