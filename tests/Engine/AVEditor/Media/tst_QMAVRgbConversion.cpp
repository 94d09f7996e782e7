/*
 * Tests QMAVRgbConversion, which turns planar YUV lines with one chroma sample per two pixels into
 * 4-byte pixels laid out blue, green, red, alpha, using coefficients chosen by colour matrix and
 * range. knownColours checks well-known samples at positions on both sides of 16-pixel block
 * edges. everySample compares every Y, U, V triple with the double-precision reference below.
 * lineLengths requires convertLine to match convertLinePlain at many widths without writing past
 * the line. paddedPicture runs convertPicture over strided planes of odd width and height.
 */
#include "Engine/AVEditor/Media/QMAVRgbConversion.h"

#include "TestSupport/TestEnvironment.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

Q_DECLARE_METATYPE(AVColorSpace)

namespace {

struct Rgb
{
    double r, g, b;
};

// The colour of a YUV sample in double precision, straight from the matrix's luma weights.
Rgb reference(int y, int u, int v, double kr, double kb, bool full)
{
    // The three luma weights sum to 1, so the green weight is derived from the other two.
    const double kg = 1.0 - kr - kb;
    // Limited range maps luma 16..235 onto 0..255 and chroma 16..240 onto about ±127.5 around 128;
    // full range only removes the chroma offset.
    const double luma = full ? y : (y - 16) * 255.0 / 219.0;
    const double cb = full ? u - 128.0 : (u - 128) * 255.0 / 224.0;
    const double cr = full ? v - 128.0 : (v - 128) * 255.0 / 224.0;
    const double r = luma + 2.0 * (1.0 - kr) * cr;
    const double b = luma + 2.0 * (1.0 - kb) * cb;
    // Red and blue come straight from Cr and Cb, and green is solved from luma = kr·r + kg·g +
    // kb·b using the unclamped red and blue.
    const double g = (luma - kr * r - kb * b) / kg;
    auto clamp = [](double x) { return std::clamp(x, 0.0, 255.0); };
    // Clamping happens last; for example, limited y = 255 gives luma (255 − 16)·255/219 ≈ 278.3,
    // which becomes 255.
    return {clamp(r), clamp(g), clamp(b)};
}

double worst(const uint8_t *bgra, const Rgb &want)
{
    // The largest absolute channel difference, reading red from byte 2 and blue from byte 0.
    return std::max({std::abs(bgra[2] - want.r), std::abs(bgra[1] - want.g), std::abs(bgra[0] - want.b)});
}

} // namespace

class RgbConversionTest : public QObject
{
    Q_OBJECT

private slots:
    // Colours whose samples every video tool writes, in each matrix and range.
    void knownColours_data()
    {
        QTest::addColumn<AVColorSpace>("space");
        QTest::addColumn<bool>("full");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        // BT470BG stands for the BT.601 matrix here, and everySample gives it the same weights as
        // SMPTE170M.
        const AVColorSpace bt601 = AVCOL_SPC_BT470BG, bt709 = AVCOL_SPC_BT709;
        QTest::newRow("601 limited black") << bt601 << false << 16 << 128 << 128 << 0 << 0 << 0;
        QTest::newRow("601 limited white") << bt601 << false << 235 << 128 << 128 << 255 << 255 << 255;
        QTest::newRow("601 limited grey") << bt601 << false << 126 << 128 << 128 << 128 << 128 << 128;
        QTest::newRow("601 limited red") << bt601 << false << 81 << 90 << 240 << 255 << 0 << 0;
        QTest::newRow("601 limited green") << bt601 << false << 145 << 54 << 34 << 0 << 255 << 0;
        QTest::newRow("601 limited blue") << bt601 << false << 41 << 240 << 110 << 0 << 0 << 255;
        QTest::newRow("709 limited red") << bt709 << false << 63 << 102 << 240 << 255 << 0 << 0;
        QTest::newRow("709 limited green") << bt709 << false << 173 << 42 << 26 << 0 << 255 << 0;
        QTest::newRow("709 limited blue") << bt709 << false << 32 << 240 << 118 << 0 << 0 << 255;
        QTest::newRow("601 full black") << bt601 << true << 0 << 128 << 128 << 0 << 0 << 0;
        QTest::newRow("601 full white") << bt601 << true << 255 << 128 << 128 << 255 << 255 << 255;
        QTest::newRow("601 full red") << bt601 << true << 76 << 85 << 255 << 255 << 0 << 0;
        QTest::newRow("601 full green") << bt601 << true << 150 << 44 << 21 << 0 << 255 << 0;
        QTest::newRow("601 full blue") << bt601 << true << 29 << 255 << 107 << 0 << 0 << 255;
        QTest::newRow("709 full red") << bt709 << true << 54 << 99 << 255 << 255 << 0 << 0;
        QTest::newRow("709 full green") << bt709 << true << 182 << 30 << 12 << 0 << 255 << 0;
        QTest::newRow("709 full blue") << bt709 << true << 18 << 255 << 116 << 0 << 0 << 255;
        // Samples outside the limited range are clamped, not wrapped.
        QTest::newRow("limited, above white") << bt601 << false << 255 << 128 << 128 << 255 << 255 << 255;
        QTest::newRow("limited, below black") << bt601 << false << 0 << 128 << 128 << 0 << 0 << 0;
        // Limited BT.709 with y 235, u 255, v 0: luma 255, Cb ≈ 144.6, Cr ≈ −145.7, so red ≈ 255 −
        // 2·0.7874·145.7 ≈ 25.5 and rounds to 26, while green and blue go past 255 and are
        // clamped.
        QTest::newRow("limited, chroma at the ends") << bt709 << false << 235 << 255 << 0 << 26 << 255 << 255;
        // An unknown matrix reads as BT.601.
        QTest::newRow("no matrix given reads as 601") << AVCOL_SPC_UNSPECIFIED << false << 81 << 90 << 240 << 255 << 0 << 0;
    }

