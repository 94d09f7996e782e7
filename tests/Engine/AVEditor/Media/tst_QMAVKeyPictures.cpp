/*
 * Tests the key-picture cache: how large requested sizes are shrunk before keeping, how a lookup
 * picks the nearest kept time among pictures of the same requested size and format, how a repeated
 * time replaces its picture, and how a byte budget bounds the count by dropping the least recently
 * used. Each test builds its own cache and fills it with solid-colour images, so one pixel read
 * shows which picture came back.
 */
#include "Engine/AVEditor/Media/QMAVKeyPictures.h"
#include "TestSupport/TestEnvironment.h"

#include <QTest>

namespace {

QImage filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class KeyPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void keptSize_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("kept");
        QTest::newRow("the player's 16:9") << QSize(1280, 720) << QSize(640, 360);
        // 640x360 itself is halved, so halving starts at that size rather than above it.
        QTest::newRow("just at 640x360") << QSize(640, 360) << QSize(320, 180);
        // Halving rounds up: 1281 gives 641 and 721 gives 361.
        QTest::newRow("odd sides round up") << QSize(1281, 721) << QSize(641, 361);
        // One pixel short in width leaves the size as asked.
        QTest::newRow("below 640x360: as asked") << QSize(639, 360) << QSize(639, 360);
        QTest::newRow("a thumbnail") << QSize(160, 90) << QSize(160, 90);
    }

    void keptSize()
    {
        QFETCH(QSize, asked);
        QFETCH(QSize, kept);
        QCOMPARE(QMAVKeyPictures::keptSize(asked), kept);
    }

    // A request's size and format choose among the pictures; the nearest time of those answers.
    void nearestOfTheSameSizeAndFormat()
    {
        QMAVKeyPictures pictures;
        const QSize size(160, 90);
        QVERIFY(!pictures.nearest(1.0, size, QImage::Format_RGB32));
        pictures.keep(0.0, size, QImage::Format_RGB32, filled(size, qRgb(255, 0, 0)));
        pictures.keep(2.0, size, QImage::Format_RGB32, filled(size, qRgb(0, 255, 0)));
        pictures.keep(1.2, QSize(80, 45), QImage::Format_RGB32, filled(QSize(80, 45), qRgb(0, 0, 255)));
        pictures.keep(1.1, size, QImage::Format_ARGB32_Premultiplied, filled(size, qRgb(0, 0, 255)));

        // At 1.3 only 0.0 and 2.0 qualify, since 1.2 differs in size and 1.1 in format; 2.0 is 0.7
        // away against 1.3, so it answers.
        const auto near = pictures.nearest(1.3, size, QImage::Format_RGB32);
        QVERIFY(near);
        QCOMPARE(near->seconds, 2.0);
        QCOMPARE(near->image.pixel(0, 0), qRgb(0, 255, 0));
        QCOMPARE(pictures.nearest(0.9, size, QImage::Format_RGB32)->seconds, 0.0);
        QCOMPARE(pictures.nearest(1.3, QSize(80, 45), QImage::Format_RGB32)->seconds, 1.2);

        // The range takes its start but not its end, so 2.0 lies in [1.5, 2.5) but not in [1.5,
        // 2.0).
        QVERIFY(pictures.holds(1.5, 2.5, size, QImage::Format_RGB32));
        QVERIFY(!pictures.holds(1.5, 2.0, size, QImage::Format_RGB32)); // the end is not inside
        QVERIFY(!pictures.holds(1.0, 1.5, size, QImage::Format_RGB32));
        QVERIFY(pictures.holds(1.0, 1.5, size, QImage::Format_ARGB32_Premultiplied));

        // The same key frame again replaces its picture.
        pictures.keep(2.0, size, QImage::Format_RGB32, filled(size, qRgb(9, 9, 9)));
        // Still four entries, because the repeat at 2.0 overwrote its picture rather than adding
        // one.
        QCOMPARE(pictures.count(), 4);
        QCOMPARE(pictures.nearest(2.0, size, QImage::Format_RGB32)->image.pixel(0, 0), qRgb(9, 9, 9));
    }

    // Pictures of large requests are kept at half of each side; the budget drops the least recently used.
    void scaledDownAndBounded()
    {
        QMAVKeyPictures pictures;
        const QSize size(1280, 720);
        const int capacity = QMAVKeyPictures::capacity(size);
        // Capacity divides the budget by the bytes of a kept 640x360 picture at 4 bytes per pixel,
        // not of the asked 1280x720.
        QCOMPARE(capacity, int(QMAVKeyPictures::kBudgetBytes / (640 * 360 * 4)));
        pictures.keep(0.0, size, QImage::Format_RGB32, filled(size, qRgb(200, 10, 10)));
        const auto first = pictures.nearest(0.0, size, QImage::Format_RGB32);
        QVERIFY(first);
        QCOMPARE(first->image.size(), QSize(640, 360));
        QCOMPARE(first->image.pixel(320, 180), qRgb(200, 10, 10));

        for (int i = 1; i < capacity; ++i)
            pictures.keep(double(i), size, QImage::Format_RGB32, filled(size, qRgb(0, 0, 0)));
        QCOMPARE(pictures.count(), capacity);
        // The first one is used again, so the second is the least recently used.
        QCOMPARE(pictures.nearest(0.1, size, QImage::Format_RGB32)->seconds, 0.0);
        // One past capacity drops the picture at 1.0, the oldest untouched, so [0.5, 1.5) is empty
        // while 0.0 and 2.0 stay.
        pictures.keep(double(capacity), size, QImage::Format_RGB32, filled(size, qRgb(0, 0, 0)));
        QCOMPARE(pictures.count(), capacity);
        QVERIFY(pictures.holds(0.0, 0.5, size, QImage::Format_RGB32));
        QVERIFY(!pictures.holds(0.5, 1.5, size, QImage::Format_RGB32));
        QVERIFY(pictures.holds(1.5, 2.5, size, QImage::Format_RGB32));

        pictures.clear();
        QCOMPARE(pictures.count(), 0);
    }
};

OVRIN_TEST_MAIN(KeyPicturesTest)
#include "tst_QMAVKeyPictures.moc"
