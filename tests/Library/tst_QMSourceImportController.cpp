/*
 * Tests drive QMSourceImportController through its sheet. Each test makes media files in a fresh
 * folder, starts an import of a list or of one path over m_window, waits on the controller's state
 * (finished, loop running, sheet open), then checks the counter, summary, stored paths and
 * database. init resets the engine, defaults, language and database and shortens dispatch delays,
 * and cleanup waits for the global thread pool so no import loop outlives its test. ReloadSpy
 * counts reload-resource notifications. HeldRecordBuild installs the static record-build hook so
 * the import loop blocks on one path behind a ThreadGate, which lets a test cancel or press keys
 * at a known point.
 */
#include "Widgets/QMHoverButton.h"
#include "Library/QMSourceImportController.h"
#include "Model/QMDatabaseUtil.h"
#include "Model/QMReAudioEntity.h"
#include "Model/QMReImageEntity.h"
#include "Model/QMReVideoEntity.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Platform/UserDefaults.h"
#include "TestSupport/DispatchPump.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "TestSupport/ThreadGate.h"
#include "Utils/AppSettings.h"

#include <QDir>
#include <QRandomGenerator>

#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QFile>
#include <QThread>
#include <QSignalSpy>
#include <QThreadPool>
#include <QWindow>
#include <QtTest>

namespace {

// Counts the reload-resource notifications posted while it lives. The observer is registered under
// its own owner object, and the lambda captures this, so the count lands in this instance.
struct ReloadSpy
{
    ReloadSpy()
    {
        NotificationCenter::defaultCenter().addObserver(&owner, NotificationNames::NotificationReloadResource,
                                                        [this](const Notification &) { ++posts; });
    }
    QObject owner;
    // Tests compare this with 0, 1 or 2: one post for a cancel or an end, one more for each record
    // handed over after a cancel.
    int posts = 0;
};

// Scans every record of type 0 for an exact filePath match and returns nullptr if none matches.
// Callers then use dynamic_pointer_cast to check which kind of record the import made.
QMResourceEntityPtr storedRecord(const QString &path)
{
    for (const QMResourceEntityPtr &record : QMDatabaseUtil::instance().getResourceWithType(0)) {
        if (record->filePath() == path)
            return record;
    }
    return nullptr;
}

// On failure QVERIFY records the failure and returns from this helper, not from the calling test.
// The file is closed when the QFile leaves scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A key pressed and released on the sheet as the window system delivers it.
void pressSheetKey(QWidget *sheet, int key, Qt::KeyboardModifiers modifiers)
{
    // Goes through qt_handleKeyEvent on the window handle, so the key reaches the sheet the way a
    // real key would and is not sent straight to one widget. The sheet must already have a window
    // handle; tests wait for it to be exposed first.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        qt_handleKeyEvent(sheet->windowHandle(), type, key, modifiers);
}

// Holds the import loop as it starts to build the record of one file, until
// the gate opens; the hook goes and the gate opens on every way out.
struct HeldRecordBuild
{
    // The gate is shared, so the hook's copy keeps it alive for a loop thread that is still
    // waiting when the guard goes.
    explicit HeldRecordBuild(const QString &held) : gate(std::make_shared<ThreadGate>())
    {
        // Only the held path waits. Every other path passes through, so the files before it are
        // built and stored as usual.
        QMSourceImportController::setRecordBuildHook([gate = gate, held](const QString &path) {
            if (path == held)
                gate->wait();
        });
    }
    ~HeldRecordBuild()
    {
        // The hook is removed before the gate opens, so no later build can start a wait through
        // this guard's hook. Releasing then frees a thread already waiting.
        QMSourceImportController::setRecordBuildHook({});
        gate->release();
    }
    HeldRecordBuild(const HeldRecordBuild &) = delete;
    HeldRecordBuild &operator=(const HeldRecordBuild &) = delete;
    // Tests poll gate->entered to know the loop has reached the held file, then call release to
    // let it go on.
    std::shared_ptr<ThreadGate> gate;
};

} // namespace

// QtTest runs each private slot as a test function, calling init before it and cleanup after it.
class tst_QMSourceImportController : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listFilter_data();
    void listFilter();
    void folderOfMixedMediaFillsTheLibrary();
    void hostileFilesNeverStopTheImport();
    void cancelWhileARecordWaitsForItsHandOverStoresNothing();
    void cancelWhileTheLoopBuildsARecordStoresThatOneLast_data();
    void cancelWhileTheLoopBuildsARecordStoresThatOneLast();
    void singleFileAlreadyInTheLibrary();
    void singleFileOfNoKind();
    void singlePicture();
    void emptyListEndsAtOnceOnTheMainThread();
    void keysCloseTheClosingList_data();
    void keysCloseTheClosingList();
    void aLongClosingListScrollsFromItsFirstLine();
    void keysWhileImporting_data();
    void keysWhileImporting();
    void unreadableFilesAreNamedAndADamagedClipKeepsItsReadableLength();
    void deletedWhileThePoolPostsRunsNothingMore();

