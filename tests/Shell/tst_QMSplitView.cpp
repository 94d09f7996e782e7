/*
 * Exercises QMSplitView through its per-pane minimum and maximum sizes, using the constraint
 * queries, programmatic moveDivider calls and real mouse drags on its QMSplitViewHandle. makeSplit
 * builds a split in a 1200×900 shown host, sized so the requested pane sizes plus 4-wide dividers
 * fill it exactly. along reads a pane's extent in the split's direction, so the same checks serve
 * horizontal and vertical splits.
 */
#include "Shell/QMSplitView.h"
#include "Shell/QMSplitViewHandle.h"
#include "TestSupport/TestEnvironment.h"
#include "Controls/DialogTestSupport.h"

#include <numeric>

using namespace DialogTest;

class tst_QMSplitView : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMWindow> m_host;

    // Panes get a zero minimum, so only the split's own constraints limit them. For {500, 500} the
    // total is 1000 + 4 = 1004. setSizes is called after show so it applies to the real geometry.
    QMSplitView *makeSplit(Qt::Orientation orientation, const QList<int> &sizes)
    {
        auto *split = new QMSplitView(orientation, m_host->contextView());
        split->setHandleWidth(4);
        for (int i = 0; i < sizes.size(); ++i) {
            auto *pane = new QWidget;
            pane->setMinimumSize(0, 0);
            split->addWidget(pane);
        }
        const int total = std::accumulate(sizes.begin(), sizes.end(), 0) + 4 * (int(sizes.size()) - 1);
        split->setGeometry(orientation == Qt::Horizontal ? QRect(0, 40, total, 300) : QRect(0, 40, 300, total));
        split->show();
        split->setSizes(sizes);
        return split;
    }

    static int along(const QMSplitView *split, int pane)
    {
        const QRect frame = split->widget(pane)->geometry();
        return split->orientation() == Qt::Horizontal ? frame.width() : frame.height();
    }

