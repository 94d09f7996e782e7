// An export as the user starts it in the main window says what its file lacks
// and why it cannot start: a media file gone after the export dialog opened is
// asked about when the export starts, from every way in, and named in the
// result; a name whose file is already in the folder is said in the dialog,
// which stays open for another name, and the old file is kept.

#include "FakeShellPrompts.h"
#include "ShellFixtures.h"

#include "Widgets/QMHoverButton.h"
#include "Preview/QMAVExportProgressWindow.h"
#include "Preview/QMAVExportTools.h"
#include "Preview/QMAVExportWindow.h"
#include "Shell/AppDelegate.h"
#include "Shell/QMMainMenu.h"
#include "Shell/QMMainWindow.h"
#include "TestSupport/FakeSystemServices.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/ProjectAccess.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTrackEditBar.h"
#include "Timeline/QMTrackView.h"
#include "Utils/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace ShellFixtures;

namespace {

void click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_ExportSaysWhatItLeftOut : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aFileGoneAfterTheDialogOpenedIsAskedAboutAndNamedInTheResult_data();
    void aFileGoneAfterTheDialogOpenedIsAskedAboutAndNamedInTheResult();
    void aTakenNameIsSaidInTheDialogAndTheOldFileKept();

private:
    /** @brief Opens the export dialog the way @p way names; null when none opened. */
    QMAVExportWindow *openDialog(const QString &way);
    /** @brief The result the progress window shows once its export has ended; null when it does not end. */
    QMAVExportProgressWindow *finishedExport();

    std::unique_ptr<FakeShellPrompts> m_prompts;
    std::unique_ptr<FakeSystemServices> m_services;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<QTemporaryDir> m_media;
    QString m_clip;
    QString m_sound;
};

void tst_ExportSaysWhatItLeftOut::init()
{
    resetProgram();
    AppSettings::SetAppLanguage(QStringLiteral("en"));
    m_prompts = std::make_unique<FakeShellPrompts>();
    m_services = std::make_unique<FakeSystemServices>();
    m_delegate = std::make_unique<AppDelegate>();
    m_delegate->setExitFunction([] {});
    AppSettings::setDefaultFrameRatio(0);
    m_delegate->applicationDidFinishLaunching();
    QVERIFY(m_delegate->mainWindow());
    // The menu bar's keys work in the active window.
    m_delegate->mainWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_delegate->mainWindow()));
    QDir(AppSettings::exportFileDir()).removeRecursively();
    m_media = std::make_unique<QTemporaryDir>();
    QVERIFY(m_media->isValid());
    m_clip = MediaFixtures::solidVideo(m_media->path(), QStringLiteral("corner.mov"), Qt::darkGray, 1.0, QSize(64, 36),
                                       true);
    m_sound = MediaFixtures::tone(m_media->path(), QStringLiteral("rain.wav"), 1.0);
    QVERIFY(!m_clip.isEmpty() && !m_sound.isEmpty());
    QMTimelineCommands &commands = manager().commands();
    QVERIFY(commands.addMedia(m_clip, QMAVTrackCode::MainVideo));
    QVERIFY(commands.addMedia(m_sound, QMAVTrackCode::Audio));
}

void tst_ExportSaysWhatItLeftOut::cleanup()
{
    AppDelegate::stopRunningExport();
    QMAVExportWindow::setQuestionAsker({});
    m_delegate.reset();
    m_services.reset();
    m_prompts.reset();
    m_media.reset();
    resetProgram();
    setDispatchTimeScale(1.0);
}

QMAVExportWindow *tst_ExportSaysWhatItLeftOut::openDialog(const QString &way)
{
    QMMainWindow *window = m_delegate->mainWindow();
    QMMainMenu *menu = window->mainMenu();
    if (way == QLatin1String("edit bar"))
        click(window->trackView()->editBar()->trackExportBtn());
    else if (way == QLatin1String("video"))
        menu->exportVideoItem()->trigger();
    else if (way == QLatin1String("device"))
        menu->exportDeviceItem()->trigger();
    else if (way == QLatin1String("audio"))
        menu->exportAudioItem()->trigger();
    else
        QTest::keySequence(window->trackView(), QKeySequence(Qt::CTRL | Qt::Key_E));
    return QMBaseWindow::openPanelOfClass<QMAVExportWindow>(window);
}

QMAVExportProgressWindow *tst_ExportSaysWhatItLeftOut::finishedExport()
{
    QMAVExportProgressWindow *progress = QMBaseWindow::openPanelOfClass<QMAVExportProgressWindow>(m_delegate->mainWindow());
    if (!progress)
        return nullptr;
    if (!QTest::qWaitFor([&] { return progress->successView()->isVisible(); }, 120000))
        return nullptr;
    return progress;
}

void tst_ExportSaysWhatItLeftOut::aFileGoneAfterTheDialogOpenedIsAskedAboutAndNamedInTheResult_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("extension");
    QTest::newRow("the edit bar's Export") << QStringLiteral("edit bar") << QStringLiteral("MP4");
    QTest::newRow("File > Export > Video") << QStringLiteral("video") << QStringLiteral("MP4");
    QTest::newRow("File > Export > Device") << QStringLiteral("device") << QStringLiteral("mp4");
    QTest::newRow("File > Export > Audio") << QStringLiteral("audio") << QStringLiteral("M4A");
    QTest::newRow("Ctrl+E") << QStringLiteral("Ctrl+E") << QStringLiteral("MP4");
}

