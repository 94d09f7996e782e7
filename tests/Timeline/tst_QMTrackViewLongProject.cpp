#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Lanes/QMLaneCells.h"
#include "Lanes/QMVideoTrackPreviewView.h"
#include "Platform/Dispatch.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/TestEnvironment.h"
#include "Timeline/Project/QMTimelineEdits.h"
#include "Timeline/Project/QMTimelineGeometry.h"
#include "Timeline/Project/QMTrackManager.h"
#include "Timeline/QMTrackView.h"
#include "Utils/Controls/QMDrawFieldView.h"

#include <QFileInfo>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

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

private:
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
    setDispatchTimeScale(0.001);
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
    QTRY_VERIFY(std::abs(m_view->timeScale() - QMTimelineGeometry::kStartTimeScale) > 1e-9);
    m_view->setTimeScale(0.5);
    m_view->reloadData();
}

void TestTrackViewLongProject::cleanup()
{
    delete m_view;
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
    const auto inSight = [&](const QMVideoTrackPreviewView *view) {
        const double left = across->value() - QMTimelineGeometry::kHeaderWidth;
        return view->frame().x() + view->frame().width() >= left
               && view->frame().x() <= left + m_view->scrollView()->viewport()->width();
    };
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
        QVERIFY2(shown > 5 && waiting > 5, qPrintable(QStringLiteral("%1: %2 shown, %3 waiting").arg(where).arg(shown).arg(waiting)));
    };
    check("at the start");

    // Scrolled to the middle: the views that come into sight are shown whole.
    across->setValue(across->maximum() / 2);
    QTRY_VERIFY(std::none_of(clipViews().cbegin(), clipViews().cend(), [&](const QMVideoTrackPreviewView *view) {
        return inSight(view) && view->isHidden();
    }));
    check("in the middle");
    QVERIFY2(m_view->consistencyFaults().isEmpty(), qPrintable(m_view->consistencyFaults().join('\n')));

    // An edit far out of sight moves the waiting views without showing them.
    const QMAVBaseItemPtr last = manager().tracklists().at(0)->trackItems().last();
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

OVRIN_TEST_MAIN(TestTrackViewLongProject)
#include "tst_QMTrackViewLongProject.moc"
