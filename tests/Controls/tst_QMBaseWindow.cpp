/*
 * Tests QMBaseWindow panels shown inside a host QMWindow: each opens centred over its own mask on
 * the host, the mask blocks clicks until the panel goes, only chosen shortcuts act while a panel
 * is open, every way of closing removes the mask and deletes the panel, and a class has at most
 * one open panel at a time. It also checks the ok action's single answer, setting the frame, the
 * plain default show, the null-parent case, plain-text titles and the sheet controller's
 * window-modal dialog.
 */
#include "Widgets/QMMaskWindow.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "TestSupport/TestEnvironment.h"
#include "Controls/DialogTestSupport.h"
#include "Controls/QMBaseSheetController.h"
#include "Controls/QMBaseWindow.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace DialogTest;

// Two panel classes, so that "one panel per class" can be told from "one panel".
class FirstPanel : public QMBaseWindow
{
    Q_OBJECT
public:
    using QMBaseWindow::QMBaseWindow;
    using QMBaseWindow::sendOkAction;
};

class SecondPanel : public QMBaseWindow
{
    Q_OBJECT
public:
    using QMBaseWindow::QMBaseWindow;
};

class tst_QMBaseWindow : public QObject
{
    Q_OBJECT

    static QList<QMMaskWindow *> masksIn(QWidget *host)
    {
        QList<QMMaskWindow *> masks;
        // Only direct children that are visible count, so a mask that has been hidden is left out.
        for (QMMaskWindow *mask : host->findChildren<QMMaskWindow *>(Qt::FindDirectChildrenOnly)) {
            if (mask->isVisible())
                masks.append(mask);
        }
        return masks;
    }

private slots:
    void panelIsCentredOverMaskInsideTheWindow_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QRect>("expected");
        // Host 1000 × 700: the origin of the rectangle never matters.
        QTest::newRow("about at origin") << QRectF(0, 0, 580, 440) << QRect(210, 130, 580, 440);
        QTest::newRow("about elsewhere") << QRectF(333, -50, 580, 440) << QRect(210, 130, 580, 440);
        QTest::newRow("save changes") << QRectF(0, 0, 580, 192) << QRect(210, 254, 580, 192);
        // 650 × 375 gives y = 325 / 2 = 162.5, which the expected rectangle rounds down to 162.
        QTest::newRow("settings from the more menu") << QRectF(12, 7, 650, 375) << QRect(175, 162, 650, 375);
    }

    void panelIsCentredOverMaskInsideTheWindow()
    {
        QFETCH(QRectF, frame);
        QFETCH(QRect, expected);
        auto host = shownHost();
        QVERIFY(host);
        const QColor white06 = QColor::fromRgbF(1, 1, 1, 0.6f);
        QPointer<FirstPanel> panel =
            QMBaseWindow::windowWithSupView_withFram_withMaskColor<FirstPanel>(host->contextView(), frame, white06);
        QVERIFY(panel);
        QCOMPARE(panel->parentWidget(), host.get());
        QVERIFY(panel->isChildPanel());
        QCOMPARE(panel->geometry(), expected);
        // Minimum and maximum equal to the frame's size fix the panel's size.
        QCOMPARE(panel->minimumSize(), expected.size());
        QCOMPARE(panel->maximumSize(), expected.size());
        QVERIFY(panel->isVisible());
        QVERIFY(panel->isKeyWindow());

        QMMaskWindow *mask = panel->maskWindow();
        QVERIFY(mask);
        QCOMPARE(mask->parentWidget(), host.get());
        QCOMPARE(mask->geometry(), host->rect());
        QCOMPARE(mask->maskColor(), white06);
        // The mask made with an explicit frame and colour has a corner radius of 6, while the
        // plain show further down expects 0.
        QCOMPARE(mask->radius(), 6.0);
        // A mask that ignored mouse events would let clicks through to the host's widgets.
        QVERIFY(!mask->ignoresMouseEvents());
        // The panel lies above its mask.
        const QObjectList order = host->children();
        // Later children are stacked above earlier ones, so a higher index in children() means the
        // panel is drawn over its mask.
        QVERIFY(order.indexOf(panel.data()) > order.indexOf(mask));
    }

    void maskSwallowsClicksUntilThePanelCloses()
    {
        auto host = shownHost();
        QVERIFY(host);
        auto *behind = new QPushButton(QStringLiteral("Export"), host->contextView());
        // At y 600 the button lies below a 440-high panel centred from y 130 to 570, yet still
        // under the full-window mask.
        behind->setGeometry(20, 600, 120, 40); // outside the centred panel
        behind->show();
        QSignalSpy clicks(behind, &QPushButton::clicked);

        QPointer<FirstPanel> panel = QMBaseWindow::windowWithSupView_withFram_withMaskColor<FirstPanel>(
            host->contextView(), QRectF(0, 0, 580, 440), QMBaseWindow::defaultMaskColor());
        QVERIFY(panel);
        // The click goes through the window system, so the mask lying above the button takes it.
        clickCentre(behind);
        QCOMPARE(clicks.count(), 0);

        panel->dismissWindow();
        // The mask may go only after a delay, so this waits rather than checking once.
        QTRY_VERIFY(masksIn(host.get()).isEmpty());
        clickCentre(behind);
        QCOMPARE(clicks.count(), 1);
    }

    void onlyTheShortcutsLetThroughActOverAPanel()
    {
        auto host = shownHost();
        QVERIFY(host);
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        auto *field = new QLineEdit(host->contextView());
        field->show();
        field->setFocus();
        const auto action = [&host](const QKeySequence &keys) {
            auto *item = new QAction(host.get());
            item->setShortcut(keys);
            host->addAction(item);
            return item;
        };
        QAction *quit = action(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QAction *copy = action(QKeySequence(Qt::CTRL | Qt::Key_C));
        QMBaseWindow::letShortcutActOverPanels(quit);
        QSignalSpy quits(quit, &QAction::triggered);
        QSignalSpy copies(copy, &QAction::triggered);
        // Keys as the window system delivers them, to the window with a panel open.
        const auto type = [&host](int key) {
            for (QEvent::Type kind : {QEvent::KeyPress, QEvent::KeyRelease})
                qt_handleKeyEvent(host->windowHandle(), kind, key, Qt::ControlModifier);
        };

        QPointer<FirstPanel> panel = QMBaseWindow::dialogOver<FirstPanel>(host->contextView(), QSize(400, 200));
        QVERIFY(panel);
        // Ctrl+C was not let through, so while the panel is open it does nothing.
        type(Qt::Key_C);
        QCOMPARE(copies.count(), 0);
        type(Qt::Key_Q);
        QCOMPARE(quits.count(), 1);
        quit->setEnabled(false); // a disabled one is overridden as any other
        // Disabled, the let-through Ctrl+Q triggers nothing, so the count stays at 1.
        type(Qt::Key_Q);
        QCOMPARE(quits.count(), 1);
        quit->setEnabled(true);

        panel->dismissWindow();
        // Waiting until the QPointer is null means the panel no longer exists when the keys below
        // are typed.
        QTRY_VERIFY(!panel);
        type(Qt::Key_C);
        // With no panel open both shortcuts act again.
        QCOMPARE(copies.count(), 1);
        type(Qt::Key_Q);
        QCOMPARE(quits.count(), 2);
        delete quit; // a let-through action may go first
        // No comparison follows: the step passes if typing Ctrl+Q after the let-through action was
        // deleted runs without failing.
        type(Qt::Key_Q);
    }

    void everyWayOfClosingRemovesTheMask_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("dismissWindow") << "dismiss";
        QTest::newRow("close") << "close";
        QTest::newRow("title bar close button") << "titlebar";
        QTest::newRow("panel deleted") << "delete";
    }

    void everyWayOfClosingRemovesTheMask()
    {
        QFETCH(QString, how);
        auto host = shownHost();
        QVERIFY(host);
        QPointer<FirstPanel> panel = QMBaseWindow::windowWithSupView_withFram_withMaskColor<FirstPanel>(
            host->contextView(), QRectF(0, 0, 580, 250), QMBaseWindow::defaultMaskColor());
        QVERIFY(panel);
        // Taken before closing, since once the panel is deleted it can no longer be asked for its
        // mask.
        QPointer<QMMaskWindow> mask = panel->maskWindow();
        QSignalSpy closed(panel.data(), &QMBaseWindow::windowClosed);
        if (how == QLatin1String("dismiss"))
            panel->dismissWindow();
        else if (how == QLatin1String("close"))
            panel->close();
        else if (how == QLatin1String("titlebar"))
            clickCentre(panel->closeButton());
        else
            delete panel.data();
        QTRY_VERIFY(!mask);
        QTRY_VERIFY(!panel); // closed panels delete themselves
        // The count is not checked when the panel is deleted directly.
        if (how != QLatin1String("delete"))
            QCOMPARE(closed.count(), 1);
    }

    void onePanelOfAClassAtATime()
    {
        auto host = shownHost();
        QVERIFY(host);
        const QRectF frame(0, 0, 400, 200);
        QPointer<FirstPanel> first = QMBaseWindow::windowWithSupView_withFram_withMaskColor<FirstPanel>(
            host->contextView(), frame, QMBaseWindow::defaultMaskColor());
        QPointer<FirstPanel> again = QMBaseWindow::windowWithSupView_withFram_withMaskColor<FirstPanel>(
            host->contextView(), frame, QMBaseWindow::defaultMaskColor());
        // A second request for the same class hands back the open panel instead of building
        // another, and adds no mask.
        QCOMPARE(again.data(), first.data());
        QCOMPARE(masksIn(host.get()).size(), 1);
        QCOMPARE(QMBaseWindow::openPanelOfClass<FirstPanel>(host->contextView()), first.data());
        QVERIFY(!QMBaseWindow::openPanelOfClass<SecondPanel>(host->contextView()));

        QPointer<SecondPanel> other = QMBaseWindow::windowWithSupView_withFram_withMaskColor<SecondPanel>(
            host->contextView(), frame, QMBaseWindow::defaultMaskColor());
        QVERIFY(other);
        QVERIFY(static_cast<QObject *>(other.data()) != static_cast<QObject *>(first.data()));
        // A different class opens its own panel and its own mask beside the first.
        QCOMPARE(masksIn(host.get()).size(), 2);

        first->dismissWindow();
        // Right after dismissWindow(), even before any deletion, the dismissed panel no longer
        // counts as open.
        QVERIFY(!QMBaseWindow::openPanelOfClass<FirstPanel>(host->contextView()));
        QPointer<FirstPanel> reopened = QMBaseWindow::windowWithSupView_withFram_withMaskColor<FirstPanel>(
            host->contextView(), frame, QMBaseWindow::defaultMaskColor());
        QVERIFY(reopened);
        QVERIFY(!reopened->isDismissed());
        // If the first panel is already deleted, the new one may reuse its address, so equal
        // pointers are only a failure while first still exists.
        QVERIFY(reopened.data() != first.data() || !first);
    }

    void okActionRunsOnce()
    {
        auto host = shownHost();
        QVERIFY(host);
        FirstPanel *panel = QMBaseWindow::windowWithSupView_withFram_withMaskColor<FirstPanel>(
            host->contextView(), QRectF(0, 0, 300, 200), QMBaseWindow::defaultMaskColor());
        QList<int> answers;
        panel->setOkAction([&answers](int answer) { answers.append(answer); });
        // Only the first send returns true and reaches the callback; later ones, whatever their
        // answer, are refused.
        QVERIFY(panel->sendOkAction(1));
        QVERIFY(!panel->sendOkAction(0));
        QVERIFY(!panel->sendOkAction(1));
        QCOMPARE(answers, QList<int>{1});
        QVERIFY(panel->hasAnswered());
        panel->dismissWindow();
    }

    void settingTheFrameFixesTheSizeAndMakesKey()
    {
        auto host = shownHost();
        QVERIFY(host);
        FirstPanel *panel = QMBaseWindow::windowWithSupView_withFram_withMaskColor<FirstPanel>(
            host->contextView(), QRectF(0, 0, 300, 200), QMBaseWindow::defaultMaskColor());
        auto *field = new QPushButton(host->contextView());
        field->show();
        field->setFocus();
        // The button took the focus, so the panel is not the key window now.
        QVERIFY(!panel->isKeyWindow());
        // With display true the panel becomes key again, besides taking the new geometry and fixed
        // size.
        panel->setFrame_display(QRect(10, 20, 420, 260), true);
        QCOMPARE(panel->geometry(), QRect(10, 20, 420, 260));
        QCOMPARE(panel->minimumSize(), QSize(420, 260));
        QCOMPARE(panel->maximumSize(), QSize(420, 260));
        QVERIFY(panel->isKeyWindow());
        panel->dismissWindow();
    }

    void plainShowUsesItsFixedSizeAndMask()
    {
        auto host = shownHost();
        QVERIFY(host);
        FirstPanel *panel = QMBaseWindow::windowWithSupView<FirstPanel>(host->contextView());
        QVERIFY(panel);
        // With no frame given the panel is 560 × 230, centred on 1000 × 700 at ((1000 - 560) / 2,
        // (700 - 230) / 2) = (220, 235).
        QCOMPARE(panel->size(), QSize(560, 230));
        QCOMPARE(panel->geometry().topLeft(), QPoint(220, 235));
        QCOMPARE(panel->maskWindow()->maskColor(), QColor::fromRgbF(1, 1, 1, 0.8f));
        QCOMPARE(panel->maskWindow()->radius(), 0.0);
        panel->dismissWindow();
    }

    void noParentViewShowsNothing()
    {
        // With no view to put it in, nothing is built and null comes back.
        QVERIFY(!QMBaseWindow::windowWithSupView_withFram_withMaskColor<FirstPanel>(
            nullptr, QRectF(0, 0, 300, 200), QMBaseWindow::defaultMaskColor()));
    }

    void panelTitleIsPlainText()
    {
        auto host = shownHost();
        QVERIFY(host);
        FirstPanel *panel = QMBaseWindow::windowWithSupView_withFram_withMaskColor<FirstPanel>(
            host->contextView(), QRectF(0, 0, 300, 200), QMBaseWindow::defaultMaskColor());
        panel->setTitle(QStringLiteral("<b>About</b>"));
        // Plain text makes the tags show as written instead of making the title bold.
        QCOMPARE(panel->titleBar()->winTitle()->textFormat(), Qt::PlainText);
        panel->dismissWindow();
    }

    void sheetIsWindowModalOnItsWindowAndEnds()
    {
        auto host = shownHost();
        QVERIFY(host);
        QMBaseSheetController controller;
        QSignalSpy ended(&controller, &QMBaseSheetController::sheetEnded);
        // Unlike the panels above, which are children inside the host, the sheet is a top-level
        // dialog parented to the host and modal for that window only.
        controller.beginSheetModalForWindow(host->contextView());
        QDialog *sheet = controller.window();
        QVERIFY(controller.isSheetOpen());
        QCOMPARE(sheet->parentWidget(), host.get());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QVERIFY(sheet->isWindow());

        // The code passed to endSheet() arrives as the signal's argument, and the dialog is
        // hidden.
        controller.endSheet(3);
        QVERIFY(!controller.isSheetOpen());
        QVERIFY(!sheet->isVisible());
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toInt(), 3);

        controller.endSheet(4); // nothing open: nothing more ends
        QCOMPARE(ended.count(), 1);
    }
};

OVRIN_TEST_MAIN(tst_QMBaseWindow)
#include "tst_QMBaseWindow.moc"
