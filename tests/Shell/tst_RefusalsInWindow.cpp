// What the main window tells a user it refuses: drops on rows that do not
// take them, files that are no media, a second export, a quit while one runs.

#include "FakeShellPrompts.h"
#include "ShellFixtures.h"
#include "WindowDrag.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Lanes/QMBasicTrackTableCellView.h"
#include "Lanes/QMLaneScale.h"
#include "Model/QMPlistHelper.h"
#include "Preview/QMAVExportProgressWindow.h"
#include "Preview/QMAVExportTools.h"
#include "Preview/QMAVExportWindow.h"
#include "Shell/AppDelegate.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMSplitView.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/ProjectAccess.h"
#include "Project/QMProjectFile.h"
#include "Project/QMSnapRules.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMLaneRefusal.h"
#include "Timeline/QMTrackEditBar.h"
#include "Timeline/QMTrackView.h"
#include "Utils/AppSettings.h"
#include "Controls/QMDeleteFileWindow.h"

#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace ShellFixtures;
using ShellSteps::WindowDrag;

namespace {

// Encodes the preview ratio and every track list the way a project file is written. Tests take
// these bytes before a drop and compare them after, so a refused drop must leave the whole project
// unchanged byte for byte, not just keep the same edit count.
QByteArray projectBytes()
{
    return QMProjectFile::encode(QMAVBuilder::sharedInstance().preViewRatio(), manager().tracklists());
}

} // namespace

// Each test starts from the state that init gives it: a reset program, English text, fresh fake
// prompts and a newly shown main window. It then drags files into the window through WindowDrag
// and reads what the timeline's notice label says.
class tst_RefusalsInWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aRowThatRefusesTellsWhileHoveringAndAfterTheDrop_data();
    void aRowThatRefusesTellsWhileHoveringAndAfterTheDrop();
    void aFileThatIsNoMediaIsNamedAndNothingChanges_data();
    void aFileThatIsNoMediaIsNamedAndNothingChanges();
    void aGoneFileOpensTheMissingFileDialogInTheUsersWords();
    void addingAFileThatIsNoMediaNamesItInsteadOfCallingItGone();
    void aTemplateLetGoOverAnotherRowOrBelowTheRowsIsRefusedAndTold_data();
    void aTemplateLetGoOverAnotherRowOrBelowTheRowsIsRefusedAndTold();
    void theRowOfferedForATemplateTakesIt_data();
    void theRowOfferedForATemplateTakesIt();

private:
    // Walks the table's rows from the top and returns the first cell view whose track type maps to
    // @p code. It returns nullptr when no row has that code, so callers check the result or wait
    // on it.
    QWidget *laneOf(QMAVTrackCode code) const;
    /** @brief A clip on the main row and a filter at its start, as a new user has them. */
    void addAClipAndAFilter();
    // Makes the timeline viewport extend well below the sound row, so that belowTheRows can find a
    // point on the table that lies under every row.
    void makeTheTimelineTall();
    /** @brief A point of the row of @p code, @p x into it, scrolled into view. */
    QPoint onRow(QMAVTrackCode code, int x) const;
    /** @brief Into @p point, a point of the table's space below its last row (the pane made taller than its rows). */
    void belowTheRows(QPoint *point);
    // Maps a point @p x pixels from the lane's left edge, at half the lane's height, into the
    // window's coordinates, which is where WindowDrag expects its points.
    QPoint inWindow(QWidget *lane, int x) const;
    // Returns the label the timeline uses for its refusal notices. It may be null, so tests check
    // it before reading its text.
    QLabel *notice() const;

    // Created in init and reset in cleanup, so no test sees prompts left over from an earlier one.
    std::unique_ptr<FakeShellPrompts> m_prompts;
    // Lives as long as the fixture, so files written by one test row (notes.mp4, clip.webm and
    // others) are still there for later rows.
    QTemporaryDir m_media;
    QString m_picture;
    QString m_silentClip;
    QString m_clip;
    // Becomes null if the window is destroyed by someone else, so the delete in cleanup then does
    // nothing.
    QPointer<QMMainWindow> m_window;
};

