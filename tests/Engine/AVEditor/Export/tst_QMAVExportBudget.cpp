/*
 * Checks the thread and picture budget that QMAVExportBudget::choose picks from a processor count
 * and a picture size, row by row against a table. Each row also checks three things: encoder
 * threads stay at 0, more pictures are kept ahead than there are converters, and those pictures
 * fit within kPicturesAheadBytes unless the count is already at its floor of converters plus one.
 */
#include "Engine/AVEditor/QMAVExportBudget.h"
#include "TestSupport/TestEnvironment.h"

#include <QTest>

// The threads and pictures of an export, chosen from the processors and the picture size.
class ExportBudgetTest : public QObject
{
    Q_OBJECT

private slots:
    void choose_data()
    {
        QTest::addColumn<int>("processors");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("decoder");
        QTest::addColumn<int>("converters");
        QTest::addColumn<int>("ahead");
        // With 0 processors the result is exactly the row for one.
        QTest::newRow("no processor counts as one") << 0 << QSize(1920, 1080) << 1 << 1 << 3;
        QTest::newRow("one processor: no frame threads") << 1 << QSize(1920, 1080) << 1 << 1 << 3;
        QTest::newRow("two, 1080p") << 2 << QSize(1920, 1080) << 2 << 1 << 3;
        QTest::newRow("two, 4K: one a converter and one more") << 2 << QSize(3840, 2160) << 2 << 1 << 2;
        QTest::newRow("four") << 4 << QSize(1920, 1080) << 2 << 1 << 3;
        QTest::newRow("eight, 1080p") << 8 << QSize(1920, 1080) << 4 << 2 << 4;
        QTest::newRow("eight, 3200x1800: 23 MB a picture") << 8 << QSize(3200, 1800) << 4 << 2 << 3;
        QTest::newRow("eight, 4K") << 8 << QSize(3840, 2160) << 4 << 2 << 3;
        // One 8K picture is 7680 × 4320 × 4 = 132,710,400 bytes, so its three pictures ahead pass
        // the check below only through the converters + 1 floor.
        QTest::newRow("eight, 8K: never fewer") << 8 << QSize(7680, 4320) << 4 << 2 << 3;
        QTest::newRow("sixteen") << 16 << QSize(1920, 1080) << 8 << 4 << 6;
        QTest::newRow("sixty-four: at most 16 decoder threads, four converters") << 64 << QSize(1280, 720) << 16 << 4 << 6;
        QTest::newRow("an empty size counts as one pixel") << 8 << QSize() << 4 << 2 << 4;
    }

    void choose()
    {
        QFETCH(int, processors);
        QFETCH(QSize, size);
        QFETCH(int, decoder);
        QFETCH(int, converters);
        QFETCH(int, ahead);
        const QMAVExportBudget budget = QMAVExportBudget::choose(processors, size);
        QCOMPARE(budget.decoderThreads, decoder);
        QCOMPARE(budget.converters, converters);
        QCOMPARE(budget.picturesAhead, ahead);
        QCOMPARE(budget.encoderThreads, 0);
        // Every converter has a picture to work on and the encoder one more, within the bytes where they fit.
        QVERIFY(budget.picturesAhead > budget.converters);
        // QSize() is -1 × -1, so each side is raised to 1. For the 3200 × 1800 row this gives
        // 5,760,000 pixels, which at 4 bytes each is 23,040,000 bytes, the 23 MB named in that
        // row.
        const qint64 pixels = qint64(std::max(1, size.width())) * std::max(1, size.height());
        QVERIFY(qint64(budget.picturesAhead) * pixels * 4 <= QMAVExportBudget::kPicturesAheadBytes
                || budget.picturesAhead == budget.converters + 1);
    }
};

OVRIN_TEST_MAIN(ExportBudgetTest)
#include "tst_QMAVExportBudget.moc"