    void knownColours()
    {
        QFETCH(AVColorSpace, space);
        QFETCH(bool, full);
        QFETCH(int, y);
        QFETCH(int, u);
        QFETCH(int, v);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        const auto c = QMAVRgbConversion::coefficients(space, full);
        // Forty of the same pixel: through the plain start, the vector code and the plain end.
        const std::vector<uint8_t> ys(40, uint8_t(y)), us(20, uint8_t(u)), vs(20, uint8_t(v));
        std::vector<uint8_t> out(160, 0);
        QMAVRgbConversion::convertLine(ys.data(), us.data(), vs.data(), out.data(), 40, c);
        for (int x : {0, 15, 16, 31, 32, 39}) {
            const uint8_t *p = out.data() + 4 * x;
            const QString got = QStringLiteral("x %1: %2,%3,%4").arg(x).arg(p[2]).arg(p[1]).arg(p[0]);
            // The samples themselves are rounded to whole codes: a level or two either way.
            QVERIFY2(std::abs(p[2] - red) <= 2 && std::abs(p[1] - green) <= 2 && std::abs(p[0] - blue) <= 2,
                     qPrintable(got));
            // Alpha is expected to be opaque at every checked position.
            QCOMPARE(int(p[3]), 255);
        }
    }

    // Every sample triple of each matrix and range against the double-precision matrix.
    void everySample_data()
    {
        QTest::addColumn<AVColorSpace>("space");
        QTest::addColumn<bool>("full");
        QTest::addColumn<double>("kr");
        QTest::addColumn<double>("kb");
        QTest::newRow("601 limited") << AVCOL_SPC_SMPTE170M << false << 0.299 << 0.114;
        QTest::newRow("601 full") << AVCOL_SPC_BT470BG << true << 0.299 << 0.114;
        QTest::newRow("709 limited") << AVCOL_SPC_BT709 << false << 0.2126 << 0.0722;
        QTest::newRow("709 full") << AVCOL_SPC_BT709 << true << 0.2126 << 0.0722;
        QTest::newRow("2020 limited") << AVCOL_SPC_BT2020_NCL << false << 0.2627 << 0.0593;
        QTest::newRow("240M limited") << AVCOL_SPC_SMPTE240M << false << 0.212 << 0.087;
        QTest::newRow("FCC full") << AVCOL_SPC_FCC << true << 0.30 << 0.11;
    }

    void everySample()
    {
        QFETCH(AVColorSpace, space);
        QFETCH(bool, full);
        QFETCH(double, kr);
        QFETCH(double, kb);
        const auto c = QMAVRgbConversion::coefficients(space, full);
        // One line holds every luma code 0..255; the chroma planes are filled with one U and one V
        // per call, so 65,536 calls cover all 16,777,216 triples.
        std::vector<uint8_t> ys(256), us(128, 0), vs(128, 0), out(256 * 4);
        for (int i = 0; i < 256; ++i)
            ys[size_t(i)] = uint8_t(i);
        double largest = 0.0;
        double sum = 0.0;
        for (int u = 0; u < 256; ++u)
            for (int v = 0; v < 256; ++v) {
                std::fill(us.begin(), us.end(), uint8_t(u));
                std::fill(vs.begin(), vs.end(), uint8_t(v));
                QMAVRgbConversion::convertLine(ys.data(), us.data(), vs.data(), out.data(), 256, c);
                for (int y = 0; y < 256; ++y) {
                    const uint8_t *p = out.data() + 4 * y;
                    const Rgb want = reference(y, u, v, kr, kb, full);
                    const double error = worst(p, want);
                    // The check runs only when a new largest error appears, which keeps the 16
                    // million comparisons cheap; any error of 1.0 or more is always larger than
                    // the largest so far, so it is never skipped.
                    if (error > largest) {
                        largest = error;
                        QVERIFY2(error < 1.0, qPrintable(QStringLiteral("YUV %1,%2,%3: %4,%5,%6, want %7,%8,%9")
                                                             .arg(y).arg(u).arg(v)
                                                             .arg(p[2]).arg(p[1]).arg(p[0])
                                                             .arg(want.r).arg(want.g).arg(want.b)));
                    }
                    // A signed sum: truncating instead of rounding would bias every channel by
                    // about −0.5, far past the 0.05 mean allowed below.
                    sum += (p[2] - want.r) + (p[1] - want.g) + (p[0] - want.b);
                }
            }
        // Rounded, not cut: no drift towards dark or light on average.
        QVERIFY2(std::abs(sum / (3.0 * 256 * 256 * 256)) < 0.05, qPrintable(QString::number(sum / (3.0 * 256 * 256 * 256))));
    }