void tst_RefusalsInWindow::initTestCase()
{
    // Every media path below is built inside this directory, so nothing can be made if it failed.
    QVERIFY(m_media.isValid());
    m_picture = MediaFixtures::solidImage(m_media.path(), QStringLiteral("still.png"), Qt::red);
    // The silent clip and the clip made next differ only in their colour and the trailing flag.
    // The tests use this one where a video without sound is needed.
    m_silentClip = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("silent.mp4"), Qt::blue, 2.0, QSize(32, 18), false);
    m_clip = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("clip.mp4"), Qt::green, 2.0, QSize(32, 18), true);
    // An empty path means a fixture could not be written. Every data row depends on all three
    // files.
    QVERIFY(!m_picture.isEmpty() && !m_silentClip.isEmpty() && !m_clip.isEmpty());
}

void tst_RefusalsInWindow::init()
{
    // The program is reset before each test, and the language is set to English because the tests
    // compare notices against literal English text.
    resetProgram();
    AppSettings::SetAppLanguage(QStringLiteral("en"));
    m_prompts = std::make_unique<FakeShellPrompts>();
    m_window = showMainWindow();
    QVERIFY(m_window);
    // Parks the cursor 50 px above and to the left of the window, so no lane sees a stray hover
    // before a drag begins.
    QCursor::setPos(m_window->mapToGlobal(QPoint(-50, -50)));
}

void tst_RefusalsInWindow::cleanup()
{
    // Deletes the window before the prompts and the program are reset. The time scale goes back to
    // 1.0 because some tests shorten the dispatch delays to a hundredth.
    delete m_window;
    m_prompts.reset();
    resetProgram();
    setDispatchTimeScale(1.0);
}

QWidget *tst_RefusalsInWindow::laneOf(QMAVTrackCode code) const
{
    QMTrackView *timeline = m_window->trackView();
    // Goes in table order, so if two rows share a code, only the upper one is found.
    for (int row = 0; row < timeline->numberOfRowsInTableView(); ++row) {
        auto *lane = qobject_cast<QMBasicTrackTableCellView *>(timeline->laneViewAtRow(row));
        if (lane && trackCodeFromValue(lane->trackType()) == code)
            return lane;
    }
    return nullptr;
}

QPoint tst_RefusalsInWindow::inWindow(QWidget *lane, int x) const
{
    return lane->mapTo(m_window, QPoint(x, lane->height() / 2));
}

QLabel *tst_RefusalsInWindow::notice() const
{
    return m_window->trackView()->noticeLabel();
}

void tst_RefusalsInWindow::aRowThatRefusesTellsWhileHoveringAndAfterTheDrop_data()
{
    QTest::addColumn<QMAVTrackCode>("row");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("takes");
    QTest::newRow("a picture on the text row") << QMAVTrackCode::Text << QStringLiteral("picture")
                                               << QStringLiteral("This row takes titles.");
    QTest::newRow("a clip without sound on the sound row")
        << QMAVTrackCode::Audio << QStringLiteral("silent") << QStringLiteral("This row takes sound: audio files and videos with sound.");
    QTest::newRow("a kind no row takes on the main row") << QMAVTrackCode::MainVideo << QStringLiteral("webm")
                                                         << QStringLiteral("The main row takes videos, pictures and transitions.");
}

