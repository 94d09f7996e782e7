#include "TestSupport/TestEnvironment.h"

#include "Utils/Controls/NSImageViewExtension.h"

#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QWidget>

namespace {

/** Records the events that reach it and consumes them. */
class RecordingWidget : public QWidget
{
public:
    using QWidget::QWidget;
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
    void record(QMouseEvent *event)
    {
        received.append(event->type());
        positions.append(event->position().toPoint());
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
        NSImageViewExtension::install(imageView); // twice changes nothing
        NSImageViewExtension::install(nullptr);   // ignored

        QTest::mousePress(imageView, Qt::LeftButton, {}, QPoint(10, 10));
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
        QCOMPARE(below.positions, (QList<QPoint>{QPoint(70, 70), QPoint(80, 80)}));
    }
};

OVRIN_TEST_MAIN(NSImageViewExtensionTest)
#include "tst_NSImageViewExtension.moc"