void tst_ExportSaysWhatItLeftOut::aFileGoneAfterTheDialogOpenedIsAskedAboutAndNamedInTheResult()
{
    QFETCH(QString, way);
    QFETCH(QString, extension);
    // Every file is there when the dialog opens: it opens without a question.
    QPointer<QMAVExportWindow> dialog = openDialog(way);
    QVERIFY(dialog);
    QVERIFY(m_prompts->questions.isEmpty());
    const QString name = dialog->nameEditField()->text();
    const QString target = QDir(AppSettings::exportFileDir()).filePath(name + QLatin1Char('.') + extension);

    // The sound's file goes while the dialog is open.
    QVERIFY(QFile::rename(m_sound, m_sound + QStringLiteral(".moved")));
    click(dialog->exportBtn());
    const QString question = QStringLiteral("Media files of this project are missing: rain.wav. Their clips would be "
                                            "black and silent in the export. Export anyway?");
    QCOMPARE(m_prompts->questions, QStringList{question});
    // Cancel: nothing is exported, and the dialog stays for the user to go on or cancel.
    m_prompts->answerQuestion(false);
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!QMBaseWindow::openPanelOfClass<QMAVExportProgressWindow>(m_delegate->mainWindow()));
    QVERIFY(!QFileInfo::exists(target));

    // Export again, and go on: the result names the file the export did without.
    click(dialog->exportBtn());
    QCOMPARE(m_prompts->questions, (QStringList{question, question}));
    m_prompts->answerQuestion(true);
    QTRY_VERIFY(!dialog);
    QMAVExportProgressWindow *progress = finishedExport();
    QVERIFY(progress);
    QCOMPARE(progress->successField()->text(),
             QStringLiteral("Export complete, but media files were missing: rain.wav. Their clips are black and "
                            "silent in the file."));
    QCOMPARE(progress->successImageName(), QStringLiteral("iconAlert2"));
    QVERIFY(QFileInfo(target).size() > 0);
    click(progress->successOKBtn());
    QTRY_VERIFY(!QMBaseWindow::openPanelOfClass<QMAVExportProgressWindow>(m_delegate->mainWindow()));

    // With the file back, the same way exports without a question and says only that it is done.
    QVERIFY(QFile::rename(m_sound + QStringLiteral(".moved"), m_sound));
    dialog = openDialog(way);
    QVERIFY(dialog);
    click(dialog->exportBtn());
    QCOMPARE(m_prompts->questions.size(), 2);
    progress = finishedExport();
    QVERIFY(progress);
    QCOMPARE(progress->successField()->text(), QStringLiteral("Export complete"));
    QCOMPARE(progress->successImageName(), QStringLiteral("iconOK"));
}

void tst_ExportSaysWhatItLeftOut::aTakenNameIsSaidInTheDialogAndTheOldFileKept()
{
    QDir().mkpath(AppSettings::exportFileDir());
    const QString taken = QDir(AppSettings::exportFileDir()).filePath(QStringLiteral("Holiday.MP4"));
    {
        QFile file(taken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("an earlier export");
    }
    QPointer<QMAVExportWindow> dialog = openDialog(QStringLiteral("edit bar"));
    QVERIFY(dialog);
    QLineEdit *name = dialog->nameEditField();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Holiday"));
    QVERIFY(dialog->nameNoteField()->isHidden());

    // Export: the dialog says why and stays, with the name ready to be typed over.
    click(dialog->exportBtn());
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(dialog->nameNoteField()->isVisible());
    QCOMPARE(dialog->nameNoteField()->text(),
             QStringLiteral("A file named Holiday.MP4 is already in this folder. Choose another name."));
    QCOMPARE(name->selectedText(), QStringLiteral("Holiday"));
    QVERIFY(!QMBaseWindow::openPanelOfClass<QMAVExportProgressWindow>(m_delegate->mainWindow()));
    QCOMPARE(contents(taken), QByteArray("an earlier export"));

    // Another name: the note goes, and the export writes the new file beside the old one.
    QTest::keyClicks(name, QStringLiteral("Holiday 2"));
    QVERIFY(dialog->nameNoteField()->isHidden());
    click(dialog->exportBtn());
    QTRY_VERIFY(!dialog);
    QMAVExportProgressWindow *progress = finishedExport();
    QVERIFY(progress);
    QCOMPARE(progress->successField()->text(), QStringLiteral("Export complete"));
    QVERIFY(QFileInfo(QDir(AppSettings::exportFileDir()).filePath(QStringLiteral("Holiday 2.MP4"))).size() > 0);
    QCOMPARE(contents(taken), QByteArray("an earlier export"));
    QVERIFY(m_prompts->questions.isEmpty());
}

OVRIN_TEST_MAIN(tst_ExportSaysWhatItLeftOut)
#include "tst_ExportSaysWhatItLeftOut.moc"