private:
    // A new folder for each test under TestEnvironment::home(). The random suffix keeps tests from
    // sharing files.
    QString m_folder;
    // Parent window for the sheets. It is created and shown in init and deleted in cleanup.
    QWidget *m_window = nullptr;
};

void tst_QMSourceImportController::init()
{
    TestEnvironment::resetEngine();
    UserDefaults::standardUserDefaults().resetForTests();
    AppSettings::SetAppLanguage(QStringLiteral("en"));
    // The database is reset, its file removed and the instance reset again, so the next instance()
    // starts without the previous test's stored records.
    QMDatabaseUtil::resetForTests();
    QFile::remove(QMDatabaseUtil::instance().databasePath());
    QMDatabaseUtil::resetForTests();
    m_folder = TestEnvironment::home() + QStringLiteral("/import-") + QString::number(QRandomGenerator::global()->generate());
    QDir().mkpath(m_folder);
    m_window = new QWidget;
    m_window->resize(600, 400);
    m_window->show();
    // Delayed dispatches run at 5% of their time. A hand-over that waits 0.3 s at scale 1 comes
    // after 0.015 s.
    setDispatchTimeScale(0.05);
}

// Checks that every import loop has stopped within 20 s before the window and database are torn
// down.
void tst_QMSourceImportController::cleanup()
{
    // Every loop an import started has stopped (its controller gone or its import over).
    QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
    // The scale is put back because some tests change it.
    setDispatchTimeScale(1);
    delete m_window;
    QMDatabaseUtil::resetForTests();
}

// Extensions match without regard to case: y.PNG and t.CAF are kept. The rows expect 3gp, webp,
// txt, doc and names with no extension to be dropped, and file URLs to be judged by their
// extension too.
void tst_QMSourceImportController::listFilter_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("media and text") << QStringList{"/a/x.mp4", "/a/notes.txt", "/a/y.PNG", "/a/z.wav", "/a/readme"}
                                    << QStringList{"/a/x.mp4", "/a/y.PNG", "/a/z.wav"};
    QTest::newRow("every kind the library reads") << QStringList{"/a/s.m4a", "/a/t.CAF", "/a/u.apng", "/a/v.3gp",
                                                                 "/a/w.heic", "/a/x.webp"}
                                                  << QStringList{"/a/s.m4a", "/a/t.CAF", "/a/u.apng", "/a/w.heic"};
    QTest::newRow("file URLs") << QStringList{"file:///a/x.mov", "file:///a/y.doc"} << QStringList{"file:///a/x.mov"};
}

void tst_QMSourceImportController::listFilter()
{
    QFETCH(QStringList, paths);
    // QTEST compares the filtered list with the row's kept column.
    QTEST(QMSourceImportController::filterPathArray(paths), "kept");
}

