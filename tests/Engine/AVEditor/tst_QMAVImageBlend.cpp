/*
 * Checks that QMAVImageBlend::drawOver gives exactly the pixels QPainter::drawImage gives with its
 * default source-over mode. Each test builds a seeded random target and picture, blends a copy
 * with drawOver, and compares the result against a copy painted by QPainter. Formats, offsets that
 * cross or miss the edges, every alpha value and runs of clear and opaque pixels are all covered.
 * For the overload taking a painter, drawOver must draw only when the painter's state would give
 * the same pixels; otherwise it must return false and leave the image untouched. Target or picture
 * formats outside the accepted ones must be refused without any change.
 */
#include "Engine/AVEditor/QMAVImageBlend.h"

#include "TestSupport/TestEnvironment.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace {

// A picture of every kind of pixel: opaque, transparent and each step of alpha between, in colour.
QImage mixedPicture(QSize size, QImage::Format format, quint32 seed)
{
    // The pixels are built premultiplied and converted afterwards, so each colour part is bounded
    // by alpha: random.bounded(alpha + 1) never exceeds it. This keeps every pixel valid for the
    // premultiplied format.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int pick = int(random.bounded(8));
            // Picks 0 and 1 out of 8 each give fully transparent and fully opaque pixels about one
            // time in eight; the other six give a random alpha.
            const int alpha = pick == 0 ? 0 : pick == 1 ? 255 : int(random.bounded(256));
            const auto part = [&] { return int(random.bounded(alpha + 1)); };
            image.setPixel(x, y, qRgba(part(), part(), part(), alpha));
        }
    return format == image.format() ? image : image.convertToFormat(format);
}

QImage background(QSize size, QImage::Format format)
{
    QImage image(size, format);
    // The fixed seed makes each target the same on every run, so a failure can be reproduced.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // An RGB32 target is kept opaque, because that format stores no alpha.
            const int alpha = format == QImage::Format_RGB32 ? 255 : int(random.bounded(256));
            image.setPixel(x, y, qRgba(int(random.bounded(alpha + 1)), int(random.bounded(alpha + 1)),
                                       int(random.bounded(alpha + 1)), alpha));
        }
    return image;
}

QImage paintedByQt(const QImage &target, QPoint at, const QImage &picture)
{
    // Painting into a copy leaves the target untouched, so the same target can serve both drawOver
    // and the painter.
    QImage expected = target.copy();
    QPainter painter(&expected);
    painter.drawImage(at, picture);
    return expected;
}

} // namespace

class ImageBlendTest : public QObject
{
    Q_OBJECT

private slots:
    // The same pixels as the painter's, wherever the picture lies and whatever it holds.
    void samePixelsAsThePainter_data()
    {
        QTest::addColumn<int>("targetFormat");
        QTest::addColumn<int>("pictureFormat");
        QTest::addColumn<QPoint>("at");
        const int rgb = QImage::Format_RGB32, premultiplied = QImage::Format_ARGB32_Premultiplied;
        // The four format rows cover each pairing of an opaque and a premultiplied picture and
        // target.
        QTest::newRow("premultiplied over RGB32") << rgb << premultiplied << QPoint(5, 3);
        QTest::newRow("premultiplied over premultiplied") << premultiplied << premultiplied << QPoint(5, 3);
        QTest::newRow("RGB32 over RGB32") << rgb << rgb << QPoint(5, 3);
        QTest::newRow("RGB32 over premultiplied") << premultiplied << rgb << QPoint(5, 3);
        // At (-7, -4) only the lower right 26 by 13 pixels of the 33 by 17 picture land on the
        // target.
        QTest::newRow("over the top left edge") << rgb << premultiplied << QPoint(-7, -4);
        // At (50, 30) the picture reaches to 83 and 47, past the 64 by 40 target, so it is clipped
        // on the right and at the bottom.
        QTest::newRow("over the bottom right edge") << premultiplied << premultiplied << QPoint(50, 30);
        // x = 80 lies beyond the 64-pixel width, so nothing may change, yet drawOver must still
        // return true.
        QTest::newRow("wholly outside") << rgb << premultiplied << QPoint(80, 3);
    }

    void samePixelsAsThePainter()
    {
        QFETCH(int, targetFormat);
        QFETCH(int, pictureFormat);
        QFETCH(QPoint, at);
        const QImage target = background(QSize(64, 40), QImage::Format(targetFormat));
        const QImage picture = mixedPicture(QSize(33, 17), QImage::Format(pictureFormat), 3);
        QImage drawn = target.copy();
        // drawOver is expected to return true for every row, including the row where the picture
        // lies wholly outside.
        QVERIFY(QMAVImageBlend::drawOver(drawn, at, picture));
        QCOMPARE(drawn, paintedByQt(target, at, picture));
    }

