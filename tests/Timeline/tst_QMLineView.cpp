// The two further tick drawers: the tick strip and the tick layer, their
// ticks and labels, and how the ruler and the timeline keep them current.

#include "TestSupport/TestEnvironment.h"
#include "Timeline/QMLineLayer.h"
#include "Timeline/QMLineView.h"
#include "Timeline/QMTimeLineView.h"
#include "Timeline/QMTrackView.h"
#include "Project/QMTrackManager.h"
#include "Engine/AVEditor/QMAVBuilder.h"

#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QtTest>

// Qt Test runs each private slot as a test function and runs cleanup after each one. stripTicks
// runs once per row of stripTicks_data.
class tst_QMLineView : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void stripTicks_data();
    void stripTicks();
    void stripDrawsItsTicksWhereverItIsRepainted();
    void layerDrawsTicksAndMakesItsLabelsAnew();
    void rulerKeepsItsStripAndLayerCurrent();
    void timelineStripFollowsTheZoomAndTheWidth();
};

// Resets the project and the shared builder, so the timeline test's reloaded project does not
// carry over into the next function.
void tst_QMLineView::cleanup()
{
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
}

// The tick count is the whole number of 12-pixel steps past the 64-pixel start, e.g. (201 − 64) /
// 12 = 11.4, which gives 11 ticks.
void tst_QMLineView::stripTicks_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("lineScale");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("lengths");   // of ticks 0, 1, 5 and 10 (strip lengths)
    QTest::addColumn<QStringList>("labels");   // every fifth tick, in order
    QTest::newRow("eleven ticks and a part") << 64.0 + 12 * 11 + 5 << 1.0 << 11
                                             << QList<int>{15, 10, 8, 15} << QStringList{"00:00:00", "00:00:05", "00:00:10"};
    // Labels come from tick index × scale with the fraction dropped: tick 5 gives 2.25 s and
    // "00:00:02", tick 15 gives 6.75 s and "00:00:06".
    QTest::newRow("start zoom") << 64.0 + 12 * 16 << 0.45 << 16 << QList<int>{15, 10, 8, 15}
                                << QStringList{"00:00:00", "00:00:02", "00:00:04", "00:00:06"};
    // (76 − 64) / 12 = 1, so only tick 0 fits, and it carries a label.
    QTest::newRow("exactly one tick") << 64.0 + 12 << 3.1 << 1 << QList<int>{} << QStringList{"00:00:00"};
    // (70 − 64) / 12 = 0.5, which is less than one step, so there are no ticks.
    QTest::newRow("no room for a tick") << 70.0 << 1.0 << 0 << QList<int>{} << QStringList{};
    QTest::newRow("narrower than the headers") << 30.0 << 1.0 << 0 << QList<int>{} << QStringList{};
}

void tst_QMLineView::stripTicks()
{
    QFETCH(double, width);
    QFETCH(double, lineScale);
    QFETCH(int, count);
    QFETCH(QList<int>, lengths);
    QFETCH(QStringList, labels);
    const QList<QMTimeLineView::Mark> marks = QMLineView::marksForWidth(width, lineScale);
    QCOMPARE(marks.size(), count);
    QStringList shown;
    for (const QMTimeLineView::Mark &mark : marks) {
        // Each tick sits at 64 + 12 × index, and only every fifth index gets a label.
        QCOMPARE(mark.x, 64.0 + 12.0 * double(mark.index));
        QCOMPARE(mark.label.isEmpty(), mark.index % 5 != 0);
        if (!mark.label.isEmpty())
            shown.append(mark.label);
    }
    QCOMPARE(shown, labels);
    if (!lengths.isEmpty()) {
        // On the strip, ticks 0 and 10 are 15 long, tick 5 is 8 long and the others 10. With the
        // layer's two lengths passed in, ticks 0 and 10 become 18 and tick 5 becomes 15.
        QCOMPARE((QList<int>{marks.at(0).length, marks.at(1).length, marks.at(5).length, marks.at(10).length}), lengths);
        // The layer's lengths for the same ticks.
        const QList<QMTimeLineView::Mark> layer =
            QMLineView::marksForWidth(width, lineScale, QMLineLayer::kTenthTickLength, QMLineLayer::kFifthTickLength);
        QCOMPARE((QList<int>{layer.at(0).length, layer.at(1).length, layer.at(5).length, layer.at(10).length}),
                 (QList<int>{18, 10, 15, 18}));
    }
}

void tst_QMLineView::stripDrawsItsTicksWhereverItIsRepainted()
{
    QMLineView strip;
    strip.resize(400, 50);
    strip.setLineScale(1.0);
    // Renders the whole 400 × 50 strip once as the reference for the partial repaint below.
    QImage whole(strip.size(), QImage::Format_RGB32);
    strip.render(&whole);
    const QColor tick = QMTimeLineView::tickColor();
    const QColor background = QMTimeLineView::backgroundColor();
    // Tick 1 (x 76) is 10 long and stands on the base line at the bottom; tick 10 (x 184) is 15 long.
    QCOMPARE(whole.pixelColor(76, 50 - 3), tick);
    QCOMPARE(whole.pixelColor(76, 50 - 2 - 10), tick);
    QCOMPARE(whole.pixelColor(76, 50 - 2 - 11), background);
    QCOMPARE(whole.pixelColor(184, 50 - 2 - 15), tick);
    // x 70 lies between tick 0 (x 64) and tick 1 (x 76), so nothing is drawn there above the base
    // line.
    QCOMPARE(whole.pixelColor(70, 50 - 6), background);
    QCOMPARE(whole.pixelColor(30, 50 - 3), background); // the base line starts at time zero

    // A repaint of a part of the strip draws the same ticks there.
    QImage part(QSize(60, 50), QImage::Format_RGB32);
    // Renders only x 160 to 220 into a 60-wide image, so strip x 184 lands at image x 24. Equal
    // columns show the ticks are placed by strip position, not by the repainted rectangle.
    strip.render(&part, QPoint(), QRegion(160, 0, 60, 50));
    for (int y = 0; y < 50; ++y)
        QCOMPARE(part.pixelColor(184 - 160, y), whole.pixelColor(184, y));
}