void tst_QMSourceImportController::folderOfMixedMediaFillsTheLibrary()
{
    const QString video = MediaFixtures::solidVideo(m_folder, QStringLiteral("clip.mp4"), Qt::green, 1.0);
    const QString silent = MediaFixtures::solidVideo(m_folder, QStringLiteral("silent.mov"), Qt::blue, 1.0,
                                                     QSize(160, 120), false);
    const QString tone = MediaFixtures::tone(m_folder, QStringLiteral("tone.wav"), 1.0);
    const QString picture = MediaFixtures::solidImage(m_folder, QStringLiteral("still.png"), Qt::red, QSize(64, 48));
    QVERIFY(!video.isEmpty() && !silent.isEmpty() && !tone.isEmpty() && !picture.isEmpty());
    writeFile(m_folder + QStringLiteral("/notes.txt"), "not media");

    // Declared before the controller, so the controller is destroyed first and no lambda outlives
    // the locals it captures by reference.
    ReloadSpy reloads;
    int completions = 0;
    bool completedOnMain = false;
    QList<double> progress;
    QMSourceImportController controller;
    QStringList counter;
    // The controller itself is the connection context, so the lambda is disconnected when the
    // controller goes.
    connect(&controller, &QMSourceImportController::counterShown, &controller,
            [&counter](qint64 done, qint64 total) { counter << QStringLiteral("%1/%2").arg(done).arg(total); });
    // Sorted for a fixed order: clip.mp4, notes.txt, silent.mov, still.png, tone.wav.
    QStringList items = AppSettings::getAllFilesAtFolderPath(m_folder);
    items.sort();
    QCOMPARE(items.size(), 5);
    controller.showForWindow_importFiles_progressHandler_completion(
        m_window, items, [&progress](double p) { progress.append(p); },
        [&](bool ok) {
            QVERIFY(ok);
            ++completions;
            completedOnMain = QThread::currentThread() == qApp->thread();
        });
    QVERIFY(controller.isSheetOpen());
    // The counter shows the unfiltered total at once, before the loop runs.
    QCOMPARE(controller.counterText(), QStringLiteral("0/5"));
    QTRY_VERIFY_WITH_TIMEOUT(controller.isFinished(), 20000);
    // isFinished can turn true before the worker loop has returned, so both are waited for.
    QTRY_VERIFY(!controller.isLoopRunning());

    QCOMPARE(completions, 1);
    QVERIFY(completedOnMain);
    QCOMPARE(reloads.posts, 1);
    // The total drops to the four files the filter kept; the sheet stays to say what it left out.
    QCOMPARE(controller.counterText(), QStringLiteral("4/4"));
    // Traced: 0/5 at the start, 0/4 once notes.txt is filtered out and the first file begins, then
    // for each file i/4 as it is done and again as the next begins. The last 4/4 is the end.
    QCOMPARE(counter, (QStringList{"0/5", "0/4", "1/4", "1/4", "2/4", "2/4", "3/4", "3/4", "4/4", "4/4"}));
    QCOMPARE(controller.progressValue(), 100);
    // The first number counts stored files (4). The second is the length of the list given (5),
    // not of the filtered list.
    QCOMPARE(controller.summaryText(),
             QStringLiteral("4 of 5 imported; skipped: notes.txt, not a kind the library takes; the library takes "
                            "mov, mp4, mp3, caf, wav, aac, aiff, flac, m4a, jpg, jpeg, png, gif, apng, heic"));
    QVERIFY(controller.isSheetOpen());
    // Once the import is finished, the file-name line shows the summary.
    QCOMPARE(controller.fileNameText(), controller.summaryText());
    // After the import the cancel button closes the sheet.
    controller.cancelButton()->click();
    QTRY_VERIFY(!controller.isSheetOpen());
    QCOMPARE(controller.storedPaths().size(), 4);
    QCOMPARE(QMDatabaseUtil::instance().getResourceWithType(0).size(), 4);

    auto clip = std::dynamic_pointer_cast<QMReVideoEntity>(storedRecord(video));
    QVERIFY(clip);
    QCOMPARE(clip->videoPixFrame(), QStringLiteral("320 x 240"));
    QCOMPARE(clip->videoFps(), QStringLiteral("30 fps"));
    QVERIFY(!clip->audioFormat().isEmpty());
    QVERIFY(!clip->duration().isEmpty());
    // Polled, because the cover file may appear after the import reports finished.
    QTRY_VERIFY(QFileInfo::exists(clip->coverPath()));
    auto mute = std::dynamic_pointer_cast<QMReVideoEntity>(storedRecord(silent));
    QVERIFY(mute);
    // silent.mov was made with audio turned off, so its record has no audio format.
    QVERIFY(mute->audioFormat().isEmpty());
    auto sound = std::dynamic_pointer_cast<QMReAudioEntity>(storedRecord(tone));
    QVERIFY(sound);
    QCOMPARE(sound->audioChannel(), QStringLiteral("2 Channels"));
    auto still = std::dynamic_pointer_cast<QMReImageEntity>(storedRecord(picture));
    QVERIFY(still);
    QCOMPARE(still->imagePix(), QStringLiteral("64x48"));
    QTRY_VERIFY(QFileInfo::exists(still->coverPath()));
}

