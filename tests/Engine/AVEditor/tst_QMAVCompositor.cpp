#include "TestSupport/ItemTimingAccess.h"
#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Engine/AVEditor/QMAVAssetProbe.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVTextRenderer.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "TestSupport/TestEnvironment.h"

#include <QFile>
#include <QFontMetricsF>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace CompositionTestSupport;

namespace {

const QColor kRed(255, 0, 0);
const QColor kLime(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

} // namespace

class QMAVCompositorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clipIsFittedWithBlackAround();
    void pictureSettingsMoveTheQuadrants_data();
    void pictureSettingsMoveTheQuadrants();
    void clipFillingThePictureIsItsDecodedPicture();
    void cropAppliesBeforeTheTurn();
    void rotatedFileShowsAsTheFrameSourceShowsIt();
    void colourControls_data();
    void colourControls();
    void blurAreaSoftensOnlyItsArea();
    void speedAndInPointChooseTheSourceTime();
    void layerSitsInItsFrame();
    void itemsShowInEveryFrameTheyCover_data();
    void itemsShowInEveryFrameTheyCover();
    void maskCutsTheLayer();
    void laterLayersLieOnTopUnlessOrdered();
    void hiddenItemsAreNotDrawn();
    void transitionMixesBothClipsAtItsMidpoint();
    void transitionIsShortenedToFitShortClips();
    void filterActsOnlyWithinItsRange();
    void overlayDrawsWithinItsRange();
    void textPaintsInItsFrame();
    void textBackgroundFillsItsFrame();
    void textMovesByItsMotion();
    void textRendererDrawsTheVisiblePartAsTheWhole_data();
    void textRendererDrawsTheVisiblePartAsTheWhole();
    void textWiderThanThePictureLooksAlikeAtEverySize_data();
    void textWiderThanThePictureLooksAlikeAtEverySize();
    void titleBackgroundPictureIsDrawn();
    void photoMotionPlaysOverItsLength();
    void transparentPhotoLiesOnBlack();
    void framesPastTheVisualEndAreBlack();
    void sameInputsGiveTheSamePicture();
    void renderingInOrderDoesNotSeek();
    void jumpsSeekTheOpenDecoder();
    void forwardRenderKeepsOnlyTheDecodersInUse();
    void missingOrCorruptMediaGivesBlack();
    void dataEndingEarlyHoldsTheLastPictureEverywhere();
    void snapshotIsUnchangedByLaterEdits();

private:
    QTemporaryDir m_media;
    QString m_quadrants;
    QString m_red;
    QString m_blue;
    QString m_redThenBlue;
};

void QMAVCompositorTest::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_quadrants = quadrantVideo(m_media.path(), QStringLiteral("quadrants.mp4"));
    m_red = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("red.mp4"), kRed, 2.0, QSize(160, 120), false);
    m_blue = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("blue.mp4"), kBlue, 2.0, QSize(160, 120), false);
    m_redThenBlue = twoColourVideo(m_media.path(), QStringLiteral("red-blue.mp4"), kRed, kBlue);
    QVERIFY(!m_quadrants.isEmpty() && !m_red.isEmpty() && !m_blue.isEmpty() && !m_redThenBlue.isEmpty());
}

void QMAVCompositorTest::init()
{
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
}

void QMAVCompositorTest::cleanup()
{
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
}

void QMAVCompositorTest::clipIsFittedWithBlackAround()
{
    appendMainClip(m_red); // 4:3 in a 16:9 picture: bars left and right
    QMAVCompositor compositor;
    const QImage frame = compositor.compose(*snapshot(), 0.5, QSize(320, 180));
    QCOMPARE(frame.size(), QSize(320, 180));
    QVERIFY2(near(frame.pixel(160, 90), kRed), qPrintable(describe(frame.pixel(160, 90))));
    QVERIFY2(near(frame.pixel(45, 10), kRed), qPrintable(describe(frame.pixel(45, 10))));
    QVERIFY2(near(frame.pixel(20, 90), kBlack, 4), qPrintable(describe(frame.pixel(20, 90))));
    QVERIFY2(near(frame.pixel(300, 90), kBlack, 4), qPrintable(describe(frame.pixel(300, 90))));
}

void QMAVCompositorTest::pictureSettingsMoveTheQuadrants_data()
{
    QTest::addColumn<double>("turn");
    QTest::addColumn<bool>("flipHorizontal");
    QTest::addColumn<bool>("flipVertical");
    QTest::addColumn<QRectF>("crop");
    QTest::addColumn<QSizeF>("cropScale"); // the picture the crop was measured in ÷ the clip's size
    // Expected colours at the centres of the output's quadrants: top left, top right, bottom left, bottom right.
    QTest::addColumn<QList<QColor>>("expected");

    const QRectF none;
    QTest::newRow("as recorded") << 0.0 << false << false << none << QSizeF(1, 1) << QList<QColor>{kRed, kLime, kBlue, kWhite};
    QTest::newRow("mirrored left to right") << 0.0 << true << false << none
                                            << QSizeF(1, 1) << QList<QColor>{kLime, kRed, kWhite, kBlue};
    QTest::newRow("mirrored top to bottom") << 0.0 << false << true << none
                                            << QSizeF(1, 1) << QList<QColor>{kBlue, kWhite, kRed, kLime};
    QTest::newRow("quarter turn left") << M_PI / 2 << false << false << none
                                       << QSizeF(1, 1) << QList<QColor>{kLime, kWhite, kRed, kBlue};
    QTest::newRow("quarter turn right") << -M_PI / 2 << false << false << none
                                        << QSizeF(1, 1) << QList<QColor>{kBlue, kRed, kWhite, kLime};
    QTest::newRow("half turn") << M_PI << false << false << none << QSizeF(1, 1) << QList<QColor>{kWhite, kBlue, kLime, kRed};
    QTest::newRow("four turns left") << 2 * M_PI << false << false << none
                                     << QSizeF(1, 1) << QList<QColor>{kRed, kLime, kBlue, kWhite};
    QTest::newRow("mirrored, then turned left") << M_PI / 2 << true << false << none
                                                << QSizeF(1, 1) << QList<QColor>{kRed, kBlue, kLime, kWhite};
    // Crops count y upward from the bottom edge of the stored picture.
    QTest::newRow("crop of the top left quarter") << 0.0 << false << false << QRectF(0, 60, 60, 60)
                                                  << QSizeF(1, 1) << QList<QColor>{kRed, kRed, kRed, kRed};
    QTest::newRow("crop of the bottom right quarter") << 0.0 << false << false << QRectF(60, 0, 60, 60)
                                                      << QSizeF(1, 1) << QList<QColor>{kWhite, kWhite, kWhite, kWhite};
    // A crop reaching past the picture is cut to it; one wholly outside crops nothing.
    QTest::newRow("crop past the left and top edges") << 0.0 << false << false << QRectF(-50, 60, 110, 200)
                                                      << QSizeF(1, 1) << QList<QColor>{kRed, kRed, kRed, kRed};
    QTest::newRow("crop wholly outside") << 0.0 << false << false << QRectF(500, 500, 10, 10)
                                         << QSizeF(1, 1) << QList<QColor>{kRed, kLime, kBlue, kWhite};
    // Measured in a picture shown at twice the clip's size: the same quarter.
    QTest::newRow("crop measured at twice the size") << 0.0 << false << false << QRectF(0, 120, 120, 120)
                                                     << QSizeF(2, 2) << QList<QColor>{kRed, kRed, kRed, kRed};
}

