/*
 * Checks how a timeline far wider than its view builds its clip views, with 150 two-second video
 * clips on the main track at half a second a tick. init resets the shared builder and track
 * manager, places the clips, shows a view, waits for it to settle, and sets the scale; cleanup
 * deletes the view and resets in reverse order. The first test scrolls from the start to the
 * middle and then to the end, and checks that views come into sight shown and loaded while those
 * far away stay hidden and unloaded. The second test replaces the tracks with the main one plus a
 * track of 150 filters, drags the first filter out and back, then scrolls far ahead and checks
 * each filter view's lane, geometry and title layout.
 */
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Lanes/QMClipLabel.h"
#include "Lanes/QMDragView.h"
#include "Lanes/QMLaneCells.h"
#include "Lanes/QMVideoTrackPreviewView.h"
#include "Lanes/QMWatermarkTrackView.h"
#include "Platform/Dispatch.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTrackView.h"
#include "Controls/QMDrawFieldView.h"

#include <QFileInfo>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

/**
 * A timeline far longer than its view: the clip views in sight are built
 * whole, those out of sight only hold their items until they come into sight.
 */
class TestTrackViewLongProject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void viewsOutOfSightWaitUntilTheyComeIntoSight();
    void viewsHandedOverOutOfSightAreLaidOutWhenTheyComeIntoSight();

private:
    // A view is counted only while it holds a track item; a view without one is left out.
    QList<QMVideoTrackPreviewView *> clipViews() const
    {
        QList<QMVideoTrackPreviewView *> views;
        for (QMVideoTrackPreviewView *view : m_view->findChildren<QMVideoTrackPreviewView *>())
            if (view->trackItem())
                views << view;
        return views;
    }

    QTemporaryDir m_dir;
    QString m_video;
    QPointer<QMTrackView> m_view;
};

void TestTrackViewLongProject::initTestCase()
{
    m_video = MediaFixtures::solidVideo(m_dir.path(), QStringLiteral("two.mp4"), Qt::darkGreen, 2.0, QSize(64, 36));
    QVERIFY(!m_video.isEmpty());
}

void TestTrackViewLongProject::init()
{
    // Sets the dispatch time scale to 0.001 for the test; cleanup sets it back to 1.0.
    setDispatchTimeScale(0.001);
    // Both shared objects are reset so each test starts from an empty project.
    QMAVBuilder::resetSharedInstanceForTests();
    QMTrackManager::resetForTests();
    manager().reloadData();
    // 150 clips of 2 s: at half a second a tick, 7,200 points of lane.
    for (int i = 0; i < 150; ++i)
        QVERIFY(edits().placeMain(
            QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_video), CMTimeMake(i * 1200, 600))));
    m_view = loadForNib<QMTrackView>(nullptr);
    m_view->resize(900, 300);
    QMLaneCells::installInto(m_view);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    // Waits until the view has moved its time scale off the starting value on its own, and only
    // then sets 0.5.
    QTRY_VERIFY(std::abs(m_view->timeScale() - QMTimelineGeometry::kStartTimeScale) > 1e-9);
    // At 0.5, pointsPerSecond is 12 / 0.5 = 24, so a 2 s clip is 48 points wide and the lane is
    // 300 s × 24 = 7,200 points.
    m_view->setTimeScale(0.5);
    m_view->reloadData();
}

void TestTrackViewLongProject::cleanup()
{
    delete m_view;
    // Runs pending deferred deletions, so objects freed with deleteLater are gone before the
    // manager and builder are reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    setDispatchTimeScale(1.0);
}