void tst_QMSourceImportController::hostileFilesNeverStopTheImport()
{
    // Four unreadable files: a block of 0x7f bytes, an empty file, a PNG name over GIF-like text,
    // and a 3gp of zeros.
    writeFile(m_folder + QStringLiteral("/broken.mp4"), QByteArray(4096, '\x7f'));
    writeFile(m_folder + QStringLiteral("/empty.wav"), QByteArray());
    writeFile(m_folder + QStringLiteral("/fake.png"), "GIF89a this is no picture");
    writeFile(m_folder + QStringLiteral("/phone.3gp"), QByteArray(100, '\0'));
    const QString good = MediaFixtures::solidImage(m_folder, QStringLiteral("zz-good.jpg"), Qt::yellow);
    QStringList items = AppSettings::getAllFilesAtFolderPath(m_folder);
    items.sort();
    // zz-good.jpg sorts last; it is moved to the front so it is imported before the four
    // unreadable files.
    items.move(items.indexOf(good), 0);

    QMSourceImportController controller;
    int completions = 0;
    // A null progress handler is accepted.
    controller.showForWindow_importFiles_progressHandler_completion(m_window, items, nullptr,
                                                                    [&completions](bool) { ++completions; });
    QTRY_VERIFY_WITH_TIMEOUT(controller.isFinished(), 20000);
    QTRY_VERIFY(!controller.isLoopRunning());
    QCOMPARE(completions, 1);
    QVERIFY(storedRecord(good));
    // What cannot be read as media never becomes a record; the sheet names each with its reason.
    QCOMPARE(controller.storedPaths(), QStringList{good});
    const QStringList skipped = controller.skippedFiles();
    // Each reason differs: 3gp is dropped by extension, broken.mp4 by its content, empty.wav by
    // its size, fake.png because it cannot be decoded.
    QCOMPARE(skipped.size(), 4);
    QVERIFY2(skipped.contains(QStringLiteral("broken.mp4, not a video, audio or picture file")), qPrintable(skipped.join('|')));
    QVERIFY(skipped.contains(QStringLiteral("empty.wav, empty")));
    QVERIFY(skipped.contains(QStringLiteral("fake.png, damaged: it cannot be read")));
    QVERIFY(skipped.contains(QStringLiteral("phone.3gp, not a kind the library takes")));
    QVERIFY(controller.summaryText().startsWith(QStringLiteral("1 of 5 imported; skipped: ")));
}

void tst_QMSourceImportController::cancelWhileARecordWaitsForItsHandOverStoresNothing()
{
    // The hand-over comes 1.5 s after its record is shown: Cancel falls in between.
    setDispatchTimeScale(5.0);
    QStringList items;
    for (int i = 0; i < 3; ++i)
        items.append(MediaFixtures::solidImage(m_folder, QStringLiteral("p%1.png").arg(i), Qt::cyan));
    ReloadSpy reloads;
    int completions = 0;
    QMSourceImportController controller;
    QSignalSpy ended(&controller, &QMSourceImportController::importEnded);
    controller.showForWindow_importFiles_progressHandler_completion(m_window, items, nullptr,
                                                                    [&completions](bool) { ++completions; });
    // p0.png is shown once its record is built and before its delayed hand-over.
    QTRY_COMPARE(controller.fileNameText(), QStringLiteral("p0.png"));
    controller.cancelButton()->click();
    // Cancel marks the import finished at once, before the loop stops.
    QVERIFY(controller.isFinished());
    QTRY_VERIFY(!controller.isLoopRunning());
    QTRY_COMPARE(ended.count(), 1);
    // The hand-over's delay falls due: it stores nothing.
    QVERIFY(DispatchPump::runDelaysUpTo(0.35));
    QCOMPARE(completions, 0);
    // Cancel posts one reload even though nothing was stored, and it never calls completion.
    QCOMPARE(reloads.posts, 1);
    QVERIFY(QMDatabaseUtil::instance().getResourceWithType(0).isEmpty());
    QCOMPARE(ended.count(), 1);
    QTRY_VERIFY(!controller.isSheetOpen());
}

void tst_QMSourceImportController::cancelWhileTheLoopBuildsARecordStoresThatOneLast_data()
{
    // Cancel comes while this file's build is held. Completion runs only when the held file is the
    // last of the three, so its hand-over ends the list.
    QTest::addColumn<int>("building"); // the file being built when Cancel comes, of three
    QTest::addColumn<int>("completions");
    QTest::newRow("the first") << 0 << 0;
    QTest::newRow("the second") << 1 << 0;
    QTest::newRow("the last") << 2 << 1;
}

void tst_QMSourceImportController::cancelWhileTheLoopBuildsARecordStoresThatOneLast()
{
    QFETCH(int, building);
    QStringList items;
    for (int i = 0; i < 3; ++i)
        items.append(MediaFixtures::solidImage(m_folder, QStringLiteral("q%1.png").arg(i), Qt::magenta));
    // The loop is held as it starts to build that file.
    HeldRecordBuild hold(items.at(building));
    // A reference into hold, which lives to the end of the test.
    const std::shared_ptr<ThreadGate> &gate = hold.gate;

    ReloadSpy reloads;
    int completions = 0;
    QMSourceImportController controller;
    QSignalSpy ended(&controller, &QMSourceImportController::importEnded);
    controller.showForWindow_importFiles_progressHandler_completion(m_window, items, nullptr,
                                                                    [&completions](bool) { ++completions; });
    // Waits until the loop thread has reached the hold on that file.
    QTRY_VERIFY(gate->entered.load());
    // The files before the held one are already stored: for building 1, only q0.png.
    QCOMPARE(controller.storedPaths(), items.mid(0, building));
    controller.cancelButton()->click();
    QVERIFY(controller.isFinished());
    // The reload from the cancel is posted at once.
    QCOMPARE(reloads.posts, 1);
    QTRY_VERIFY(!controller.isSheetOpen());
    // The import is over only when the record being built has been handed over.
    QCOMPARE(ended.count(), 0);
    gate->release();
    QTRY_COMPARE(ended.count(), 1);
    QTRY_VERIFY(!controller.isLoopRunning());
    // Runs the remaining delayed dispatches so nothing can arrive after the checks.
    QVERIFY(DispatchPump::runDelaysUpTo(1.0));

    // It was stored at its hand-over, the library reloaded for it, and the loop stopped after it.
    QCOMPARE(controller.storedPaths(), items.mid(0, building + 1));
    QCOMPARE(QMDatabaseUtil::instance().getResourceWithType(0).size(), building + 1);
    QCOMPARE(reloads.posts, 2);
    QTEST(completions, "completions");
    QCOMPARE(ended.count(), 1);
}

