/*
 * Tests QMAVPictureConverter, which turns RGB QImages into frames of its kPixelFormat at a fixed
 * size, tagged with a Colour (space, range, primaries, transfer). Results are judged by reading
 * frames back to RGB with swscale, using only the tags found on the frame, so wrong tags show up
 * as wrong colours. takesAsItIs decides whether a frame already matches size, format and colour.
 * withOverlays blends QMAVYuvOverlay pictures into a copy of such a frame, and chromaAligned gives
 * the area an overlay may change, widened to whole chroma samples and clipped to the picture.
 */
#include "Engine/AVEditor/QMAVPictureConverter.h"
#include "Engine/AVEditor/QMAVYuvOverlay.h"
#include "TestSupport/TestEnvironment.h"

#include <QPainter>
#include <QTest>

#include <cmath>

using Colour = QMAVPictureConverter::Colour;
// Needed so Colour can be a QTest data column.
Q_DECLARE_METATYPE(Colour)

// Pictures turned into the encoder's YUV and back, measured against an independent RGB reading.
class PictureConverterTest : public QObject
{
    Q_OBJECT

    static constexpr QSize kSize{64, 48};

    // Colour ramps across the picture: every value of red and green, blue against them.
    static QImage pattern(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                // Dividing by width - 1 puts 0 at the first column and 255 at the last: for 64
                // columns, x = 63 gives 63 × 255 / 63 = 255.
                const int red = x * 255 / (size.width() - 1), green = y * 255 / (size.height() - 1);
                // Blue falls as red and green rise, so the three channels never move together.
                image.setPixel(x, y, qRgb(red, green, 255 - (red + green) / 2));
            }
        return image;
    }

    // The frame read as RGB by swscale with the frame's own tags, as a player or ffmpeg reads it.
    static QImage read(const AVFrame &frame)
    {
        QImage image(frame.width, frame.height, QImage::Format_RGB32);
        // BGRA byte order is what Format_RGB32 stores on little-endian machines. Full horizontal
        // chroma interpolation and accurate rounding keep the reading itself from adding error.
        SwsContext *context = sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                                             frame.height, AV_PIX_FMT_BGRA,
                                             SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
        // An untagged frame is read with swscale's default coefficients, which is the BT.601
        // reading named in the data rows.
        const int space = frame.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(frame.colorspace);
        // The source range is full only for AVCOL_RANGE_JPEG. The output is full-range RGB, with
        // brightness 0 and contrast and saturation at 1 << 16, which is 1.0 in 16.16 fixed point.
        sws_setColorspaceDetails(context, sws_getCoefficients(space), frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        // Packed RGB has a single plane, so the other pointers and strides stay empty.
        uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(context, frame.data, frame.linesize, 0, frame.height, planes, strides);
        sws_freeContext(context);
        return image;
    }

    static double meanDifference(const QImage &a, const QImage &b, const QRect &area)
    {
        double sum = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        // The mean absolute difference per channel, on the 0–255 scale.
        return sum / (3.0 * area.width() * area.height());
    }

    static Colour colour(AVColorSpace space, AVColorRange range)
    {
        Colour c;
        c.space = space;
        c.range = range;
        // Only BT.709 gets matching primaries and transfer; the rest stay unspecified, so
        // Colour::of on a produced frame can equal the requested Colour exactly.
        c.primaries = space == AVCOL_SPC_BT709 ? AVCOL_PRI_BT709 : AVCOL_PRI_UNSPECIFIED;
        c.transfer = space == AVCOL_SPC_BT709 ? AVCOL_TRC_BT709 : AVCOL_TRC_UNSPECIFIED;
        return c;
    }

private slots:
    void imagesKeepTheirColours_data()
    {
        QTest::addColumn<Colour>("colour");
        QTest::newRow("BT.709, limited") << colour(AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
        QTest::newRow("untagged (read as BT.601), limited") << colour(AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_MPEG);
        QTest::newRow("BT.601, full range") << colour(AVCOL_SPC_SMPTE170M, AVCOL_RANGE_JPEG);
    }
    void imagesKeepTheirColours()
    {
        QFETCH(Colour, colour);
        QMAVPictureConverter converter(kSize, colour);
        QString error;
        const QImage source = pattern(kSize);
        const QMAVFFmpeg::FramePtr frame = converter.fromImage(source, &error);
        QVERIFY2(frame, qPrintable(error));
        QCOMPARE(frame->format, int(QMAVPictureConverter::kPixelFormat));
        QCOMPARE(QSize(frame->width, frame->height), kSize);
        QVERIFY(Colour::of(*frame) == colour);
        // A frame the converter made itself must pass unchanged.
        QVERIFY(converter.takesAsItIs(*frame));
        // Read with the frame's own tags, the colours come back (4:2:0 blurs colour edges a little).
        const double difference = meanDifference(read(*frame), source, QRect(QPoint(0, 0), kSize));
        // An average of 1.5 levels leaves room for the 4:2:0 chroma blur along the ramps.
        QVERIFY2(difference < 1.5, qPrintable(QString::number(difference)));

        // Another size is scaled to the output.
        const QMAVFFmpeg::FramePtr scaled = converter.fromImage(pattern(QSize(128, 96)), &error);
        QVERIFY2(scaled, qPrintable(error));
        QCOMPARE(QSize(scaled->width, scaled->height), kSize);
        // A null image gives no frame and fills in the error.
        QVERIFY(!converter.fromImage(QImage(), &error));
        QVERIFY(!error.isEmpty());
    }

    void decodedPicturesPassOnOnlyWhenTheyFit()
    {
        const Colour bt709 = colour(AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
        QMAVPictureConverter converter(kSize, bt709);
        QString error;
        QMAVFFmpeg::FramePtr frame = converter.fromImage(pattern(kSize), &error);
        QVERIFY(frame);
        QVERIFY(converter.takesAsItIs(*frame));
        // Each of these three checks changes one thing: height 46 instead of 48, an untagged
        // space, or full range instead of limited.
        QVERIFY(!QMAVPictureConverter::takesAsItIs(*frame, QSize(64, 46), bt709));
        QVERIFY(!QMAVPictureConverter::takesAsItIs(*frame, kSize, colour(AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_MPEG)));
        QVERIFY(!QMAVPictureConverter::takesAsItIs(*frame, kSize, colour(AVCOL_SPC_BT709, AVCOL_RANGE_JPEG)));
        frame->format = AV_PIX_FMT_YUV444P;
        QVERIFY(!converter.takesAsItIs(*frame));
        // withOverlays refuses a frame it would not take as it is, even with no overlays to draw.
        QVERIFY(!converter.withOverlays(std::move(frame), {}, &error));
        QVERIFY(!error.isEmpty());

        // Nothing over it: the same frame, untouched.
        QMAVFFmpeg::FramePtr plain = converter.fromImage(pattern(kSize), &error);
        AVFrame *const address = plain.get();
        const QMAVFFmpeg::FramePtr same = converter.withOverlays(std::move(plain), {}, &error);
        // With nothing to draw, the same AVFrame comes back rather than a copy.
        QCOMPARE(same.get(), address);
    }

    void overlaysChangeOnlyTheirArea()
    {
        const Colour bt709 = colour(AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
        QMAVPictureConverter converter(kSize, bt709);
        QString error;
        QMAVFFmpeg::FramePtr base = converter.fromImage(pattern(kSize), &error);
        QVERIFY(base);
        // av_frame_clone references the same sample buffers, so if withOverlays wrote in place,
        // original would show the overlays too. The data[0] check below shows it wrote elsewhere.
        QMAVFFmpeg::FramePtr original(av_frame_clone(base.get()));   // shares the buffer: the decoder's picture

        // Half-transparent red over an odd-placed square, opaque lime partly off the picture.
        QImage square(QSize(11, 9), QImage::Format_ARGB32_Premultiplied);
        square.fill(QColor(255, 0, 0, 128));
        QImage corner(QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
        corner.fill(QColor(0, 255, 0));
        // The square starts at odd coordinates, so its area must widen to even ones. The 20 × 20
        // corner runs past the right edge (54 + 20 > 64) and above the top.
        const std::vector<std::pair<QPoint, QImage>> drawn{{QPoint(13, 7), square}, {QPoint(54, -6), corner}};
        std::vector<QMAVYuvOverlayPtr> overlays;
        for (const auto &[at, image] : drawn)
            overlays.push_back(QMAVYuvOverlay::prepare(image, at, kSize, bt709, AVCHROMA_LOC_LEFT));
        const QMAVFFmpeg::FramePtr covered = converter.withOverlays(std::move(base), overlays, &error);
        QVERIFY2(covered, qPrintable(error));
        QVERIFY(covered->data[0] != original->data[0]);   // written to a copy

        // The expected picture: the same overlays drawn on the RGB reading of the original.
        QImage expected = read(*original);
        {
            QPainter painter(&expected);
            for (const auto &[at, image] : drawn)
                painter.drawImage(at, image);
        }
        // As good as converting the whole composed picture: both read back alike.
        const QMAVFFmpeg::FramePtr whole = converter.fromImage(expected, &error);
        QVERIFY(whole);
        const double difference = meanDifference(read(*covered), read(*whole), QRect(QPoint(0, 0), kSize));
        QVERIFY2(difference < 1.0, qPrintable(QString::number(difference)));
        // This 8 × 6 block lies inside the square (x 13..23, y 7..15) and away from its edges, so
        // only the blend decides its colour.
        const double under = meanDifference(read(*covered), expected, QRect(14, 8, 8, 6));
        QVERIFY2(under < 6.0, qPrintable(QString::number(under)));

        // Outside the areas widened to whole chroma samples, every sample is the original's.
        const QRect a = QMAVPictureConverter::chromaAligned(QRect(13, 7, 11, 9), kSize);
        const QRect b = QMAVPictureConverter::chromaAligned(QRect(54, -6, 20, 20), kSize);
        QCOMPARE(a, QRect(12, 6, 12, 10));
        QCOMPARE(b, QRect(54, 0, 10, 14));
        int changedOutside = 0;
        for (int y = 0; y < kSize.height(); ++y)
            for (int x = 0; x < kSize.width(); ++x) {
                if (a.contains(x, y) || b.contains(x, y))
                    continue;
                // Luma is compared per pixel and chroma at (x / 2, y / 2). Both areas start and
                // end on whole chroma samples, so a pixel outside them never maps to a chroma
                // sample inside.
                changedOutside += covered->data[0][y * covered->linesize[0] + x] != original->data[0][y * original->linesize[0] + x];
                const int cx = x / 2, cy = y / 2;
                for (int plane = 1; plane <= 2; ++plane)
                    changedOutside += covered->data[plane][cy * covered->linesize[plane] + cx]
                                      != original->data[plane][cy * original->linesize[plane] + cx];
            }
        QCOMPARE(changedOutside, 0);
    }

    void chromaAlignedAreas_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("even already") << QRect(2, 4, 6, 8) << QRect(2, 4, 6, 8);
        // Odd starts move down to even and ends widen to the next odd coordinate: x 3..6 becomes
        // 2..7 and y 5..8 becomes 4..9.
        QTest::newRow("odd corners widen") << QRect(3, 5, 4, 4) << QRect(2, 4, 6, 6);
        // Only x 60..63 and y 44..47 remain inside the 64 × 48 picture.
        QTest::newRow("clipped at the far edges") << QRect(60, 44, 10, 10) << QRect(60, 44, 4, 4);
        // -5..2 clips to 0..2, then the end widens to 3 so the last chroma sample is whole.
        QTest::newRow("clipped at the near edges") << QRect(-5, -5, 8, 8) << QRect(0, 0, 4, 4);
        // An area with nothing inside the picture gives a null QRect.
        QTest::newRow("outside") << QRect(70, 10, 5, 5) << QRect();
    }
    void chromaAlignedAreas()
    {
        QFETCH(QRect, rect);
        QFETCH(QRect, expected);
        QCOMPARE(QMAVPictureConverter::chromaAligned(rect, kSize), expected);
    }
};

OVRIN_TEST_MAIN(PictureConverterTest)
#include "tst_QMAVPictureConverter.moc"
