/*
 * Checks QMMediaCheck::check on generated MP3 and AIFF files whose headers claim frame counts or
 * sample rates. For each row it compares the verdict, usable(), the seconds that can be read and
 * the reason text. The app language is set to English before any row and reset afterwards, because
 * the expected reasons are English strings.
 */
#include "Model/QMMediaCheck.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"

#include <QTemporaryDir>

#include <cmath>

// Lets Verdict serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(QMMediaCheck::Verdict)

// What the import and the lanes are told of a sound file whose header claims what
// the file does not hold.
class tst_QMMediaCheck : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_media;

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        AppSettings::SetAppLanguage(QStringLiteral("en"));
    }

    void cleanupTestCase() { AppSettings::resetLanguageForTests(); }

    void soundHeadersThatClaimTooMuch_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QMMediaCheck::Verdict>("verdict");
        QTest::addColumn<double>("seconds");   // the length the file is taken with
        QTest::addColumn<QString>("reason");
        using V = QMMediaCheck::Verdict;
        // The expected reason is empty on every Readable row.
        QTest::newRow("MP3 as the encoder wrote it") << "mp3" << V::Readable << 4.05 << QString();
        // 2^31 − 1 frames of 1152 samples at 44.1 kHz: 56,097,532 s.
        QTest::newRow("MP3 whose header claims 2^31 frames")
            << "mp3 2^31" << V::Shortened << 4.02 << QStringLiteral("damaged: only 0:04 of 15582:38:52 can be read");
        // Worked example for the Shortened row: 56,097,532 s is 15582 h, 38 min and 52 s, which
        // the reason prints as 15582:38:52.
        QTest::newRow("AIFF at 8 kHz") << "aiff 8000" << V::Readable << 1.0 << QString();
        QTest::newRow("AIFF whose header says 1 Hz") << "aiff 1" << V::Damaged << 0.0 << QStringLiteral("damaged: it cannot be read");
        QTest::newRow("AIFF whose header says 1 MHz") << "aiff 1000000" << V::Damaged << 0.0 << QStringLiteral("damaged: it cannot be read");
    }

    void soundHeadersThatClaimTooMuch()
    {
        QFETCH(QString, file);
        QFETCH(QMMediaCheck::Verdict, verdict);
        QFETCH(double, seconds);
        QFETCH(QString, reason);
        // The first word of the file column picks the generator. For an MP3, any second word means
        // a header claiming 0x7fffffff frames; for an AIFF, the second word is the claimed rate.
        // Each file is named after the data tag, so no two rows share a file.
        const QStringList words = file.split(QLatin1Char(' '));
        QString path;
        if (words.first() == QLatin1String("mp3"))
            path = MediaFixtures::mp3ClaimingFrames(m_media.path(), QStringLiteral("%1.mp3").arg(QTest::currentDataTag()),
                                                    4.0, words.size() > 1 ? 0x7fffffffu : 0u);
        else
            path = MediaFixtures::aiffClaimingRate(m_media.path(), QStringLiteral("%1.aiff").arg(QTest::currentDataTag()),
                                                   1.0, words.at(1).toUInt());
        QVERIFY(!path.isEmpty());
        const QMMediaCheck::Answer answer = QMMediaCheck::check(path);
        QCOMPARE(answer.verdict, verdict);
        QCOMPARE(answer.usable(), verdict != QMMediaCheck::Verdict::Damaged);
        // The readable length must lie within 0.05 s of the row's value; on failure the measured
        // value is printed.
        QVERIFY2(std::abs(answer.readableSeconds - seconds) < 0.05, qPrintable(QString::number(answer.readableSeconds)));
        QCOMPARE(answer.reason(), reason);
    }
};

OVRIN_TEST_MAIN(tst_QMMediaCheck)
#include "tst_QMMediaCheck.moc"
