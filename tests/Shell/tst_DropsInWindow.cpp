// Drops onto the rows as a user makes them in the main window: hovered over
// the row first, then let go. A clip lands where its preview stood, and a
// library tile dragged onto a row goes where the tile's "+" puts it.

#include "ClipWindowSteps.h"
#include "FakeShellPrompts.h"
#include "ShellFixtures.h"
#include "WindowDrag.h"

#include "Library/GVGridView.h"
#include "Library/GVGridViewItem.h"
#include "Library/QMMediaLibraryView.h"
#include "Lanes/QMBasicTrackTableCellView.h"
#include "Lanes/QMClipLaneView.h"
#include "Lanes/QMLaneScale.h"
#include "Model/QMDatabaseUtil.h"
#include "Model/QMReAudioEntity.h"
#include "Model/QMReImageEntity.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/ProjectAccess.h"
#include "Project/QMClipFactory.h"
#include "Project/QMSnapRules.h"
#include "Project/QMTimelineEdits.h"
#include "Timeline/QMTrackView.h"
#include "Utils/AppSettings.h"

#include <QCursor>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace ShellFixtures;
using namespace ClipWindowSteps;
using ShellSteps::WindowDrag;

namespace DropSteps {

/** The tracks of @p code, top row first. */
QList<QMTrackModelPtr> tracksOf(QMAVTrackCode code)
{
    QList<QMTrackModelPtr> tracks;
    for (const QMTrackModelPtr &track : manager().tracklists())
        if (track->trackCode() == code)
            tracks.append(track);
    return tracks;
}

} // namespace DropSteps

// Each test starts from a reset program, a cleared media database and a freshly shown editing
// window, and cleanup deletes that window again, so no clip, row or library record carries over
// from one test to the next.
class tst_DropsInWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aSoundLetGoBehindAClipThatEndsBetweenUnitsJoinsItsRow();
    void aLibraryTileGoesOntoTheRowItsAddPutsItOn_data();
    void aLibraryTileGoesOntoTheRowItsAddPutsItOn();

private:
    QMBasicTrackTableCellView *laneOf(QMAVTrackCode code) const;
    QPoint inWindow(QWidget *lane, double x) const;
    QLabel *notice() const { return m_window->trackView()->noticeLabel(); }
    /** What the timeline's notice says while it shows; empty when none shows. */
    QString shownNotice() const { return notice() && notice()->isVisible() ? notice()->text() : QString(); }

    std::unique_ptr<FakeShellPrompts> m_prompts;
    // Holds the generated media files for the whole class; initTestCase writes them once and every
    // test reads the same paths.
    QTemporaryDir m_media;
    QString m_first;
    QString m_second;
    QPointer<QMMainWindow> m_window;
};

void tst_DropsInWindow::initTestCase()
{
    QVERIFY(m_media.isValid());
    // The first tone lasts 2.0 s, which the first test relies on as exactly 1200 units of 1/600 s.
    m_first = MediaFixtures::tone(m_media.path(), QStringLiteral("first.wav"), 2.0);
    m_second = MediaFixtures::tone(m_media.path(), QStringLiteral("second.wav"), 1.0, 660);
    QVERIFY(!m_first.isEmpty() && !m_second.isEmpty());
}

void tst_DropsInWindow::init()
{
    resetProgram();
    // Removing the database file and resetting the helper leaves the library empty, so the record
    // a test inserts is the only one and becomes the tile at index 0.
    QFile::remove(QMDatabaseUtil::instance().databasePath());
    QMDatabaseUtil::resetForTests();
    AppSettings::SetAppLanguage(QStringLiteral("en"));
    m_prompts = std::make_unique<FakeShellPrompts>();
    m_window = showEditingWindow();
    QVERIFY(m_window);
    // Parks the real pointer 50 points above and left of the window's origin, so only the test's
    // synthetic drag positions are over the lanes.
    QCursor::setPos(m_window->mapToGlobal(QPoint(-50, -50)));
}

void tst_DropsInWindow::cleanup()
{
    // The QPointer is null if the window is already gone, and deleting null does nothing; the
    // window goes before the program is reset.
    delete m_window;
    m_prompts.reset();
    resetProgram();
    QMDatabaseUtil::resetForTests();
}

