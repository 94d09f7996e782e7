#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Platform/Dispatch.h"
#include "Preview/BoxTestSupport.h"
#include "Preview/QMAVEditDragView.h"
#include "Preview/QMAVEditLayerView.h"
#include "Preview/QMAVTextEditDragView.h"
#include "Preview/QMBasicDragView.h"
#include "Preview/QMBasicDragViewDelegte.h"
#include "Preview/QMTextFieldEdit.h"
#include "TestSupport/DispatchPump.h"
#include "TestSupport/TestEnvironment.h"
#include "Controls/QMDrawImageView.h"

#include <QLabel>
#include <QPainter>
#include <QtTest>

using namespace BoxTestSupport;

namespace {

// Records what a box reports.
struct Recorder : QMBasicDragViewDelegte
{
    QList<QRectF> frames;
    int downs = 0;
    int ups = 0;
    void dragEditView_updataFrame(QMBasicDragView *, const QRectF &rect) override { frames << rect; }
    void dragEditViewDown(QMBasicDragView *) override { ++downs; }
    void dragEditViewUp(QMBasicDragView *) override { ++ups; }
};

// The view hosting the boxes: counts the mouse events that reach it.
class Host : public QWidget
{
public:
    int presses = 0;
    int moves = 0;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseMoveEvent(QMouseEvent *) override { ++moves; }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
};

const QSizeF kSpace(400, 200); // points
const QColor kYellow = QColor::fromRgbF(1.0, 0.99, 0.61);

QImage solid(QColor colour, QSize size = QSize(40, 20))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A host of 800 × 400 pixels showing a space of 400 × 200 points: 2 pixels a point.
template<class Box>
Box *makeBox(Host &host, const QRectF &frame)
{
    host.resize(800, 400);
    auto *box = new Box(&host);
    box->setSpace(kSpace, QRectF(0, 0, 800, 400));
    box->setFrame(frame);
    host.show();
    return box;
}

bool colourNear(QRgb pixel, QColor expected, int tolerance = 12)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance && std::abs(qGreen(pixel) - expected.green()) <= tolerance
           && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

} // namespace

class tst_QMAVEditBoxes : public QObject
{
    Q_OBJECT

private slots:
    void init() { setDispatchTimeScale(1.0); }

    void boxIsPlacedFromItsFrameInTheSpace();
    void pressRecordsTheGestureAndReachesTheHost();
    void lockedBoxDrawsNoHandlesButStillAnswers();
    void boxWithoutDelegateReportsNothing();

    void pictureBoxMovesAndResizesFromTheGestureStart();
    void lockedPictureBoxIgnoresDragsButReports();
    void pictureBoxStaysGrabbable();
    void maskMovesTheStillIntoTheMaskView();

    void textBoxLoadsItsLayer();
    void typedTextReachesTheLayerAfterATenth();
    void fieldWidthFollowsTheText();
    void lockingHandsOverTypedTextAtOnce();
    void textBoxOnlyMoves();
    void lockedTextBoxAsksToBeLiveWhenClicked();

    void layerViewFitsItsPicture_data();
    void layerViewFitsItsPicture();
    void layerViewHandlesShowAtTheNextRedraw();
};

void tst_QMAVEditBoxes::boxIsPlacedFromItsFrameInTheSpace()
{
    Host host;
    auto *box = makeBox<QMBasicDragView>(host, QRectF(10, 20, 100, 50));
    // y-up points to y-down pixels: the top of the box is 200 - 70 = 130 points from the top.
    QCOMPARE(box->geometry(), QRect(20, 260, 200, 100));
    QCOMPARE(box->contentRect(), QRectF(14, 24, 92, 42));
    box->setSpace(kSpace, QRectF(100, 0, 400, 200)); // the host shows the space smaller and further right
    QCOMPARE(box->geometry(), QRect(110, 130, 100, 50));
    QCOMPARE(box->frame(), QRectF(10, 20, 100, 50));
}

