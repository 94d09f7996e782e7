#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAssetExport.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMSlider.h"
#include "Widgets/QMSliderCell.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Preview/QMAVPlayerWrapperView.h"
#include "Preview/QMAVPreScrollView.h"
#include "Preview/QMAVPreView.h"
#include "Preview/QMAVPreViewStillLayer.h"
#include "Preview/QMDragBoxGeometry.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Utils/ResourceFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace CompositionTestSupport;

namespace {

const QColor kRedPicture(255, 0, 0);
const QColor kBluePicture(0, 0, 255);

QMAVVideoPlayer &player()
{
    return QMAVVideoPlayer::sharedInstance();
}

QImage buttonImage(const QString &name)
{
    return ResourceFolder::imageNamed(name);
}

bool showsLook(QMHoverButton *button, const QString &name)
{
    return button->image().toImage() == QPixmap::fromImage(buttonImage(name)).toImage();
}

// A key as the window system delivers it: through the window's shortcuts to the focused widget.
void sendKey(QWidget *window, QEvent::Type type, int key, const QString &text, bool autoRepeat = false)
{
    qt_handleKeyEvent(window->windowHandle(), type, key, Qt::NoModifier, text, autoRepeat);
}

void typeKey(QWidget *window, int key, const QString &text)
{
    sendKey(window, QEvent::KeyPress, key, text);
    sendKey(window, QEvent::KeyRelease, key, text);
}

// A clip whose every picture shows its own number as eight bars, bit 0 on the
// left: a bar is white where the number's bit is set.
QString frameNumberVideo(const QString &folder, const QString &name, double seconds)
{
    const QString path = QDir(folder).filePath(name);
    const QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("color=c=black:s=160x120:r=30:d=%1").arg(seconds), QStringLiteral("-vf"),
                           QStringLiteral("geq=lum='if(mod(floor(N/pow(2,floor(X/20))),2),235,16)':cb=128:cr=128"),
                           QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                           QStringLiteral("ultrafast"), QStringLiteral("-qp"), QStringLiteral("0"), QStringLiteral("-pix_fmt"),
                           QStringLiteral("yuv420p"), path};
    return MediaFixtures::runFfmpeg(args) ? path : QString();
}

// The number the bars of a frameNumberVideo picture show, read along the middle
// line of @p clip (where the clip lies in @p picture); -1 where a bar is unclear.
int frameNumberIn(const QImage &picture, const QRectF &clip)
{
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const QPoint at(int(clip.x() + clip.width() * (bit + 0.5) / 8.0), int(clip.center().y()));
        const int grey = qGray(picture.pixel(at));
        if (grey > 40 && grey < 200)
            return -1;
        if (grey >= 200)
            number |= 1 << bit;
    }
    return number;
}

} // namespace

class tst_QMAVPreView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ratioShapesThePictureArea_data();
    void ratioShapesThePictureArea();
    void captionFollowsTheLanguage();
    void pictureReachesThePictureView();
    void playAndPauseFollowTheButtonAndThePlayer();
    void stopReturnsToTheStart();
    void stepsAndSeeksLandOnTheCompositorsFrames();
    void steppedPicturesAreTheExportsPictures();
    void releaseSeeksToTheWholeSecond();
    void clicksOnTheSliderSeekToTheClickedTime();
    void draggingKeepsTheObserverOffTheSliders();
    void volumeSlidersMirrorAndAreStored();
    void spaceInThePanelAndSAnywherePlay();
    void isTextEntry();
    void notificationsResetAndEndPreviews();
    void clickOnTheBackgroundHidesTheVolumePopUp();

private:
    QMAVPreView *makePanel(QWidget &host);
    QTemporaryDir m_media;
    QString m_redThenBlue; // red for 1 s, then blue for 1 s
    QString m_tenSeconds;
    QString m_numbered;   // 2 s, each picture showing its number
    QString m_greenStill;
};