// Walks the timeline's rows from the top and returns the first lane whose track type converts to
// @p code; null when no row shows that code, which callers catch with QVERIFY.
QMBasicTrackTableCellView *tst_DropsInWindow::laneOf(QMAVTrackCode code) const
{
    QMTrackView *timeline = m_window->trackView();
    for (int row = 0; row < timeline->numberOfRowsInTableView(); ++row) {
        auto *lane = qobject_cast<QMBasicTrackTableCellView *>(timeline->laneViewAtRow(row));
        if (lane && trackCodeFromValue(lane->trackType()) == code)
            return lane;
    }
    return nullptr;
}

QPoint tst_DropsInWindow::inWindow(QWidget *lane, double x) const
{
    // Floors x to a whole point and takes the lane's vertical middle, then maps that point into
    // the window's coordinates, the frame WindowDrag moves and drops are given in.
    return lane->mapTo(m_window.data(), QPoint(int(std::floor(x)), lane->height() / 2));
}

void tst_DropsInWindow::aSoundLetGoBehindAClipThatEndsBetweenUnitsJoinsItsRow()
{
    // A first clip whose end, shown in points, reads back as an engine time
    // a unit short of that end: the lane's points and the engine's 1/600 s
    // do not convert exactly both ways.
    const double scale = QMLaneScale::timeScale();
    const int64_t length = 1200; // the first tone's 2 s
    int64_t start = -1;
    // Tries each start from 1 to 599 units and stops at the first whose right edge, summed from
    // separately converted start and length, reads back below start plus length. If, say,
    // candidate 7 read back as 1206 rather than 1207, start would become 7 and the loop would end
    // there.
    for (int64_t candidate = 1; candidate < 600 && start < 0; ++candidate) {
        const double right = QMLaneScale::secondsToPoints(candidate / 600.0) + QMLaneScale::secondsToPoints(length / 600.0);
        if (QMSnapRules::at600Of(right, scale) < candidate + length)
            start = candidate;
    }
    // Fails the test when no start in that range reads back short at the current zoom.
    QVERIFY2(start > 0, "no start whose clip end reads back short at this zoom");
    const QMAVBaseItemPtr first = QMClipFactory::makeMediaItem(m_first, QMAVTrackCode::Audio);
    QVERIFY(first);
    // The clip made from the first tone must last exactly 1200 units, or the search above was made
    // for the wrong length.
    QCOMPARE(QMSnapRules::at600Of(first->timeRange().duration), length);
    QVERIFY(edits().placeAt(first, CMTimeMake(start, 600)));
    QMBasicTrackView *shownFirst = shownClip(m_window, first);
    QVERIFY(shownFirst);
    QMBasicTrackTableCellView *lane = laneOf(QMAVTrackCode::Audio);
    QVERIFY(lane);
    const QList<QMTrackModelPtr> soundRows = DropSteps::tracksOf(QMAVTrackCode::Audio);
    // Exactly one sound row exists before the drop; the count is compared again afterwards to show
    // no row was added.
    QCOMPARE(soundRows.size(), 1);

    // Hovered over the clip's right half, moving a little as a hand does: the preview stands at its end.
    const QRectF frame = shownFirst->frame();
    WindowDrag drag(m_window, QStringList{m_second});
    // Three quarters across the first clip, in its right half; the three moves step one point
    // right from there and each must be accepted by the window.
    const double over = frame.x() + frame.width() * 0.75;
    for (int step = 0; step < 3; ++step)
        QVERIFY2(drag.moveTo(inWindow(lane, over + step)), qPrintable(QStringLiteral("refused at step %1").arg(step)));
    auto *freeLane = qobject_cast<QMClipLaneView *>(lane);
    QVERIFY(freeLane);
    QMBasicTrackView *preview = freeLane->dragView();
    QVERIFY(preview);
    // The preview's left edge equals the first clip's right edge exactly, not the pointer's
    // position, so it stands at the clip's end.
    QCOMPARE(preview->frame().x(), frame.x() + frame.width());
    // Released at the last hovered point, two points right of where hovering began.
    drag.dropAt(inWindow(lane, over + 2));

    // It starts where the first ends, in the same row: no row was added for it.
    QList<QMAVBaseItemPtr> sounds = itemsOf(QMAVTrackCode::Audio);
    QCOMPARE(sounds.size(), 2);
    // Taking the first clip out leaves only the dropped one; the size check above keeps first()
    // valid.
    sounds.removeAll(first);
    const QMAVBaseItemPtr dropped = sounds.first();
    // The dropped clip starts at the full start plus length, not at the shorter value the clip's
    // end reads back as.
    QCOMPARE(QMSnapRules::at600Of(dropped->startTime()), start + length);
    QCOMPARE(DropSteps::tracksOf(QMAVTrackCode::Audio).size(), 1);
    // The row object captured before the drop holds the new clip, so the clip joined the existing
    // row.
    QVERIFY(soundRows.first()->trackItems().contains(dropped));
    QCOMPARE(manager().commands().selectedItem(), dropped);
    VERIFY_CLIPS_CONSISTENT(m_window->trackView());
}

