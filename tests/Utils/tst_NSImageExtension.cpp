/*
 * Checks NSImageExtension's scaling helpers on a picture whose left half is red and right half
 * blue. adjuectWithNewSize scales it, keeping its proportions, until it covers a box.
 * resizeWithNewSize stretches it to an exact size, and CGImage returns a bitmap copy. Box sizes
 * are in points, so a device pixel ratio of 2 halves the picture's size before fitting, and filled
 * results come back at ratio 1. Unusable images and sizes give a null image and log an info line;
 * the tests expect that line through QTest::ignoreMessage, so a missing log line also fails the
 * test.
 */
#include "TestSupport/TestEnvironment.h"

#include "Utils/NSImageExtension.h"

#include <QPainter>
#include <QRegularExpression>

#include <limits>

namespace {

// Matches one whole log line: a leading bracketed tag with no closing bracket inside, one space,
// then exactly the message, escaped so its characters match literally.
QRegularExpression imageLogLine(const QString &message)
{
    return QRegularExpression(QStringLiteral("^\\[[^]]*\\] ") + QRegularExpression::escape(message) + u'$');
}

/** Left half red, right half blue. */
QImage halves(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
    // The right half takes the width minus half the width, so an odd width gives it the extra
    // column: a width of 3 paints one red column and two blue.
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), Qt::blue);
    return image;
}

bool near(QRgb pixel, QColor expected)
{
    // Each channel may differ by up to 8, so colours that pass through scaling need not match
    // exactly.
    return qAbs(qRed(pixel) - expected.red()) <= 8 && qAbs(qGreen(pixel) - expected.green()) <= 8
           && qAbs(qBlue(pixel) - expected.blue()) <= 8;
}

} // namespace

class NSImageExtensionTest : public QObject
{
    Q_OBJECT

private slots:
    void aspectFill_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QSize>("expected");

