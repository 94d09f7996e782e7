/*
 * Table-driven tests of QMAVExportTools' helpers. They cover the resolution list for each ratio
 * index, the first free numbered name in a folder, the plain-file-name check, the output path
 * built from a parameter record, and the shared record returned by tools(). Each _data slot feeds
 * rows to the slot of the same name, and uniqueFileName works on a fresh temporary folder per row.
 */
#include "Preview/QMAVExportTools.h"
#include "TestSupport/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_QMAVExportTools : public QObject
{
    Q_OBJECT

private slots:
    void solutionsForRatio_data();
    void solutionsForRatio();
    void uniqueFileName_data();
    void uniqueFileName();
    void isPlainFileName_data();
    void isPlainFileName();
    void outputFilePath_data();
    void outputFilePath();
    void recordOutlivesItsReaders();
};

void tst_QMAVExportTools::solutionsForRatio_data()
{
    QTest::addColumn<int>("ratio");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // Ratio indexes 0 to 4 each give a list from largest to smallest. Any other index, negative
    // included, gives an empty list.
    QTest::newRow("16:9") << 0 << 7 << "1280x720" << "432x240";
    QTest::newRow("9:16") << 1 << 4 << "360x640" << "240x432";
    QTest::newRow("4:3") << 2 << 6 << "1024x768" << "320x240";
    QTest::newRow("3:4") << 3 << 5 << "768x1024" << "240x320";
    QTest::newRow("1:1") << 4 << 4 << "720x720" << "240x240";
    QTest::newRow("unknown") << 5 << 0 << "" << "";
    QTest::newRow("negative") << -1 << 0 << "" << "";
}

void tst_QMAVExportTools::solutionsForRatio()
{
    QFETCH(int, ratio);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const QStringList list = QMAVExportTools::solutionsForRatio(ratio);
    QCOMPARE(list.size(), count);
    // An empty list has no first, last or entries to check.
    if (count == 0)
        return;
    QCOMPARE(list.first(), first);
    QCOMPARE(list.last(), last);
    // Every entry keeps the ratio's orientation and has the "WxH" shape.
    for (const QString &entry : list) {
        const QStringList parts = entry.split(QLatin1Char('x'));
        QCOMPARE(parts.size(), 2);
        const int w = parts[0].toInt(), h = parts[1].toInt();
        QVERIFY2(w > 0 && h > 0, qPrintable(entry));
        // Ratios 0 and 2 are the landscape ones and 4 the square one. For ratio 1, 360x640 has w <
        // h, so both comparisons expect false.
        QCOMPARE(w > h, ratio == 0 || ratio == 2);
        QCOMPARE(w == h, ratio == 4);
    }
}

void tst_QMAVExportTools::uniqueFileName_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("offer");
    // Numbering starts at _1. Taken names are matched without regard to case and across the video
    // and audio extensions, and the lowest free number is offered, so a lone _2 yields _1.
    QTest::newRow("empty folder") << QStringList() << "MyVideo_1";
    QTest::newRow("plain name taken is not a numbered one") << QStringList{"MyVideo.MP4"} << "MyVideo_1";
    QTest::newRow("two taken") << QStringList{"MyVideo_1.MP4", "MyVideo_2.MP4"} << "MyVideo_3";
    QTest::newRow("lower-case extension") << QStringList{"MyVideo_1.mp4"} << "MyVideo_2";
    QTest::newRow("across containers") << QStringList{"MyVideo_1.mov", "MyVideo_2.M4A", "myvideo_3.Mp4"} << "MyVideo_4";
    QTest::newRow("gap is reused") << QStringList{"MyVideo_2.MP4"} << "MyVideo_1";
    // A .txt file or a name with no extension does not count as taken, so _1 is still offered.
    QTest::newRow("other extensions do not count") << QStringList{"MyVideo_1.txt", "MyVideo_1"} << "MyVideo_1";
}

void tst_QMAVExportTools::uniqueFileName()
{
    QFETCH(QStringList, present);
    QFETCH(QString, offer);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : present) {
        // Empty files are enough, since only the names matter; each QFile closes when it leaves
        // scope.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(QMAVExportTools::uniqueFileName(dir.path(), QStringLiteral("MyVideo")), offer);
}

void tst_QMAVExportTools::isPlainFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("ordinary") << "MyVideo_1" << true;
    // Spaces and inner dots are allowed, and so are non-Latin letters.
    QTest::newRow("spaces and dots inside") << "holiday 2026.final" << true;
    QTest::newRow("non-latin") << QStringLiteral("Urlaub \u00e4\u00f6\u00fc \u65c5\u884c") << true;
    // Empty or blank names, path separators, "." and "..", and an embedded NUL are all refused.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "   " << false;
    QTest::newRow("slash") << "sub/name" << false;
    QTest::newRow("climbing") << "../name" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("nul") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << false;
}

void tst_QMAVExportTools::isPlainFileName()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(QMAVExportTools::isPlainFileName(name), plain);
}

void tst_QMAVExportTools::outputFilePath_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("path");
    // The format is appended as given, case kept. An empty format (a device export) gives a
    // lower-case .mp4.
    QTest::newRow("format as shown") << "MOV" << "/out/clip.MOV";
    QTest::newRow("audio") << "M4A" << "/out/clip.M4A";
    QTest::newRow("device export has no format") << "" << "/out/clip.mp4";
}

void tst_QMAVExportTools::outputFilePath()
{
    QFETCH(QString, format);
    QFETCH(QString, path);
    QMAVExportParameter parameter;
    parameter.setOutputPath(QStringLiteral("/out"));
    parameter.setFileName(QStringLiteral("clip"));
    parameter.setFormat(format);
    QCOMPARE(QMAVExportTools::outputFilePath(parameter), path);
}

void tst_QMAVExportTools::recordOutlivesItsReaders()
{
    QMAVExportTools &tools = QMAVExportTools::tools();
    // The same address on every call, so all readers share one record.
    QCOMPARE(&QMAVExportTools::tools(), &tools);
    QMAVExportParameter parameter;
    parameter.setFileName(QStringLiteral("first"));
    parameter.setSolution(QStringLiteral("640x360"));
    tools.setParameter(parameter);
    // parameter() returns the stored record by reference, so this write changes it in place
    // without another setParameter.
    tools.parameter().setFileName(QStringLiteral("second"));
    // A field not written again keeps the previous export's value.
    QCOMPARE(QMAVExportTools::tools().parameter().fileName(), QStringLiteral("second"));
    QCOMPARE(QMAVExportTools::tools().parameter().solution(), QStringLiteral("640x360"));
}

OVRIN_TEST_MAIN(tst_QMAVExportTools)
#include "tst_QMAVExportTools.moc"