void tst_QMAVEditBoxes::pressRecordsTheGestureAndReachesTheHost()
{
    Host host;
    Recorder recorder;
    auto *box = makeBox<QMBasicDragView>(host, QRectF(10, 20, 100, 50));
    box->setDelegate(&recorder);
    // The right-top handle: the box's pixel (196, 2) is the point (98, 49) of the box.
    press(box, at(box, QPointF(196, 2)));
    QCOMPARE(box->region(), 3);
    QCOMPARE(box->begainFrame(), QRectF(10, 20, 100, 50));
    QCOMPARE(box->begainPoint(), QPointF(108, 69));
    QCOMPARE(recorder.downs, 1);
    moveTo(box, QPointF(150, 40));
    release(box, QPointF(150, 40));
    // The base does not move the box, and the host saw the whole gesture.
    QCOMPARE(box->frame(), QRectF(10, 20, 100, 50));
    QCOMPARE(host.presses, 1);
    QCOMPARE(host.moves, 1);
    QCOMPARE(host.releases, 1);
    QVERIFY(recorder.frames.isEmpty());
    QCOMPARE(recorder.ups, 0);

    press(box, at(box, QPointF(100, 50)));
    QCOMPARE(box->region(), 0);
}

void tst_QMAVEditBoxes::lockedBoxDrawsNoHandlesButStillAnswers()
{
    Host host;
    Recorder recorder;
    auto *box = makeBox<QMBasicDragView>(host, QRectF(10, 20, 100, 50));
    box->setDelegate(&recorder);
    const QImage live = box->grab().toImage();
    QVERIFY(colourNear(live.pixel(2, 2), kYellow));   // left-top handle
    QVERIFY(colourNear(live.pixel(100, 8), kYellow)); // the border along the top of the content
    box->setNonCanDrag(true);
    const QImage locked = box->grab().toImage();
    QVERIFY(!colourNear(locked.pixel(2, 2), kYellow));
    QVERIFY(!colourNear(locked.pixel(100, 8), kYellow));
    // Where nothing is drawn the box hides nothing of the picture beneath.
    QPalette look = host.palette();
    look.setColor(QPalette::Window, Qt::green);
    host.setPalette(look);
    host.setAutoFillBackground(true);
    const QImage seen = host.grab(box->geometry()).toImage();
    QVERIFY(colourNear(seen.pixel(100, 50), Qt::green));
    box->setNonCanDrag(false);
    QVERIFY(colourNear(host.grab(box->geometry()).toImage().pixel(100, 50), Qt::green));
    press(box, at(box, QPointF(2, 98)));
    QCOMPARE(box->region(), 6);
    QCOMPARE(recorder.downs, 1);
}

void tst_QMAVEditBoxes::boxWithoutDelegateReportsNothing()
{
    Host host;
    auto *box = makeBox<QMAVEditDragView>(host, QRectF(10, 20, 100, 50));
    const QPointF start = at(box, QPointF(100, 50));
    drag(box, start, start + QPointF(20, -20));
    QCOMPARE(box->frame(), QRectF(20, 30, 100, 50));
}

void tst_QMAVEditBoxes::pictureBoxMovesAndResizesFromTheGestureStart()
{
    Host host;
    Recorder recorder;
    auto *box = makeBox<QMAVEditDragView>(host, QRectF(10, 20, 100, 50));
    box->setDelegate(&recorder);
    // Body: 20 pixels right and 20 up are 10 points each way.
    const QPointF start = at(box, QPointF(100, 50));
    press(box, start);
    moveTo(box, start + QPointF(10, -10));
    moveTo(box, start + QPointF(20, -20));
    QCOMPARE(box->frame(), QRectF(20, 30, 100, 50));
    QCOMPARE(recorder.frames.size(), 2);
    QCOMPARE(recorder.frames.last(), QRectF(24, 34, 92, 42));
    release(box, start + QPointF(20, -20));
    QCOMPARE(recorder.ups, 1);
    QCOMPARE(host.presses, 1);
    QCOMPARE(host.releases, 1);

    // Right-bottom handle dragged 40 pixels right and 20 down: 20 points wider, 10 higher, top edge kept.
    const QPointF handle = at(box, box->rect().bottomRight() - QPoint(2, 2));
    press(box, handle);
    QCOMPARE(box->region(), 8);
    moveTo(box, handle + QPointF(40, 20));
    QCOMPARE(box->frame(), QRectF(20, 20, 120, 60));
    QCOMPARE(recorder.frames.last(), QRectF(24, 24, 112, 52));
    release(box, handle + QPointF(40, 20));
}

