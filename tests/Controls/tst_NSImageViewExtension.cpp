/*
 * Tests NSImageViewExtension: a widget it is installed on keeps presses and most keys, while
 * drags, releases and the Down key go on to the widget beneath it, with positions mapped into that
 * widget. installEverywhere() is expected to apply this, when a widget is polished, to labels
 * showing a picture and to widgets marked with kImageView.
 */
#include "TestSupport/TestEnvironment.h"

#include "Controls/NSImageViewExtension.h"
#include "Controls/QMCustomImageView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QMouseEvent>
#include <QWidget>

namespace {

/** Records the events that reach it and consumes them. */
class RecordingWidget : public QWidget
{
public:
    using QWidget::QWidget;
    // Event types in arrival order; only presses, releases, moves and key presses are recorded.
    QList<QEvent::Type> received;
    QList<QPoint> positions;

protected:
    void mousePressEvent(QMouseEvent *event) override { record(event); }
    void mouseReleaseEvent(QMouseEvent *event) override { record(event); }
    void mouseMoveEvent(QMouseEvent *event) override { record(event); }
    void keyPressEvent(QKeyEvent *event) override
    {
        received.append(event->type());
        event->accept();
    }

private:
    // Accepts each event, so anything recorded here stopped here and did not travel up to the
    // parent by itself.
    void record(QMouseEvent *event)
    {
        received.append(event->type());
        positions.append(event->position().toPoint());
        event->accept();
    }
};

/** A label that consumes the releases that reach it. */
class RecordingLabel : public QLabel
{
public:
    using QLabel::QLabel;
    int releases = 0;

protected:
    // Counting releases shows whether the label itself saw one or the extension passed it on
    // first.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        ++releases;
        event->accept();
    }
};

} // namespace

class NSImageViewExtensionTest : public QObject
{
    Q_OBJECT

private slots:
    void unconsumedEventsReachTheViewBelow()
    {
        RecordingWidget below;
        below.resize(200, 200);
        auto *imageView = new RecordingWidget(&below); // an image view that would consume everything
        imageView->setGeometry(50, 50, 100, 100);
        NSImageViewExtension::install(imageView);
        // A second install must not forward events twice, which would put duplicate entries in
        // below.received.
        NSImageViewExtension::install(imageView); // twice changes nothing
        NSImageViewExtension::install(nullptr);   // ignored

        QTest::mousePress(imageView, Qt::LeftButton, {}, QPoint(10, 10));
        // A move with the left button held: the drag that should be passed down.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), imageView->mapToGlobal(QPointF(20, 20)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(imageView, &move);
        QTest::mouseRelease(imageView, Qt::LeftButton, {}, QPoint(30, 30));
        QTest::keyClick(imageView, Qt::Key_Down);
        QTest::keyClick(imageView, Qt::Key_Up);

        // Press and other keys stay with the image view.
        QCOMPARE(imageView->received, (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::KeyPress}));
        // Drag, release and the Down key go on to the view below, in its own coordinates.
        QCOMPARE(below.received,
                 (QList<QEvent::Type>{QEvent::MouseMove, QEvent::MouseButtonRelease, QEvent::KeyPress}));
        // The image view sits at (50, 50), so the move at (20, 20) arrives at (70, 70) and the
        // release at (30, 30) at (80, 80); the press was kept, so it adds no position.
        QCOMPARE(below.positions, (QList<QPoint>{QPoint(70, 70), QPoint(80, 80)}));
    }

    void everyImageViewGetsItWhenShown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("imageView");
        QTest::newRow("label with a picture") << "picture" << true;
        QTest::newRow("label with a text") << "text" << false;
        QTest::newRow("empty label") << "empty" << false;
        QTest::newRow("marked widget") << "marked" << true;
    }

    void everyImageViewGetsItWhenShown()
    {
        QFETCH(QString, kind);
        QFETCH(bool, imageView);
        // Called in each row; the label created afterwards is only caught when show() polishes it.
        NSImageViewExtension::installEverywhere();
        RecordingWidget below;
        below.resize(200, 200);
        auto *label = new RecordingLabel(&below);
        label->setGeometry(50, 50, 100, 100);
        if (kind == "picture") {
            QPixmap picture(8, 8);
            picture.fill(Qt::red);
            label->setPixmap(picture);
        } else if (kind == "text") {
            label->setText(QStringLiteral("Title"));
        } else if (kind == "marked") {
            label->setProperty(NSImageViewExtension::kImageView, true);
        }
        QCOMPARE(NSImageViewExtension::isImageView(label), imageView);
        below.show(); // polishes the label

        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(30, 30));
        // An image view's release goes to the view below and never reaches the label's handler;
        // any other label consumes it itself.
        QCOMPARE(label->releases, imageView ? 0 : 1);
        QCOMPARE(below.received.count(QEvent::MouseButtonRelease), imageView ? 1 : 0);
    }

    void pictureViewsAreImageViews()
    {
        QMCustomImageView background;
        // A QMCustomImageView counts without any picture or mark, and a null widget is answered
        // false rather than failing.
        QVERIFY(NSImageViewExtension::isImageView(&background));
        QWidget plain;
        QVERIFY(!NSImageViewExtension::isImageView(&plain));
        QVERIFY(!NSImageViewExtension::isImageView(nullptr));
    }
};

OVRIN_TEST_MAIN(NSImageViewExtensionTest)
#include "tst_NSImageViewExtension.moc"
