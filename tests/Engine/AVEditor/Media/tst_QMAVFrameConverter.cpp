/*
 * Checks QMAVFrameConverter, which turns a decoded FFmpeg frame into a QImage of a given size and
 * format, applying a rotation set beforehand and reusing the memory of images handed back through
 * keepSpare. redPicture builds a one-colour YUV frame in memory, so no file is read, and isRed
 * checks a converted pixel with room for rounding. One test checks size, format and colour across
 * sizes and rotations. The other checks when a spare's memory is used again.
 */
#include "Engine/AVEditor/Media/QMAVFrameConverter.h"
#include "TestSupport/TestEnvironment.h"

#include <QTest>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// A decoded picture of one colour: BT.601 limited-range samples of pure red.
QMAVFFmpeg::FramePtr redPicture(int width, int height, AVPixelFormat format)
{
    QMAVFFmpeg::FramePtr frame = QMAVFFmpeg::makeFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    frame->colorspace = AVCOL_SPC_BT470BG;
    frame->color_range = AVCOL_RANGE_MPEG;
    // Allocates the planes with 64-byte alignment; on failure the caller gets a null frame and its
    // QVERIFY fails.
    if (av_frame_get_buffer(frame.get(), 64) < 0)
        return {};
    // 4:2:0 chroma planes have half the rows, rounded up: 240 rows give 120 and 241 would give
    // 121. Other formats are filled at full height.
    const int chromaHeight = format == AV_PIX_FMT_YUV420P ? (height + 1) / 2 : height;
    for (int y = 0; y < height; ++y)
        memset(frame->data[0] + y * frame->linesize[0], 81, size_t(width));
    for (int y = 0; y < chromaHeight; ++y) {
        memset(frame->data[1] + y * frame->linesize[1], 90, size_t(frame->linesize[1]));
        memset(frame->data[2] + y * frame->linesize[2], 240, size_t(frame->linesize[2]));
    }
    return frame;
}

bool isRed(QRgb pixel)
{
    // Loose bounds, so the rounding of a colour conversion still counts as red.
    return qRed(pixel) > 235 && qGreen(pixel) < 20 && qBlue(pixel) < 20;
}

} // namespace

class FrameConverterTest : public QObject
{
    Q_OBJECT

private slots:
    // Both ways to RGB (through 4:2:2 when scaled, straight at the picture's own size) give
    // the picture's colour at the size asked for, turned by the rotation.
    void convertsAtTheSizeAsked_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("own size") << QSize(320, 240) << 0 << QSize(320, 240);
        QTest::newRow("scaled down") << QSize(101, 33) << 0 << QSize(101, 33);
        QTest::newRow("turned a quarter") << QSize(60, 80) << 90 << QSize(60, 80);
        QTest::newRow("turned half") << QSize(80, 60) << 180 << QSize(80, 60);
    }

    void convertsAtTheSizeAsked()
    {
        QFETCH(QSize, size);
        QFETCH(int, rotation);
        QFETCH(QSize, expected);
        // Every row converts the same 320x240 source, so only the own-size row skips scaling.
        const QMAVFFmpeg::FramePtr frame = redPicture(320, 240, AV_PIX_FMT_YUV420P);
        QVERIFY(frame);
        QMAVFrameConverter converter;
        // Set before convert; the image comes out at the size asked for, whether turned or not.
        converter.setRotation(rotation);
        QString error;
        const QImage image = converter.convert(frame.get(), size, QImage::Format_RGB32, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), expected);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        // Two corners and the centre are checked.
        for (const QPoint p : {QPoint(0, 0), QPoint(expected.width() / 2, expected.height() / 2),
                               QPoint(expected.width() - 1, expected.height() - 1)})
            QVERIFY2(isRed(image.pixel(p)), qPrintable(QString::number(image.pixel(p), 16)));
    }

    // A picture given back lends its memory to the next conversion of its size and format;
    // one still held elsewhere, or of another size, does not.
    void sparesAreWrittenOverOnlyWhenFree_data()
    {
        QTest::addColumn<bool>("copyHeld");
        QTest::addColumn<QSize>("nextSize");
        QTest::addColumn<bool>("reused");
        QTest::newRow("free, same size") << false << QSize(160, 120) << true;
        QTest::newRow("a copy held") << true << QSize(160, 120) << false;
        QTest::newRow("free, other size") << false << QSize(162, 120) << false;
    }

    void sparesAreWrittenOverOnlyWhenFree()
    {
        QFETCH(bool, copyHeld);
        QFETCH(QSize, nextSize);
        QFETCH(bool, reused);
        const QMAVFFmpeg::FramePtr frame = redPicture(320, 240, AV_PIX_FMT_YUV420P);
        QVERIFY(frame);
        QMAVFrameConverter converter;
        // At 160x120, so the source is scaled.
        QImage first = converter.convert(frame.get(), QSize(160, 120), QImage::Format_RGB32, nullptr);
        QVERIFY(!first.isNull());
        // The address of the first image's pixels, used later to tell whether they are used again.
        const uchar *memory = first.constBits();
        // When held, this copy shares first's pixels, so the converter must not write into them.
        QImage held = copyHeld ? first : QImage();
        converter.keepSpare(std::move(first));
        // An image that is still shared is not kept as a spare.
        QCOMPARE(converter.spareCount(), copyHeld ? 0 : 1);
        const QImage next = converter.convert(frame.get(), nextSize, QImage::Format_RGB32, nullptr);
        QVERIFY(!next.isNull());
        // The next image reuses those pixels exactly when the row expects it: when they are free
        // and the size is the same.
        QCOMPARE(next.constBits() == memory, reused);
        if (copyHeld)
            QVERIFY(isRed(held.pixel(5, 5)));
        QVERIFY(isRed(next.pixel(5, 5)));
    }
};

OVRIN_TEST_MAIN(FrameConverterTest)
#include "tst_QMAVFrameConverter.moc"