void tst_QMAVPreView::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_redThenBlue = twoColourVideo(m_media.path(), QStringLiteral("red-blue.mp4"), kRedPicture, kBluePicture);
    m_tenSeconds = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("ten.mp4"), kBluePicture, 10.0, QSize(32, 18),
                                             false);
    m_numbered = frameNumberVideo(m_media.path(), QStringLiteral("numbered.mp4"), 2.0);
    m_greenStill = MediaFixtures::solidImage(m_media.path(), QStringLiteral("green.png"), QColor(0, 255, 0));
    QVERIFY(!m_redThenBlue.isEmpty() && !m_tenSeconds.isEmpty() && !m_numbered.isEmpty() && !m_greenStill.isEmpty());
}

void tst_QMAVPreView::init()
{
    setDispatchTimeScale(0.05);
    QMAVVideoPlayer::resetSharedInstanceForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
    QMTrackManager::resetForTests();
    AppSettings::resetLanguageForTests();
    AppSettings::readEnglishLang();
}

void tst_QMAVPreView::cleanup()
{
    QMAVVideoPlayer::resetSharedInstanceForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
    QMTrackManager::resetForTests();
    setDispatchTimeScale(1.0);
}

QMAVPreView *tst_QMAVPreView::makePanel(QWidget &host)
{
    host.resize(900, 640);
    auto *panel = loadForNib<QMAVPreView>(&host);
    panel->resize(900, 640);
    return panel;
}

void tst_QMAVPreView::ratioShapesThePictureArea_data()
{
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("multiplier");
    QTest::newRow("16:9") << 0 << "16 : 9" << 0.5625;
    QTest::newRow("9:16") << 1 << "9 : 16" << 16.0 / 9.0;
    QTest::newRow("4:3") << 2 << "4 : 3" << 0.75;
    QTest::newRow("3:4") << 3 << "3 : 4" << 4.0 / 3.0;
    QTest::newRow("1:1") << 4 << "1 : 1" << 1.0;
}

void tst_QMAVPreView::ratioShapesThePictureArea()
{
    QFETCH(int, ratio);
    QFETCH(QString, label);
    QFETCH(double, multiplier);
    QCOMPARE(QMAVPreView::ratioMultiplier(ratio), multiplier);
    QCOMPARE(QMAVPreView::ratioLabel(ratio), label);

    QWidget host;
    QMAVPreView *panel = makePanel(host);
    QVERIFY(QMAVBuilder::sharedInstance().setPreViewRatio(ratio));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationUpdatePreviewRatio);
    QCOMPARE(panel->ratioValueField()->text(), label);
    const QRect area = panel->preContentView()->geometry();
    QVERIFY(!area.isEmpty());
    QVERIFY(std::abs(double(area.height()) / area.width() - multiplier) < 0.02);
    QVERIFY(panel->rect().contains(area));
    // The picture keeps the engine's size, magnified to fill the area.
    const QSizeF frame = QMAVDefaultSettings::playFrameSize();
    QMAVPreScrollView *scroll = panel->preScrollView();
    QCOMPARE(scroll->geometry(), panel->preContentView()->rect());
    QVERIFY(std::abs(scroll->magnification() - std::min(area.width() / frame.width(), area.height() / frame.height()))
            < 1e-9);
    const QRect picture = panel->pictureView()->geometry();
    QVERIFY(std::abs(picture.width() - area.width()) <= 1);
    QVERIFY(std::abs(picture.height() - area.height()) <= 1);

    // Codes outside the table keep the label and take the 16:9 shape.
    QCOMPARE(QMAVPreView::ratioLabel(9), QString());
    QCOMPARE(QMAVPreView::ratioMultiplier(9), 0.5625);
}

void tst_QMAVPreView::captionFollowsTheLanguage()
{
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    QCOMPARE(panel->ratioField()->text(), AppSettings::GetAppLang(QStringLiteral("aspect_ratio")));
    const QString english = panel->ratioField()->text();
    AppSettings::SetAppLanguage(QStringLiteral("de"));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationLangrageChange);
    QCOMPARE(panel->ratioField()->text(), AppSettings::GetAppLang(QStringLiteral("aspect_ratio")));
    QVERIFY(panel->ratioField()->text() != english);
}