void tst_QMLineView::layerDrawsTicksAndMakesItsLabelsAnew()
{
    QMLineLayer layer;
    // A width of 208 holds ticks 0 to 11, so the labelled ticks are 0, 5 and 10 at x 64, 124 and
    // 184.
    layer.setBounds(QRectF(0, 0, 64 + 12 * 12, 35));
    layer.setLineScale(0.45);
    layer.setNeedsDisplay();
    QImage image(208, 35, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        layer.drawInContext(painter);
    }
    // Drawing clears the flag that setNeedsDisplay raised.
    QVERIFY(!layer.needsDisplay());
    QStringList texts;
    QList<double> xs;
    for (const QMLineLayer::TextLayer &text : layer.subTextLayers()) {
        texts.append(text.text);
        xs.append(text.position.x());
        QCOMPARE(text.position.y(), 35.0 - 10.0);
        QVERIFY(text.bounds.width() > 0 && text.bounds.height() > 0);
    }
    QCOMPARE(texts, (QStringList{"00:00:00", "00:00:02", "00:00:04"}));
    // The labels are 0, 2.25 and 4.5 s with the fraction dropped.
    QCOMPARE(xs, (QList<double>{64, 124, 184}));
    // Ticks hang from the base line near the top: tick 1 is 10 long.
    QCOMPARE(image.pixelColor(100, 34).rgb(), QMLineLayer::fillColor().rgb());
    // Tick 1 is drawn at y 7 but not at y 14, which fits a 10-long tick starting near y 2.
    QCOMPARE(image.pixelColor(76, 2 + 5).rgb(), QMLineLayer::strokeColor().rgb());
    QCOMPARE(image.pixelColor(76, 2 + 12).rgb(), QMLineLayer::fillColor().rgb());

    // Drawn again at another scale, the old labels are gone.
    layer.setLineScale(6.0);
    // At scale 6, ticks 5 and 10 are 30 s and 60 s. Only three labels remain, so the labels are
    // replaced rather than added to.
    QPainter again(&image);
    layer.drawInContext(again);
    texts.clear();
    for (const QMLineLayer::TextLayer &text : layer.subTextLayers())
        texts.append(text.text);
    QCOMPARE(texts, (QStringList{"00:00:00", "00:00:30", "00:01:00"}));
}

void tst_QMLineView::rulerKeepsItsStripAndLayerCurrent()
{
    QMTimeLineView ruler;
    ruler.resize(800, QMTimeLineView::kRulerHeight);
    ruler.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ruler));
    QMLineView *strip = ruler.linwView();
    QVERIFY(strip);
    // The strip stays hidden while its geometry, its scale and the layer's follow the ruler.
    QVERIFY(strip->isHidden());
    QCOMPARE(strip->geometry(), QRect(0, 0, 800, 35));
    QCOMPARE(ruler.lineLayer().bounds(), QRectF(0, 0, 800, 35));
    QVERIFY(ruler.lineLayer().needsDisplay());
    QCOMPARE(ruler.lineLayer().lineScale(), 1.0);

    // The scale reaches both the strip and the layer at once, without waiting for events.
    ruler.setLineScale(3.1);
    QCOMPARE(strip->lineScale(), 3.1);
    QVERIFY(!strip->dragCount());
    QCOMPARE(ruler.lineLayer().lineScale(), 3.1);
    // The new width is checked at once, without waiting, on both the strip and the layer.
    ruler.resize(1200, QMTimeLineView::kRulerHeight);
    QCOMPARE(strip->width(), 1200);
    QCOMPARE(ruler.lineLayer().bounds().width(), 1200.0);
}

void tst_QMLineView::timelineStripFollowsTheZoomAndTheWidth()
{
    QMTrackManager::trackManager().reloadData();
    std::unique_ptr<QMTrackView> timeline(loadForNib<QMTrackView>(nullptr));
    timeline->resize(900, 300);
    timeline->show();
    QVERIFY(QTest::qWaitForWindowExposed(timeline.get()));
    QMLineView *strip = timeline->topLineView();
    QVERIFY(strip);
    QVERIFY(strip->isHidden());
    // Waited for, because the viewport's width settles only after the shown timeline lays itself
    // out.
    QTRY_COMPARE(strip->geometry(), QRect(0, 0, timeline->scrollView()->viewport()->width(), 50));
    // The zoom reaches the top strip at once and matches the scale of the timeline's own line
    // view.
    timeline->setTimeScale(2.5);
    QCOMPARE(strip->lineScale(), 2.5);
    QCOMPARE(strip->lineScale(), timeline->lineView()->lineScale());
    timeline->resize(700, 300);
    // After the resize the strip's width follows the viewport once layout has run.
    QTRY_COMPARE(strip->width(), timeline->scrollView()->viewport()->width());
}

// Registers this file's entry as "tst_QMLineView", which the grouped program runs when its first
// argument names it.
OVRIN_TEST_MAIN(tst_QMLineView)
#include "tst_QMLineView.moc"