void QMAVCompositorTest::pictureSettingsMoveTheQuadrants()
{
    QFETCH(double, turn);
    QFETCH(bool, flipHorizontal);
    QFETCH(bool, flipVertical);
    QFETCH(QRectF, crop);
    QFETCH(QSizeF, cropScale);
    QFETCH(QList<QColor>, expected);

    auto item = appendMainClip(m_quadrants);
    QCOMPARE(item->defaultSize(), QSizeF(120, 120));
    item->setRadians(item->defaultRadians() + turn);
    item->setFlipHorizontal(flipHorizontal);
    item->setFlipVertical(flipVertical);
    item->setCropFrame(crop);
    item->setScaleSize(cropScale);
    QMAVDefaultSettings::SetEditFrameRatio(QMAVDefaultSettings::kRatio1x1);
    QMAVBuilder::sharedInstance().setPreViewRatio(QMAVDefaultSettings::kRatio1x1);

    QMAVCompositor compositor;
    const QImage frame = compositor.compose(*snapshot(), 0.5, QSize(120, 120));
    const QPointF places[4] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    for (int i = 0; i < 4; ++i) {
        const QRgb pixel = pixelAt(frame, places[i].x(), places[i].y());
        QVERIFY2(near(pixel, expected[i], 40),
                 qPrintable(QStringLiteral("quadrant %1 is %2, expected %3").arg(i).arg(describe(pixel),
                                                                                        expected[i].name())));
    }
}

// A clip whose picture is the whole canvas is the frame source's picture, pixel
// for pixel; the next picture of the same compositor that does not fill the
// canvas (the reused memory still holds the last one) has black around it.
void QMAVCompositorTest::clipFillingThePictureIsItsDecodedPicture()
{
    appendMainClip(m_quadrants); // 120x120, 0-2 s
    appendMainClip(m_red);       // 160x120, 2-4 s: 120x90 with black above and below
    QMAVBuilder::sharedInstance().setPreViewRatio(QMAVDefaultSettings::kRatio1x1);
    const auto snap = snapshot();
    QMAVCompositor compositor;
    const QImage filled = compositor.compose(*snap, 0.5, QSize(120, 120)).copy();
    QMAVFrameSource source(m_quadrants);
    const QMAVVideoFramePtr decoded = source.frameAtTime(0.5, QSize(120, 120));
    QVERIFY(decoded);
    QCOMPARE(checksum(filled), checksum(decoded->image));

    const QImage fitted = compositor.compose(*snap, 2.5, QSize(120, 120));
    QVERIFY2(near(fitted.pixel(60, 60), kRed), qPrintable(describe(fitted.pixel(60, 60))));
    for (const QPoint &bar : {QPoint(10, 3), QPoint(110, 3), QPoint(10, 116), QPoint(110, 116)})
        QVERIFY2(near(fitted.pixel(bar), kBlack, 4), qPrintable(describe(fitted.pixel(bar))));
    // And back: the whole canvas is the clip again.
    QCOMPARE(checksum(compositor.compose(*snap, 0.5, QSize(120, 120))), checksum(filled));
}

void QMAVCompositorTest::cropAppliesBeforeTheTurn()
{
    auto item = appendMainClip(m_quadrants);
    item->setCropFrame(QRectF(0, 60, 120, 60)); // the top half: red, lime
    item->setRadians(item->defaultRadians() + M_PI / 2);
    QMAVBuilder::sharedInstance().setPreViewRatio(QMAVDefaultSettings::kRatio1x1);
    QMAVCompositor compositor;
    const QImage frame = compositor.compose(*snapshot(), 0.5, QSize(120, 120));
    // 120 × 60 turned left is 60 × 120, centred: lime above red, black beside.
    QVERIFY2(near(frame.pixel(60, 15), kLime, 40), qPrintable(describe(frame.pixel(60, 15))));
    QVERIFY2(near(frame.pixel(60, 105), kRed, 40), qPrintable(describe(frame.pixel(60, 105))));
    QVERIFY2(near(frame.pixel(10, 60), kBlack, 4), qPrintable(describe(frame.pixel(10, 60))));
    QVERIFY2(near(frame.pixel(110, 60), kBlack, 4), qPrintable(describe(frame.pixel(110, 60))));
}

void QMAVCompositorTest::rotatedFileShowsAsTheFrameSourceShowsIt()
{
    const QString path = MediaFixtures::rotatedVideo(m_media.path(), QStringLiteral("rotated.mp4"), 90);
    QVERIFY(!path.isEmpty());
    auto item = appendMainClip(path);
    QMAVFrameSource source(path);
    const QMAVVideoFramePtr upright = source.frameAtTime(0.5);
    QVERIFY(upright);
    QVERIFY(upright->image.height() > upright->image.width());

    QMAVCompositor compositor;
    // Output with the file's own upright proportions, so the picture fills it.
    const QSize size = upright->image.size();
    QImage frame = compositor.compose(*snapshot(), 0.5, size);
    const QList<QPointF> places{{0.2, 0.5}, {0.8, 0.5}, {0.2, 0.2}, {0.8, 0.8}};
    for (const QPointF &place : places) {
        const QRgb expected = pixelAt(upright->image, place.x(), place.y());
        QVERIFY2(near(pixelAt(frame, place.x(), place.y()), QColor(expected), 30),
                 qPrintable(describe(pixelAt(frame, place.x(), place.y())) + " vs " + describe(expected)));
    }
    QVERIFY(pixelAt(frame, 0.2, 0.5) != pixelAt(frame, 0.8, 0.5));
    // A quarter turn left of the upright picture: its left goes to the bottom, its right to the top.
    item->setRadians(item->defaultRadians() + M_PI / 2);
    frame = compositor.compose(*snapshot(), 0.5, size.transposed());
    QVERIFY2(near(pixelAt(frame, 0.5, 0.8), QColor(pixelAt(upright->image, 0.2, 0.5)), 30),
             qPrintable(describe(pixelAt(frame, 0.5, 0.8))));
    QVERIFY2(near(pixelAt(frame, 0.5, 0.2), QColor(pixelAt(upright->image, 0.8, 0.5)), 30),
             qPrintable(describe(pixelAt(frame, 0.5, 0.2))));
}

