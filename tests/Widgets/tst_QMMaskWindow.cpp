/*
 * Checks a mask widget that, once loaded and attached to a window, covers the whole window or a
 * given frame as a child and stops mouse input there. Each case builds a fresh Host window with
 * one button and clicks at the button's spot, so the button's clicked spy shows whether the mask
 * lay on top. The mask comes from LoadFromNib and is then handed to coverWindow or coverFrame. The
 * cases check its geometry and how it follows a resize, that setIgnoresMouseEvents lets clicks
 * pass, that a panel shown later stacks above it, how it paints, and that closing it deletes it.
 */
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMMaskWindow.h"
#include "Widgets/QMWindow.h"
#include "Widgets/QMWindowContentView.h"
#include "Widgets/WidgetTestSupport.h"
#include "TestSupport/TestEnvironment.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

using namespace WidgetTest;

class tst_QMMaskWindow : public QObject
{
    Q_OBJECT

    struct Host {
        QWidget window;
        QPushButton *button = nullptr;
        // The window sits at (100, 100) and is 400 × 300; the button is at (20, 200) and is 120 ×
        // 30, so the button's point (10, 10) is window point (30, 210).
        Host()
        {
            window.setGeometry(100, 100, 400, 300);
            button = new QPushButton(QStringLiteral("Beneath"), &window);
            button->setGeometry(20, 200, 120, 30);
        }
    };

private slots:
    void coversWholeWindowAsChildAndSwallowsClicks()
    {
        Host host;
        QVERIFY(showAndWait(host.window));
        QSignalSpy clicks(host.button, &QPushButton::clicked);
        click(host.button, QPoint(10, 10));
        QCOMPARE(clicks.count(), 1); // the control case: without a mask the click arrives

        QMMaskWindow *mask = QMMaskWindow::LoadFromNib();
        mask->setMaskColor(QColor::fromRgbF(1, 1, 1, 0.6f));
        mask->setRadius(6);
        mask->coverWindow(host.button); // any view inside the window
        QVERIFY(!mask->isWindow());
        QCOMPARE(mask->parentWidget(), &host.window);
        QCOMPARE(mask->geometry(), host.window.rect());
        // The mask, not the button, is now the topmost child at the point every later click uses.
        QCOMPARE(host.window.childAt(inWindow(host.button, QPoint(10, 10))), mask);

        // A left click, a double click and a right click are all stopped by the mask, so the count
        // stays at the one control click.
        click(host.button, QPoint(10, 10));
        QTest::mouseDClick(handleOf(host.button), Qt::LeftButton, {}, inWindow(host.button, QPoint(10, 10)));
        click(host.button, QPoint(10, 10), Qt::RightButton);
        QCOMPARE(clicks.count(), 1);
    }

    void followsTheWindowSize()
    {
        Host host;
        QVERIFY(showAndWait(host.window));
        QMMaskWindow *mask = QMMaskWindow::LoadFromNib();
        mask->coverWindow(&host.window);
        host.window.resize(640, 480);
        // The resize may reach the mask only through later events, so the check polls until the
        // geometry matches.
        QTRY_COMPARE(mask->geometry(), QRect(0, 0, 640, 480));
    }

    void coverFrameCoversOnlyThatFrame_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<bool>("buttonReached");
        // (0, 150, 400, 150) spans y 150 to 300 and so covers the button's y 200 to 230; (0, 0,
        // 400, 150) ends at y 150, above the button.
        QTest::newRow("frame over the button") << QRect(0, 150, 400, 150) << false;
        QTest::newRow("frame beside the button") << QRect(0, 0, 400, 150) << true;
    }

    void coverFrameCoversOnlyThatFrame()
    {
        QFETCH(QRect, frame);
        QFETCH(bool, buttonReached);
        Host host;
        QVERIFY(showAndWait(host.window));
        QMMaskWindow *mask = QMMaskWindow::LoadFromNib();
        mask->coverFrame(&host.window, frame);
        QCOMPARE(mask->geometry(), frame);
        QSignalSpy clicks(host.button, &QPushButton::clicked);
        click(host.button, QPoint(10, 10));
        QCOMPARE(clicks.count(), buttonReached ? 1 : 0);
    }

    void ignoringMouseEventsLetsClicksThrough()
    {
        Host host;
        QVERIFY(showAndWait(host.window));
        QMMaskWindow *mask = QMMaskWindow::LoadFromNib();
        // Set before coverWindow; the mask still covers the window, but the click reaches the
        // button.
        mask->setIgnoresMouseEvents(true);
        mask->coverWindow(&host.window);
        QSignalSpy clicks(host.button, &QPushButton::clicked);
        click(host.button, QPoint(10, 10));
        QCOMPARE(clicks.count(), 1);
    }

    void panelShownAfterTheMaskLiesAboveIt()
    {
        Host host;
        QVERIFY(showAndWait(host.window));
        QMMaskWindow *mask = QMMaskWindow::LoadFromNib();
        mask->coverWindow(&host.window);
        auto *panel = new QMWindow(&host.window);
        panel->setGeometry(50, 150, 300, 120); // over the covered button
        auto *ok = new QMHoverButton(panel->contextView());
        ok->setGeometry(150, 80, 80, 30);
        panel->show();
        panel->raise();

        int answered = 0;
        ok->setAction([&answered](QMHoverButton *) { ++answered; });
        QSignalSpy beneath(host.button, &QPushButton::clicked);
        click(ok, QPoint(10, 10));
        click(panel->contextView(), QPoint(5, 40)); // the panel's own background
        click(&host.window, QPoint(390, 10));        // the mask beside the panel
        // Only ok's action runs once, and the button gets nothing: both the panel's own background
        // and the bare mask beside it stop their clicks, since the panel ends at x 350.
        QCOMPARE(answered, 1);
        QCOMPARE(beneath.count(), 0);
    }

    void paintsItsColourWithRoundedCorners()
    {
        QMMaskWindow mask;
        mask.resize(40, 40);
        mask.setMaskColor(QColor(255, 255, 255, 153));
        mask.setRadius(6);
        const QImage image = renderAlone(mask);
        // The centre pixel keeps the colour's alpha of 153, while pixel (0, 0) lies outside the
        // 6-pixel rounded corner and stays fully clear.
        QCOMPARE(qAlpha(image.pixel(20, 20)), 153);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    void closingDeletesTheMask()
    {
        Host host;
        QPointer<QMMaskWindow> mask = QMMaskWindow::LoadFromNib();
        mask->coverWindow(&host.window);
        mask->close();
        // The QPointer is checked only after posted DeferredDelete events are flushed, so a
        // deferred release after close also passes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(mask.isNull());
    }
};

OVRIN_TEST_MAIN(tst_QMMaskWindow)
#include "tst_QMMaskWindow.moc"
