/*
 * Tests QMAVYuvOverlay. prepare builds an overlay from a premultiplied ARGB picture, its position,
 * the target picture size, a Colour and a chroma siting, and blendInto then mixes it into an
 * existing YUV frame. The frames come from QMAVPictureConverter::fromImage, so the references are
 * the same colours converted by swscale. The cases check four things: an opaque overlay reproduces
 * the colour's own samples, a half-transparent one gives the weighted midpoint, chroma weights
 * follow the siting, and pictures or frames that do not fit are refused.
 */
#include "Engine/AVEditor/QMAVPictureConverter.h"
#include "Engine/AVEditor/QMAVYuvOverlay.h"
#include "TestSupport/TestEnvironment.h"

#include <QTest>

#include <cmath>

using Colour = QMAVPictureConverter::Colour;
// Needed so AVChromaLocation can be a QTest data column.
Q_DECLARE_METATYPE(AVChromaLocation)

// Pictures blended straight into YUV samples, against the same colours turned into YUV by swscale.
class YuvOverlayTest : public QObject
{
    Q_OBJECT

    static constexpr QSize kSize{16, 8};

    // Unlike the converter test's helper, this one leaves primaries and transfer at their
    // defaults.
    static Colour colour(AVColorSpace space, AVColorRange range)
    {
        Colour c;
        c.space = space;
        c.range = range;
        return c;
    }

    static QImage solid(QSize size, QColor color)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        return image;
    }

    // Reads one 8-bit sample; x and y are in the plane's own coordinates, which are halved for
    // chroma.
    static int sample(const AVFrame &frame, int plane, int x, int y)
    {
        return frame.data[plane][y * frame.linesize[plane] + x];
    }