    // Lines of any length give what the plain code gives, and nothing is written past their end.
    void lineLengths_data()
    {
        QTest::addColumn<int>("width");
        // Widths around 16 and 32, odd widths, and larger lines that end with a part of a block.
        for (int width : {1, 2, 7, 15, 16, 17, 31, 33, 641, 1280, 1281})
            QTest::newRow(qPrintable(QString::number(width))) << width;
    }

    void lineLengths()
    {
        QFETCH(int, width);
        // Seeding with the width makes each row's samples the same on every run.
        QRandomGenerator random{quint32(width)};
        std::vector<uint8_t> planes[3];
        for (int i = 0; i < 3; ++i) {
            // Odd widths need a chroma plane of chromaWidth samples, which covers the last pixel.
            planes[i].resize(size_t(i == 0 ? width : QMAVRgbConversion::chromaWidth(width)));
            for (auto &sample : planes[i])
                sample = uint8_t(random.bounded(256));
        }
        const auto c = QMAVRgbConversion::coefficients(AVCOL_SPC_BT709, false);
        // The vector buffer has 16 extra bytes set to 0xa5; only the first width·4 bytes are
        // compared with the plain result, and the extra bytes must stay 0xa5.
        std::vector<uint8_t> vector(size_t(width) * 4 + 16, 0xa5), plain(size_t(width) * 4, 0);
        QMAVRgbConversion::convertLine(planes[0].data(), planes[1].data(), planes[2].data(), vector.data(), width, c);
        QMAVRgbConversion::convertLinePlain(planes[0].data(), planes[1].data(), planes[2].data(), plain.data(), width, c);
        QVERIFY(std::equal(plain.begin(), plain.end(), vector.begin()));
        for (size_t i = size_t(width) * 4; i < vector.size(); ++i)
            QCOMPARE(int(vector[i]), 0xa5);
    }

    // A picture of odd width and height with padded lines: every pixel its own, the padding untouched.
    void paddedPicture()
    {
        // Input lines are 48 bytes for 37 pixels, and output lines are 4·37 + 12 = 160 bytes,
        // leaving 12 padding bytes per output line.
        const int width = 37, height = 5, stride = 48, outStride = 4 * width + 12;
        const int chromaWidth = QMAVRgbConversion::chromaWidth(width);
        std::vector<uint8_t> planes[3];
        for (int i = 0; i < 3; ++i) {
            planes[i].assign(size_t(stride) * height, 0);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < (i == 0 ? width : chromaWidth); ++x)
                    planes[i][size_t(y * stride + x)] = uint8_t(16 + 11 * x + 37 * y + 60 * i);
        }
        const uint8_t *data[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
        const int strides[3] = {stride, stride, stride};
        std::vector<uint8_t> out(size_t(outStride) * height, 0x5a);
        const auto c = QMAVRgbConversion::coefficients(AVCOL_SPC_BT470BG, false);
        QMAVRgbConversion::convertPicture(data, strides, out.data(), outStride, width, height, c);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Each chroma sample is its two pixels', the last pixel's its own.
                const size_t chroma = size_t(y * stride + x / 2);
                const Rgb want = reference(planes[0][size_t(y * stride + x)], planes[1][chroma], planes[2][chroma],
                                           0.299, 0.114, false);
                const uint8_t *p = out.data() + y * outStride + 4 * x;
                QVERIFY2(worst(p, want) < 1.0, qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
            }
            // Output bytes 148 through 159 of each line must keep their 0x5a fill.
            for (int k = 4 * width; k < outStride; ++k)
                QCOMPARE(int(out[size_t(y * outStride + k)]), 0x5a);
        }
    }
};

OVRIN_TEST_MAIN(RgbConversionTest)
#include "tst_QMAVRgbConversion.moc"
