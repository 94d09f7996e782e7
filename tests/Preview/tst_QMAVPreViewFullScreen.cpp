/*
 * Drives a preview panel into and out of full screen and checks where the scroll view, the picture
 * and the mini bar end up. Each test builds a shown host with makePanel. It enters through the
 * full-screen button or onFullScreenAction, and leaves through Esc, the bar's mini button or
 * onExitFullScreenAction. init and cleanup reset the shared player and builder, so a clip or play
 * state from one test never reaches the next. Keys go either straight to the bar with
 * QTest::keyClick or through the window with pressKey, which also exercises keyboard focus and
 * window shortcuts.
 */
#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMSlider.h"
#include "Platform/Dispatch.h"
#include "Preview/QMAVPreScrollView.h"
#include "Preview/QMAVPreView.h"
#include "Preview/QMAVPreViewFullScreenWindow.h"
#include "Preview/QMAVPreViewMiniBarPanel.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A key pressed and released as the window system delivers it to @p window: to its focused view.
void pressKey(QWidget *window, int key, Qt::KeyboardModifiers modifiers = {}, const QString &text = {})
{
    // Press and then release, each sent through the window's platform handle rather than to a
    // widget. The key therefore goes wherever that window's focus is, and window shortcuts see it
    // as they would see a typed key. Space, Ctrl+S and Esc in the full-screen tests rely on this.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        qt_handleKeyEvent(window->windowHandle(), type, key, modifiers, text);
}

} // namespace

class tst_QMAVPreViewFullScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void enteringMovesThePictureToTheScreen_data();
    void enteringMovesThePictureToTheScreen();
    void escAndTheLeaveButtonReturnThePicture_data();
    void escAndTheLeaveButtonReturnThePicture();
    void barHidesAfterThreeSecondsAndMouseBringsItBack();
    void otherKeysInTheBarAreIgnored();
    void theBarKeepsTheKeysAfterAClickOnThePicture_data();
    void theBarKeepsTheKeysAfterAClickOnThePicture();
    void escLeavesOnlyWhileTheBarShows();

private:
    QMAVPreView *makePanel(QWidget &host);
};

void tst_QMAVPreViewFullScreen::init()
{
    // init scales the dispatch clock and cleanup puts it back to 1.0, so the scale never outlives
    // a test. The resets give each test a fresh shared player, builder and default settings, so a
    // ratio set by one data row does not carry into the next.
    setDispatchTimeScale(0.02);
    QMAVVideoPlayer::resetSharedInstanceForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
}

void tst_QMAVPreViewFullScreen::cleanup()
{
    QMAVVideoPlayer::resetSharedInstanceForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    setDispatchTimeScale(1.0);
}

QMAVPreView *tst_QMAVPreViewFullScreen::makePanel(QWidget &host)
{
    // Host and panel are sized before the host is shown, so the geometry the tests record before
    // entering full screen comes from a panel laid out at a known 900 × 640.
    host.resize(900, 640);
    auto *panel = loadForNib<QMAVPreView>(&host);
    panel->resize(900, 640);
    host.show();
    return panel;
}

void tst_QMAVPreViewFullScreen::enteringMovesThePictureToTheScreen_data()
{
    // The row names give the frame ratio each SetEditFrameRatio value is expected to select. The
    // test itself works only from playFrameSize, so its checks hold for whatever size that ratio
    // yields.
    QTest::addColumn<int>("ratio");
    QTest::newRow("16:9") << 0;
    QTest::newRow("9:16") << 1;
    QTest::newRow("1:1") << 4;
}