void QMAVCompositorTest::colourControls_data()
{
    QTest::addColumn<double>("contrast");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("brightness");
    QTest::addColumn<double>("hue");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("neutral") << 1.0 << 1.0 << 0.0 << 0.0 << kRed;
    QTest::newRow("no contrast is mid grey") << 0.0 << 1.0 << 0.0 << 0.0 << QColor(128, 128, 128);
    QTest::newRow("no saturation is the luma") << 1.0 << 0.0 << 0.0 << 0.0 << QColor(76, 76, 76);
    QTest::newRow("brightness lifts every channel") << 1.0 << 1.0 << 0.5 << 0.0 << QColor(255, 128, 128);
    QTest::newRow("darker") << 1.0 << 1.0 << -0.5 << 0.0 << QColor(128, 0, 0);
    QTest::newRow("half a hue turn") << 1.0 << 1.0 << 0.0 << 1.0 << QColor(0, 109, 109);
}

void QMAVCompositorTest::colourControls()
{
    QFETCH(double, contrast);
    QFETCH(double, saturation);
    QFETCH(double, brightness);
    QFETCH(double, hue);
    QFETCH(QColor, expected);
    auto item = appendMainClip(m_red);
    item->setContrast(contrast);
    item->setSaturation(saturation);
    item->setBrightness(brightness);
    item->setHue(hue);
    QMAVCompositor compositor;
    const QImage frame = compositor.compose(*snapshot(), 0.5, QSize(160, 90));
    QVERIFY2(near(frame.pixel(80, 45), expected, 20), qPrintable(describe(frame.pixel(80, 45))));
    // The bars around the picture stay black.
    QVERIFY2(near(frame.pixel(5, 45), kBlack, 4), qPrintable(describe(frame.pixel(5, 45))));
}

void QMAVCompositorTest::blurAreaSoftensOnlyItsArea()
{
    auto item = appendMainClip(m_quadrants);
    QMAVDefaultSettings::SetEditFrameRatio(QMAVDefaultSettings::kRatio1x1);
    QMAVBuilder::sharedInstance().setPreViewRatio(QMAVDefaultSettings::kRatio1x1);
    QMAVCompositor compositor;
    const QImage sharp = compositor.compose(*snapshot(), 0.5, QSize(120, 120));
    // An area across the top border between red and lime (y up: the top half is y 60–120).
    item->setGaussAreas({QRectF(40, 70, 40, 40)});
    item->setGaussLevel(100);
    const QImage soft = compositor.compose(*snapshot(), 0.5, QSize(120, 120));
    const QRgb atBorder = soft.pixel(62, 30);
    QVERIFY2(qRed(atBorder) > 60 && qGreen(atBorder) > 60, qPrintable(describe(atBorder)));
    QVERIFY2(near(sharp.pixel(62, 30), kLime, 40), qPrintable(describe(sharp.pixel(62, 30))));
    // Outside the area nothing changes.
    for (const QPoint &p : {QPoint(20, 20), QPoint(100, 100), QPoint(62, 100), QPoint(30, 30)})
        QVERIFY2(near(soft.pixel(p), QColor(sharp.pixel(p)), 6), qPrintable(describe(soft.pixel(p))));
    // Level 0 is no blur.
    item->setGaussLevel(0);
    QCOMPARE(checksum(compositor.compose(*snapshot(), 0.5, QSize(120, 120))), checksum(sharp));

    // An area reaching past the picture blurs the part on the picture; one wholly outside blurs nothing.
    item->setGaussLevel(100);
    // Across the border of red over blue at the left edge.
    item->setGaussAreas({QRectF(0, 40, 40, 40)});
    const QImage corner = compositor.compose(*snapshot(), 0.5, QSize(120, 120));
    QVERIFY(checksum(corner) != checksum(sharp));
    item->setGaussAreas({QRectF(-40, 40, 80, 40)});
    QCOMPARE(checksum(compositor.compose(*snapshot(), 0.5, QSize(120, 120))), checksum(corner));
    item->setGaussAreas({QRectF(300, 300, 40, 40), QRectF(-90, 10, 50, 50)});
    QCOMPARE(checksum(compositor.compose(*snapshot(), 0.5, QSize(120, 120))), checksum(sharp));
}

void QMAVCompositorTest::speedAndInPointChooseTheSourceTime()
{
    // red for the first second of the file, blue for the second
    auto item = appendMainClip(m_redThenBlue);
    QMAVCompositor compositor;
    QVERIFY(near(pixelAt(compositor.compose(*snapshot(), 0.75, QSize(64, 48)), 0.5, 0.5), kRed));
    QVERIFY(QMAVItemTimingAccess::updateSpeed(*item, 2.0)); // t 0.75 reads the file at 1.5 s
    QVERIFY(near(pixelAt(compositor.compose(*snapshot(), 0.75, QSize(64, 48)), 0.5, 0.5), kBlue));
    QVERIFY(near(pixelAt(compositor.compose(*snapshot(), 0.25, QSize(64, 48)), 0.5, 0.5), kRed));
    QVERIFY(QMAVItemTimingAccess::updateSpeed(*item, 1.0));
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*item, CMTimeRange{seconds600(1.0), seconds600(1.0)})); // in-point 1 s
    QVERIFY(near(pixelAt(compositor.compose(*snapshot(), 0.2, QSize(64, 48)), 0.5, 0.5), kBlue));
}

void QMAVCompositorTest::layerSitsInItsFrame()
{
    appendMainClip(m_blue);
    auto layer = QMAVVideoStackItem::initWithAssetURL_atTime(url(m_red), at600(0));
    // Points of the 1280 × 720 picture, origin bottom left: the bottom right quarter.
    layer->setFrame(QRectF(640, 0, 640, 360));
    QMAVBuilder::sharedInstance().addAsset(layer);
    QMAVCompositor compositor;
    const QImage frame = compositor.compose(*snapshot(), 0.5, QSize(640, 360));
    QVERIFY2(near(frame.pixel(480, 270), kRed), qPrintable(describe(frame.pixel(480, 270))));
    QVERIFY2(near(frame.pixel(330, 190), kRed), qPrintable(describe(frame.pixel(330, 190))));
    QVERIFY2(near(frame.pixel(310, 270), kBlue), qPrintable(describe(frame.pixel(310, 270))));
    QVERIFY2(near(frame.pixel(480, 170), kBlue), qPrintable(describe(frame.pixel(480, 170))));
    // Outside its range the layer is absent.
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*layer, CMTimeRange{at600(0), seconds600(0.4)}));
    QVERIFY(near(compositor.compose(*snapshot(), 0.5, QSize(640, 360)).pixel(480, 270), kBlue));
}