void TestTrackViewLongProject::viewsOutOfSightWaitUntilTheyComeIntoSight()
{
    // A view for every clip, as the consistency check wants them.
    QCOMPARE(clipViews().size(), 150);
    QVERIFY2(m_view->consistencyFaults().isEmpty(), qPrintable(m_view->consistencyFaults().join('\n')));
    const QString name = QFileInfo(m_video).fileName();
    QScrollBar *across = m_view->scrollView()->horizontalScrollBar();
    // Frames are in lane coordinates, so the header width is taken off the scroll value. For
    // example, at value 0 the view is in sight if it overlaps from minus the header width to that
    // point plus the viewport width.
    const auto inSight = [&](const QMVideoTrackPreviewView *view) {
        const double left = across->value() - QMTimelineGeometry::kHeaderWidth;
        return view->frame().x() + view->frame().width() >= left
               && view->frame().x() <= left + m_view->scrollView()->viewport()->width();
    };
    // Only three bands are checked: in sight, more than three viewport widths ahead, and more than
    // three behind. Views between those bands are not checked.
    const auto check = [&](const char *where) {
        int shown = 0;
        int waiting = 0;
        for (const QMVideoTrackPreviewView *view : clipViews()) {
            if (inSight(view)) {
                // In sight: shown whole, with its name and its film strip asked for.
                QVERIFY2(view->isVisible(), where);
                QCOMPARE(view->dragTitleLabel()->title(), name);
                QVERIFY2(view->stripLoads() > 0, where);
                ++shown;
            } else if (view->frame().x() > across->value() + 3 * m_view->scrollView()->viewport()->width()) {
                // Far ahead, never in sight: hidden, and nothing of its strip asked for.
                QVERIFY2(view->isHidden(), where);
                QVERIFY2(view->stripLoads() == 0, where);
                ++waiting;
            } else if (view->frame().x() + view->frame().width()
                       < across->value() - 3 * m_view->scrollView()->viewport()->width()) {
                QVERIFY2(view->isHidden(), where); // far behind
            }
        }
        // At least six views must be in each of the first two bands, so that neither band passes
        // empty.
        QVERIFY2(shown > 5 && waiting > 5, qPrintable(QStringLiteral("%1: %2 shown, %3 waiting").arg(where).arg(shown).arg(waiting)));
    };
    check("at the start");

    // Scrolled to the middle: the views that come into sight are shown whole.
    across->setValue(across->maximum() / 2);
    // Polls because the views scrolled into sight may be shown only after setValue returns.
    QTRY_VERIFY(std::none_of(clipViews().cbegin(), clipViews().cend(), [&](const QMVideoTrackPreviewView *view) {
        return inSight(view) && view->isHidden();
    }));
    check("in the middle");
    QVERIFY2(m_view->consistencyFaults().isEmpty(), qPrintable(m_view->consistencyFaults().join('\n')));

    // An edit far out of sight moves the waiting views without showing them.
    const QMAVBaseItemPtr last = manager().tracklists().at(0)->trackItems().last();
    // Clip 140 starts at 280 s (140 × 1200 / 600), which is 6,720 points and far beyond the
    // middle, so the edit lands among views still waiting.
    QVERIFY(edits().trimEnd(manager().tracklists().at(0)->trackItems().at(140), CMTimeMake(281 * 600, 600)));
    QVERIFY2(m_view->consistencyFaults().isEmpty(), qPrintable(m_view->consistencyFaults().join('\n')));
    across->setValue(across->maximum());
    QTRY_VERIFY(std::none_of(clipViews().cbegin(), clipViews().cend(), [&](const QMVideoTrackPreviewView *view) {
        return inSight(view) && view->isHidden();
    }));
    for (const QMVideoTrackPreviewView *view : clipViews())
        if (view->trackItem() == last)
            QVERIFY(view->isVisible() && view->stripLoads() > 0);
}

