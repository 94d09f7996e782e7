// The timeline's move surface and its scroll views: what each reports, when,
// and with which positions.

#include "TestSupport/LogLines.h"
#include "TestSupport/TestEnvironment.h"
#include "Timeline/QMClipScrollView.h"
#include "Timeline/QMClipScrollViewDelegate.h"
#include "Timeline/QMTrackMoveView.h"
#include "Timeline/QMTrackScrollView.h"
#include "Timeline/QMTrackScrollViewDelegate.h"

#include <QScrollBar>
#include <QtTest>

namespace {

// What the surface signals, in order.
struct MoveReports
{
    // Signal names in arrival order: "drag" for each reported move, "end" for the release that
    // closes a drag, "over" when tracking stops; drag and end also add their point.
    QStringList order;
    QList<QPointF> points;
    explicit MoveReports(QMTrackMoveView *surface)
    {
        QObject::connect(surface, &QMTrackMoveView::trackMovedViewDrag_WithDragPoint, [this](const QPointF &p) {
            order << QStringLiteral("drag");
            points << p;
        });
        QObject::connect(surface, &QMTrackMoveView::trackMovedViewDragEnd_WithDragPoint, [this](const QPointF &p) {
            order << QStringLiteral("end");
            points << p;
        });
        QObject::connect(surface, &QMTrackMoveView::trackMovedViewTrackingEnded,
                         [this] { order << QStringLiteral("over"); });
    }
};

// One object serves both delegate roles: wheelEnds counts what the track scroll view reports for
// wheel gestures, points collects the clip view's scroll positions.
struct ScrollReports : QMTrackScrollViewDelegate, QMClipScrollViewDelegate
{
    int wheelEnds = 0;
    QList<QPointF> points;
    QList<int> barValueAtReport;
    QScrollBar *bar = nullptr;
    void videoTrackScrollViewWithScrollWheel() override { ++wheelEnds; }
    void clipScrollView_scrollToPoint(QMClipScrollView *, const QPointF &point) override
    {
        points << point;
        // Reading the bar at report time shows whether the scroll had already happened; −1 marks a
        // report with no bar set.
        barValueAtReport << (bar ? bar->value() : -1);
    }
};

// A scroll view of 200 × 100 over content of 1000 × 400, shown.
struct ShownScroll
{
    QMTrackScrollView scroll;
    // Handed to scroll by setWidget in the constructor.
    QWidget *content = new QWidget;
    ShownScroll()
    {
        scroll.resize(200, 100);
        content->resize(1000, 400);
        scroll.setWidget(content);
        scroll.show();
    }
};

// Same as sendMouse in the ruler tests: local point plus its screen position, delivered at once by
// sendEvent.
void mouse(QWidget *target, QEvent::Type type, const QPoint &local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

class tst_QMTrackMoveView : public QObject
{
    Q_OBJECT
private slots:
    void reportsTheHeldPressOfTheTrackedWidget_data();
    void reportsTheHeldPressOfTheTrackedWidget();
    void neverTakesAPressItself();
    void aTrackedWidgetThatGoesAwayEndsTheTracking();
    void everyScrollReachesTheClipViewAfterItTookPlace();
    void onlyTheEndOfAWheelGestureIsReported();
};

void tst_QMTrackMoveView::reportsTheHeldPressOfTheTrackedWidget_data()
{
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<QStringList>("reports");
    QTest::newRow("press and release without a move") << QList<QPoint>{} << QStringList{"over"};
    QTest::newRow("one move") << QList<QPoint>{{30, 5}} << QStringList{"drag", "end", "over"};
    QTest::newRow("three moves") << QList<QPoint>{{12, 5}, {20, 5}, {3, 5}}
                                 << QStringList{"drag", "drag", "drag", "end", "over"};
}

// No press is sent: track(clip) begins the tracking as if the press were held, and only moves and
// the release follow, on the clip's child.
void tst_QMTrackMoveView::reportsTheHeldPressOfTheTrackedWidget()
{
    QFETCH(QList<QPoint>, moves);
    QFETCH(QStringList, reports);
    QWidget window;
    window.resize(300, 100);
    auto *clip = new QWidget(&window);
    clip->setGeometry(10, 10, 100, 40);
    auto *grip = new QWidget(clip); // the clip's grab area, where the press lands
    grip->setGeometry(0, 0, 100, 40);
    auto *surface = new QMTrackMoveView(&window);
    // The surface covers the whole window, above the clip.
    surface->setGeometry(window.rect());
    MoveReports delegate(surface);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString log = LogLines::openEmptyLog(QStringLiteral("move-surface"));

    surface->track(clip);
    for (const QPoint &p : moves)
        mouse(grip, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    // A move without the button, and one over another widget, are no drag.
    mouse(grip, QEvent::MouseMove, QPoint(50, 5), Qt::NoButton, Qt::NoButton);
    mouse(&window, QEvent::MouseMove, QPoint(200, 80), Qt::NoButton, Qt::LeftButton);
    // isDrag is expected true only when a move with the left button over the clip's child was
    // reported.
    QCOMPARE(surface->isDrag(), !moves.isEmpty());
    mouse(grip, QEvent::MouseButtonRelease, QPoint(7, 5), Qt::LeftButton, Qt::NoButton);

    QCOMPARE(delegate.order, reports);
    // Positions on the screen, the release's last.
    for (int i = 0; i < moves.size(); ++i)
        QCOMPARE(delegate.points.at(i), QPointF(grip->mapToGlobal(moves.at(i))));
    if (!moves.isEmpty())
        QCOMPARE(delegate.points.last(), QPointF(grip->mapToGlobal(QPoint(7, 5))));
    // Each reported drag event is logged as a drag in progress, and nothing else is.
    QCOMPARE(LogLines::messages(log), QStringList(moves.size(), QStringLiteral("拖拽中")));
    // The release clears both the drag and the tracked widget, so the later move has nothing to
    // report.
    QVERIFY(!surface->isDrag());
    QVERIFY(!surface->trackedWidget());
    // After the release nothing more is reported.
    mouse(grip, QEvent::MouseMove, QPoint(60, 5), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(delegate.order, reports);
}

void tst_QMTrackMoveView::neverTakesAPressItself()
{
    QWidget window;
    window.resize(200, 100);
    auto *below = new QWidget(&window);
    below->setGeometry(window.rect());
    auto *surface = new QMTrackMoveView(&window);
    surface->setGeometry(window.rect());
    // Raised above below and covering it, yet childAt still finds below, so presses there pass
    // through the surface.
    surface->raise();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.childAt(50, 50), below);
}

// The clip is deleted while tracked; the next move ends the tracking with "over" alone, with no
// drag or end.
void tst_QMTrackMoveView::aTrackedWidgetThatGoesAwayEndsTheTracking()
{
    QWidget window;
    auto *clip = new QWidget(&window);
    auto *surface = new QMTrackMoveView(&window);
    MoveReports delegate(surface);
    surface->track(clip);
    delete clip;
    mouse(&window, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(delegate.order, QStringList{"over"});
    QVERIFY(!surface->trackedWidget());
}

void tst_QMTrackMoveView::everyScrollReachesTheClipViewAfterItTookPlace()
{
    ShownScroll shown;
    QMTrackScrollView &scroll = shown.scroll;
    QWidget *content = shown.content;
    ScrollReports delegate;
    delegate.bar = scroll.horizontalScrollBar();
    scroll.clipView()->setDelegate(&delegate);
    QVERIFY(QTest::qWaitForWindowExposed(&scroll));
    // The clip view is the scroll view's viewport, so its scroll point follows the scroll bars.
    QCOMPARE(scroll.viewport(), scroll.clipView());

    // By the program, sideways and up and down.
    scroll.horizontalScrollBar()->setValue(150);
    // Setting the bar in code reports (150, 0), with the bar already at 150 and the content
    // already at x −150 when the report arrives.
    QCOMPARE(delegate.points.last(), QPointF(150, 0));
    QCOMPARE(delegate.barValueAtReport.last(), 150);
    QCOMPARE(content->x(), -150);
    scroll.verticalScrollBar()->setValue(40);
    QCOMPARE(delegate.points.last(), QPointF(150, 40));
    QCOMPARE(scroll.clipView()->scrollPoint(), QPointF(150, 40));
    // By the user: a wheel turn.
    const int reports = delegate.points.size();
    // An angle delta of (0, −120) is one wheel notch downward; it must raise the vertical value
    // and bring exactly one report matching it.
    QWheelEvent wheel(QPointF(50, 50), scroll.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(scroll.viewport(), &wheel);
    QCOMPARE(delegate.points.size(), reports + 1);
    QCOMPARE(delegate.points.last().y(), double(scroll.verticalScrollBar()->value()));
    QVERIFY(delegate.points.last().y() > 40);
    // At the end it stops there: no report of a scroll that did not happen.
    scroll.horizontalScrollBar()->setValue(scroll.horizontalScrollBar()->maximum());
    const int atEnd = delegate.points.size();
    // Past the maximum the bar stays at its limit, its value does not change, and no report
    // follows.
    scroll.horizontalScrollBar()->setValue(scroll.horizontalScrollBar()->maximum() + 500);
    QCOMPARE(delegate.points.size(), atEnd);
}

// Only a wheel event in the ScrollEnd phase counts; begin, update, momentum and no phase all pass
// without a report.
void tst_QMTrackMoveView::onlyTheEndOfAWheelGestureIsReported()
{
    ShownScroll shown;
    QMTrackScrollView &scroll = shown.scroll;
    ScrollReports delegate;
    scroll.setDelegate(&delegate);
    QVERIFY(QTest::qWaitForWindowExposed(&scroll));
    const auto send = [&](Qt::ScrollPhase phase) {
        QWheelEvent wheel(QPointF(50, 50), scroll.mapToGlobal(QPointF(50, 50)), QPoint(0, -10), QPoint(0, -30),
                          Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(scroll.viewport(), &wheel);
    };
    for (Qt::ScrollPhase phase : {Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollUpdate, Qt::ScrollMomentum,
                                  Qt::NoScrollPhase})
        send(phase);
    QCOMPARE(delegate.wheelEnds, 0);
    send(Qt::ScrollEnd);
    QCOMPARE(delegate.wheelEnds, 1);
}

OVRIN_TEST_MAIN(tst_QMTrackMoveView)
#include "tst_QMTrackMoveView.moc"