void QMAVCompositorTest::itemsShowInEveryFrameTheyCover_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("shows");
    // The layer lasts from 547/600 s (inside frame 27, 540–560) to 607/600 s (inside frame 30).
    QTest::newRow("frame 26") << 26 / 30.0 << false;
    QTest::newRow("frame 27, before the start") << 27 / 30.0 << true;
    QTest::newRow("the start itself") << 547 / 600.0 << true;
    QTest::newRow("frame 30, before the end") << 30 / 30.0 << true;
    QTest::newRow("later in frame 30, after the end") << 1.02 << true;
    QTest::newRow("frame 31") << 31 / 30.0 << false;
}

// A layer starting or ending between two frames shows in the whole frame it
// touches, whatever time of the frame is composed.
void QMAVCompositorTest::itemsShowInEveryFrameTheyCover()
{
    QFETCH(double, seconds);
    QFETCH(bool, shows);
    appendMainClip(m_blue);
    auto layer = QMAVVideoStackItem::initWithAssetURL_atTime(url(m_red), at600(547));
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*layer, CMTimeRange{at600(0), at600(60)}));
    layer->setFrame(QRectF(640, 0, 640, 360));
    QMAVBuilder::sharedInstance().addAsset(layer);
    QMAVCompositor compositor;
    const QImage frame = compositor.compose(*snapshot(), seconds, QSize(640, 360));
    QVERIFY2(near(frame.pixel(480, 270), shows ? kRed : kBlue), qPrintable(describe(frame.pixel(480, 270))));
}

void QMAVCompositorTest::maskCutsTheLayer()
{
    appendMainClip(m_blue);
    auto layer = QMAVVideoStackItem::initWithAssetURL_atTime(url(m_red), at600(0));
    layer->setFrame(QRectF(320, 180, 640, 360)); // the middle of the picture
    layer->setMaskImageName(QMAVEffectCodes::MaskCircle);
    QMAVBuilder::sharedInstance().addAsset(layer);
    QMAVCompositor compositor;
    QImage frame = compositor.compose(*snapshot(), 0.5, QSize(640, 360));
    QVERIFY2(near(frame.pixel(320, 180), kRed), qPrintable(describe(frame.pixel(320, 180))));
    // The frame's corners lie outside the circle: the clip below shows.
    QVERIFY2(near(frame.pixel(165, 95), kBlue), qPrintable(describe(frame.pixel(165, 95))));
    QVERIFY2(near(frame.pixel(475, 265), kBlue), qPrintable(describe(frame.pixel(475, 265))));
    // An unknown mask name is no mask.
    layer->setMaskImageName(QStringLiteral("no_such_mask"));
    frame = compositor.compose(*snapshot(), 0.5, QSize(640, 360));
    QVERIFY2(near(frame.pixel(165, 95), kRed), qPrintable(describe(frame.pixel(165, 95))));
}

void QMAVCompositorTest::laterLayersLieOnTopUnlessOrdered()
{
    auto below = QMAVVideoStackItem::initWithAssetURL_atTime(url(m_red), at600(0));
    auto above = QMAVVideoStackItem::initWithAssetURL_atTime(url(m_blue), at600(0));
    below->setFrame(QRectF(0, 0, 1280, 720));
    above->setFrame(QRectF(0, 0, 1280, 720));
    QMAVBuilder::sharedInstance().addAsset(below);
    QMAVBuilder::sharedInstance().addAsset(above);
    QMAVCompositor compositor;
    QVERIFY(near(compositor.compose(*snapshot(), 0.5, QSize(64, 36)).pixel(32, 18), kBlue));
    QMAVRenderSnapshot::CaptureOptions options;
    options.layerOrder = {above, below};
    const auto ordered = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance(), options);
    QVERIFY(near(compositor.compose(*ordered, 0.5, QSize(64, 36)).pixel(32, 18), kRed));
}

void QMAVCompositorTest::hiddenItemsAreNotDrawn()
{
    appendMainClip(m_blue);
    auto layer = QMAVVideoStackItem::initWithAssetURL_atTime(url(m_red), at600(0));
    layer->setFrame(QRectF(0, 0, 1280, 720));
    QMAVBuilder::sharedInstance().addAsset(layer);
    QMAVRenderSnapshot::CaptureOptions options;
    options.hiddenItems.insert(layer.get());
    QMAVCompositor compositor;
    const auto snap = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance(), options);
    QVERIFY(near(compositor.compose(*snap, 0.5, QSize(64, 36)).pixel(32, 18), kBlue));
}

void QMAVCompositorTest::transitionMixesBothClipsAtItsMidpoint()
{
    auto first = appendMainClip(m_red);
    appendMainClip(m_blue);
    first->updateTransitionType(QMAVEffectCodes::TransitionDissolve);
    QMAVCompositor compositor;
    const auto snap = snapshot();
    QCOMPARE(QMAVCompositor::transitionHalfLength(*snap, 0), 0.5);
    const QRgb middle = pixelAt(compositor.compose(*snap, 2.0, QSize(64, 48)), 0.5, 0.5);
    QVERIFY2(near(middle, QColor(128, 0, 128), 20), qPrintable(describe(middle)));
    const QRgb early = pixelAt(compositor.compose(*snap, 1.75, QSize(64, 48)), 0.5, 0.5);
    QVERIFY2(qRed(early) > qBlue(early) && qBlue(early) > 20, qPrintable(describe(early)));
    QVERIFY(near(pixelAt(compositor.compose(*snap, 1.45, QSize(64, 48)), 0.5, 0.5), kRed));
    QVERIFY(near(pixelAt(compositor.compose(*snap, 2.55, QSize(64, 48)), 0.5, 0.5), kBlue));
    // An unknown code is a plain cut.
    first->updateTransitionType(999);
    const auto cut = snapshot();
    QCOMPARE(QMAVCompositor::transitionHalfLength(*cut, 0), 0.0);
    QVERIFY(near(pixelAt(compositor.compose(*cut, 1.99, QSize(64, 48)), 0.5, 0.5), kRed));
    QVERIFY(near(pixelAt(compositor.compose(*cut, 2.0, QSize(64, 48)), 0.5, 0.5), kBlue));
}

void QMAVCompositorTest::transitionIsShortenedToFitShortClips()
{
    auto first = appendMainClip(m_red);
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*first, CMTimeRange{at600(0), seconds600(0.6)}));
    appendMainClip(m_blue);
    first->updateTransitionType(QMAVEffectCodes::TransitionWipeRight);
    const auto snap = snapshot();
    QCOMPARE(QMAVCompositor::transitionHalfLength(*snap, 0), 0.3);
    QMAVCompositor compositor;
    QVERIFY(near(pixelAt(compositor.compose(*snap, 0.25, QSize(64, 48)), 0.1, 0.5), kRed));
    // At the cut the wipe is half way: blue on the left, red on the right.
    const QImage middle = compositor.compose(*snap, 0.6, QSize(64, 48));
    QVERIFY2(near(pixelAt(middle, 0.2, 0.5), kBlue), qPrintable(describe(pixelAt(middle, 0.2, 0.5))));
    QVERIFY2(near(pixelAt(middle, 0.8, 0.5), kRed), qPrintable(describe(pixelAt(middle, 0.8, 0.5))));
    QVERIFY(near(pixelAt(compositor.compose(*snap, 0.95, QSize(64, 48)), 0.9, 0.5), kBlue));
}

