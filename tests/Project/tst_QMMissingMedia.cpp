/*
 * Checks QMMissingMedia: which items depend on a media file, whether that file is missing, and
 * which missing paths a project's track lists name. Existence is asked through a predicate that
 * gets a path and answers true when the file is there, and by default the file is looked for on
 * the disk. Each test starts from a fresh track manager and builder. The media and their copies
 * live in one temporary folder kept for the whole case.
 */
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/ProjectAccess.h"
#include "Project/ProjectFixtures.h"
#include "Project/QMClipFactory.h"
#include "Project/QMMissingMedia.h"
#include "Project/QMTimelineCommands.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Code = QMAVTrackCode;

class TestMissingMedia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void anItemMissesOnlyAFileItUses_data();
    void anItemMissesOnlyAFileItUses();
    void missingFilesAreNamedOnceInClipOrder();

private:
    /** A copy of @p path named @p name, its own file to take away. */
    QString copyOf(const QString &path, const QString &name);

    QTemporaryDir m_folder;
    ProjectFixtures::Media m_media;
};

void TestMissingMedia::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_media = ProjectFixtures::makeMedia(m_folder.filePath(QStringLiteral("media")));
    QVERIFY(m_media.isComplete());
}

void TestMissingMedia::init()
{
    // Resets the shared manager and builder before each test so clips added by one test never show
    // up in the next, then clears the changed flag after the reload.
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    manager().reloadData();
    manager().setProjectChange(false);
}

QString TestMissingMedia::copyOf(const QString &path, const QString &name)
{
    // Removes any earlier copy first because QFile::copy does not overwrite, and an empty string
    // tells the caller that the copy failed.
    const QString copy = m_folder.filePath(name);
    QFile::remove(copy);
    return QFile::copy(path, copy) ? copy : QString();
}

void TestMissingMedia::anItemMissesOnlyAFileItUses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Code>("code");
    QTest::addColumn<bool>("usesFile");

    // Media clips depend on their file whatever track they go on, while templates and a null item
    // depend on none.
    QTest::newRow("video, main") << "video" << Code::MainVideo << true;
    QTest::newRow("picture, main") << "picture" << Code::MainVideo << true;
    QTest::newRow("video, layer") << "video" << Code::OverlayPicture << true;
    QTest::newRow("picture, layer") << "picture" << Code::OverlayPicture << true;
    QTest::newRow("sound") << "sound" << Code::Audio << true;
    QTest::newRow("title template") << "template" << Code::Text << false;
    QTest::newRow("filter template") << "template" << Code::Filter << false;
    QTest::newRow("overlay template") << "template" << Code::Overlay << false;
    QTest::newRow("no item") << "none" << Code::MainVideo << false;
}

void TestMissingMedia::anItemMissesOnlyAFileItUses()
{
    QFETCH(QString, kind);
    QFETCH(Code, code);
    QFETCH(bool, usesFile);
    QMAVBaseItemPtr item;
    if (kind == QLatin1String("template"))
        item = QMClipFactory::makeTemplateItem(0, code);
    else if (kind != QLatin1String("none"))
        item = QMClipFactory::makeMediaItem(kind == QLatin1String("video")     ? m_media.video
                                            : kind == QLatin1String("picture") ? m_media.image
                                                                               : m_media.audio,
                                            code);
    QCOMPARE(bool(item), kind != QLatin1String("none"));
    QCOMPARE(QMMissingMedia::usesMediaFile(item), usesFile);

    // The file asked about is the item's own; an item that uses none never misses one.
    QStringList asked;
    // Records each path asked about and answers that it is not there, so an item that uses a file
    // reports it missing.
    const auto gone = [&asked](const QString &path) {
        asked << path;
        return false;
    };
    QCOMPARE(QMMissingMedia::fileMissing(item, gone), usesFile);
    QCOMPARE(asked, usesFile ? QStringList{item->assetPath()} : QStringList{});
    QCOMPARE(QMMissingMedia::missingPath(item, gone), usesFile ? item->assetPath() : QString());
    // When the predicate says the file exists, neither call reports a miss.
    QCOMPARE(QMMissingMedia::missingPath(item, [](const QString &) { return true; }), QString());
    QVERIFY(!QMMissingMedia::fileMissing(item, [](const QString &) { return true; }));
    // By default the file is looked for on the disk, where it is.
    QVERIFY(!QMMissingMedia::fileMissing(item));
}

void TestMissingMedia::missingFilesAreNamedOnceInClipOrder()
{
    const QString first = copyOf(m_media.video, QStringLiteral("first.mp4"));
    const QString kept = copyOf(m_media.video, QStringLiteral("kept.mp4"));
    const QString picture = copyOf(m_media.image, QStringLiteral("still.png"));
    QVERIFY(!first.isEmpty() && !kept.isEmpty() && !picture.isEmpty());
    // Five clips from three files, with first and kept used twice each, plus a title template that
    // uses no file.
    for (const QString &path : {first, kept, first, picture, kept})
        QVERIFY(manager().commands().addMedia(path, Code::MainVideo));
    QVERIFY(manager().commands().addTemplate(0, Code::Text));
    QVERIFY(QMMissingMedia::missingFiles(manager().tracklists()).isEmpty());

    QVERIFY(QFile::remove(first));
    QVERIFY(QFile::remove(picture));
    // Missing paths come once each, in the order their first clip appears.
    QCOMPARE(QMMissingMedia::missingFiles(manager().tracklists()), (QStringList{first, picture}));
    // Each path is asked about once, whatever the number of its clips.
    QStringList asked;
    const QStringList none = QMMissingMedia::missingFiles(manager().tracklists(), [&asked](const QString &path) {
        asked << path;
        return true;
    });
    QVERIFY(none.isEmpty());
    // kept is asked about too although it is present, in clip order between first and picture.
    QCOMPARE(asked, (QStringList{first, kept, picture}));
    // fileNames joins the bare file names with a comma and a space.
    QCOMPARE(QMMissingMedia::fileNames({first, picture}), QStringLiteral("first.mp4, still.png"));
}

OVRIN_TEST_MAIN(TestMissingMedia)
#include "tst_QMMissingMedia.moc"