void tst_QMAVPreViewFullScreen::enteringMovesThePictureToTheScreen()
{
    QFETCH(int, ratio);
    QMAVDefaultSettings::SetEditFrameRatio(ratio);
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    // Recorded before entering, so it can be compared with normalPreViewFrame, which must keep the
    // in-window frame while the scroll view lives in the full-screen window.
    const QRect before = panel->preScrollView()->geometry();
    panel->fullScreenBtn()->click();
    QVERIFY(panel->isFullScreen());

    QMAVPreViewFullScreenWindow *window = panel->fullScreenWindow();
    QVERIFY(window->isVisible());
    // QTRY polls until the sizes match or the wait runs out, rather than reading the window size
    // once right after it is shown.
    QTRY_COMPARE(window->size(), window->screen()->geometry().size());
    QCOMPARE(panel->normalPreViewFrame(), before);
    QMAVPreScrollView *scroll = panel->preScrollView();
    QCOMPARE(scroll->window(), window);
    QTRY_COMPARE(scroll->size(), window->size());

    // The picture fills the screen as far as its ratio allows, centred across, at the bottom.
    const QSizeF frame = QMAVDefaultSettings::playFrameSize();
    // The fit scale is the smaller of the two axis ratios, so the picture fills one screen
    // dimension and fits inside the other. For example, a 1080 × 1920 frame on a 1920 × 1080
    // screen gives min(1.78, 0.5625) = 0.5625, a 607.5 × 1080 picture.
    const double m = std::min(window->width() / frame.width(), window->height() / frame.height());
    QVERIFY(std::abs(scroll->magnification() - m) < 1e-6);
    const QRect picture = panel->pictureView()->geometry();
    // A tolerance of one point is allowed because the picture geometry is a whole-pixel QRect,
    // while frame × m may be fractional.
    QVERIFY(std::abs(picture.width() - frame.width() * m) <= 1);
    QVERIFY(std::abs(picture.height() - frame.height() * m) <= 1);
    QVERIFY(std::abs(picture.center().x() - scroll->width() / 2) <= 1);
    // QRect::bottom() is top + height − 1, hence the +1. The picture's lower edge must meet the
    // scroll view's height.
    QVERIFY(std::abs(picture.bottom() + 1 - scroll->height()) <= 1);

    // The bar is shown, centred across, 100 points above the bottom edge.
    QMAVPreViewMiniBarPanel *bar = panel->miniBarPanel();
    QVERIFY(bar->isVisible());
    QVERIFY(bar->isEnterFullScreen());
    QVERIFY(panel->miniBarView()->isVisible());
    QCOMPARE(bar->parentWidget(), window);
    QVERIFY(std::abs(bar->geometry().center().x() - window->width() / 2) <= 1);
    // The same bottom() + 1 correction applies to the bar. This distance must be exactly 100,
    // unlike the centring, which is allowed one point.
    QCOMPARE(window->height() - (bar->geometry().bottom() + 1), 100);
}

void tst_QMAVPreViewFullScreen::escAndTheLeaveButtonReturnThePicture_data()
{
    // Both ways out must restore the same state. The Esc row sends the key straight to the bar
    // widget, so it does not depend on which widget holds focus.
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("Esc") << true;
    QTest::newRow("leave button") << false;
}

void tst_QMAVPreViewFullScreen::escAndTheLeaveButtonReturnThePicture()
{
    QFETCH(bool, byEsc);
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    // Frame, picture and magnification are recorded before entering. After leaving, each must come
    // back exactly equal, and the scroll view must again be a child of preContentView.
    const QRect frame = panel->preScrollView()->geometry();
    const QRect picture = panel->pictureView()->geometry();
    const double magnification = panel->preScrollView()->magnification();
    panel->onFullScreenAction();
    QVERIFY(panel->isFullScreen());
    if (byEsc)
        QTest::keyClick(panel->miniBarPanel(), Qt::Key_Escape);
    else
        panel->miniBarMiniBtn()->click();
    QVERIFY(!panel->isFullScreen());
    QCOMPARE(panel->preScrollView()->parentWidget(), panel->preContentView());
    QCOMPARE(panel->preScrollView()->geometry(), frame);
    QCOMPARE(panel->pictureView()->geometry(), picture);
    QCOMPARE(panel->preScrollView()->magnification(), magnification);
    QVERIFY(!panel->fullScreenWindow()->isVisible());
    QVERIFY(!panel->miniBarPanel()->isVisible());
    QVERIFY(!panel->miniBarPanel()->isEnterFullScreen());

    // The windows stay for the next time.
    panel->onFullScreenAction();
    QVERIFY(panel->fullScreenWindow()->isVisible());
    panel->onExitFullScreenAction();
    QVERIFY(!panel->fullScreenWindow()->isVisible());
}