// The engine hands its pictures to the panel's picture view, which draws them fitted.
void tst_QMAVPreView::pictureReachesThePictureView()
{
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    QCOMPARE(player().playParentLayer(), panel->pictureView());
    appendMainClip(m_redThenBlue);
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    player().seekToTime(at600(900));
    auto *view = panel->playBgView();
    QTRY_COMPARE(view->pictureSeconds(), 1.5);
    const QImage grabbed = view->grab().toImage();
    QVERIFY(!grabbed.isNull());
    const QPoint middle(grabbed.width() / 2, grabbed.height() / 2);
    // The 4:3 clip fitted into the 16:9 picture: blue in the middle, black at the sides.
    QVERIFY2(near(grabbed.pixel(middle), kBluePicture), qPrintable(describe(grabbed.pixel(middle))));
    QVERIFY2(near(grabbed.pixel(4, middle.y()), QColor(Qt::black), 8), qPrintable(describe(grabbed.pixel(4, middle.y()))));

    // Drawn into a view of another shape, the picture keeps its proportions.
    QCOMPARE(QMDragBoxGeometry::fittedRect(QSizeF(1280, 720), QRect(0, 0, 200, 200)), QRect(0, 44, 200, 112));

    delete panel; // the player is left with no layer, not a dangling one
    QCOMPARE(player().playParentLayer(), nullptr);
}

void tst_QMAVPreView::playAndPauseFollowTheButtonAndThePlayer()
{
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    // Nothing to play: the button keeps its play look.
    panel->onPlayAction();
    QVERIFY(!panel->isPlaying());
    QVERIFY(showsLook(panel->playBtn(), QStringLiteral("playPlay")));

    appendMainClip(m_redThenBlue);
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    QCoreApplication::processEvents();
    panel->playBtn()->click();
    QVERIFY(player().isPlaying());
    QVERIFY(panel->isPlaying());
    QVERIFY(showsLook(panel->playBtn(), QStringLiteral("playPause")));
    QVERIFY(showsLook(panel->miniBarPlayBtn(), QStringLiteral("playPause")));
    panel->playBtn()->click();
    QVERIFY(!player().isPlaying());
    QVERIFY(showsLook(panel->playBtn(), QStringLiteral("playPlay")));
    QVERIFY(showsLook(panel->miniBarPlayBtn(), QStringLiteral("playPlay")));

    // Started elsewhere: the look follows the player at the observer's next call.
    player().play();
    QTRY_VERIFY(panel->isPlaying());
    QVERIFY(showsLook(panel->playBtn(), QStringLiteral("playPause")));

    // Played to the end: paused, back at time zero, with the play look.
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isPlaying() && player().currentPlayer()->currentTime() == at600(0), 15000);
    QVERIFY(!player().isPlaying());
    QVERIFY(showsLook(panel->playBtn(), QStringLiteral("playPlay")));
    QTRY_COMPARE(panel->progressSlider()->doubleValue(), 0.0);
    QCOMPARE(panel->timeField()->text(), QStringLiteral("00:00:00.00 / 00:00:02.00"));
}

void tst_QMAVPreView::stopReturnsToTheStart()
{
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    appendMainClip(m_redThenBlue);
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    setDispatchTimeScale(1.0);
    panel->onPlayAction();
    QTRY_VERIFY(player().currentPlayer()->currentTime() > at600(30));
    panel->stopBtn()->click();
    QVERIFY(!player().isPlaying());
    QCOMPARE(player().currentPlayer()->currentTime(), at600(0));
    // The look changes with the observer's call, not with the button.
    QTRY_VERIFY(!panel->isPlaying());
    QVERIFY(showsLook(panel->playBtn(), QStringLiteral("playPlay")));
}