private slots:
    // An opaque colour over any picture gives that colour's own samples; half of it gives the midpoint.
    void blendsLikeTheColourItself_data()
    {
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("range");
        QTest::addColumn<QColor>("over");
        QTest::addColumn<QColor>("under");
        const int limited = AVCOL_RANGE_MPEG, full = AVCOL_RANGE_JPEG;
        QTest::newRow("red over grey, BT.709") << int(AVCOL_SPC_BT709) << limited << QColor(255, 0, 0) << QColor(128, 128, 128);
        QTest::newRow("white over black, BT.709") << int(AVCOL_SPC_BT709) << limited << QColor(255, 255, 255) << QColor(0, 0, 0);
        QTest::newRow("blue over yellow, BT.601 full") << int(AVCOL_SPC_SMPTE170M) << full << QColor(20, 40, 230) << QColor(240, 220, 10);
        QTest::newRow("green over magenta, untagged") << int(AVCOL_SPC_UNSPECIFIED) << limited << QColor(0, 200, 30) << QColor(200, 20, 180);
        QTest::newRow("orange over teal, BT.2020") << int(AVCOL_SPC_BT2020_NCL) << limited << QColor(250, 140, 0) << QColor(0, 120, 120);
    }
    void blendsLikeTheColourItself()
    {
        QFETCH(int, space);
        QFETCH(int, range);
        const Colour colour = YuvOverlayTest::colour(AVColorSpace(space), AVColorRange(range));
        QFETCH(QColor, over);
        QFETCH(QColor, under);
        QMAVPictureConverter converter(kSize, colour);
        QString error;
        // The over colour, converted whole, gives the samples an opaque overlay must reproduce.
        const QMAVFFmpeg::FramePtr expected = converter.fromImage(solid(kSize, over).convertToFormat(QImage::Format_RGB32), &error);
        QVERIFY2(expected, qPrintable(error));
        for (AVChromaLocation location : {AVCHROMA_LOC_LEFT, AVCHROMA_LOC_CENTER, AVCHROMA_LOC_TOPLEFT}) {
            const QImage underImage = solid(kSize, under).convertToFormat(QImage::Format_RGB32);
            QMAVFFmpeg::FramePtr frame = converter.fromImage(underImage, &error);
            // Three identical frames: one for the opaque overlay, one for the half-transparent
            // one, and one left untouched as the other end of the midpoint.
            QMAVFFmpeg::FramePtr half = converter.fromImage(underImage, &error);
            const QMAVFFmpeg::FramePtr original = converter.fromImage(underImage, &error);
            QVERIFY(frame && half && original);
            // Larger than the picture: it covers it all, also chroma samples whose taps fall outside.
            const auto overlay = QMAVYuvOverlay::prepare(solid(kSize + QSize(4, 4), over), QPoint(-2, -2), kSize, colour, location);
            QVERIFY(overlay);
            QCOMPARE(overlay->area(), QRect(QPoint(0, 0), kSize));
            QVERIFY(overlay->blendInto(*frame));
            QColor halfOver = over;
            // Filling a premultiplied image with alpha 128 leaves the colour at 128/255 strength.
            halfOver.setAlpha(128);
            QVERIFY(QMAVYuvOverlay::prepare(solid(kSize, halfOver), QPoint(0, 0), kSize, colour, location)->blendInto(*half));
            // Inner samples, away from the edge columns a left-sited sample reads beyond.
            for (int plane = 0; plane < 3; ++plane) {
                // Chroma planes are half size in both directions, 8 × 4 here.
                const int w = plane ? kSize.width() / 2 : kSize.width(), h = plane ? kSize.height() / 2 : kSize.height();
                for (int y = 1; y < h - 1; ++y)
                    for (int x = 1; x < w - 1; ++x) {
                        const int want = sample(*expected, plane, x, y);
                        QVERIFY2(std::abs(sample(*frame, plane, x, y) - want) <= 1,
                                 qPrintable(QStringLiteral("plane %1 at %2,%3: %4, not %5").arg(plane).arg(x).arg(y)
                                                .arg(sample(*frame, plane, x, y)).arg(want)));
                        // The weights follow alpha 128/255: an original sample of 16 and a wanted
                        // 235 give (16 × 127 + 235 × 128) / 255 ≈ 125.9.
                        const double mid = (sample(*original, plane, x, y) * 127.0 + want * 128.0) / 255.0;
                        QVERIFY2(std::abs(sample(*half, plane, x, y) - mid) <= 1.5,
                                 qPrintable(QStringLiteral("half, plane %1: %2, not %3").arg(plane).arg(sample(*half, plane, x, y)).arg(mid)));
                    }
            }
        }
    }

    // One opaque column: the chroma samples it reaches, and by how much, follow where chroma sits.
    void chromaFollowsItsSiting_data()
    {
        QTest::addColumn<AVChromaLocation>("location");
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<int>>("keep");   // 256 × what stays of chroma columns 0..4 (row 1)
        // An odd column lies between two left-sited chroma samples and takes a quarter from each;
        // an even column lies on one sample and takes half.
        QTest::newRow("left, odd column") << AVCHROMA_LOC_LEFT << 3 << QList<int>{256, 192, 192, 256, 256};
        QTest::newRow("left, even column") << AVCHROMA_LOC_LEFT << 4 << QList<int>{256, 256, 128, 256, 256};
        QTest::newRow("unspecified reads as left") << AVCHROMA_LOC_UNSPECIFIED << 4 << QList<int>{256, 256, 128, 256, 256};
        // Centre-sited chroma covers luma columns 2cx and 2cx + 1 equally, so either column takes
        // half from a single sample.
        QTest::newRow("centre, odd column") << AVCHROMA_LOC_CENTER << 3 << QList<int>{256, 128, 256, 256, 256};
        QTest::newRow("centre, even column") << AVCHROMA_LOC_CENTER << 4 << QList<int>{256, 256, 128, 256, 256};
    }
    void chromaFollowsItsSiting()
    {
        QFETCH(AVChromaLocation, location);
        QFETCH(int, column);
        QFETCH(QList<int>, keep);
        const Colour bt709 = colour(AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
        QImage line(QSize(kSize.width(), kSize.height()), QImage::Format_ARGB32_Premultiplied);
        line.fill(Qt::transparent);
        for (int y = 0; y < line.height(); ++y)
            line.setPixel(column, y, qRgba(0, 0, 0, 255));
        const auto overlay = QMAVYuvOverlay::prepare(line, QPoint(0, 0), kSize, bt709, location);
        QVERIFY(overlay);
        // Black over full blue chroma (240): a sample keeping k/256 of its distance from 128 shows k.
        QMAVPictureConverter converter(kSize, bt709);
        QString error;
        // The whole picture is black, then Cb is set to 240. The black overlay's own Cb is 128, so
        // each sample moves from 240 toward 128 by the overlay's weight.
        QMAVFFmpeg::FramePtr frame = converter.fromImage(solid(kSize, QColor(0, 0, 0)).convertToFormat(QImage::Format_RGB32), &error);
        QVERIFY(frame);
        for (int y = 0; y < kSize.height() / 2; ++y)
            for (int x = 0; x < kSize.width() / 2; ++x)
                frame->data[1][y * frame->linesize[1] + x] = 240;
        QVERIFY(overlay->blendInto(*frame));
        for (int cx = 0; cx < keep.size(); ++cx) {
            // keep 256 gives 240, keep 192 gives 128 + 84 = 212, and keep 128 gives 184.
            const int expected = 128 + int(std::lround(112.0 * keep[cx] / 256.0));
            QVERIFY2(std::abs(sample(*frame, 1, cx, 1) - expected) <= 1,
                     qPrintable(QStringLiteral("chroma column %1: %2, not %3").arg(cx).arg(sample(*frame, 1, cx, 1)).arg(expected)));
        }
        // Luma changes in that column alone.
        for (int x = 0; x < kSize.width(); ++x)
            QCOMPARE(sample(*frame, 0, x, 2) == 16, true);
    }

    void refusesWhatDoesNotFit()
    {
        const Colour bt709 = colour(AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
        // A null picture gives no overlay.
        QVERIFY(!QMAVYuvOverlay::prepare(QImage(), QPoint(0, 0), kSize, bt709, AVCHROMA_LOC_LEFT));
        // At x = 20 the picture starts beyond the 16-wide frame, so none of it falls inside.
        QVERIFY(!QMAVYuvOverlay::prepare(solid(QSize(4, 4), Qt::red), QPoint(20, 0), kSize, bt709, AVCHROMA_LOC_LEFT));
        // A 4 × 4 picture at (12, 4) fills the bottom-right corner of 16 × 8 exactly.
        const auto overlay = QMAVYuvOverlay::prepare(solid(QSize(4, 4), Qt::red), QPoint(12, 4), kSize, bt709,
                                                     AVCHROMA_LOC_LEFT);
        QVERIFY(overlay);
        QMAVPictureConverter smaller(QSize(8, 8), bt709);
        QString error;
        QMAVFFmpeg::FramePtr frame = smaller.fromImage(solid(QSize(8, 8), Qt::black).convertToFormat(QImage::Format_RGB32), &error);
        QVERIFY(frame);
        QVERIFY(!overlay->blendInto(*frame));   // its area lies beyond this picture
    }
};

OVRIN_TEST_MAIN(YuvOverlayTest)
#include "tst_QMAVYuvOverlay.moc"