void QMAVCompositorTest::filterActsOnlyWithinItsRange()
{
    appendMainClip(m_red);
    auto filter = QMAVFilterItem::initWithTitle_filterType_atTime(QStringLiteral("negative"),
                                                                  QMAVEffectCodes::FilterInvert, seconds600(1.0));
    QVERIFY(filter->setTimeRange(CMTimeRange{at600(0), seconds600(0.5)}));
    QMAVBuilder::sharedInstance().addAsset(filter);
    QMAVCompositor compositor;
    const auto snap = snapshot();
    QVERIFY(near(compositor.compose(*snap, 0.9, QSize(64, 48)).pixel(32, 24), kRed));
    QVERIFY(near(compositor.compose(*snap, 1.2, QSize(64, 48)).pixel(32, 24), QColor(0, 255, 255)));
    // It acts on the bars too: everything below it.
    QVERIFY(near(compositor.compose(*snap, 1.2, QSize(128, 48)).pixel(2, 24), kWhite));
    QVERIFY(near(compositor.compose(*snap, 1.6, QSize(64, 48)).pixel(32, 24), kRed));
}

void QMAVCompositorTest::overlayDrawsWithinItsRange()
{
    auto overlay = QMAVOverLayerItem::initWithSourceName_atTime(QMAVEffectCodes::OverlaySnow, seconds600(1.0));
    QMAVBuilder::sharedInstance().addAsset(overlay);
    QMAVCompositor compositor;
    const auto snap = snapshot();
    QCOMPARE(snap->visualEnd(), 5.0);
    const QRect all(0, 0, 320, 180);
    QCOMPARE(litPixels(compositor.compose(*snap, 0.5, all.size()), all), 0);
    QVERIFY(litPixels(compositor.compose(*snap, 1.5, all.size()), all) > 50);
}

void QMAVCompositorTest::textPaintsInItsFrame()
{
    auto layer = std::make_shared<QMAVTextLayerItem>();
    layer->setText(QStringLiteral("HELLO"));
    layer->setFontSize(120);
    layer->setIsBoldFont(true);
    layer->setColor(Qt::yellow);
    layer->setFrame(QRectF(100, 400, 600, 200)); // y up: the upper left part of the picture
    auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QStringLiteral("t"), QString(), {},
                                                                              at600(0));
    title->setTextArray({layer});
    QMAVBuilder::sharedInstance().addAsset(title);
    QMAVCompositor compositor;
    const QImage frame = compositor.compose(*snapshot(), 1.0, QSize(640, 360));
    // The frame in output pixels: x 50–350, y 60–160.
    const QRect inside(50, 60, 300, 100);
    const int lit = litPixels(frame, inside);
    QVERIFY2(lit > 1500, qPrintable(QString::number(lit)));
    QCOMPARE(litPixels(frame, QRect(0, 200, 640, 160)), 0);
    QCOMPARE(litPixels(frame, QRect(400, 0, 240, 200)), 0);
    // Yellow text.
    bool foundYellow = false;
    for (int y = inside.top(); y <= inside.bottom() && !foundYellow; ++y)
        for (int x = inside.left(); x <= inside.right() && !foundYellow; ++x)
            foundYellow = near(frame.pixel(x, y), QColor(Qt::yellow), 10);
    QVERIFY(foundYellow);

    // Alignment moves it: right-aligned text leaves the left of the frame empty.
    layer->setAlignmentMode(QStringLiteral("right"));
    layer->setFontSize(60);
    const QImage right = compositor.compose(*snapshot(), 1.0, QSize(640, 360));
    QCOMPARE(litPixels(right, QRect(50, 60, 90, 100)), 0);
    QVERIFY(litPixels(right, QRect(250, 60, 100, 100)) > 200);
    layer->setAlignmentMode(QStringLiteral("left"));
    const QImage left = compositor.compose(*snapshot(), 1.0, QSize(640, 360));
    QVERIFY(litPixels(left, QRect(50, 60, 90, 100)) > 200);
    QCOMPARE(litPixels(left, QRect(260, 60, 90, 100)), 0);

    // Shadow, italic and underline each change the picture (over a clip, where a shadow shows).
    appendMainClip(m_red);
    const QByteArray plain = checksum(compositor.compose(*snapshot(), 1.0, QSize(640, 360)));
    layer->setTextShadow(true);
    QVERIFY(checksum(compositor.compose(*snapshot(), 1.0, QSize(640, 360))) != plain);
    layer->setTextShadow(false);
    layer->setIsItalicFont(true);
    QVERIFY(checksum(compositor.compose(*snapshot(), 1.0, QSize(640, 360))) != plain);
    layer->setIsItalicFont(false);
    layer->setHaveUnderLine(true);
    QVERIFY(checksum(compositor.compose(*snapshot(), 1.0, QSize(640, 360))) != plain);
}

void QMAVCompositorTest::textBackgroundFillsItsFrame()
{
    auto layer = std::make_shared<QMAVTextLayerItem>();
    layer->setText(QStringLiteral("a"));
    layer->setFontSize(20);
    layer->setBgRadius(20);
    layer->setFrame(QRectF(300, 400, 600, 200)); // pixels x 150–450, y 60–160
    auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QStringLiteral("t"), QString(), {},
                                                                              at600(0));
    title->setTextArray({layer});
    QMAVBuilder::sharedInstance().addAsset(title);
    appendMainClip(m_red);
    QMAVCompositor compositor;
    const QImage frame = compositor.compose(*snapshot(), 1.0, QSize(640, 360));
    // A dark panel behind the white text, inside the frame but off its rounded corners.
    const QRgb panel = frame.pixel(200, 80);
    QVERIFY2(qRed(panel) < 200 && qRed(panel) > 40, qPrintable(describe(panel)));
    QVERIFY2(near(frame.pixel(151, 61), kRed, 30), qPrintable(describe(frame.pixel(151, 61)))); // rounded corner
    QVERIFY(near(frame.pixel(500, 80), kRed));
}

