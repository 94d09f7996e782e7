/*
 * Drives QMLibraryImport with generated media files and checks two things: what reaches the
 * database singleton, and how often a resource-reload notification is posted. initTestCase
 * registers one observer that counts those notifications into m_reloads. init then empties the
 * database and zeroes the count before every test, so each test's expected counts start from
 * nothing. Cover checks wait for the global thread pool to drain first. Import and cover calls on
 * special paths run inside SpecialPaths::finishes, which is given a FIFO path, and must report
 * that they finished.
 */
#include "Model/QMDatabaseUtil.h"
#include "Model/QMLibraryImport.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/SpecialPaths.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>

// The library's import and cover look-up: a file dropped on a lane
// becomes a library record, and a clip card asks the library for its cover.
class tst_QMLibraryImport : public QObject
{
    Q_OBJECT

private:
    // Folder for generated media; the animation test writes its clips under
    // AppSettings::pathForSourceAnimation instead, because that folder is what it tests.
    QTemporaryDir m_media;
    // Reload notifications seen since the last init; only the observer added in initTestCase
    // raises it.
    int m_reloads = 0;

    // Queried afresh at each call rather than kept, so a check right after an import sees what
    // that import stored.
    QList<QMResourceEntityPtr> rows() { return QMDatabaseUtil::instance().getResourceWithType(0); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        // Registered once for the whole run; the count it feeds is zeroed per test in init.
        NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationReloadResource,
                                                        [this](const Notification &) { ++m_reloads; });
    }

    void init()
    {
        // Each test starts from an empty library: a record left by an earlier row would otherwise
        // make the first import of a row look like a duplicate.
        QMDatabaseUtil::resetForTests();
        QDir(AppSettings::pathForDBDir()).removeRecursively();
        m_reloads = 0;
    }

    void cleanupTestCase() { QMDatabaseUtil::resetForTests(); }

    void importsEachKindOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fileType");
        // The fileType column is the kind the stored record must report; the test also uses it to
        // pick which fixture to generate.
        QTest::newRow("video") << "drop.mp4" << 2;
        // Upper-case name and extension: the kind must be recognised regardless of case.
        QTest::newRow("video in capitals") << "DROP.MOV" << 2;
        QTest::newRow("audio") << "drop.m4a" << 1;
        QTest::newRow("picture") << "drop.png" << 3;
    }

    void importsEachKindOnce()
    {
        QFETCH(QString, name);
        QFETCH(int, fileType);
        QString path;
        if (fileType == 2)
            path = MediaFixtures::solidVideo(m_media.path(), name, Qt::red, 0.5);
        else if (fileType == 1)
            path = MediaFixtures::tone(m_media.path(), name, 0.5);
        else
            path = MediaFixtures::solidImage(m_media.path(), name, Qt::green);
        QVERIFY(!path.isEmpty());

        QMLibraryImport::importFileWithSourcePath(path);
        // One import gives exactly one notification and one record whose path is the source path
        // as given.
        QCOMPARE(m_reloads, 1);
        QCOMPARE(rows().size(), 1);
        QCOMPARE(rows().first()->filePath(), path);
        QCOMPARE(rows().first()->fileType(), fileType);

        // The same file again: nothing written, nothing posted.
        QMLibraryImport::importFileWithSourcePath(path);
        QCOMPARE(m_reloads, 1);
        QCOMPARE(rows().size(), 1);
    }

    void otherKindsAreNotStoredButReloaded()
    {
        // A .3gp clip is readable by the video fixture but is stored as no kind; the import still
        // posts one reload.
        const QString path = MediaFixtures::solidVideo(m_media.path(), QStringLiteral("phone.3gp"), Qt::blue, 0.5);
        QVERIFY(!path.isEmpty());
        QMLibraryImport::importFileWithSourcePath(path);
        QCOMPARE(m_reloads, 1);
        QVERIFY(rows().isEmpty());
    }

    void animationClipsAreNeverRecords()
    {
        const QString folder = AppSettings::pathForSourceAnimation();
        const QString clip = MediaFixtures::solidVideo(folder, QStringLiteral("heart.mp4"), Qt::magenta, 0.5);
        QVERIFY(!clip.isEmpty());
        // A clip inside the Animation folder is turned away before anything is posted, so the
        // count stays 0.
        QMLibraryImport::importFileWithSourcePath(clip);
        QCOMPARE(m_reloads, 0);
        QVERIFY(rows().isEmpty());

        // A folder whose name merely begins like the Animation folder is not it.
        const QString lookalike = folder + QStringLiteral("Extra");
        // Worked case: for a folder /x/Animation the look-alike is /x/AnimationExtra, which starts
        // with the same characters but must be imported like any other folder.
        QVERIFY(QDir().mkpath(lookalike));
        const QString other = MediaFixtures::solidVideo(lookalike, QStringLiteral("mine.mp4"), Qt::cyan, 0.5);
        QVERIFY(!other.isEmpty());
        QMLibraryImport::importFileWithSourcePath(other);
        QCOMPARE(m_reloads, 1);
        QCOMPARE(rows().size(), 1);
    }

    void coversOfLibraryRecords()
    {
        QVERIFY(QMLibraryImport::thumbImageWithImagePath(QStringLiteral("/never/imported.png")).isNull());

        const QString tone = MediaFixtures::tone(m_media.path(), QStringLiteral("plain.m4a"), 0.5);
        QVERIFY(!tone.isEmpty());
        QMLibraryImport::importFileWithSourcePath(tone);
        QVERIFY(QMLibraryImport::thumbImageWithImagePath(tone).isNull()); // no artwork, no cover

        // A 200 x 100 picture yields the 240 x 120 cover checked below, so the 2:1 shape is kept.
        const QString picture = MediaFixtures::solidImage(m_media.path(), QStringLiteral("cover.png"), Qt::red, QSize(200, 100));
        QVERIFY(!picture.isEmpty());
        QMLibraryImport::importFileWithSourcePath(picture);
        // Lets any work queued on the global thread pool end before the cover is read.
        QThreadPool::globalInstance()->waitForDone();
        const QImage cover = QMLibraryImport::thumbImageWithImagePath(picture);
        QCOMPARE(cover.size(), QSize(240, 120));
        // The centre pixel must still be mostly red, so the cover shows the picture rather than a
        // blank image.
        QVERIFY(qRed(cover.pixel(120, 60)) > 200 && qGreen(cover.pixel(120, 60)) < 60);

        // A cover file that went away gives nothing.
        QVERIFY(QFile::remove(QMDatabaseUtil::instance().getImageEntityWithFilePath(picture)->coverPath()));
        QVERIFY(QMLibraryImport::thumbImageWithImagePath(picture).isNull());
    }

    void specialPathsAreNeitherImportedNorRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fifo");
        for (const char *suffix : {".mp4", ".png"}) {
            // One folder per suffix, named special.mp4 or special.png, so rows from the two loops
            // differ by suffix.
            const QString folder = m_media.filePath(QStringLiteral("special") + QLatin1String(suffix));
            for (const SpecialPaths::Item &item : SpecialPaths::make(folder, QLatin1String(suffix)))
                QTest::newRow(qPrintable(item.name + QLatin1String(suffix))) << item.path << item.fifo;
        }
    }

    void specialPathsAreNeitherImportedNorRead()
    {
        QFETCH(QString, path);
        QFETCH(QString, fifo);
        QVERIFY(SpecialPaths::finishes([path] { QMLibraryImport::importFileWithSourcePath(path); }, fifo));
        QCOMPARE(rows().size(), 0);
        // Starts as a non-null 1 x 1 image, so a null image afterwards shows that the cover call
        // ran and answered null; shared so the lambda's copy writes the same image.
        auto cover = std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
        QVERIFY(SpecialPaths::finishes([=] { *cover = AppSettings::getCoverWithAssetUrl(QUrl::fromLocalFile(path)); },
                                       fifo));
        QVERIFY(cover->isNull());
    }

    void coverReplacedByAPipeReadsAsNone()
    {
        const QString picture = MediaFixtures::solidImage(m_media.path(), QStringLiteral("piped.png"), Qt::red);
        QVERIFY(!picture.isEmpty());
        QMLibraryImport::importFileWithSourcePath(picture);
        QThreadPool::globalInstance()->waitForDone();
        const QString coverPath = QMDatabaseUtil::instance().getImageEntityWithFilePath(picture)->coverPath();
        QVERIFY(QFile::remove(coverPath));
        // The record's cover path now names a FIFO; the read must finish and yield nothing.
        QVERIFY(SpecialPaths::makeFifo(coverPath));
        auto cover = std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
        QVERIFY(SpecialPaths::finishes([=] { *cover = QMLibraryImport::thumbImageWithImagePath(picture); }, coverPath));
        QVERIFY(cover->isNull());
        // Removes the FIFO so it is not left in the cover folder.
        QFile::remove(coverPath);
    }
};

OVRIN_TEST_MAIN(tst_QMLibraryImport)
#include "tst_QMLibraryImport.moc"