        // Expected sizes scale the source by the larger of box width over width and box height
        // over height, then round, so the result covers the box on both sides.
        const QSizeF cover(120, 120);
        QTest::newRow("wide") << QSize(200, 100) << cover << QSize(240, 120);
        QTest::newRow("tall") << QSize(100, 200) << cover << QSize(120, 240);
        QTest::newRow("same proportions, larger") << QSize(480, 480) << cover << QSize(120, 120);
        QTest::newRow("same proportions, smaller") << QSize(60, 60) << cover << QSize(120, 120);
        QTest::newRow("exact") << QSize(120, 120) << cover << QSize(120, 120);
        // For 1920 × 1080 the factors are 0.0625 and 0.111; the larger wins, and 1920 × 0.111 =
        // 213.3 rounds to 213.
        QTest::newRow("full HD") << QSize(1920, 1080) << cover << QSize(213, 120);
        QTest::newRow("portrait HD") << QSize(1080, 1920) << cover << QSize(120, 213);
        QTest::newRow("one pixel") << QSize(1, 1) << cover << QSize(120, 120);
        QTest::newRow("3 by 2") << QSize(3, 2) << cover << QSize(180, 120);
        QTest::newRow("wide box, same proportions") << QSize(1920, 1080) << QSizeF(160, 90) << QSize(160, 90);
        // For a square in a 160 × 90 box the factors are 3.2 and 1.8, so 50 × 3.2 gives 160 on
        // both sides.
        QTest::newRow("wide box, square image") << QSize(50, 50) << QSizeF(160, 90) << QSize(160, 160);
    }

    void aspectFill()
    {
        QFETCH(QSize, source);
        QFETCH(QSizeF, box);
        QFETCH(QSize, expected);

        const QImage image = halves(source);
        // copy() is a deep copy, so it still holds the original pixels if the call changed the
        // image it was given.
        const QImage copy = image.copy();
        const QImage filled = NSImageExtension::adjuectWithNewSize(image, box);
        QCOMPARE(filled.size(), expected);
        QCOMPARE(filled.devicePixelRatio(), 1.0);
        // Every row must reach at least the rounded box width and height.
        QVERIFY(filled.width() >= qRound(box.width()) && filled.height() >= qRound(box.height()));
        // The source is left as it was.
        QCOMPARE(image.size(), source);
        QCOMPARE(image, copy);
    }

    void exactResizeDrawsTheWholeImage()
    {
        const QImage image = halves(QSize(200, 100));
        const QImage resized = NSImageExtension::resizeWithNewSize(image, QSizeF(50, 50));
        QCOMPARE(resized.size(), QSize(50, 50));
        // Squeezing 200 × 100 into 50 × 50 keeps both halves: x = 5 lies in the red half and x =
        // 44 in the blue, so the picture is stretched, not cut.
        QVERIFY(near(resized.pixel(5, 25), Qt::red));
        QVERIFY(near(resized.pixel(44, 25), Qt::blue));
        QCOMPARE(image.size(), QSize(200, 100));

        const QImage filled = NSImageExtension::adjuectWithNewSize(image, QSizeF(120, 120));
        QVERIFY(near(filled.pixel(10, 60), Qt::red)); // nothing is cropped: both halves remain
        // The filled picture is 240 × 120, so x = 229 sits near its right edge.
        QVERIFY(near(filled.pixel(229, 60), Qt::blue));
    }

    void sizesAreInPoints()
    {
        QImage image = halves(QSize(200, 100));
        image.setDevicePixelRatio(2.0); // 100 × 50 points
        // 200 × 100 pixels at ratio 2 are 100 × 50 points; the factors 1.2 and 2.4 give 240 × 120.
        QCOMPARE(NSImageExtension::adjuectWithNewSize(image, QSizeF(120, 120)).size(), QSize(240, 120));
        // The requested 30 × 20 points come back as 30 × 20 pixels.
        QCOMPARE(NSImageExtension::resizeWithNewSize(image, QSizeF(30, 20)).size(), QSize(30, 20));
    }

    void fractionalSizesRound()
    {
        const QImage image = halves(QSize(10, 10));
        // Each side rounds to the nearest whole pixel, so 12.4 gives 12 and 12.6 gives 13; 0.6
        // still gives one pixel, while a side below half a pixel is refused in unusableSizes.
        QCOMPARE(NSImageExtension::resizeWithNewSize(image, QSizeF(12.4, 12.6)).size(), QSize(12, 13));
        QCOMPARE(NSImageExtension::resizeWithNewSize(image, QSizeF(0.6, 0.6)).size(), QSize(1, 1));
    }

    void imagesWithoutPixels_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::newRow("null") << QImage();
        QTest::newRow("zero width") << QImage(0, 10, QImage::Format_RGB32);
        QTest::newRow("zero height") << QImage(10, 0, QImage::Format_RGB32);
    }

    void imagesWithoutPixels()
    {
        QFETCH(QImage, image);
        // Each ignoreMessage stands for one expected log line, so it is registered again before
        // the second call.
        QTest::ignoreMessage(QtInfoMsg, imageLogLine(QStringLiteral("Invalid Image")));
        QVERIFY(NSImageExtension::resizeWithNewSize(image, QSizeF(120, 120)).isNull());
        QTest::ignoreMessage(QtInfoMsg, imageLogLine(QStringLiteral("Invalid Image")));
        QVERIFY(NSImageExtension::adjuectWithNewSize(image, QSizeF(120, 120)).isNull());
        // No log line is expected from CGImage.
        QVERIFY(NSImageExtension::CGImage(image).isNull());
    }

    void unusableSizes_data()
    {
        QTest::addColumn<QSizeF>("size");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("zero") << QSizeF(0, 120);
        // 0.4 rounds to zero pixels.
        QTest::newRow("below half a pixel") << QSizeF(120, 0.4);
        QTest::newRow("negative") << QSizeF(-120, 120);
        QTest::newRow("not a number") << QSizeF(nan, 120);
        QTest::newRow("infinite") << QSizeF(120, infinity);
        QTest::newRow("too large") << QSizeF(NSImageExtension::kMaximumSide + 1, 10);
        // 1e300 is finite but far beyond any int side.
        QTest::newRow("huge") << QSizeF(1e300, 1e300);
    }

    void unusableSizes()
    {
        QFETCH(QSizeF, size);
        QTest::ignoreMessage(QtInfoMsg, imageLogLine(QStringLiteral("Invalid Image Size")));
        QVERIFY(NSImageExtension::resizeWithNewSize(halves(QSize(20, 10)), size).isNull());
    }

    void fillOfAnExtremeShapeIsRefused()
    {
        // A 1 × 2000 strip would need a 120 × 240000 picture to cover the box.
        QTest::ignoreMessage(QtInfoMsg, imageLogLine(QStringLiteral("Invalid Image Size")));
        QVERIFY(NSImageExtension::adjuectWithNewSize(halves(QSize(1, 2000)), QSizeF(120, 120)).isNull());
        // A box of zero width still covers through the other side.
        QCOMPARE(NSImageExtension::adjuectWithNewSize(halves(QSize(20, 10)), QSizeF(0, 50)).size(), QSize(100, 50));
    }

    void bitmapCopy()
    {
        QImage image = halves(QSize(8, 4));
        image.setDevicePixelRatio(2.0);
        // The copy keeps the 8 × 4 pixel size regardless of the ratio of 2 and is converted to
        // premultiplied ARGB32.
        const QImage bitmap = NSImageExtension::CGImage(image);
        QCOMPARE(bitmap.size(), QSize(8, 4));
        QCOMPARE(bitmap.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY(near(bitmap.pixel(0, 0), Qt::red));
    }
};

OVRIN_TEST_MAIN(NSImageExtensionTest)
#include "tst_NSImageExtension.moc"