void tst_QMAVEditBoxes::lockedPictureBoxIgnoresDragsButReports()
{
    Host host;
    Recorder recorder;
    auto *box = makeBox<QMAVEditDragView>(host, QRectF(10, 20, 100, 50));
    box->setDelegate(&recorder);
    box->setNonCanDrag(true);
    const QPointF start = at(box, QPointF(100, 50));
    drag(box, start, start + QPointF(60, -40));
    QCOMPARE(box->frame(), QRectF(10, 20, 100, 50));
    QVERIFY(recorder.frames.isEmpty());
    QCOMPARE(recorder.downs, 1);
    QCOMPARE(recorder.ups, 1);
    QCOMPARE(host.moves, 2); // the drag went on to the host
}

void tst_QMAVEditBoxes::pictureBoxStaysGrabbable()
{
    Host host;
    Recorder recorder;
    auto *box = makeBox<QMAVEditDragView>(host, QRectF(10, 20, 100, 50));
    box->setDelegate(&recorder);
    // Thrown far off the left and the bottom: 16 points of the box stay over the picture.
    drag(box, at(box, QPointF(100, 50)), QPointF(-2000, 3000));
    QCOMPARE(box->frame(), QRectF(-84, -34, 100, 50));
    QCOMPARE(recorder.frames.last(), QRectF(-80, -30, 92, 42));
    QVERIFY(QRect(0, 0, 800, 400).intersects(box->geometry()));
    // And it can be taken back.
    const QPointF middle = at(box, QPointF(100, 50));
    drag(box, middle, middle + QPointF(200, -200));
    QCOMPARE(box->frame(), QRectF(16, 66, 100, 50));
}

void tst_QMAVEditBoxes::maskMovesTheStillIntoTheMaskView()
{
    const QString mask = QMAVEffectCodes::MaskCircle;
    Host host;
    auto *box = makeBox<QMAVEditDragView>(host, QRectF(10, 20, 100, 50));
    const QImage red = solid(Qt::red);
    box->setImage(red);
    // An empty name on a box that never had a mask leaves its picture as it is.
    box->setMaskImageName(QString());
    QCOMPARE(box->image(), red);

    box->setMaskImageName(mask);
    QVERIFY(box->image().isNull());
    QMDrawImageView *view = box->existingMaskView();
    QVERIFY(view);
    QCOMPARE(view->geometry(), QRect(8, 8, 184, 84)); // over the content rectangle
    const QImage cut = view->image();
    QCOMPARE(qAlpha(cut.pixel(cut.width() / 2, cut.height() / 2)), 255); // inside the circle
    QCOMPARE(qAlpha(cut.pixel(1, 1)), 0);                               // outside it
    // Resized: the mask view follows at once, the cut is fitted again on release.
    const QPointF handle = at(box, box->rect().bottomRight() - QPoint(2, 2));
    press(box, handle);
    moveTo(box, handle + QPointF(100, 0));
    QCOMPARE(view->geometry().width(), 284);
    QCOMPARE(view->image().size(), cut.size());
    release(box, handle + QPointF(100, 0));
    QCOMPARE(view->image().size(), QSize(284, 84));

    box->setMaskImageName(QString());
    QCOMPARE(box->image(), red);
    QTRY_VERIFY(!box->existingMaskView());
}

void tst_QMAVEditBoxes::textBoxLoadsItsLayer()
{
    Host host;
    auto layer = std::make_shared<QMAVTextLayerItem>();
    layer->setText(QStringLiteral("Hello"));
    layer->setColor(QColor(10, 200, 30));
    layer->setFontSize(20);
    auto *box = makeBox<QMAVTextEditDragView>(host, QRectF(10, 20, 108, 40));
    box->setStackItem(layer);
    QMTextFieldEdit *field = box->textFild();
    QCOMPARE(field->text(), QStringLiteral("Hello"));
    QCOMPARE(box->title(), QStringLiteral("Hello"));
    QCOMPARE(field->palette().color(QPalette::Text), QColor(10, 200, 30));
    QCOMPARE(field->font().pixelSize(), 40); // 20 points at 2 pixels a point
    // Top and sides 4 points inside the box, as tall as the box.
    QCOMPARE(field->geometry(), QRect(8, 8, 200, 80));
}