void tst_QMAVPreViewFullScreen::barHidesAfterThreeSecondsAndMouseBringsItBack()
{
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    QMAVPreViewMiniBarPanel *bar = panel->miniBarPanel();

    // Outside full screen the mouse never shows the bar.
    QTest::mouseMove(panel->preScrollView(), QPoint(10, 10));
    // A MouseMove is also sent straight to the scroll view, so the check does not depend on how
    // QTest::mouseMove reaches a widget with no button held. Neither may show the bar outside full
    // screen.
    QMouseEvent outside(QEvent::MouseMove, QPointF(12, 12), QPointF(12, 12), Qt::NoButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(panel->preScrollView(), &outside);
    QVERIFY(!bar->isVisible());

    panel->onFullScreenAction();
    QVERIFY(bar->isVisible());
    // Entering shows the bar with a hide already pending. QTRY_VERIFY then waits for that pending
    // hide to take effect.
    QVERIFY(bar->isHidePending());
    QTRY_VERIFY(!bar->isVisible());

    // A mouse movement over the full-screen picture shows it again, with a new hiding pending.
    QWidget *content = panel->fullScreenWindow()->contentView();
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), QPointF(30, 30), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(content, &move);
    QVERIFY(bar->isVisible());
    QVERIFY(bar->isHidePending());
    QTRY_VERIFY(!bar->isVisible());
    // A left press on the content view also shows the hidden bar. The release follows so that no
    // button is still held for the slider drag below.
    QTest::mousePress(content, Qt::LeftButton, {}, QPoint(40, 40));
    QVERIFY(bar->isVisible());
    QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(40, 40));

    // While a knob of the bar is dragged the bar stays.
    QMSlider *slider = panel->miniBarVolumeSlider();
    // Pressing the middle of the slider starts tracking. actionForHide is called directly instead
    // of waiting; it must leave the bar up while the knob is tracked, and the same call hides the
    // bar after the release.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
    QVERIFY(slider->isTracking());
    bar->actionForHide();
    QVERIFY(bar->isVisible());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
    bar->actionForHide();
    QVERIFY(!bar->isVisible());

    // After leaving full screen, the same move event on the old content view must no longer bring
    // the bar back.
    panel->onExitFullScreenAction();
    QApplication::sendEvent(content, &move);
    QVERIFY(!bar->isVisible());
}

void tst_QMAVPreViewFullScreen::otherKeysInTheBarAreIgnored()
{
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    panel->onFullScreenAction();
    int exits = 0;
    // Replaces what Esc does with a counter, so Esc is seen to reach the exit path (exits becomes
    // 1) while the panel stays in full screen. The panel is then left by hand.
    panel->miniBarPanel()->setExitFullScreenBlock([&exits] { ++exits; });
    // S must neither start play nor count as an exit.
    QTest::keyClick(panel->miniBarPanel(), Qt::Key_S);
    QVERIFY(!panel->isPlaying());
    QCOMPARE(exits, 0);
    QTest::keyClick(panel->miniBarPanel(), Qt::Key_Escape);
    QCOMPARE(exits, 1);
    QVERIFY(panel->isFullScreen());
    panel->onExitFullScreenAction();
}

void tst_QMAVPreViewFullScreen::theBarKeepsTheKeysAfterAClickOnThePicture_data()
{
    QTest::addColumn<int>("clicks"); // 0: none, 1: a click, 2: a double click, 3: a right click
    QTest::newRow("no click") << 0;
    QTest::newRow("click") << 1;
    QTest::newRow("double click") << 2;
    QTest::newRow("right click") << 3;
}