// The picture after a step or a seek is the compositor's picture of that very time.
void tst_QMAVPreView::stepsAndSeeksLandOnTheCompositorsFrames()
{
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    appendMainClip(m_redThenBlue);
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    QCoreApplication::processEvents();
    QMAVCompositor compositor;
    const auto project = snapshot();
    struct Move
    {
        const char *name;
        std::function<void()> act;
        int64_t at600;
    };
    const std::vector<Move> moves = {
        {"seek to the last red frame", [] { player().seekToTime(CMTimeMake(29, 30)); }, 580},
        {"next frame: first blue", [panel] { panel->nextFpsBtn()->click(); }, 600},
        {"previous frame: last red", [panel] { panel->preFpsBtn()->click(); }, 580},
        {"bar's next frame", [panel] { panel->miniBarNextBtn()->click(); }, 600},
        {"bar's previous frame", [panel] { panel->miniBarPreBtn()->click(); }, 580},
    };
    for (const Move &move : moves) {
        move.act();
        QCOMPARE(player().currentPlayer()->currentTime(), at600(move.at600));
        const double seconds = move.at600 / 600.0;
        QTRY_VERIFY2(std::abs(panel->playBgView()->pictureSeconds() - seconds) < 1e-9, move.name);
        const QImage shown = panel->playBgView()->picture();
        const QImage expected = compositor.compose(*project, seconds, shown.size());
        QVERIFY2(meanDifference(shown, expected) < 1.0, move.name);
    }
}

