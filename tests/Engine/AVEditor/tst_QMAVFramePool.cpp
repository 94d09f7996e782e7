/*
 * Tests a pool that hands out frames of one fixed size and pixel format. Each test takes frames
 * from the pool, writes and reads their planes, and checks when the pool hands the same memory out
 * again. Pooled frames are compared against frames that libavutil allocates itself. A pool of zero
 * width must fail and give an error message.
 */
#include "Engine/AVEditor/QMAVFramePool.h"
#include "TestSupport/TestEnvironment.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <QTest>

#include <cstring>

// Pictures of one size and format whose memory goes round.
class FramePoolTest : public QObject
{
    Q_OBJECT

    // A picture libavutil allocates itself, every sample set from its place.
    static QMAVFFmpeg::FramePtr reference(QSize size, AVPixelFormat format)
    {
        // Fills every byte of each row up to linesize, padding included, so the pooled frame's
        // visible samples and its stride are both exercised. Returns null if libavutil cannot
        // allocate the buffers.
        QMAVFFmpeg::FramePtr frame = QMAVFFmpeg::makeFrame();
        frame->format = format;
        frame->width = size.width();
        frame->height = size.height();
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            return {};
        for (int plane = 0; plane < 4 && frame->data[plane]; ++plane) {
            // Only 4:2:0 halves the chroma rows, rounding up: a height of 35 gives (35 + 1) / 2 =
            // 18 rows for planes 1 and 2, while the luma plane and every RGBA plane keep the full
            // height.
            const int rows = plane == 0 || format != AV_PIX_FMT_YUV420P ? size.height() : (size.height() + 1) / 2;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < frame->linesize[plane]; ++x)
                    frame->data[plane][y * frame->linesize[plane] + x] = uint8_t(plane * 71 + y * 13 + x);
        }
        return frame;
    }

private slots:
    // The rows cover a full HD picture, odd dimensions whose chroma planes must round up, and a
    // packed single-plane format.
    void picturesHoldEverySample_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::newRow("1080p 4:2:0") << QSize(1920, 1080) << int(AV_PIX_FMT_YUV420P);
        QTest::newRow("odd 4:2:0") << QSize(63, 35) << int(AV_PIX_FMT_YUV420P);
        QTest::newRow("RGBA") << QSize(17, 9) << int(AV_PIX_FMT_RGBA);
    }

    void picturesHoldEverySample()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        QMAVFramePool pool(size, AVPixelFormat(format));
        QString error;
        const QMAVFFmpeg::FramePtr taken = pool.take(&error);
        QVERIFY2(taken, qPrintable(error));
        QCOMPARE(taken->format, format);
        QCOMPARE(QSize(taken->width, taken->height), size);
        // Every plane present must start on a 64-byte boundary.
        for (int plane = 0; plane < 4 && taken->data[plane]; ++plane)
            QCOMPARE(reinterpret_cast<uintptr_t>(taken->data[plane]) % 64, uintptr_t(0));
        // A copy fills it whole and reads back the same.
        const QMAVFFmpeg::FramePtr source = reference(size, AVPixelFormat(format));
        QVERIFY(source);
        // The data goes through the pooled frame into a frame that libavutil allocated. Both are
        // then flattened with alignment 1, so a difference in linesize padding cannot affect the
        // comparison.
        QCOMPARE(av_frame_copy(taken.get(), source.get()), 0);
        QMAVFFmpeg::FramePtr back = QMAVFFmpeg::makeFrame();
        back->format = format;
        back->width = size.width();
        back->height = size.height();
        QVERIFY(av_frame_get_buffer(back.get(), 0) >= 0);
        QCOMPARE(av_frame_copy(back.get(), taken.get()), 0);
        const int bytes = av_image_get_buffer_size(AVPixelFormat(format), size.width(), size.height(), 1);
        QByteArray a(bytes, 0), b(bytes, 0);
        av_image_copy_to_buffer(reinterpret_cast<uint8_t *>(a.data()), bytes, source->data, source->linesize,
                                AVPixelFormat(format), size.width(), size.height(), 1);
        av_image_copy_to_buffer(reinterpret_cast<uint8_t *>(b.data()), bytes, back->data, back->linesize,
                                AVPixelFormat(format), size.width(), size.height(), 1);
        QVERIFY(a == b);
    }

    void memoryGoesRound()
    {
        QMAVFramePool pool(QSize(320, 240), AV_PIX_FMT_YUV420P);
        QMAVFFmpeg::FramePtr first = pool.take();
        QVERIFY(first);
        const uint8_t *memory = first->data[0];
        QMAVFFmpeg::FramePtr second = pool.take();
        QVERIFY(second);
        QVERIFY(second->data[0] != memory);   // the first still holds its own
        // A reference elsewhere keeps the memory out of the pool until it ends too.
        QMAVFFmpeg::FramePtr shared(av_frame_clone(first.get()));
        first.reset();
        QMAVFFmpeg::FramePtr third = pool.take();
        QVERIFY(third->data[0] != memory);
        shared.reset();
        // second and third are still held at this point, so the only memory free is what first and
        // shared both let go.
        const QMAVFFmpeg::FramePtr again = pool.take();
        QCOMPARE(again->data[0], memory);
    }

    void picturesOutliveThePool()
    {
        QMAVFFmpeg::FramePtr kept;
        {
            QMAVFramePool pool(QSize(64, 32), AV_PIX_FMT_YUV420P);
            kept = pool.take();
        }
        QVERIFY(kept);
        // The pool is already destroyed here, so the frame must keep its memory alive on its own.
        // Row 31, column 63 is the last visible luma sample of the 64 by 32 picture.
        std::memset(kept->data[0], 200, size_t(kept->linesize[0]) * 32);
        QCOMPARE(int(kept->data[0][kept->linesize[0] * 31 + 63]), 200);
    }

    void noPictureOfNoSize()
    {
        // A width of 0 leaves nothing to allocate, so take must return null and fill in the error
        // text.
        QMAVFramePool pool(QSize(0, 10), AV_PIX_FMT_YUV420P);
        QString error;
        QVERIFY(!pool.take(&error));
        QVERIFY(!error.isEmpty());
    }
};

OVRIN_TEST_MAIN(FramePoolTest)
#include "tst_QMAVFramePool.moc"