void QMAVCompositorTest::textMovesByItsMotion()
{
    auto layer = std::make_shared<QMAVTextLayerItem>();
    layer->setText(QStringLiteral("MOVE"));
    layer->setFontSize(100);
    layer->setFrame(QRectF(440, 260, 400, 200)); // pixels x 220–420, y 130–230
    layer->setAnimationType(QMAVEffectCodes::MotionSlideInLeft);
    auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QStringLiteral("t"), QString(), {},
                                                                              at600(0));
    title->setTextArray({layer});
    QMAVBuilder::sharedInstance().addAsset(title);
    QMAVCompositor compositor;
    const auto snap = snapshot();
    const QRect frame(220, 130, 200, 100);
    // At its start the text lies one frame width to the left of its place; after the entrance, in it.
    const QImage start = compositor.compose(*snap, 0.0, QSize(640, 360));
    QCOMPARE(litPixels(start, frame), 0);
    QVERIFY(litPixels(start, frame.translated(-200, 0)) > 300);
    const QImage settled = compositor.compose(*snap, 2.0, QSize(640, 360));
    QVERIFY(litPixels(settled, frame) > 300);
    QCOMPARE(litPixels(settled, frame.translated(-200, 0)), 0);
}

void QMAVCompositorTest::textRendererDrawsTheVisiblePartAsTheWhole_data()
{
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<QRectF>("visible");
    QTest::newRow("a middle part") << false << QRectF(300, 0, 400, 720);
    QTest::newRow("a middle part, with its shadow") << true << QRectF(300, 0, 400, 720);
    QTest::newRow("the left end") << false << QRectF(-50, 0, 200, 720);
    QTest::newRow("the whole") << true << QRectF(-500, -500, 3000, 2000);
}

// A part of a text's picture is that part of the whole picture; nothing of it when nothing is visible.
void QMAVCompositorTest::textRendererDrawsTheVisiblePartAsTheWhole()
{
    QFETCH(bool, shadow);
    QFETCH(QRectF, visible);
    QMAVTextLayerItem layer;
    layer.setText(QStringLiteral("Long enough to cross the part: Ovrin 京都 غروب"));
    layer.setFontSize(60);
    layer.setTextShadow(shadow);
    layer.setBgRadius(10);
    const QRectF frame(100.25, 200.5, 1200, 120);
    const QMAVTextRenderer::Sprite whole = QMAVTextRenderer::render(layer, frame, 1.0);
    QVERIFY(!whole.image.isNull());
    QCOMPARE(whole.offset, QPoint(0, 0));
    const QMAVTextRenderer::Sprite part = QMAVTextRenderer::render(layer, frame, 1.0, visible);
    QVERIFY(!part.image.isNull());
    QCOMPARE(part.margin, whole.margin);
    const QRect inWhole(part.offset, part.image.size());
    QVERIFY(QRect(QPoint(0, 0), whole.image.size()).contains(inWhole));
    // It covers what is visible, and a margin more, as far as the whole reaches.
    const QPointF origin = frame.topLeft() - QPointF(whole.margin, whole.margin);
    const QRect wanted = visible.translated(-origin).toAlignedRect().intersected(QRect(QPoint(0, 0), whole.image.size()));
    QVERIFY(inWhole.contains(wanted));
    const double difference = meanDifference(part.image, whole.image.copy(inWhole));
    QVERIFY2(difference < 0.05, qPrintable(QString::number(difference)));
    QVERIFY(QMAVTextRenderer::cacheKey(layer, frame, 1.0, visible) != QMAVTextRenderer::cacheKey(layer, frame, 1.0)
            || inWhole.size() == whole.image.size());
    // Nothing visible: no picture.
    QVERIFY(QMAVTextRenderer::render(layer, frame, 1.0, QRectF(5000, 0, 100, 100)).image.isNull());
}

void QMAVCompositorTest::textWiderThanThePictureLooksAlikeAtEverySize_data()
{
    QTest::addColumn<int>("motion");
    QTest::addColumn<double>("seconds");
    QTest::newRow("at rest") << 0 << 1.0;
    QTest::newRow("sliding in") << int(QMAVEffectCodes::MotionSlideInLeft) << 0.2;
}

// A one-line title many times wider than the picture, as a title typed on the picture is (its
// frame as wide as its text): drawn at a preview's size and at a large export's, it is the same
// picture, the part of the line that lies on it, on one line.
void QMAVCompositorTest::textWiderThanThePictureLooksAlikeAtEverySize()
{
    QFETCH(int, motion);
    QFETCH(double, seconds);
    auto layer = std::make_shared<QMAVTextLayerItem>();
    QString text;
    while (text.size() < 500)
        text += QStringLiteral("Sunset 京都の夕焼け غروب الشمس 🌅 ");
    layer->setText(text);
    layer->setFontSize(80);
    layer->setColor(Qt::white);
    layer->setAnimationType(motion);
    QFont font = layer->font();
    font.setPixelSize(80);
    const double width = QFontMetricsF(font).horizontalAdvance(text) + 4;
    // At 1920 × 1080 (1.5 pixels a point) the line is wider than any text picture drawn whole.
    QVERIFY2(width * 1.5 > QMAVTextRenderer::kMaximumSide, qPrintable(QString::number(width)));
    // Centred on the picture's centre, 1280 × 720 points.
    layer->setFrame(QRectF(640 - width / 2, 300, width, 120));
    auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QStringLiteral("t"), QString(), {},
                                                                              at600(0));
    title->setTextArray({layer});
    QMAVBuilder::sharedInstance().addAsset(title);
    const auto snap = snapshot();
    QMAVCompositor compositor;
    const QSize small(480, 270);
    const QImage preview = compositor.compose(*snap, seconds, small);
    const QImage large = compositor.compose(*snap, seconds, QSize(1920, 1080))
                             .scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The line's band (y 300–420 points from the bottom: 112–157 of 270 pixels) is lit across the picture.
    const QRect band(0, 105, small.width(), 60);
    const int lit = litPixels(preview, band);
    QVERIFY2(lit > 300, qPrintable(QString::number(lit)));
    QVERIFY2(litPixels(large, band) > 300, qPrintable(QString::number(litPixels(large, band))));
    // One line: nothing above or below its band.
    QCOMPARE(litPixels(preview, QRect(0, 0, small.width(), 95)), 0);
    QCOMPARE(litPixels(preview, QRect(0, 175, small.width(), 95)), 0);
    QCOMPARE(litPixels(large, QRect(0, 0, small.width(), 95)), 0);
    // Alike where the text lies, seen from afar: glyphs hinted at each size may sit a pixel or
    // two apart along so long a line, but the same words are in the same places.
    const auto afar = [&](const QImage &image) {
        return image.copy(band).scaled(band.width() / 10, band.height() / 10, Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
    };
    QImage black(small, QImage::Format_RGB32);
    black.fill(Qt::black);
    const double difference = meanDifference(afar(preview), afar(large));
    const double fromNothing = meanDifference(afar(preview), afar(black));
    QVERIFY2(difference < fromNothing / 4, qPrintable(QStringLiteral("%1 %2").arg(difference).arg(fromNothing)));
}