void tst_RefusalsInWindow::aRowThatRefusesTellsWhileHoveringAndAfterTheDrop()
{
    QFETCH(QMAVTrackCode, row);
    QFETCH(QString, file);
    QFETCH(QString, takes);
    // "picture" selects the still image and any other value selects the silent clip. The "webm"
    // case then replaces the path just below.
    QString path = file == QLatin1String("picture") ? m_picture : m_silentClip;
    if (file == QLatin1String("webm")) {
        path = m_media.filePath(QStringLiteral("clip.webm"));
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is
        // accepted too.
        QVERIFY(QFile::copy(m_clip, path) || QFileInfo::exists(path));
    }
    QWidget *lane = laneOf(row);
    QVERIFY(lane);
    // Clears the change flag so that any change made by the drop shows up afterwards.
    manager().setProjectChange(false);
    const QByteArray before = projectBytes();
    const quint64 edits = manager().edits().editCount();

    WindowDrag drag(m_window, {path});
    // moveTo returns whether the drag is accepted at that point, so false here means the row
    // refuses it.
    QVERIFY(!drag.moveTo(inWindow(lane, 40)));
    // While it hovers, the row says what it takes.
    QVERIFY(notice() && notice()->isVisible());
    QCOMPARE(notice()->text(), takes);
    // Moving on within the same row keeps the same notice rather than clearing it or replacing it.
    QVERIFY(!drag.moveTo(inWindow(lane, 60)));
    QCOMPARE(notice()->text(), takes);

    drag.dropAt(inWindow(lane, 60));
    QVERIFY(notice()->isVisible());
    // After the drop the notice gains a prefix. For the text row it reads "Not added here. This
    // row takes titles."
    QCOMPARE(notice()->text(), QStringLiteral("Not added here. %1").arg(takes));
    QCOMPARE(projectBytes(), before);
    QCOMPARE(manager().edits().editCount(), edits);
    QVERIFY(!manager().projectChange());
    // The file exists, so no dialog asking about a missing file may appear.
    QVERIFY(!m_window->findChild<QMDeleteFileWindow *>());
    // The notice of a drop goes by itself.
    setDispatchTimeScale(0.01);
    QTRY_VERIFY(!notice()->isVisible());
}

void tst_RefusalsInWindow::aFileThatIsNoMediaIsNamedAndNothingChanges_data()
{
    QTest::addColumn<QMAVTrackCode>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("notes named as a clip, main row")
        << QMAVTrackCode::MainVideo << QStringLiteral("notes.mp4") << QByteArray("just some notes\n")
        << QStringLiteral("not a video, audio or picture file");
    QTest::newRow("notes named as a picture, picture row")
        << QMAVTrackCode::OverlayPicture << QStringLiteral("notes.png") << QByteArray("just some notes\n")
        << QStringLiteral("not a video, audio or picture file");
    // An empty file gets the reason "empty", which gives the notice "empty.mov is not added:
    // empty."
    QTest::newRow("an empty clip, main row") << QMAVTrackCode::MainVideo << QStringLiteral("empty.mov") << QByteArray()
                                             << QStringLiteral("empty");
}

void tst_RefusalsInWindow::aFileThatIsNoMediaIsNamedAndNothingChanges()
{
    QFETCH(QMAVTrackCode, row);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_media.filePath(name);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QWidget *lane = laneOf(row);
    QVERIFY(lane);
    manager().setProjectChange(false);
    const QByteArray before = projectBytes();

    WindowDrag drag(m_window, {path});
    // The move's result is not checked here; only what the drop reports matters in this test.
    drag.moveTo(inWindow(lane, 30));
    drag.dropAt(inWindow(lane, 30));
    QVERIFY(notice() && notice()->isVisible());
    // For the first row this reads "notes.mp4 is not added: not a video, audio or picture file."
    QCOMPARE(notice()->text(), QStringLiteral("%1 is not added: %2.").arg(name, reason));
    QCOMPARE(projectBytes(), before);
    QVERIFY(!manager().projectChange());
    // The file is there: no question about a file that is gone, and no library record.
    QVERIFY(!m_window->findChild<QMDeleteFileWindow *>());
}

void tst_RefusalsInWindow::aGoneFileOpensTheMissingFileDialogInTheUsersWords()
{
    // Nothing ever writes this file, so the drop refers to a path that does not exist.
    const QString gone = m_media.filePath(QStringLiteral("gone.mp4"));
    QWidget *lane = laneOf(QMAVTrackCode::MainVideo);
    QVERIFY(lane);
    WindowDrag drag(m_window, {gone});
    drag.moveTo(inWindow(lane, 30));
    drag.dropAt(inWindow(lane, 30));
    QMDeleteFileWindow *dialog = nullptr;
    // Retried because the dialog may appear only after the drop's events have run. The double
    // parentheses keep the assignment as the tested value.
    QTRY_VERIFY((dialog = m_window->findChild<QMDeleteFileWindow *>()));
    QCOMPARE(dialog->pathString(), gone);
    // The dialog shows the user's plain path, with no internal "track code" wording mixed into it.
    QVERIFY(!dialog->pathString().contains(QLatin1String("track code")));
}