void TestTrackViewLongProject::viewsHandedOverOutOfSightAreLaidOutWhenTheyComeIntoSight()
{
    // 150 filters of 2 s, half a second apart, in one track beside the main clips.
    QList<QMAVBaseItemPtr> filters;
    for (int i = 0; i < 150; ++i) {
        const auto filter = QMAVFilterItem::initWithTitle_filterType_atTime(QStringLiteral("Filter"), 1,
                                                                            CMTimeMake(i * 1500, 600));
        QVERIFY(filter->setTimeRange(CMTimeRangeMake(CMTimeMake(0, 600), CMTimeMake(1200, 600))));
        filters << filter;
    }
    const QMTrackModelPtr main = manager().tracklists().at(0);
    edits().replaceTracks({main, std::make_shared<QMTrackModel>(QMAVTrackCode::Filter, 1, filters)});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Skips views whose parent lane is hidden, so that each item maps to the one view in a shown
    // lane.
    const auto viewOf = [&](const QMAVBaseItemPtr &item) -> QMWatermarkTrackView * {
        for (QMWatermarkTrackView *view : m_view->findChildren<QMWatermarkTrackView *>())
            if (view->trackItem() == item && view->parentWidget() && !view->parentWidget()->isHidden())
                return view;
        return nullptr;
    };
    QScrollBar *across = m_view->scrollView()->horizontalScrollBar();
    const QMAVBaseItemPtr far = filters.at(140);
    QTRY_VERIFY(viewOf(filters.first()) && viewOf(filters.first())->isVisible());
    QVERIFY(viewOf(far) && viewOf(far)->isHidden());
    // Remembers the lane that holds the far filter, to check that the drag moves it elsewhere.
    QWidget *laneBefore = viewOf(far)->parentWidget();

    // A drag of the first filter lifts it into a row of its own: the clips left
    // behind go to another lane, those out of sight hidden as they were.
    const int rows = m_view->numberOfRowsInTableView();
    // Presses at (6, 10), then moves 10, 30 and 60 points right in global coordinates, mapped back
    // to the drag view each time.
    QMDragView *grab = viewOf(filters.first())->dragView();
    const QPoint press(6, 10);
    const QPoint start = grab->mapToGlobal(press);
    QTest::mousePress(grab, Qt::LeftButton, Qt::NoModifier, press);
    for (int dx : {10, 30, 60})
        QTest::mouseMove(grab, grab->mapFromGlobal(start + QPoint(dx, 0)));
    QCOMPARE(m_view->numberOfRowsInTableView(), rows + 1);
    QVERIFY(viewOf(far) && viewOf(far)->isHidden());
    QVERIFY2(viewOf(far)->parentWidget() != laneBefore, "the clips left behind stayed in their lane");
    // Releases at the starting point, so the filter goes back and the extra row goes away.
    QTest::mouseRelease(grab, Qt::LeftButton, Qt::NoModifier, grab->mapFromGlobal(start));
    QCOMPARE(m_view->numberOfRowsInTableView(), rows);
    QVERIFY2(m_view->consistencyFaults().isEmpty(), qPrintable(m_view->consistencyFaults().join('\n')));

    // Scrolled to them, they are shown where their items lie, laid out for their size.
    const double pointsPerSecond = 12.0 / m_view->timeScale();
    // Filter 140 starts at 140 × 1500 / 600 = 350 s, so the scroll value becomes 8,400.
    across->setValue(int(std::lround(CMTimeGetSeconds(far->startTime()) * pointsPerSecond)));
    QTRY_VERIFY(viewOf(far) && viewOf(far)->isVisible());
    int checked = 0;
    for (const QMAVBaseItemPtr &item : filters) {
        QMWatermarkTrackView *view = viewOf(item);
        QVERIFY(view);
        if (view->isHidden())
            continue;
        // The expected parent is the lane shown at the row of the item's track.
        QWidget *lane = m_view->laneViewAtRow(int(edits().rowOf(edits().trackOf(item))));
        QCOMPARE(view->parentWidget(), lane);
        const double x = CMTimeGetSeconds(item->startTime()) * pointsPerSecond;
        const double w = CMTimeGetSeconds(item->timeRange().duration) * pointsPerSecond;
        // The view spans whole points from floor(x) to ceil(x + w). For example, filter 140 has x
        // = 8,400 and w = 48, giving QRect(8400, 0, 48, lane height).
        const int left = int(std::floor(x));
        QCOMPARE(view->geometry(), QRect(left, 0, int(std::ceil(x + w)) - left, lane->height()));
        QCOMPARE(view->dragView()->geometry(), view->rect());
        QCOMPARE(view->dragTitleLabel()->title(), QMClipLabel::text(*item));
        const QRect title = view->dragTitleLabel()->geometry();
        QCOMPARE(title.left(), int(view->titleLeft()));
        // The title runs from titleLeft to 4 points short of the right edge, and its width is
        // never below 0.
        QCOMPARE(title.width(), std::max(0, view->width() - int(view->titleLeft()) - 4));
        QVERIFY(title.bottom() < view->height());
        ++checked;
    }
    QVERIFY2(checked > 5, qPrintable(QStringLiteral("%1 filters in sight").arg(checked)));
    QVERIFY2(m_view->consistencyFaults().isEmpty(), qPrintable(m_view->consistencyFaults().join('\n')));
}

OVRIN_TEST_MAIN(TestTrackViewLongProject)
#include "tst_QMTrackViewLongProject.moc"