void tst_QMAVEditBoxes::typedTextReachesTheLayerAfterATenth()
{
    Host host;
    Recorder recorder;
    auto layer = std::make_shared<QMAVTextLayerItem>();
    layer->setText(QStringLiteral("Hi"));
    layer->setAlignmentMode(QStringLiteral("left")); // the box grows to the right
    auto *box = makeBox<QMAVTextEditDragView>(host, QRectF(10, 20, 108, 40));
    box->setStackItem(layer);
    box->setDelegate(&recorder);
    QMTextFieldEdit *field = box->textFild();
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, QStringLiteral(" there"));
    QCOMPARE(layer->text(), QStringLiteral("Hi")); // not yet
    QVERIFY(DispatchPump::runDelaysUpTo(QMTextFieldEdit::kReapplySeconds));
    QCOMPARE(layer->text(), QStringLiteral("Hi there"));
    QVERIFY(!recorder.frames.isEmpty());
    QCOMPARE(recorder.frames.last(), box->contentRect());
    QCOMPARE(box->frame().height(), 40.0); // typing never changes the height
    QCOMPARE(box->frame().topLeft(), QPointF(10, 20));
}

void tst_QMAVEditBoxes::fieldWidthFollowsTheText()
{
    Host host;
    auto layer = std::make_shared<QMAVTextLayerItem>();
    layer->setFontSize(20);
    layer->setAlignmentMode(QStringLiteral("left")); // the box grows to the right
    auto *box = makeBox<QMAVTextEditDragView>(host, QRectF(10, 20, 108, 40));
    box->setStackItem(layer);
    QMTextFieldEdit *field = box->textFild();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("a"));
    QCOMPARE(box->frame().width(), 108.0); // field 100 wide
    QTest::keyClicks(field, QStringLiteral("WWWWWWWWWWWWWWWW"));
    QFont font = layer->font();
    font.setPixelSize(20);
    const double wide = QFontMetricsF(font).horizontalAdvance(QStringLiteral("aWWWWWWWWWWWWWWW"))
                        + QFontMetricsF(font).horizontalAdvance(QStringLiteral("W"));
    QVERIFY(wide + 8 > 100);
    QCOMPARE(box->frame().width(), wide + 4 + 8);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(box->frame().width(), 113.0); // field 105 wide
    QCOMPARE(box->frame().x(), 10.0);
    QCOMPARE(box->frame().y(), 20.0);
}

void tst_QMAVEditBoxes::lockingHandsOverTypedTextAtOnce()
{
    Host host;
    auto layer = std::make_shared<QMAVTextLayerItem>();
    auto *box = makeBox<QMAVTextEditDragView>(host, QRectF(10, 20, 108, 40));
    box->setStackItem(layer);
    QMTextFieldEdit *field = box->textFild();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Title"));
    box->setNonCanDrag(true); // before the tenth of a second has passed
    QCOMPARE(layer->text(), QStringLiteral("Title"));
    QVERIFY(!field->hasFocus());
    // Reloading the layer while a change waits keeps the change too.
    box->setNonCanDrag(false);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("!"));
    box->setStackItem(layer);
    QCOMPARE(field->text(), QStringLiteral("Title!"));
    QCOMPARE(layer->text(), QStringLiteral("Title!"));
}

void tst_QMAVEditBoxes::textBoxOnlyMoves()
{
    Host host;
    Recorder recorder;
    auto layer = std::make_shared<QMAVTextLayerItem>();
    auto *box = makeBox<QMAVTextEditDragView>(host, QRectF(10, 20, 108, 40));
    box->setStackItem(layer);
    box->setDelegate(&recorder);
    // A press on the right-top corner (the margin, not the field) drags the whole box.
    const QPointF corner = at(box, QPointF(214, 2));
    press(box, corner);
    QCOMPARE(recorder.downs, 0); // the text box reports no press
    moveTo(box, corner + QPointF(40, 0));
    release(box, corner + QPointF(40, 0));
    QCOMPARE(box->frame(), QRectF(30, 20, 108, 40));
    QCOMPARE(recorder.frames.last(), QRectF(34, 24, 100, 32));
    QCOMPARE(host.presses, 0);

    box->setNonCanDrag(true);
    press(box, at(box, QPointF(214, 2)));
    moveTo(box, at(box, QPointF(300, 2)));
    QCOMPARE(box->frame(), QRectF(30, 20, 108, 40));
}