void tst_RefusalsInWindow::addingAFileThatIsNoMediaNamesItInsteadOfCallingItGone()
{
    const QString path = m_media.filePath(QStringLiteral("text.mp4"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a text file under a clip's name\n");
    }
    manager().setProjectChange(false);
    const QByteArray before = projectBytes();
    // What the library's add command posts for its record.
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotificationAddToTrack, QVariant(),
        {{NotificationKeys::resourceType, quint64(1)}, {NotificationKeys::resourcePath, path}});
    // Checked at once, with no retry, so the notice is expected to appear while the notification
    // is being posted.
    QVERIFY(notice() && notice()->isVisible());
    QCOMPARE(notice()->text(), QStringLiteral("text.mp4 is not added: not a video, audio or picture file."));
    QVERIFY(!m_window->findChild<QMDeleteFileWindow *>());
    QCOMPARE(projectBytes(), before);
    QVERIFY(!manager().projectChange());
}

namespace {

// Gathers the items of every track with @p code, in track-list order, so the count also covers
// rows that share a code.
QList<QMAVBaseItemPtr> clipsOf(QMAVTrackCode code)
{
    QList<QMAVBaseItemPtr> items;
    for (const QMTrackModelPtr &track : manager().tracklists())
        if (track->trackCode() == code)
            items += track->trackItems();
    return items;
}

// True when no track of @p code is empty, which includes the case where no such track exists. It
// shows that a row offered during a refused drag did not stay behind empty.
bool noEmptyTrackOf(QMAVTrackCode code)
{
    return std::none_of(manager().tracklists().cbegin(), manager().tracklists().cend(),
                        [code](const QMTrackModelPtr &track) {
                            return track->trackCode() == code && track->trackItems().isEmpty();
                        });
}

} // namespace

void tst_RefusalsInWindow::addAClipAndAFilter()
{
    // A clip on the main row comes first, then the template. The filter's lane appears only after
    // the view has updated, so the test waits for it.
    QVERIFY(manager().commands().addMedia(m_clip, QMAVTrackCode::MainVideo));
    QVERIFY(manager().commands().addTemplate(0, QMAVTrackCode::Filter));
    QTRY_VERIFY(laneOf(QMAVTrackCode::Filter));
}

void tst_RefusalsInWindow::makeTheTimelineTall()
{
    // A timeline pane taller than its rows, as the editor starts.
    m_window->resize(QMMainWindow::kDefaultSize);
    // The wait below needs the viewport to reach at least 13 px under the sound row's bottom. That
    // leaves room for the point that belowTheRows places 8 px under the last row.
    m_window->horSplitView()->moveDivider(0, 0);
    QWidget *viewport = m_window->trackView()->scrollView()->viewport();
    QTRY_VERIFY(viewport->height() > laneOf(QMAVTrackCode::Audio)->geometry().bottom() + 12);
}

QPoint tst_RefusalsInWindow::onRow(QMAVTrackCode code, int x) const
{
    // The hand follows the row where it is shown: the rows move when one is offered.
    QWidget *lane = laneOf(code);
    // With zero margins this scrolls only as far as needed. The point is mapped after the scroll,
    // so it matches where the lane is now shown.
    m_window->trackView()->scrollView()->ensureWidgetVisible(lane, 0, 0);
    return inWindow(lane, x);
}

void tst_RefusalsInWindow::belowTheRows(QPoint *point)
{
    QWidget *table = m_window->trackView()->tableView();
    // Takes the largest bottom edge over all rows, since the lowest row in the table need not be
    // the last one.
    int bottom = 0;
    for (int row = 0; row < m_window->trackView()->numberOfRowsInTableView(); ++row)
        bottom = std::max(bottom, m_window->trackView()->laneViewAtRow(row)->geometry().bottom());
    *point = table->mapTo(m_window.data(), QPoint(int(QMTimelineGeometry::kHeaderWidth) + 200, bottom + 8));
    // The point must hit the table itself and not a lane or another child. A failure here returns
    // only from this helper, so the caller checks QTest::currentTestFailed.
    QCOMPARE(m_window->childAt(*point), table);
}