void QMAVCompositorTest::titleBackgroundPictureIsDrawn()
{
    auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(
        QStringLiteral("t"), QMAVEffectCodes::TextBgLetterbox, {}, at600(0));
    QVERIFY(title->photoLayer());
    appendMainClip(m_red);
    QMAVBuilder::sharedInstance().addAsset(title);
    QMAVCompositor compositor;
    const QImage frame = compositor.compose(*snapshot(), 1.0, QSize(320, 180));
    // The letterbox covers the top and the bottom of the picture, not its middle.
    QVERIFY2(qRed(frame.pixel(160, 3)) < 60, qPrintable(describe(frame.pixel(160, 3))));
    QVERIFY2(qRed(frame.pixel(160, 176)) < 60, qPrintable(describe(frame.pixel(160, 176))));
    QVERIFY(near(frame.pixel(160, 90), kRed));
}

void QMAVCompositorTest::photoMotionPlaysOverItsLength()
{
    const QString still = MediaFixtures::solidImage(m_media.path(), QStringLiteral("green.png"), kLime, QSize(64, 36));
    auto photo = QMAVPhotoItem::initWithAssetURL_atTime(url(still), at600(0));
    photo->setAnimationType(QMAVEffectCodes::MotionFadeIn);
    QMAVBuilder::sharedInstance().addAsset(photo);
    QMAVCompositor compositor;
    const auto snap = snapshot();
    QCOMPARE(snap->visualEnd(), 4.0);
    QVERIFY(near(compositor.compose(*snap, 0.0, QSize(64, 36)).pixel(32, 18), kBlack, 4));
    const QRgb half = compositor.compose(*snap, 0.5, QSize(64, 36)).pixel(32, 18);
    QVERIFY2(qGreen(half) > 60 && qGreen(half) < 200, qPrintable(describe(half)));
    QVERIFY(near(compositor.compose(*snap, 2.0, QSize(64, 36)).pixel(32, 18), kLime));
}

void QMAVCompositorTest::transparentPhotoLiesOnBlack()
{
    // Left half opaque red, right half red at half opacity.
    QImage still(64, 36, QImage::Format_ARGB32);
    still.fill(QColor(255, 0, 0, 128));
    for (int y = 0; y < still.height(); ++y)
        for (int x = 0; x < still.width() / 2; ++x)
            still.setPixel(x, y, qRgba(255, 0, 0, 255));
    const QString path = QDir(m_media.path()).filePath(QStringLiteral("translucent.png"));
    QVERIFY(still.save(path));
    QMAVBuilder::sharedInstance().addAsset(QMAVPhotoItem::initWithAssetURL_atTime(url(path), at600(0)));
    QMAVCompositor compositor;
    const QImage frame = compositor.compose(*snapshot(), 1.0, QSize(64, 36));
    QVERIFY2(near(frame.pixel(16, 18), kRed, 8), qPrintable(describe(frame.pixel(16, 18))));
    QVERIFY2(near(frame.pixel(48, 18), QColor(128, 0, 0), 8), qPrintable(describe(frame.pixel(48, 18))));
}

void QMAVCompositorTest::framesPastTheVisualEndAreBlack()
{
    appendMainClip(m_red);
    QMAVCompositor compositor;
    const auto snap = snapshot();
    QCOMPARE(snap->visualEnd(), 2.0);
    QVERIFY(near(compositor.compose(*snap, 1.98, QSize(32, 24)).pixel(16, 12), kRed));
    for (double t : {2.0, 2.5, 100.0, -1.0})
        QCOMPARE(litPixels(compositor.compose(*snap, t, QSize(32, 24)), QRect(0, 0, 32, 24), 0), 0);
    // An overlay reaching further makes the picture longer, with the clip gone.
    auto overlay = QMAVOverLayerItem::initWithSourceName_atTime(QStringLiteral("none"), seconds600(1.0));
    QMAVBuilder::sharedInstance().addAsset(overlay);
    QCOMPARE(snapshot()->visualEnd(), 5.0);
}

void QMAVCompositorTest::sameInputsGiveTheSamePicture()
{
    appendMainClip(m_quadrants)->setHue(0.3);
    auto layer = QMAVVideoStackItem::initWithAssetURL_atTime(url(m_red), at600(0));
    layer->setAnimationType(QMAVEffectCodes::MotionSpinIn);
    QMAVBuilder::sharedInstance().addAsset(layer);
    QMAVBuilder::sharedInstance().addAsset(
        QMAVFilterItem::initWithTitle_filterType_atTime(QString(), QMAVEffectCodes::FilterFilmGrain, at600(0)));
    QMAVBuilder::sharedInstance().addAsset(
        QMAVOverLayerItem::initWithSourceName_atTime(QMAVEffectCodes::OverlayConfetti, at600(0)));
    auto text = std::make_shared<QMAVTextLayerItem>();
    text->setText(QStringLiteral("Same"));
    text->setTextShadow(true);
    text->setFrame(QRectF(200, 200, 400, 100));
    auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QString(), QString(), {}, at600(0));
    title->setTextArray({text});
    QMAVBuilder::sharedInstance().addAsset(title);

    const auto snap = snapshot();
    QMAVCompositor first;
    QMAVCompositor second;
    second.setParallelDecoding(false);
    const QList<double> times{0.2, 0.7, 1.3, 0.7};
    QList<QByteArray> inOrder;
    for (double t : times)
        inOrder << checksum(first.compose(*snap, t, QSize(320, 180)));
    QCOMPARE(inOrder[1], inOrder[3]); // again later, after other times
    QVERIFY(inOrder[0] != inOrder[1]);
    for (int i = times.size() - 1; i >= 0; --i)
        QCOMPARE(checksum(second.compose(*snap, times[i], QSize(320, 180))), inOrder[i]);
    // A picture still held is never drawn over by the next one.
    const QImage held = first.compose(*snap, times[0], QSize(320, 180));
    const QImage next = first.compose(*snap, times[2], QSize(320, 180));
    QCOMPARE(checksum(held), inOrder[0]);
    QCOMPARE(checksum(next), inOrder[2]);
}

void QMAVCompositorTest::renderingInOrderDoesNotSeek()
{
    appendMainClip(m_quadrants);
    auto layer = QMAVVideoStackItem::initWithAssetURL_atTime(url(m_quadrants), at600(0));
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*layer, CMTimeRange{seconds600(0.5), seconds600(1.0)}));
    QMAVBuilder::sharedInstance().addAsset(layer);
    QMAVCompositor compositor;
    const auto snap = snapshot();
    for (int frame = 0; frame < 45; ++frame)
        compositor.compose(*snap, frame / 30.0, QSize(160, 90));
    // The same file twice at once: one decoder per use, each reading forward.
    QCOMPARE(compositor.sources().openSourceCount(), 2);
    QVERIFY2(compositor.sources().totalSeeks() <= 1, qPrintable(QString::number(compositor.sources().totalSeeks())));
}