// Stepped frame by frame with the panel's buttons, the paused preview shows at
// each time the picture the export writes there: the clip's own numbered
// frame, and a picture layer from its first frame on, the frame its start
// falls in. Paused between two frames, it shows that frame's layers.
void tst_QMAVPreView::steppedPicturesAreTheExportsPictures()
{
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    appendMainClip(m_numbered);
    // A layer over the top right quarter from 0.9 s (between two frames) to 1.5 s.
    auto layer = QMAVPhotoLayerItem::initWithAssetURL_atTime(url(m_greenStill), at600(540 + 7));
    QVERIFY(layer->setTimeRange(CMTimeRange{at600(0), at600(360 - 7)}));
    const QSizeF picture = QMAVDefaultSettings::playFrameSize();
    layer->setFrame(QRectF(picture.width() * 0.75, picture.height() * 0.75, picture.width() * 0.2, picture.height() * 0.2));
    QVERIFY(QMAVBuilder::sharedInstance().addAsset(layer));
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    QCoreApplication::processEvents();

    const QSize out(320, 180);
    const QString exported = m_media.filePath(QStringLiteral("stepped.mp4"));
    QFile::remove(exported);
    {
        QMAssetExport exporter;
        bool completed = false;
        std::optional<QMAssetExport::Error> error;
        exporter.asyncExportWithOutputPath_videoSolution_withWaterMark_progressHandler_completion(
            exported, QStringLiteral("320x180"), false, {}, [&](const std::optional<QMAssetExport::Error> &e) {
                completed = true;
                error = e;
            });
        QTRY_VERIFY_WITH_TIMEOUT(completed, 60000);
        QVERIFY2(!error, error ? qPrintable(error->message) : "");
    }
    QMAVFrameSource file(exported);
    // The 4:3 clip fitted into 16:9, and the layer's middle, in output pixels (y down).
    const QRectF clipArea(40, 0, 240, 180);
    const QPoint layerMiddle(int(out.width() * 0.85), int(out.height() * 0.15));

    player().seekToTime(at600(20 * 24));
    QTRY_VERIFY(std::abs(panel->playBgView()->pictureSeconds() - 0.8) < 1e-9);
    for (int frame = 25; frame <= 32; ++frame) {
        panel->nextFpsBtn()->click();
        const double seconds = frame / 30.0;
        QCOMPARE(player().currentPlayer()->currentTime(), at600(frame * 20));
        QTRY_VERIFY2(std::abs(panel->playBgView()->pictureSeconds() - seconds) < 1e-9, qPrintable(QString::number(frame)));
        const QImage shown = panel->playBgView()->picture().scaled(out, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QString error;
        const QMAVVideoFramePtr written = file.frameAtTime(seconds + 0.005, QSize(), QImage::Format_RGB32, &error);
        QVERIFY2(written, qPrintable(error));
        const QString at = QStringLiteral("frame %1").arg(frame);
        QCOMPARE(frameNumberIn(shown, clipArea), frame);
        QCOMPARE(frameNumberIn(written->image, clipArea), frame);
        // The layer shows from the frame its start falls in: frame 27 (540–560).
        const bool layerDue = (frame + 1) * 20 > 547;
        QVERIFY2(near(shown.pixel(layerMiddle), layerDue ? QColor(0, 255, 0) : QColor(Qt::black), 40),
                 qPrintable(at + QStringLiteral(" shown ") + describe(shown.pixel(layerMiddle))));
        QVERIFY2(near(written->image.pixel(layerMiddle), layerDue ? QColor(0, 255, 0) : QColor(Qt::black), 40),
                 qPrintable(at + QStringLiteral(" written ") + describe(written->image.pixel(layerMiddle))));
        QVERIFY2(meanDifference(shown, written->image) < 8.0, qPrintable(at));
    }
    // The playhead put on the layer's own start, between two frames: the layer shows, as in the file's frame 27.
    player().seekToTime(layer->startTime());
    QTRY_VERIFY(std::abs(panel->playBgView()->pictureSeconds() - 547 / 600.0) < 1e-9);
    const QImage atStart = panel->playBgView()->picture().scaled(out, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(near(atStart.pixel(layerMiddle), QColor(0, 255, 0), 40), qPrintable(describe(atStart.pixel(layerMiddle))));
}

void tst_QMAVPreView::releaseSeeksToTheWholeSecond()
{
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    appendMainClip(m_tenSeconds);
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    QCoreApplication::processEvents();
    // The knobs are driven as the pointer drives them: press, drag, release.
    const auto send = [](QMSlider *target, QEvent::Type type, double value) {
        const QPointF point = target->pointForValue(value);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, target->mapToGlobal(point), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    const auto playerSeconds = [] { return player().currentPlayer()->currentTime().seconds(); };

    // Dragging seeks to the knob's point at 1/600 s; the release to the whole second below it.
    QMSlider *slider = panel->progressSlider();
    slider->resize(400, 16);
    send(slider, QEvent::MouseButtonPress, 20);
    QVERIFY(panel->isDragged());
    send(slider, QEvent::MouseMove, 37);
    const double dragged = slider->doubleValue();
    QVERIFY2(std::abs(dragged - 37) < 2, qPrintable(QString::number(dragged)));
    QVERIFY2(std::abs(playerSeconds() - dragged / 10.0) < 2 / 600.0, qPrintable(QString::number(playerSeconds())));
    send(slider, QEvent::MouseButtonRelease, 37);
    QVERIFY(!panel->isDragged());
    QCOMPARE(player().currentPlayer()->currentTime(), at600(int64_t(std::trunc(slider->doubleValue() / 10.0)) * 600));

    // The bar's knob: a seek while dragging, none at the release.
    QMSlider *bar = panel->miniBarProgressSlider();
    bar->resize(400, 16);
    send(bar, QEvent::MouseButtonPress, 40);
    QVERIFY(panel->isDragged());
    send(bar, QEvent::MouseMove, 55);
    const double barDragged = bar->doubleValue();
    QVERIFY2(std::abs(barDragged - 55) < 2, qPrintable(QString::number(barDragged)));
    QVERIFY2(std::abs(playerSeconds() - barDragged / 10.0) < 2 / 600.0, qPrintable(QString::number(playerSeconds())));
    const CMTime atRelease = player().currentPlayer()->currentTime();
    send(bar, QEvent::MouseButtonRelease, 55);
    QVERIFY(!panel->isDragged());
    QCOMPARE(player().currentPlayer()->currentTime(), atRelease);

    // A volume knob is not a progress knob.
    QMSlider *volume = panel->volumeSlider();
    volume->resize(20, 100);
    send(volume, QEvent::MouseButtonPress, 50);
    QVERIFY(!panel->isDragged());
    send(volume, QEvent::MouseButtonRelease, 50);
    QVERIFY(!panel->isDragged());
}

void tst_QMAVPreView::clicksOnTheSliderSeekToTheClickedTime()
{
    // Five minutes: one percent of the slider is 3 s, so a knob read in whole
    // percent misses the clicked time by seconds, and a second click in the same
    // percent goes nowhere.
    const QString fiveMinutes = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("five-minutes.mp4"), kBluePicture,
                                                          300.0, QSize(32, 18), false, 2);
    QVERIFY(!fiveMinutes.isEmpty());
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    appendMainClip(fiveMinutes);
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    QCoreApplication::processEvents();
    QMSlider *slider = panel->progressSlider();
    // Each click lands on the whole second at or below the time under the pointer.
    for (const double seconds : {124.7, 125.6, 52.9, 277.5}) {
        const QPoint point = slider->pointForValue(seconds / 3.0).toPoint();
        const double clicked = slider->cell()->fractionAtPoint(slider->rect(), point, false) * 300.0;
        QTest::mouseClick(slider, Qt::LeftButton, {}, point);
        QVERIFY(!panel->isDragged());
        QTRY_VERIFY2(std::abs(player().currentPlayer()->currentTime().seconds() - std::trunc(clicked)) < 0.01,
                     qPrintable(QStringLiteral("clicked at %1 s, the player is at %2 s")
                                    .arg(clicked)
                                    .arg(player().currentPlayer()->currentTime().seconds())));
    }
}

void tst_QMAVPreView::draggingKeepsTheObserverOffTheSliders()
{
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    appendMainClip(m_tenSeconds);
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    QCoreApplication::processEvents();
    player().seekToTime(at600(3000));
    QTRY_COMPARE(panel->progressSlider()->doubleValue(), 50.0);
    QCOMPARE(panel->miniBarProgressSlider()->doubleValue(), 50.0);
    QCOMPARE(panel->miniBarTimeField()->text(), QStringLiteral("00:00:05.00"));
    QCOMPARE(panel->miniBarTotalTimeField()->text(), QStringLiteral("00:00:10.00"));

    panel->SliderCell_startTrackAt(panel->progressSlider()->cell(), QPointF());
    player().seekToTime(at600(1200));
    // The observer runs (the time label moves) but leaves both sliders alone.
    QTRY_COMPARE(panel->timeField()->text(), QStringLiteral("00:00:02.00 / 00:00:10.00"));
    QCOMPARE(panel->progressSlider()->doubleValue(), 50.0);
    QCOMPARE(panel->miniBarProgressSlider()->doubleValue(), 50.0);
}

void tst_QMAVPreView::volumeSlidersMirrorAndAreStored()
{
    AppSettings::setPlayVolum(100);
    {
        QWidget host;
        QMAVPreView *panel = makePanel(host);
        QCOMPARE(panel->volumeSlider()->doubleValue(), 100.0);
        QCOMPARE(panel->miniBarVolumeSlider()->doubleValue(), 100.0);

        panel->volumeSlider()->setDoubleValue(40);
        panel->onVolumeChanged(panel->volumeSlider());
        QCOMPARE(panel->miniBarVolumeSlider()->doubleValue(), 40.0);
        QCOMPARE(player().volume(), 0.4);
        QCOMPARE(AppSettings::getPlayVolum(), 40);

        panel->miniBarVolumeSlider()->setDoubleValue(75);
        panel->onVolumeChanged(panel->miniBarVolumeSlider());
        QCOMPARE(panel->volumeSlider()->doubleValue(), 75.0);
        QCOMPARE(player().volume(), 0.75);
        QCOMPARE(AppSettings::getPlayVolum(), 75);
    }
    // A new panel (the next start) begins at the stored value and gives it to the player.
    player().setVolume(1.0);
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    QCOMPARE(panel->volumeSlider()->doubleValue(), 75.0);
    QCOMPARE(panel->miniBarVolumeSlider()->doubleValue(), 75.0);
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::updatePlayer);
    QCOMPARE(player().volume(), 0.75);
}

void tst_QMAVPreView::spaceInThePanelAndSAnywherePlay()
{
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    // A focusable widget of the same window outside the panel, as the
    // library's or the timeline's controls are in the main window.
    auto *elsewhere = new QLineEdit(&host);
    elsewhere->setReadOnly(true); // takes the keyboard, types nothing
    appendMainClip(m_tenSeconds);
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    const QString space = QStringLiteral(" ");

    // With the focus outside the panel the space bar does nothing; "s", the play button's key, plays.
    elsewhere->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(elsewhere));
    typeKey(&host, Qt::Key_Space, space);
    QVERIFY(!panel->isPlaying());
    typeKey(&host, Qt::Key_S, QStringLiteral("s"));
    QVERIFY(panel->isPlaying());
    typeKey(&host, Qt::Key_S, QStringLiteral("s"));
    QVERIFY(!panel->isPlaying());

    // A click on the picture gives the panel the focus: the release of the space bar plays, then pauses.
    QTest::mouseClick(panel->preScrollView(), Qt::LeftButton, {}, panel->preScrollView()->rect().center());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(panel->preScrollView()));
    sendKey(&host, QEvent::KeyPress, Qt::Key_Space, space);
    QVERIFY(!panel->isPlaying());
    sendKey(&host, QEvent::KeyRelease, Qt::Key_Space, space);
    QVERIFY(panel->isPlaying());
    // Held: the repeats come as presses and releases, and do nothing.
    sendKey(&host, QEvent::KeyPress, Qt::Key_Space, space, true);
    sendKey(&host, QEvent::KeyRelease, Qt::Key_Space, space, true);
    QVERIFY(panel->isPlaying());
    typeKey(&host, Qt::Key_Space, space);
    QVERIFY(!panel->isPlaying());
    typeKey(&host, Qt::Key_A, QStringLiteral("a"));
    QVERIFY(!panel->isPlaying());

    // While a text field in the panel has the focus, the space and "s" are text.
    auto *field = new QLineEdit(panel);
    field->show();
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
    typeKey(&host, Qt::Key_Space, space);
    typeKey(&host, Qt::Key_S, QStringLiteral("s"));
    QVERIFY(!panel->isPlaying());
    QCOMPARE(field->text(), QStringLiteral(" s"));
}