void tst_RefusalsInWindow::aTemplateLetGoOverAnotherRowOrBelowTheRowsIsRefusedAndTold_data()
{
    QTest::addColumn<QMAVTrackCode>("kind");
    QTest::addColumn<QMAVTrackCode>("over");
    // None: below the last row.
    QTest::newRow("overlay onto the filter row") << QMAVTrackCode::Overlay << QMAVTrackCode::Filter;
    QTest::newRow("overlay onto the picture row") << QMAVTrackCode::Overlay << QMAVTrackCode::OverlayPicture;
    QTest::newRow("overlay onto the main row") << QMAVTrackCode::Overlay << QMAVTrackCode::MainVideo;
    QTest::newRow("overlay onto the sound row") << QMAVTrackCode::Overlay << QMAVTrackCode::Audio;
    QTest::newRow("overlay below the rows") << QMAVTrackCode::Overlay << QMAVTrackCode::None;
    QTest::newRow("filter below the rows") << QMAVTrackCode::Filter << QMAVTrackCode::None;
    QTest::newRow("filter onto the picture row") << QMAVTrackCode::Filter << QMAVTrackCode::OverlayPicture;
}

void tst_RefusalsInWindow::aTemplateLetGoOverAnotherRowOrBelowTheRowsIsRefusedAndTold()
{
    QFETCH(QMAVTrackCode, kind);
    QFETCH(QMAVTrackCode, over);
    addAClipAndAFilter();
    // The placeholder for @p kind with source index 1 is what gets dragged, so it has to exist on
    // disk.
    const QString placeholder = QMPlistHelper::instance().placeholderPathWithType_sourceIndex(kind, 1);
    QVERIFY(QFileInfo::exists(placeholder));
    QPoint below;
    // below is set only when there is no row to hover. Otherwise it stays at (0,0) and pointAt
    // never uses it.
    if (over == QMAVTrackCode::None) {
        makeTheTimelineTall();
        belowTheRows(&below);
        if (QTest::currentTestFailed())
            return;
    }
    manager().setProjectChange(false);
    const QByteArray before = projectBytes();
    const quint64 edits = manager().edits().editCount();
    // Where the hand is: over the row it follows (the rows may move when one is offered), or below them.
    const auto pointAt = [&](int step) {
        return over == QMAVTrackCode::None ? below + QPoint(3 * step, 0) : onRow(over, 200 + 3 * step);
    };
    // When there is no row under the hand, no row text is expected, so takes is left empty and
    // never compared.
    const QString takes = over == QMAVTrackCode::None ? QString() : QMLaneRefusal::rowTakesText(over);

    // Brought in: a row of another kind offers a row of the template's kind, under the main row.
    WindowDrag drag(m_window, {placeholder});
    // The first move may make the view offer a row of the template's kind. Waiting for that row
    // keeps the later steps from racing it.
    drag.moveTo(pointAt(0));
    if (over != QMAVTrackCode::None)
        QTRY_VERIFY(laneOf(kind));
    // Hovered and moved on a little over the row, as a hand does: no operation at every step.
    for (int step = 1; step < 4; ++step) {
        QVERIFY2(!drag.moveTo(pointAt(step)), qPrintable(QStringLiteral("taken at step %1").arg(step)));
        // Lets the view handle the move before the notice is read.
        QCoreApplication::processEvents();
        if (over != QMAVTrackCode::None) {
            // The row says what it takes.
            QVERIFY(notice() && notice()->isVisible());
            QCOMPARE(notice()->text(), takes);
        }
    }
    drag.dropAt(pointAt(3));

    // Told, with the notice the other refused drops give, and nothing changed.
    QVERIFY(notice() && notice()->isVisible());
    // The expected text depends on where the hand is: the text for being below the rows, or the
    // refusal text of the row under it.
    QCOMPARE(notice()->text(), over == QMAVTrackCode::None ? QMLaneRefusal::refusedBelowRowsText()
                                                           : QMLaneRefusal::refusedRowText(over));
    // Retried because an offered row is withdrawn after the drop, not during it.
    QTRY_VERIFY(noEmptyTrackOf(kind));
    QCOMPARE(projectBytes(), before);
    QCOMPARE(manager().edits().editCount(), edits);
    QVERIFY(!manager().projectChange());
    // On failure, the faults the view reports are joined one per line into the message.
    QVERIFY2(m_window->trackView()->consistencyFaults().isEmpty(),
             qPrintable(m_window->trackView()->consistencyFaults().join('\n')));
    // The notice of a drop goes by itself.
    setDispatchTimeScale(0.01);
    QTRY_VERIFY(!notice()->isVisible());
}