void tst_QMSourceImportController::singleFileAlreadyInTheLibrary()
{
    const QString picture = MediaFixtures::solidImage(m_folder, QStringLiteral("known.png"), Qt::gray);
    // Stores the picture first, so the import finds it already in the library.
    QVERIFY(QMDatabaseUtil::instance().insertResource(QMReImageEntity::initWithFileUrl(QUrl::fromLocalFile(picture))));
    ReloadSpy reloads;
    bool completed = false;
    QMSourceImportController controller;
    controller.showForWindow_importFilePath_progressHandler_completion(m_window, picture, nullptr,
                                                                       [&completed](bool ok) { completed = ok; });
    // Completion ran with true inside the call: no sheet opens and no reload is posted.
    QVERIFY(completed);
    QVERIFY(!controller.isSheetOpen());
    QVERIFY(controller.isFinished());
    QVERIFY(DispatchPump::runDelaysUpTo(1.0));
    QCOMPARE(reloads.posts, 0);
}

void tst_QMSourceImportController::singleFileOfNoKind()
{
    const QString text = m_folder + QStringLiteral("/list.txt");
    writeFile(text, "a");
    bool completed = false;
    QMSourceImportController controller;
    controller.showForWindow_importFilePath_progressHandler_completion(m_window, text, nullptr,
                                                                       [&completed](bool) { completed = true; });
    // The sheet says why nothing was imported, until OK.
    QVERIFY(controller.isSheetOpen());
    QVERIFY(controller.isFinished());
    QCOMPARE(controller.summaryText(), QStringLiteral("0 of 1 imported; skipped: list.txt, not a kind the library takes; "
                                                          "the library takes mov, mp4, mp3, caf, wav, aac, aiff, flac, m4a, jpg, jpeg, png, gif, apng, heic"));
    // A single path counts as 1/1 once its check is done.
    QCOMPARE(controller.counterText(), QStringLiteral("1/1"));
    QVERIFY(!completed);
    QVERIFY(QMDatabaseUtil::instance().getResourceWithType(0).isEmpty());
    controller.cancelButton()->click();
    QTRY_VERIFY(!controller.isSheetOpen());
}

void tst_QMSourceImportController::singlePicture()
{
    const QString picture = MediaFixtures::solidImage(m_folder, QStringLiteral("one.jpg"), Qt::darkGreen);
    ReloadSpy reloads;
    bool completed = false;
    QMSourceImportController controller;
    controller.showForWindow_importFilePath_progressHandler_completion(m_window, picture, nullptr,
                                                                       [&completed](bool ok) { completed = ok; });
    // The sheet opens inside the call, showing 0/1 and the file's name.
    QVERIFY(controller.isSheetOpen());
    QCOMPARE(controller.counterText(), QStringLiteral("0/1"));
    QCOMPARE(controller.fileNameText(), QStringLiteral("one.jpg"));
    QTRY_VERIFY(controller.isFinished());
    QVERIFY(completed);
    QCOMPARE(controller.counterText(), QStringLiteral("1/1"));
    QCOMPARE(reloads.posts, 1);
    QVERIFY(storedRecord(picture));
}

void tst_QMSourceImportController::emptyListEndsAtOnceOnTheMainThread()
{
    ReloadSpy reloads;
    bool onMain = false;
    QMSourceImportController controller;
    // The only path is filtered out, so the loop has nothing to import. Completion still runs on
    // the main thread and one reload is posted.
    controller.showForWindow_importFiles_progressHandler_completion(
        m_window, QStringList{m_folder + QStringLiteral("/a.txt")}, nullptr,
        [&onMain](bool) { onMain = QThread::currentThread() == qApp->thread(); });
    QTRY_VERIFY(controller.isFinished());
    QVERIFY(onMain);
    QCOMPARE(reloads.posts, 1);
    QCOMPARE(controller.summaryText(), QStringLiteral("0 of 1 imported; skipped: a.txt, not a kind the library takes; "
                                                          "the library takes mov, mp4, mp3, caf, wav, aac, aiff, flac, m4a, jpg, jpeg, png, gif, apng, heic"));
    controller.cancelButton()->click();
    QTRY_VERIFY(!controller.isSheetOpen());
}