void tst_DropsInWindow::aLibraryTileGoesOntoTheRowItsAddPutsItOn_data()
{
    // Each row gives the file name to make and the row to drop it on; the same APNG name appears
    // twice to reach two different rows.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QMAVTrackCode>("row");
    QTest::newRow("an M4A tile onto the sound row") << QStringLiteral("voice.m4a") << QMAVTrackCode::Audio;
    QTest::newRow("a CAF tile onto the sound row") << QStringLiteral("voice.caf") << QMAVTrackCode::Audio;
    QTest::newRow("an APNG tile onto the picture row") << QStringLiteral("blink.apng") << QMAVTrackCode::OverlayPicture;
    QTest::newRow("an APNG tile onto the main row") << QStringLiteral("blink.apng") << QMAVTrackCode::MainVideo;
}

void tst_DropsInWindow::aLibraryTileGoesOntoTheRowItsAddPutsItOn()
{
    QFETCH(QString, name);
    QFETCH(QMAVTrackCode, row);
    // The extension picks the media: an .apng becomes an animated picture of red and blue frames,
    // anything else a 1.5 s tone.
    const bool picture = name.endsWith(QLatin1String(".apng"));
    const QString path = picture ? MediaFixtures::animatedPng(m_media.path(), name, Qt::red, Qt::blue)
                                 : MediaFixtures::tone(m_media.path(), name, 1.5);
    QVERIFY(!path.isEmpty());
    // The file as the library keeps it, shown as a tile of the window's library.
    const QUrl url = QUrl::fromLocalFile(path);
    // The record's type follows the same choice, an image entity for pictures and an audio entity
    // otherwise.
    const QMResourceEntityPtr record = picture ? QMResourceEntityPtr(QMReImageEntity::initWithFileUrl(url))
                                               : QMResourceEntityPtr(QMReAudioEntity::initWithFileUrl(url));
    QVERIFY(record);
    QVERIFY(QMDatabaseUtil::instance().insertResource(record));
    QMMediaLibraryView *library = m_window->mediaLibraryView();
    // The library reloads from the database so the inserted record shows; the tile is placed
    // later, so its presence at index 0 is polled until it appears or the wait runs out.
    library->reloadRecords();
    GVGridView *grid = library->gridView();
    QTRY_VERIFY(grid->placedItemAtIndex(0) != nullptr);
    GVGridViewItem *tile = grid->placedItemAtIndex(0);
    QCOMPARE(tile->resourceModel()->filePath(), path);
    // With the tile selected, the grid's drag payload must carry exactly this one file's URL.
    grid->selectItem(tile);
    const GVGridDrag::Payload payload = grid->dragPayload();
    QCOMPARE(payload.urls, QList<QUrl>{url});

    QMBasicTrackTableCellView *lane = laneOf(row);
    QVERIFY(lane);
    const qsizetype before = itemsOf(row).size();
    // What the tile carries, as the window receives it.
    QStringList carried;
    for (const QUrl &each : payload.urls)
        carried.append(each.toLocalFile());
    WindowDrag drag(m_window, carried);
    // Hovers at x 40, 43 and 46 in the lane; after each move no notice may show, and any notice
    // text shown becomes the failure message.
    for (int step = 0; step < 3; ++step) {
        QVERIFY2(drag.moveTo(inWindow(lane, 40 + 3 * step)), qPrintable(QStringLiteral("refused at step %1").arg(step)));
        QVERIFY2(shownNotice().isEmpty(), qPrintable(shownNotice()));
    }
    // Released at 46, the last hovered point, and again no notice may show afterwards.
    drag.dropAt(inWindow(lane, 46));
    QVERIFY2(shownNotice().isEmpty(), qPrintable(shownNotice()));
    const QList<QMAVBaseItemPtr> clips = itemsOf(row);
    // The row gains exactly one clip, and the clip listed last must come from the tile's URL.
    QCOMPARE(clips.size(), before + 1);
    QCOMPARE(clips.last()->assetUrl(), url);
    VERIFY_CLIPS_CONSISTENT(m_window->trackView());
}

OVRIN_TEST_MAIN(tst_DropsInWindow)
#include "tst_DropsInWindow.moc"