void tst_RefusalsInWindow::theRowOfferedForATemplateTakesIt_data()
{
    QTest::addColumn<QMAVTrackCode>("kind");
    QTest::addColumn<QMAVTrackCode>("over");
    QTest::newRow("the first overlay, by way of the main row") << QMAVTrackCode::Overlay << QMAVTrackCode::MainVideo;
    QTest::newRow("the first overlay, by way of the sound row") << QMAVTrackCode::Overlay << QMAVTrackCode::Audio;
    QTest::newRow("the first filter, by way of the picture row") << QMAVTrackCode::Filter << QMAVTrackCode::OverlayPicture;
}

void tst_RefusalsInWindow::theRowOfferedForATemplateTakesIt()
{
    QFETCH(QMAVTrackCode, kind);
    QFETCH(QMAVTrackCode, over);
    QVERIFY(manager().commands().addMedia(m_clip, QMAVTrackCode::MainVideo));
    // The test needs the template's row to be missing at the start, so that the drag has to offer
    // it.
    QVERIFY(!laneOf(kind));
    const int rows = m_window->trackView()->numberOfRowsInTableView();
    const QString placeholder = QMPlistHelper::instance().placeholderPathWithType_sourceIndex(kind, 1);

    WindowDrag drag(m_window, {placeholder});
    drag.moveTo(onRow(over, 200));
    // The row of its kind is offered under the main row, and takes it; the row of another kind does not.
    QTRY_VERIFY(laneOf(kind));
    // Even after the new row appears, the row of another kind still refuses the drag.
    QVERIFY(!drag.moveTo(onRow(over, 203)));
    // Exactly one row is added, and it sits at index 1 of the track lists, right after the first
    // track.
    QCOMPARE(m_window->trackView()->numberOfRowsInTableView(), rows + 1);
    QCOMPARE(manager().tracklists().at(1)->trackCode(), kind);
    const QPoint onOffered = onRow(kind, 206);
    // Over the offered row the drag is accepted, and no notice is shown, or none exists.
    QVERIFY(drag.moveTo(onOffered));
    QVERIFY(!notice() || !notice()->isVisible());
    drag.dropAt(onOffered);

    const QList<QMAVBaseItemPtr> added = clipsOf(kind);
    QCOMPARE(added.size(), 1);
    // The x of 206 is turned into a time using the lane's time scale. One unit either way is
    // allowed for rounding.
    const int64_t expected = QMSnapRules::at600Of(206.0, QMLaneScale::timeScale());
    QVERIFY2(std::abs(added.first()->startTime().value - expected) <= 1,
             qPrintable(QStringLiteral("starts at %1, let go at %2").arg(added.first()->startTime().value).arg(expected)));
    // The item that was just added becomes the selection.
    QCOMPARE(manager().commands().selectedItem(), added.first());
    // The drag's end keeps the row it filled.
    setDispatchTimeScale(0.01);
    QTRY_VERIFY(!notice() || !notice()->isVisible());
    QCOMPARE(clipsOf(kind).size(), 1);
    QCOMPARE(m_window->trackView()->numberOfRowsInTableView(), rows + 1);
    QVERIFY2(m_window->trackView()->consistencyFaults().isEmpty(),
             qPrintable(m_window->trackView()->consistencyFaults().join('\n')));
}

OVRIN_TEST_MAIN(tst_RefusalsInWindow)
#include "tst_RefusalsInWindow.moc"