void tst_QMSourceImportController::keysCloseTheClosingList_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    // Enter carries KeypadModifier, as the keypad key does.
    QTest::newRow("Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
}

void tst_QMSourceImportController::keysCloseTheClosingList()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    const QString picture = MediaFixtures::solidImage(m_folder, QStringLiteral("one.png"), Qt::cyan);
    writeFile(m_folder + QStringLiteral("/notes.txt"), "not media");
    QMSourceImportController controller;
    QSignalSpy ended(&controller, &QMSourceImportController::importEnded);
    controller.showForWindow_importFiles_progressHandler_completion(
        m_window, QStringList{picture, m_folder + QStringLiteral("/notes.txt")}, nullptr, nullptr);
    QTRY_VERIFY(controller.isFinished());
    // The sheet stays with what it skipped; its OK is the one button.
    QVERIFY(controller.isSheetOpen());
    // After an import with skipped files, the cancel button is titled OK in the app language.
    QCOMPARE(controller.cancelButton()->title(), AppSettings::GetAppLang(QStringLiteral("ok")));
    // importEnded is held until the sheet closes.
    QCOMPARE(ended.count(), 0);
    QDialog *sheet = controller.window();
    QTRY_VERIFY(sheet->windowHandle() && sheet->windowHandle()->isExposed());
    // Key_A is pressed first to show that other keys leave the sheet open.
    pressSheetKey(sheet, Qt::Key_A, Qt::NoModifier); // any other key leaves it
    QVERIFY(controller.isSheetOpen());
    pressSheetKey(sheet, key, modifiers);
    QTRY_VERIFY(!controller.isSheetOpen());
    QCOMPARE(ended.count(), 1);
    QCOMPARE(controller.storedPaths(), QStringList{picture});
}

void tst_QMSourceImportController::aLongClosingListScrollsFromItsFirstLine()
{
    // Sixty files the library does not take, with names as long as a phone gives them.
    QStringList items;
    for (int i = 0; i < 60; ++i) {
        // Pads the index to two digits, for example recording-from-the-afternoon-walk-07.ogg. The
        // extension is one the filter drops.
        const QString path = m_folder + QStringLiteral("/recording-from-the-afternoon-walk-%1.ogg").arg(i, 2, 10, QLatin1Char('0'));
        writeFile(path, "not taken");
        items.append(path);
    }
    QMSourceImportController controller;
    controller.showForWindow_importFiles_progressHandler_completion(m_window, items, nullptr, nullptr);
    QDialog *sheet = controller.window();
    // Size taken while importing, to check that the long summary does not grow the sheet.
    const QSize importing = sheet->size();
    QTRY_VERIFY(controller.isFinished());
    QVERIFY(controller.isSheetOpen());
    QTRY_VERIFY(sheet->windowHandle() && sheet->windowHandle()->isExposed());
    QCOMPARE(controller.skippedFiles().size(), 60);

    // The sheet keeps its size; the list scrolls inside it, from its first line.
    QCOMPARE(sheet->size(), importing);
    QScrollArea *area = controller.listArea();
    QVERIFY(area && area->isVisible());
    // The scroll area lies wholly inside the sheet.
    QVERIFY(sheet->rect().contains(QRect(area->mapTo(sheet, QPoint(0, 0)), area->size())));
    auto *list = qobject_cast<QLabel *>(area->widget());
    QVERIFY(list);
    QCOMPARE(list->text(), controller.summaryText());
    QScrollBar *bar = area->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(list->mapTo(area->viewport(), QPoint(0, 0)).y(), 0);
    // The whole text has room in the list: nothing of it is cut.
    QVERIFY(list->height() >= list->heightForWidth(list->width()));

    // The wheel scrolls it.
    QWidget *viewport = area->viewport();
    const QPoint inside = viewport->rect().center();
    // An angle delta of (0, -120) is one wheel notch scrolling toward the end.
    QWheelEvent wheel(inside, viewport->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
    QTRY_VERIFY(bar->value() > 0);
    // So do the keys, down to its last line; they leave the sheet open.
    const int afterWheel = bar->value();
    pressSheetKey(sheet, Qt::Key_Down, Qt::NoModifier);
    QTRY_VERIFY(bar->value() > afterWheel);
    // At most 100 PageDowns, so the loop ends even if the bar never reaches its maximum.
    for (int page = 0; page < 100 && bar->value() < bar->maximum(); ++page)
        pressSheetKey(sheet, Qt::Key_PageDown, Qt::NoModifier);
    QCOMPARE(bar->value(), bar->maximum());
    // At the maximum the label's bottom edge meets the viewport's bottom edge.
    QCOMPARE(list->mapTo(viewport, QPoint(0, list->height())).y(), viewport->height());
    pressSheetKey(sheet, Qt::Key_PageUp, Qt::NoModifier);
    QTRY_VERIFY(bar->value() < bar->maximum());
    QVERIFY(controller.isSheetOpen());
    QCOMPARE(sheet->size(), importing);
    // Return still closes it.
    pressSheetKey(sheet, Qt::Key_Return, Qt::NoModifier);
    QTRY_VERIFY(!controller.isSheetOpen());
}

void tst_QMSourceImportController::keysWhileImporting_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("cancels");
    QTest::newRow("Return goes on") << int(Qt::Key_Return) << false;
    QTest::newRow("Enter goes on") << int(Qt::Key_Enter) << false;
    // While importing, only Esc cancels; Return and Enter leave the import running.
    QTest::newRow("Esc cancels") << int(Qt::Key_Escape) << true;
}

