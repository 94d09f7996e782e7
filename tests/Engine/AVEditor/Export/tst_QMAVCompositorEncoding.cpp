/*
 * Checks that QMAVEncodingFastPath, the export's route to pictures, gives what QMAVCompositor
 * gives the preview. For each setup of layers, titles, filters and clip settings, a row composes
 * three moments with the fast path, turns each into an encoder frame with QMAVPictureConverter,
 * reads the frame back as RGB and compares it with the preview's picture by mean difference. A
 * dissolve test tracks how many pictures and canvases a forward-only compositor keeps while an
 * export's queue holds recent pictures. A last test checks that time past the end gives black.
 * init() and cleanup() reset the shared builder and default settings, so each test starts from an
 * empty project.
 */
#include "../CompositionTestSupport.h"
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVEncodingFastPath.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "TestSupport/TestEnvironment.h"

#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <set>

using namespace CompositionTestSupport;

// The pictures the export encodes are the pictures the preview composes.
class CompositorEncodingTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_media;
    QString m_clip;    // 320x180, the size of the pictures asked for
    QString m_layer;
    QString m_picture;   // a still, for still layers
    // The colour description of the clip's first decoded frame. The converter targets it, so in
    // the plain rows the clip's pictures need no colour conversion.
    QMAVPictureConverter::Colour m_clipColour;

    // The encoder's picture read as RGB the way the frame source reads a decoded one.
    static QImage asRgb(const AVFrame &frame)
    {
        QImage image(frame.width, frame.height, QImage::Format_RGB32);
        SwsContext *context = sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                                             frame.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // An unspecified colour space uses swscale's default coefficients, and JPEG range is read
        // as full range. The output is full-range RGB with neutral brightness, contrast and
        // saturation (1 << 16 is unity).
        const int space = frame.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(frame.colorspace);
        sws_setColorspaceDetails(context, sws_getCoefficients(space), frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        // BGRA bytes match Format_RGB32's in-memory order on little-endian machines, so swscale
        // writes straight into the image's bits.
        sws_scale(context, frame.data, frame.linesize, 0, frame.height, planes, strides);
        sws_freeContext(context);
        return image;
    }

    static std::shared_ptr<QMAVRichTextItem> addTitle()
    {
        auto text = std::make_shared<QMAVTextLayerItem>();
        text->setText(QStringLiteral("Title"));
        text->setFontSize(60);
        // In points of 1280x720, centred across the width: 340 + 600 / 2 = 640.
        text->setFrame(QRectF(340, 160, 600, 200));
        auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QStringLiteral("t"), QString(), {},
                                                                                  at600(0));
        title->setTextArray({text});
        QMAVBuilder::sharedInstance().addAsset(title);
        return title;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        m_clip = MediaFixtures::testPatternVideo(m_media.path(), QStringLiteral("clip.mp4"), 2.0, QSize(320, 180), false);
        m_layer = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("red.mp4"), QColor(255, 0, 0), 2.0,
                                            QSize(160, 120), false);
        m_picture = MediaFixtures::solidImage(m_media.path(), QStringLiteral("blue.png"), QColor(40, 60, 230), QSize(96, 64));
        QVERIFY(!m_clip.isEmpty() && !m_layer.isEmpty() && !m_picture.isEmpty());
        // The first picture is decoded only to learn the clip's colour description.
        QMAVFrameSource source(m_clip);
        const QMAVFFmpeg::FramePtr first = source.decodedFrameAtTime(0.0);
        QVERIFY(first);
        m_clipColour = QMAVPictureConverter::Colour::of(*first);
    }
    void init()
    {
        QMAVBuilder::resetSharedInstanceForTests();
        QMAVDefaultSettings::resetForTests();
    }
    void cleanup() { init(); }

    void encodedPictureIsTheComposedOne_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("decoded");    // the clip's own picture goes on
        QTest::addColumn<bool>("covered");    // with pictures drawn over parts of it
        QTest::addColumn<bool>("kept");       // what covers it is the same from picture to picture
        // The data encodes which path is expected. Only a clip drawn at its own size, without
        // mirroring, colour controls, a filter or a changed colour description, keeps its decoded
        // picture. A different size or any of those changes gives a composed image instead.
        QTest::newRow("the clip as it is") << "plain" << QSize(320, 180) << true << false << false;
        QTest::newRow("the clip scaled") << "plain" << QSize(160, 90) << false << false << false;
        QTest::newRow("a video layer over it") << "layer" << QSize(320, 180) << true << true << false;
        QTest::newRow("a still layer") << "still" << QSize(320, 180) << true << true << true;
        QTest::newRow("a masked still layer") << "masked" << QSize(320, 180) << true << true << true;
        QTest::newRow("a moving still layer") << "moving" << QSize(320, 180) << true << true << false;
        QTest::newRow("a title over it") << "title" << QSize(320, 180) << true << true << true;
        QTest::newRow("a still layer and a title") << "still+title" << QSize(320, 180) << true << true << true;
        QTest::newRow("a video layer and a title") << "both" << QSize(320, 180) << true << true << false;
        QTest::newRow("mirrored") << "mirrored" << QSize(320, 180) << false << false << false;
        QTest::newRow("colour controls") << "brighter" << QSize(320, 180) << false << false << false;
        QTest::newRow("a filter") << "filter" << QSize(320, 180) << false << false << false;
        QTest::newRow("another colour description") << "colour" << QSize(320, 180) << false << false << false;
    }
    void encodedPictureIsTheComposedOne()
    {
        QFETCH(QString, setup);
        QFETCH(QSize, size);
        QFETCH(bool, decoded);
        QFETCH(bool, covered);
        QFETCH(bool, kept);
        auto clip = appendMainClip(m_clip);
        QMAVPictureConverter::Colour colour = m_clipColour;
        if (setup == QLatin1String("layer") || setup == QLatin1String("both")) {
            auto layer = QMAVVideoStackItem::initWithAssetURL_atTime(url(m_layer), at600(0));
            // At 320x180 this becomes (200, 100, 80, 60), inside the picture, as the overlay check
            // below requires.
            layer->setFrame(QRectF(800, 400, 320, 240));   // points of 1280x720: top right
            QMAVBuilder::sharedInstance().addAsset(layer);
        }
        if (setup == QLatin1String("still") || setup == QLatin1String("masked") || setup == QLatin1String("moving")
            || setup == QLatin1String("still+title")) {
            auto layer = QMAVPhotoLayerItem::initWithAssetURL_atTime(url(m_picture), at600(0));
            // At 320x180 this becomes (175, 75, 100, 75).
            layer->setFrame(QRectF(700, 300, 400, 300));
            if (setup == QLatin1String("masked"))
                layer->setMaskImageName(QMAVEffectCodes::MaskCircle);
            if (setup == QLatin1String("moving"))
                layer->setAnimationType(QMAVEffectCodes::MotionZoomIn);
            QMAVBuilder::sharedInstance().addAsset(layer);
        }
        if (setup == QLatin1String("title") || setup == QLatin1String("both") || setup == QLatin1String("still+title"))
            addTitle();
        if (setup == QLatin1String("mirrored"))
            clip->setFlipHorizontal(true);
        if (setup == QLatin1String("brighter"))
            clip->setBrightness(0.2);
        if (setup == QLatin1String("filter")) {
            auto filter = QMAVFilterItem::initWithTitle_filterType_atTime(QStringLiteral("negative"),
                                                                          QMAVEffectCodes::FilterInvert, at600(0));
            // The filter covers the whole 2-second clip, so all three moments are filtered.
            QVERIFY(filter->setTimeRange(CMTimeRange{at600(0), seconds600(2.0)}));
            QMAVBuilder::sharedInstance().addAsset(filter);
        }
        // Swapping the range of the target description makes the converter change colour, which
        // the row expects to force a composed image.
        if (setup == QLatin1String("colour"))
            colour.range = colour.range == AVCOL_RANGE_JPEG ? AVCOL_RANGE_MPEG : AVCOL_RANGE_JPEG;

        const auto snap = snapshot();
        // Two separate compositors, so nothing the fast path keeps can leak into the preview's
        // picture.
        QMAVCompositor forEncoder, forPreview;
        QMAVEncodingFastPath fastPath(forEncoder);
        QMAVPictureConverter converter(size, colour);
        std::vector<QMAVYuvOverlayPtr> previous;
        for (double seconds : {0.0, 0.5, 1.3}) {
            QMAVEncodingFastPath::Picture picture = fastPath.compose(*snap, seconds, size, colour);
            QCOMPARE(bool(picture.decoded), decoded);
            QCOMPARE(!picture.overlays.empty(), covered);
            // A picture is either the decoded frame or an image, never both.
            QCOMPARE(picture.image.isNull(), decoded);
            for (const auto &overlay : picture.overlays)
                QVERIFY(QRect(QPoint(0, 0), size).contains(overlay->area()));
            // Kept: the very overlays of the last picture, not drawn again; otherwise drawn anew.
            if (!previous.empty())
                QCOMPARE(picture.overlays == previous, kept);
            previous = picture.overlays;
            QString error;
            // A decoded frame gets the overlays blended into it; otherwise the whole composed
            // image is converted.
            const QMAVFFmpeg::FramePtr frame = picture.decoded
                                                   ? converter.withOverlays(std::move(picture.decoded), picture.overlays, &error)
                                                   : converter.fromImage(picture.image, &error);
            QVERIFY2(frame, qPrintable(error));
            const QImage expected = forPreview.compose(*snap, seconds, size);
            // The clip's own samples differ from the composed picture by reading alone; a picture turned
            // into 4:2:0 also loses colour detail at the pattern's sharp edges (most at small sizes).
            const double difference = meanDifference(asRgb(*frame), expected);
            // Limits grow with what was drawn: 0.5 for the bare decoded clip, 2.5 with overlays,
            // 5.0 for a fully composed image.
            QVERIFY2(difference < (decoded && !covered ? 0.5 : decoded ? 2.5 : 5.0), qPrintable(QStringLiteral("%1 s: %2").arg(seconds).arg(difference)));
        }
    }

    // An export through a dissolve: while it lasts each source keeps its latest picture alone (and a
    // spare) and
    // the canvases a receiver has let go are drawn on again; once it ends what it composed goes.
    void aDissolveGivesBackWhatItComposed()
    {
        auto first = appendMainClip(m_clip);
        appendMainClip(m_clip);
        first->updateTransitionType(QMAVEffectCodes::TransitionDissolve);
        const auto snap = snapshot();
        // A half length of 0.5 around the cut at 2 s puts the dissolve from 1.5 s to 2.5 s, the
        // range tested below.
        QCOMPARE(QMAVCompositor::transitionHalfLength(*snap, 0), 0.5);
        const QSize size(320, 180);
        QMAVCompositor compositor;
        // Forward-only, as an export composes, so the compositor can let sources go once they are
        // passed.
        compositor.setForwardOnly(true);
        QMAVEncodingFastPath fastPath(compositor);
        // The export's queue: the last few composed pictures are still held while the next is composed.
        constexpr int kHeld = 4;
        std::deque<QImage> held;
        std::set<const uchar *> canvasesInTheDissolve;
        int composedInTheDissolve = 0;
        bool after = false;
        // 119 frames at 30 a second, 0 s to about 3.93 s, all within the two 2-second clips.
        for (int i = 0; i < 4 * 30 - 1; ++i) {
            const double seconds = i / 30.0;
            QMAVEncodingFastPath::Picture picture = fastPath.compose(*snap, seconds, size, m_clipColour);
            const bool inside = seconds >= 1.5 && seconds < 2.5;
            // Only inside the dissolve is an image composed; elsewhere the decoded frame passes
            // through.
            QCOMPARE(picture.image.isNull(), !inside);
            if (inside) {
                ++composedInTheDissolve;
                canvasesInTheDissolve.insert(picture.image.constBits());
                // Holding the QImage keeps its canvas in use as the export's queue would, and
                // popping the oldest lets its canvas be drawn on again.
                held.push_back(picture.image);
                if (int(held.size()) > kHeld)
                    held.pop_front();
                // The latest and the memory of the one before, for the next conversion.
                QVERIFY2(compositor.sources().mostKeptBySource() <= 1 + QMAVFrameSource::kSparePictures,
                         qPrintable(QStringLiteral("%1 s: %2 pictures").arg(seconds).arg(compositor.sources().mostKeptBySource())));
                QVERIFY(compositor.canvasCount() <= kHeld + 1);
            } else if (seconds >= 2.5) {
                // Once the dissolve is over, the queue lets go of its pictures, so the canvases
                // can be freed.
                held.clear();
            }
            // The outgoing clip's source closes once a frame has gone by without it.
            if (seconds >= 2.5 + 1.5 / 30) {
                after = true;
                QCOMPARE(compositor.canvasCount(), 0);
                QCOMPARE(compositor.sources().keptPictures(), 0);
            }
        }
        QVERIFY(after);
        // Frames 45 (exactly 1.5 s) to 74: frame 75 is 2.5 s, which is outside.
        QCOMPARE(composedInTheDissolve, 30);
        // The held pictures plus the one being drawn: the others were drawn on again, not allocated.
        QVERIFY2(int(canvasesInTheDissolve.size()) <= kHeld + 1,
                 qPrintable(QStringLiteral("%1 canvases").arg(canvasesInTheDissolve.size())));
    }

    void pastTheEndIsBlack()
    {
        appendMainClip(m_clip);
        const auto snap = snapshot();
        QMAVCompositor compositor;
        QMAVEncodingFastPath fastPath(compositor);
        // 0.1 s past the last visible moment, where no clip remains.
        const auto picture = fastPath.compose(*snap, snap->visualEnd() + 0.1, QSize(320, 180), m_clipColour);
        QVERIFY(!picture.decoded);
        QCOMPARE(picture.image.size(), QSize(320, 180));
        // The centre pixel stands for the whole picture being black.
        QCOMPARE(picture.image.pixel(160, 90), qRgb(0, 0, 0));
    }
};

OVRIN_TEST_MAIN(CompositorEncodingTest)
#include "tst_QMAVCompositorEncoding.moc"