void tst_QMAVPreView::isTextEntry()
{
    QWidget host;
    QLineEdit line(&host);
    QLineEdit readOnly(&host);
    readOnly.setReadOnly(true);
    QTextEdit text(&host);
    QLabel label(&host);
    QCOMPARE(QMAVPreView::isTextEntry(&line), true);
    QCOMPARE(QMAVPreView::isTextEntry(&readOnly), false);
    QCOMPARE(QMAVPreView::isTextEntry(&text), true);
    QCOMPARE(QMAVPreView::isTextEntry(&label), false);
    QCOMPARE(QMAVPreView::isTextEntry(nullptr), false);
}

void tst_QMAVPreView::notificationsResetAndEndPreviews()
{
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    panel->progressSlider()->setDoubleValue(64);
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::OpenFileRelaodTrackView);
    QCOMPARE(panel->progressSlider()->doubleValue(), 0.0);

    // A picture preview shows its still; "NtificationCancelItemSelected" ends it, with or
    // without an object, whatever the selection does.
    const QString picture = MediaFixtures::solidImage(m_media.path(), QStringLiteral("still.png"), kRedPicture);
    QVERIFY(player().playWithImageName_autoPlay(picture, false));
    QVERIFY(panel->preViewLayer()->isVisible() || !panel->isVisible());
    QVERIFY(!panel->preViewLayer()->isHidden());
    QVERIFY(!panel->preViewLayer()->contents().isNull());
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NtificationCancelItemSelected);
    QVERIFY(!player().isPreviewing());
    QVERIFY(panel->preViewLayer()->isHidden());

    // An add made by a call alone announces it too, before it selects its clip.
    QVERIFY(player().playWithImageName_autoPlay(picture, false));
    QVERIFY(!panel->preViewLayer()->isHidden());
    QMTrackManager::trackManager().edits().replaceTracks({std::make_shared<QMTrackModel>(QMAVTrackCode::MainVideo, 0)});
    QVERIFY(QMTrackManager::trackManager().commands().addMedia(picture, QMAVTrackCode::MainVideo));
    QVERIFY(!player().isPreviewing());
    QVERIFY(panel->preViewLayer()->isHidden());
}

void tst_QMAVPreView::clickOnTheBackgroundHidesTheVolumePopUp()
{
    QWidget host;
    QMAVPreView *panel = makePanel(host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(panel->volumeBgView()->isHidden());
    panel->volumeBtn()->click();
    QVERIFY(!panel->volumeBgView()->isHidden());
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(panel->volumeBgView()->isHidden());
    panel->volumeBtn()->click();
    panel->volumeBtn()->click();
    QVERIFY(panel->volumeBgView()->isHidden());
}

OVRIN_TEST_MAIN(tst_QMAVPreView)
#include "tst_QMAVPreView.moc"