void tst_QMSourceImportController::keysWhileImporting()
{
    QFETCH(int, key);
    QFETCH(bool, cancels);
    const QString first = MediaFixtures::solidImage(m_folder, QStringLiteral("a.png"), Qt::red);
    const QString second = MediaFixtures::solidImage(m_folder, QStringLiteral("b.png"), Qt::blue);
    // Scale 1, so each hand-over waits the full 0.3 s.
    setDispatchTimeScale(1); // each hand-over waits 0.3 s on the main thread's queue
    // The loop is held as it builds the first record, so the key comes while it imports.
    HeldRecordBuild hold(first);
    const std::shared_ptr<ThreadGate> &gate = hold.gate;
    QMSourceImportController controller;
    QSignalSpy ended(&controller, &QMSourceImportController::importEnded);
    controller.showForWindow_importFiles_progressHandler_completion(m_window, QStringList{first, second}, nullptr,
                                                                    nullptr);
    QDialog *sheet = controller.window();
    QVERIFY(sheet->windowHandle());
    QTRY_VERIFY(gate->entered.load());
    QVERIFY(!controller.isFinished());
    pressSheetKey(sheet, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // Cancel takes effect as the key is handled, while the loop is still held.
    QCOMPARE(controller.isCanceled(), cancels);
    gate->release();
    if (cancels) {
        // The record being built is the last one stored.
        QTRY_VERIFY(!controller.isSheetOpen());
        QTRY_VERIFY(!controller.isLoopRunning());
        QTRY_COMPARE(ended.count(), 1);
        // The held first record is still handed over; the second is never built.
        QCOMPARE(controller.storedPaths(), QStringList{first});
        return;
    }
    QVERIFY(controller.isSheetOpen());
    QTRY_VERIFY(controller.isFinished());
    QTRY_VERIFY(!controller.isLoopRunning());
    QCOMPARE(controller.storedPaths(), (QStringList{first, second}));
    // With nothing skipped, the sheet closes on its own once the import ends.
    QVERIFY(!controller.isSheetOpen());
}

void tst_QMSourceImportController::unreadableFilesAreNamedAndADamagedClipKeepsItsReadableLength()
{
    const QString good = MediaFixtures::solidImage(m_folder, QStringLiteral("a-good.png"), Qt::yellow);
    writeFile(m_folder + QStringLiteral("/b-notes.mp4"), "these are notes, not a clip\n");
    writeFile(m_folder + QStringLiteral("/c-empty.mp4"), QByteArray());
    // A 10 s clip cut so that only 2 s can be read; e-noindex.mp4 is made the same way but with
    // the last argument false.
    const QString cut = MediaFixtures::truncatedVideo(m_folder, QStringLiteral("d-cut.mp4"), 10.0, 2.0);
    const QString noIndex = MediaFixtures::truncatedVideo(m_folder, QStringLiteral("e-noindex.mp4"), 10.0, 2.0, false);
    const QString webm = m_folder + QStringLiteral("/f-clip.webm");
    QVERIFY(!cut.isEmpty() && !noIndex.isEmpty() && !good.isEmpty());
    // ffmpeg writes a valid 1 s 64x48 VP8 webm, which the filter still drops by extension.
    QVERIFY(MediaFixtures::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("color=c=red:s=64x48:r=10"), QStringLiteral("-t"), QStringLiteral("1"),
                                      QStringLiteral("-c:v"), QStringLiteral("libvpx"), webm}));
    QStringList items = AppSettings::getAllFilesAtFolderPath(m_folder);
    // Sorted a to f: a-good.png, b-notes.mp4, c-empty.mp4, d-cut.mp4, e-noindex.mp4, f-clip.webm.
    items.sort();
    QCOMPARE(items.size(), 6);

    // The counter with the bar at each of its steps.
    QStringList steps;
    QMSourceImportController controller;
    connect(&controller, &QMSourceImportController::counterShown, &controller, [&](qint64 done, qint64 total) {
        steps << QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(controller.progressValue());
    });
    controller.showForWindow_importFiles_progressHandler_completion(m_window, items, nullptr, nullptr);
    QCOMPARE(controller.counterText(), QStringLiteral("0/6"));
    QTRY_VERIFY_WITH_TIMEOUT(controller.isFinished(), 20000);
    QTRY_VERIFY(!controller.isLoopRunning());

    QCOMPARE(controller.storedPaths(), (QStringList{good, cut}));
    // The webm is no kind the list takes: five files counted. Each file fills
    // the bar from 0; a file that cannot be read is begun and never counted done.
    QCOMPARE(controller.counterText(), QStringLiteral("5/5"));
    QCOMPARE(controller.progressValue(), 100);
    // Traced: 0/5 0 as a begins, 1/5 100 when a is done, then b, c and d begin at 1/5, 2/5 and
    // 3/5, d is done at 4/5 100, e begins at 4/5 0, and 5/5 100 is the end.
    QCOMPARE(steps, (QStringList{"0/6 0", "0/5 0", "1/5 100", "1/5 0", "2/5 0", "3/5 0", "4/5 100", "4/5 0", "5/5 100"}));
    // Reasons come in list order, then the kinds taken, then the files stored shorter than their
    // full length.
    QCOMPARE(controller.summaryText(),
             QStringLiteral("2 of 6 imported; skipped: b-notes.mp4, not a video, audio or picture file; c-empty.mp4, empty; "
                            "e-noindex.mp4, damaged: it cannot be read; f-clip.webm, not a kind the library takes; "
                            "the library takes mov, mp4, mp3, caf, wav, aac, aiff, flac, m4a, jpg, jpeg, png, gif, apng, heic; "
                            "shortened to what can be read: d-cut.mp4, damaged: only 0:02 of 0:10 can be read"));
    // The clip is as long as what can be read of it.
    const auto clip = std::dynamic_pointer_cast<QMReVideoEntity>(storedRecord(cut));
    QVERIFY(clip);
    // The stored length is the 2 s that can be read.
    QCOMPARE(clip->duration(), QStringLiteral("00:00:02"));
    QVERIFY(controller.isSheetOpen());
    controller.cancelButton()->click();
    QTRY_VERIFY(!controller.isSheetOpen());
}