void tst_QMAVPreViewFullScreen::theBarKeepsTheKeysAfterAClickOnThePicture()
{
    QFETCH(int, clicks);
    // Uses a real four-second clip, so Space would have something to play if it got through. The
    // builder is then polled until no update is scheduled.
    QTemporaryDir media;
    const QString clip = MediaFixtures::solidVideo(media.path(), QStringLiteral("blue.mp4"), Qt::blue, 4.0,
                                                   QSize(32, 18), false, 10);
    QVERIFY(!clip.isEmpty());
    QWidget host;
    // The program window's save command, as the menu bar makes it.
    auto *save = new QAction(&host);
    // The action uses a window-shortcut context on the host, and the spy counts its triggers.
    // Ctrl+S pressed in the full-screen window must trigger it exactly once.
    save->setShortcut(QKeySequence::Save);
    save->setShortcutContext(Qt::WindowShortcut);
    host.addAction(save);
    QSignalSpy saves(save, &QAction::triggered);
    QMAVPreView *panel = makePanel(host);
    CompositionTestSupport::appendMainClip(clip);
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    panel->onFullScreenAction();
    QMAVPreViewFullScreenWindow *window = panel->fullScreenWindow();
    // The full-screen window takes the keyboard (qWaitForWindowActive also answers for the window under it).
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(window));
    QWidget *picture = panel->pictureView();
    const QPoint middle = picture->rect().center();
    // Each row clicks the picture differently. In every case the bar must stay visible and keep
    // keyboard focus, so the keys pressed below are delivered to it.
    if (clicks == 1)
        QTest::mouseClick(picture, Qt::LeftButton, {}, middle);
    else if (clicks == 2)
        QTest::mouseDClick(picture, Qt::LeftButton, {}, middle);
    else if (clicks == 3)
        QTest::mouseClick(picture, Qt::RightButton, {}, middle);
    QVERIFY(panel->miniBarPanel()->isVisible());
    QCOMPARE(window->focusWidget(), static_cast<QWidget *>(panel->miniBarPanel()));

    // The space bar does not play in full screen, pressed or released.
    pressKey(window, Qt::Key_Space, {}, QStringLiteral(" "));
    // Play is checked both on the panel and on the shared player.
    QVERIFY(!panel->isPlaying());
    QVERIFY(!QMAVVideoPlayer::sharedInstance().isPlaying());

    // Ctrl+S saves.
    pressKey(window, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
    QCOMPARE(saves.count(), 1);

    // Esc, in the bar, leaves.
    pressKey(window, Qt::Key_Escape);
    QVERIFY(!panel->isFullScreen());
    QVERIFY(!window->isVisible());
}

void tst_QMAVPreViewFullScreen::escLeavesOnlyWhileTheBarShows()
{
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    panel->onFullScreenAction();
    QMAVPreViewFullScreenWindow *window = panel->fullScreenWindow();
    QMAVPreViewMiniBarPanel *bar = panel->miniBarPanel();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(window));

    // The bar hides by itself: Esc on the picture then changes nothing.
    QTRY_VERIFY(!bar->isVisible());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 40), QPointF(40, 40), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(panel->preScrollView(), &press); // a right press does not show the bar
    QVERIFY(!bar->isVisible());
    // With the bar hidden, Esc reaches the window but must leave the panel in full screen and the
    // window visible.
    pressKey(window, Qt::Key_Escape);
    QVERIFY(panel->isFullScreen());
    QVERIFY(window->isVisible());

    // A mouse movement shows it with the keyboard: Esc leaves.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), QPointF(30, 30), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The move goes to contentView as in the bar-hiding test. The bar comes back holding focus, so
    // the same Esc now leaves full screen.
    QApplication::sendEvent(window->contentView(), &move);
    QVERIFY(bar->isVisible());
    pressKey(window, Qt::Key_Escape);
    QVERIFY(!panel->isFullScreen());
}

OVRIN_TEST_MAIN(tst_QMAVPreViewFullScreen)
#include "tst_QMAVPreViewFullScreen.moc"