private slots:
    void init()
    {
        m_host = shownHost(QSize(1200, 900));
        QVERIFY(m_host);
    }

    void cleanup()
    {
        m_host.reset();
    }

    // Setting a limit at index 1 grows the list to two entries, leaving index 0 without limits.
    // constraintAt past the end (7) yields an entry without limits. Panes do not collapse by
    // default.
    void limitsAreKeptPerPane()
    {
        QMSplitView split;
        QVERIFY(split.subViewContranits().isEmpty());
        split.setMinSize_ofSubviewAtIndex(300, 1);
        QCOMPARE(split.subViewContranits().size(), 2);
        QVERIFY(!split.constraintAt(0).hasSizeContraints());
        QVERIFY(split.constraintAt(1).hasSizeContraints());
        split.setMaxSize_ofSubviewAtIndex(500, 0);
        QVERIFY(split.constraintAt(0).hasSizeContraints());
        QCOMPARE(split.constraintAt(0).maxSize(), 500.0);
        QVERIFY(!split.constraintAt(7).hasSizeContraints());
        QVERIFY(!split.constraintAt(0).canCollapse());
        QVERIFY(!split.childrenCollapsible());
    }

    void dividerStopsAtThePaneMinimums_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<double>("target");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        // Panes of 500 and 500 with a divider of 4; minimums 300 and 400.
        QTest::newRow("within the limits") << int(Qt::Horizontal) << 450.0 << 450 << 550;
        QTest::newRow("below pane 0's minimum") << int(Qt::Horizontal) << 100.0 << 300 << 700;
        QTest::newRow("past pane 1's minimum") << int(Qt::Horizontal) << 900.0 << 600 << 400;
        QTest::newRow("vertical, below pane 0's minimum") << int(Qt::Vertical) << 10.0 << 300 << 700;
        QTest::newRow("vertical, past pane 1's minimum") << int(Qt::Vertical) << 1000.0 << 600 << 400;
    }

    void dividerStopsAtThePaneMinimums()
    {
        QFETCH(int, orientation);
        QFETCH(double, target);
        QFETCH(int, first);
        QFETCH(int, second);
        QMSplitView *split = makeSplit(Qt::Orientation(orientation), {500, 500});
        split->setMinSize_ofSubviewAtIndex(300, 0);
        split->setMinSize_ofSubviewAtIndex(400, 1);
        // Both bounds are the same for every row, whatever the target is.
        QCOMPARE(split->splitView_constrainMinCoordinate_ofSubviewAt(target, 0), 300.0);
        QCOMPARE(split->splitView_constrainMaxCoordinate_ofSubviewAt(target, 0), 600.0);
        split->moveDivider(0, target);
        QCOMPARE(along(split, 0), first);
        QCOMPARE(along(split, 1), second);
    }

    // Pane 1 has no minimum, so the only cap is pane 0's maximum: 900 is limited to 450, and so is
    // a move to 800.
    void aMaximumStopsThePaneGrowing()
    {
        QMSplitView *split = makeSplit(Qt::Horizontal, {300, 700});
        split->setMaxSize_ofSubviewAtIndex(450, 0);
        QCOMPARE(split->splitView_constrainMaxCoordinate_ofSubviewAt(900, 0), 450.0);
        split->moveDivider(0, 800);
        QCOMPARE(along(split, 0), 450);
    }

    // Without a minimum on pane 0, the proposal 37 comes back unchanged. Pane 1's minimum still
    // bounds the far side at 1004 - 4 - 200 = 800, so moving to 990 leaves pane 1 at 200.
    void aPaneWithoutLimitsFollowsTheProposal()
    {
        QMSplitView *split = makeSplit(Qt::Horizontal, {500, 500});
        split->setMinSize_ofSubviewAtIndex(200, 1);
        QCOMPARE(split->splitView_constrainMinCoordinate_ofSubviewAt(37, 0), 37.0);
        split->moveDivider(0, 120);
        QCOMPARE(along(split, 0), 120);
        // The far side still keeps pane 1's minimum.
        split->moveDivider(0, 990);
        QCOMPARE(along(split, 1), 200);
    }

    // Drags start inside the 4-wide handle. 500 - 350 clamps to 300. 300 + 80 gives 380, within
    // limits. 380 + 500 clamps to 600, leaving pane 1 at 400.
    void draggingTheDividerKeepsTheLimits()
    {
        QMSplitView *split = makeSplit(Qt::Horizontal, {500, 500});
        split->setMinSize_ofSubviewAtIndex(300, 0);
        split->setMinSize_ofSubviewAtIndex(400, 1);
        QSplitterHandle *divider = split->handle(1);
        QVERIFY(qobject_cast<QMSplitViewHandle *>(divider));
        WidgetTest::drag(divider, QPoint(2, 150), QPoint(-350, 0));
        QCOMPARE(along(split, 0), 300);
        WidgetTest::drag(divider, QPoint(2, 150), QPoint(80, 0));
        QCOMPARE(along(split, 0), 380);
        WidgetTest::drag(divider, QPoint(2, 150), QPoint(500, 0));
        QCOMPARE(along(split, 1), 400);
    }

    void dividerIsPaintedInItsColour()
    {
        QMSplitView *split = makeSplit(Qt::Horizontal, {200, 200});
        // The setter is spelled setDeviderColor and the getter dividerColor. The colour is
        // expected on the rendered handle itself.
        split->setDeviderColor(QColor(40, 40, 40));
        QCOMPARE(split->dividerColor(), QColor(40, 40, 40));
        const QImage picture = WidgetTest::renderAlone(*split->handle(1));
        QCOMPARE(picture.pixelColor(1, 10), QColor(40, 40, 40));
    }
};

OVRIN_TEST_MAIN(tst_QMSplitView)
#include "tst_QMSplitView.moc"