// The preview's jumps back and forth in one clip seek its decoder: opening another
// would cost a read of the file and a decoded picture more than the seek.
void QMAVCompositorTest::jumpsSeekTheOpenDecoder()
{
    appendMainClip(m_quadrants);
    QMAVCompositor compositor;
    const auto snap = snapshot();
    for (double seconds : {1.8, 0.1, 1.5, 0.3, 1.9})
        compositor.compose(*snap, seconds, QSize(160, 90));
    QCOMPARE(compositor.sources().openSourceCount(), 1);
    QVERIFY(compositor.sources().totalSeeks() >= 2);
}

// An export's render: the same file again and again on the main track, another file as a layer over
// the first clip. Decoders are those of the pictures shown at once, whatever the project's length,
// and the pictures are those of a render that keeps every decoder.
void QMAVCompositorTest::forwardRenderKeepsOnlyTheDecodersInUse()
{
    for (int i = 0; i < 3; ++i)
        appendMainClip(m_redThenBlue);
    auto layer = QMAVVideoStackItem::initWithAssetURL_atTime(url(m_quadrants), at600(0));
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*layer, CMTimeRange{at600(0), seconds600(1.0)}));
    QMAVBuilder::sharedInstance().addAsset(layer);
    const auto snap = snapshot();
    QMAVCompositor forward;
    forward.setForwardOnly(true);
    QMAVCompositor keeping;
    int most = 0;
    for (int frame = 0; double(frame) / 30.0 < snap->visualEnd(); ++frame) {
        const double seconds = frame / 30.0;
        const QByteArray shown = checksum(forward.compose(*snap, seconds, QSize(160, 90)));
        most = std::max(most, forward.sources().openSourceCount());
        const int layers = seconds < 1.0 ? 1 : 0;
        QVERIFY2(forward.sources().openSourceCount() <= 1 + layers + (frame > 0 ? 1 : 0),
                 qPrintable(QStringLiteral("%1 decoders at %2 s").arg(forward.sources().openSourceCount()).arg(seconds)));
        if (frame % 7 == 0)
            QCOMPARE(shown, checksum(keeping.compose(*snap, seconds, QSize(160, 90))));
    }
    QCOMPARE(most, 2);
    QCOMPARE(forward.sources().openSourceCount(), 1);   // the layer's decoder closed once it was gone
}

void QMAVCompositorTest::missingOrCorruptMediaGivesBlack()
{
    const QString gone = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("gone.mp4"), kRed, 1.0,
                                                   QSize(64, 48), false);
    QVERIFY(!gone.isEmpty());
    auto item = appendMainClip(gone);
    QVERIFY(QFile::remove(gone));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("no picture from .*gone\\.mp4")));
    QMAVCompositor compositor;
    QImage frame = compositor.compose(*snapshot(), 0.5, QSize(64, 48));
    QCOMPARE(litPixels(frame, frame.rect(), 0), 0);

    QFile corrupt(QDir(m_media.path()).filePath(QStringLiteral("corrupt.mp4")));
    QVERIFY(corrupt.open(QIODevice::WriteOnly));
    corrupt.write(QByteArray(4096, '\x5a'));
    corrupt.close();
    QMAVBuilder::sharedInstance().clear();
    auto broken = appendMainClip(corrupt.fileName());
    QVERIFY(!broken->asset().valid);
    QVERIFY(QMAVItemTimingAccess::updateTimeRange(*broken, CMTimeRange{at600(0), seconds600(1.0)})); // unknown length: taken as given
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("no picture from .*corrupt\\.mp4")));
    frame = compositor.compose(*snapshot(), 0.5, QSize(64, 48));
    QCOMPARE(litPixels(frame, frame.rect(), 0), 0);
}

// A file whose header promises more than its data holds: past the data, a
// jump there (the paused preview) and a render in order (the export) show the
// same picture, the last one that can be read.
void QMAVCompositorTest::dataEndingEarlyHoldsTheLastPictureEverywhere()
{
    const QString path = QDir(m_media.path()).filePath(QStringLiteral("cut-short.mp4"));
    QString error;
    QVERIFY2(MediaFixtures::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc2=s=160x120:r=30:d=10"), QStringLiteral("-c:v"),
                                       QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                       QStringLiteral("-g"), QStringLiteral("30"), QStringLiteral("-pix_fmt"),
                                       QStringLiteral("yuv420p"), QStringLiteral("-movflags"), QStringLiteral("+faststart"),
                                       path},
                                      &error),
             qPrintable(error));
    // The index stays at the front; the pictures after about a fifth of the file are gone.
    QFile file(path);
    QVERIFY(file.resize(file.size() / 5));
    // The clip as long as the header promises (an import gives it its readable length).
    QMAVAssetProbe::setProvider([](const QString &localPath) {
        QMAVAssetInfo info = QMAVAssetProbe::defaultProbe(localPath);
        info.duration = seconds600(10.0);
        return info;
    });
    const auto restore = qScopeGuard([] { QMAVAssetProbe::resetProvider(); });
    auto item = appendMainClip(path);
    QVERIFY(item->asset().valid);
    QVERIFY2(CMTimeGetSeconds(item->timeRange().duration) > 9.0, "the clip does not last as the header promises");
    const auto snap = snapshot();
    const QSize size(160, 90);

    QMAVCompositor forward;
    forward.setForwardOnly(true);
    QImage inOrder;
    for (int frame = 0; frame <= 8 * 30; ++frame)
        inOrder = forward.compose(*snap, frame / 30.0, size);
    QMAVCompositor jumping;
    const QImage jumped = jumping.compose(*snap, 8.0, size);
    QVERIFY2(litPixels(jumped, jumped.rect()) > 1000, "past the data the picture is black");
    QCOMPARE(checksum(jumped), checksum(inOrder));
    // Later jumps past the data keep showing it.
    QCOMPARE(checksum(jumping.compose(*snap, 9.5, size)), checksum(inOrder));
}

void QMAVCompositorTest::snapshotIsUnchangedByLaterEdits()
{
    auto item = appendMainClip(m_red);
    const auto before = snapshot();
    item->setBrightness(-1.0);
    item->setFlipHorizontal(true);
    QMAVBuilder::sharedInstance().removeAsset(item);
    QMAVCompositor compositor;
    QVERIFY(near(compositor.compose(*before, 0.5, QSize(64, 48)).pixel(32, 24), kRed));
    QCOMPARE(snapshot()->mainClips().size(), size_t(0));
}

OVRIN_TEST_MAIN(QMAVCompositorTest)
#include "tst_QMAVCompositor.moc"