    // Every alpha over every other: the single-pixel rule is the painter's.
    void everyAlpha()
    {
        QImage picture(256, 1, QImage::Format_ARGB32_Premultiplied);
        // Colour parts a / 2, a and a / 3 never exceed a, so each of the 256 pixels is a valid
        // premultiplied value.
        for (int a = 0; a < 256; ++a)
            picture.setPixel(a, 0, qRgba(a / 2, a, a / 3, a));
        // The grey levels cover both extremes, their nearest neighbours and the middle; the other
        // two channels take 255 - grey and grey / 2, so the three channels differ.
        for (int grey : {0, 1, 128, 254, 255}) {
            QImage target(256, 1, QImage::Format_RGB32);
            target.fill(qRgb(grey, 255 - grey, grey / 2));
            QImage drawn = target.copy();
            QVERIFY(QMAVImageBlend::drawOver(drawn, QPoint(0, 0), picture));
            QCOMPARE(drawn, paintedByQt(target, QPoint(0, 0), picture));
        }
    }

    // Runs of clear, opaque and part-covered pixels, as a text picture has them, at every offset of a run.
    void runsOfClearAndOpaque()
    {
        QImage picture(61, 3, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // Runs six pixels long cycle clear, opaque and part-covered, and each row starts
                // one pixel later in the cycle. For example, row 0 has x 0 to 5 clear, 6 to 11
                // opaque and 12 to 17 at alpha 100.
                const int run = (x + y) / 6 % 3;
                // The red part x reaches at most 60, which stays below the alpha of 100, so the
                // part-covered pixels remain valid premultiplied values.
                picture.setPixel(x, y, run == 0 ? 0u : run == 1 ? qRgba(200, 30, 90, 255) : qRgba(x, 0, 40, 100));
            }
        const QImage target = background(QSize(70, 5), QImage::Format_RGB32);
        // Shifting by 0 to 3 pixels moves each run boundary across every position within a group
        // of four pixels.
        for (int shift = 0; shift < 4; ++shift) {
            QImage drawn = target.copy();
            QVERIFY(QMAVImageBlend::drawOver(drawn, QPoint(shift, 1), picture));
            QCOMPARE(drawn, paintedByQt(target, QPoint(shift, 1), picture));
        }
    }

    // Through a painter only where it would draw the same; otherwise nothing is drawn and the caller paints.
    void throughThePainter_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("drawn");
        // Each row names a painter state. Only no change, or a move by whole pixels, may be drawn
        // by drawOver itself.
        QTest::newRow("plain") << "" << QPointF(4, 6) << true;
        QTest::newRow("moved by whole pixels") << "translate" << QPointF(4, 6) << true;
        QTest::newRow("between pixels") << "" << QPointF(4.5, 6) << false;
        QTest::newRow("moved between pixels") << "half" << QPointF(4, 6) << false;
        QTest::newRow("scaled") << "scale" << QPointF(4, 6) << false;
        QTest::newRow("clipped") << "clip" << QPointF(4, 6) << false;
        QTest::newRow("faded") << "opacity" << QPointF(4, 6) << false;
        QTest::newRow("another mode") << "mode" << QPointF(4, 6) << false;
    }

    void throughThePainter()
    {
        QFETCH(QString, state);
        QFETCH(QPointF, at);
        QFETCH(bool, drawn);
        const QImage target = background(QSize(48, 32), QImage::Format_RGB32);
        const QImage picture = mixedPicture(QSize(20, 12), QImage::Format_ARGB32_Premultiplied, 11);
        QImage image = target.copy();
        bool answered = false;
        {
            // The painter must end before image is compared, so the answer is kept and checked
            // after this scope closes.
            QPainter painter(&image);
            if (state == QLatin1String("translate"))
                painter.translate(-3, 2);
            if (state == QLatin1String("half"))
                painter.translate(0.5, 0);
            if (state == QLatin1String("scale"))
                painter.scale(2, 2);
            if (state == QLatin1String("clip"))
                painter.setClipRect(0, 0, 10, 10);
            if (state == QLatin1String("opacity"))
                painter.setOpacity(0.5);
            if (state == QLatin1String("mode"))
                painter.setCompositionMode(QPainter::CompositionMode_Plus);
            answered = QMAVImageBlend::drawOver(painter, at, picture);
        }
        QCOMPARE(answered, drawn);
        if (!drawn) {
            // On refusal the image must equal the target, so drawOver drew nothing.
            QCOMPARE(image, target);
            return;
        }
        // The whole-pixel translate shifts the expected place: (4, 6) plus (-3, 2) gives (1, 8).
        const QPoint place = state == QLatin1String("translate") ? at.toPoint() + QPoint(-3, 2) : at.toPoint();
        QCOMPARE(image, paintedByQt(target, place, picture));
    }

    void otherFormatsRefused()
    {
        // The target is a 24-bit format with no alpha byte per pixel; it must be refused and left
        // unchanged.
        QImage target(8, 8, QImage::Format_RGB888);
        target.fill(Qt::black);
        const QImage before = target.copy();
        QVERIFY(!QMAVImageBlend::drawOver(target, QPoint(0, 0), mixedPicture(QSize(4, 4), QImage::Format_ARGB32_Premultiplied, 1)));
        QCOMPARE(target, before);
        QImage canvas(8, 8, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        // Straight alpha below 255 would need the painter's premultiplying.
        QVERIFY(!QMAVImageBlend::drawOver(canvas, QPoint(0, 0), mixedPicture(QSize(4, 4), QImage::Format_ARGB32, 1)));
    }
};

OVRIN_TEST_MAIN(ImageBlendTest)
#include "tst_QMAVImageBlend.moc"