void tst_QMSourceImportController::deletedWhileThePoolPostsRunsNothingMore()
{
    // Each round deletes its controller after a different number of event
    // rounds, so the deletion meets the loop at every step of its posting:
    // counter, file name, hand-over, end.
    setDispatchTimeScale(0.001);
    constexpr int kRounds = 120;
    constexpr int kFiles = 4;
    int completions = 0;
    for (int round = 0; round < kRounds; ++round) {
        QStringList items;
        for (int i = 0; i < kFiles; ++i)
            items.append(MediaFixtures::solidImage(m_folder, QStringLiteral("r%1-%2.png").arg(round).arg(i),
                                                   Qt::darkCyan, QSize(8, 8)));
        auto *controller = new QMSourceImportController;
        controller->showForWindow_importFiles_progressHandler_completion(m_window, items, nullptr,
                                                                         [&completions](bool) { ++completions; });
        // round % 9 gives 0 to 8 rounds of events before deletion.
        for (int spin = 0; spin < round % 9; ++spin)
            QCoreApplication::processEvents();
        delete controller;
        // Snapshots taken at deletion. Once the pool is done and every delay has run, neither may
        // have changed.
        const int completionsAtDeletion = completions;
        const qsizetype storedAtDeletion = QMDatabaseUtil::instance().getResourceWithType(0).size();
        // Every loop stops without the controller that was to hand its records over.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QVERIFY(DispatchPump::runDelaysUpTo(1.0));
        QCOMPARE(QMDatabaseUtil::instance().getResourceWithType(0).size(), storedAtDeletion);
        QCOMPARE(completions, completionsAtDeletion);
    }
}

OVRIN_TEST_MAIN(tst_QMSourceImportController)
#include "tst_QMSourceImportController.moc"