void tst_QMAVEditBoxes::lockedTextBoxAsksToBeLiveWhenClicked()
{
    Host host;
    Recorder recorder;
    auto layer = std::make_shared<QMAVTextLayerItem>();
    layer->setText(QStringLiteral("Hi"));
    layer->setAlignmentMode(QStringLiteral("left")); // the box grows to the right
    auto *box = makeBox<QMAVTextEditDragView>(host, QRectF(10, 20, 108, 40));
    box->setStackItem(layer);
    box->setDelegate(&recorder);
    box->setNonCanDrag(true);
    QTest::mouseClick(box->textFild(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(recorder.downs >= 1);
    const int asked = recorder.downs;
    box->setNonCanDrag(false);
    QTest::mouseClick(box->textFild(), Qt::LeftButton, {}, QPoint(30, 20));
    QCOMPARE(recorder.downs, asked); // a live box asks nothing
}

void tst_QMAVEditBoxes::layerViewFitsItsPicture_data()
{
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QSizeF>("bounds");
    QTest::addColumn<QRectF>("fitted");
    QTest::newRow("twice as wide: full width, bands above and below") << QSizeF(400, 100) << QSizeF(200, 100)
                                                                       << QRectF(0, 25, 200, 50);
    QTest::newRow("tall") << QSizeF(50, 200) << QSizeF(200, 100) << QRectF(87.5, 0, 25, 100);
    QTest::newRow("same shape") << QSizeF(20, 10) << QSizeF(200, 100) << QRectF(0, 0, 200, 100);
    QTest::newRow("no picture") << QSizeF() << QSizeF(200, 100) << QRectF();
}

void tst_QMAVEditBoxes::layerViewFitsItsPicture()
{
    QFETCH(QSizeF, picture);
    QFETCH(QSizeF, bounds);
    QFETCH(QRectF, fitted);
    QCOMPARE(QMAVEditLayerView::fittedImageRect(picture, bounds), fitted);
}

void tst_QMAVEditBoxes::layerViewHandlesShowAtTheNextRedraw()
{
    QWidget parent;
    parent.resize(300, 200);
    QPalette look = parent.palette();
    look.setColor(QPalette::Window, Qt::green);
    parent.setPalette(look);
    parent.setAutoFillBackground(true);
    auto *view = new QMAVEditLayerView(&parent);
    view->setGeometry(50, 50, 200, 100);
    view->setImage(solid(Qt::blue, QSize(400, 100)));
    view->setText(QStringLiteral("Layer"));
    QCOMPARE(view->textField()->text(), QStringLiteral("Layer"));
    QCOMPARE(view->textField()->geometry(), view->rect());
    QCOMPARE(view->textField()->font().pointSize(), 30);
    view->setIsSelected(true);
    const QImage picture = parent.grab(view->geometry()).toImage();
    QVERIFY(colourNear(picture.pixel(100, 50), Qt::blue));                 // the picture, centred
    QVERIFY(colourNear(picture.pixel(100, 10), Qt::green));                 // the empty band above it
    QVERIFY(colourNear(picture.pixel(2, 2), QColor(Qt::yellow)));           // a quarter handle at the corner
    QVERIFY(colourNear(picture.pixel(100, 2), QColor(Qt::yellow)));         // half a handle at the top midpoint
    QVERIFY(!colourNear(picture.pixel(8, 8), QColor(Qt::yellow)));          // 5 × 5 only

    // Without a parent view the handles are not drawn.
    QMAVEditLayerView alone;
    alone.resize(100, 50);
    alone.setColor(Qt::red);
    alone.setIsSelected(true);
    const QImage lone = alone.grab().toImage();
    QVERIFY(colourNear(lone.pixel(1, 1), Qt::red));
}

OVRIN_TEST_MAIN(tst_QMAVEditBoxes)
#include "tst_QMAVEditBoxes.moc"
