/*
 * Tests the two makers of QMClipFactory: makeMediaItem turns a file and a track code into an item,
 * and makeTemplateItem takes one from a store by index and code. The data rows name a file by a
 * word, which fileOf turns into a path under media made once in initTestCase; each row also gives
 * the code, the class as kindOf names it, and a length at timescale 600. checkMade checks every
 * result in the same way. madeItemsChangeNothing starts from a freshly loaded project and checks
 * that making items leaves the project, the edit count, the edit signal, the builder's assets and
 * the change flag as they were.
 */
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/ProjectFixtures.h"
#include "Project/QMClipFactory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Code = QMAVTrackCode;

namespace {

template <typename Item>
bool isA(const QMAVBaseItemPtr &item)
{
    // True for an item of class Item or of any subclass; a null item gives false. The function is
    // used as a plain function pointer in the table of kindOf.
    return bool(std::dynamic_pointer_cast<Item>(item));
}

// The item's class, as the table names it; "none" for no item. Subclasses come before their bases.
QString kindOf(const QMAVBaseItemPtr &item)
{
    if (!item)
        return QStringLiteral("none");
    const QList<std::pair<bool (*)(const QMAVBaseItemPtr &), const char *>> kinds{
        {isA<QMAVPhotoLayerItem>, "photo layer"}, {isA<QMAVVideoStackItem>, "video layer"},
        {isA<QMAVPhotoItem>, "photo"},             {isA<QMAVVideoItem>, "video"},
        {isA<QMAVAudioItem>, "sound"},             {isA<QMAVRichTextItem>, "title"},
        {isA<QMAVFilterItem>, "filter"},           {isA<QMAVOverLayerItem>, "overlay"},
    };
    // The first entry whose cast succeeds names the item. A class in none of the entries is
    // "other", which no row expects, so its compare fails.
    for (const auto &[is, name] : kinds) {
        if (is(item))
            return QString::fromLatin1(name);
    }
    return QStringLiteral("other");
}

// A made item of @p kind: new, unregistered, for track @p code, at 0 and @p length long
// (at timescale 600; -2: any length its class gives it, a title's).
void checkMade(const QMAVBaseItemPtr &item, const QString &kind, Code code, qint64 length)
{
    QCOMPARE(kindOf(item), kind);
    // A "none" row stops here once the kind compare has passed. A null item where a class was
    // expected has already failed that compare.
    if (!item)
        return;
    QCOMPARE(item->trackCode(), code);
    QVERIFY(!item->isRegistered());
    // convertScale(600) lets an item kept at another timescale compare by the same numbers: 2 s is
    // 1200 at any scale.
    QCOMPARE(item->startTime().convertScale(600).value, 0);
    // -1 never gets this far, since its item is null; -2, a title, only needs some positive
    // length.
    if (length >= 0)
        QCOMPARE(item->timeRange().duration.convertScale(600).value, length);
    else
        QVERIFY(item->timeRange().duration.convertScale(600).value > 0);
}

} // namespace

class TestClipFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mediaItemsFollowTheFileAndTheTrack_data();
    void mediaItemsFollowTheFileAndTheTrack();
    void templateItemsComeFromTheStore_data();
    void templateItemsComeFromTheStore();
    void madeItemsChangeNothing();

private:
    QString fileOf(const QString &name) const;

    // Removed with all its files when the test object is destroyed, so every made file lives under
    // it.
    QTemporaryDir m_folder;
    ProjectFixtures::Media m_media;
    QString m_silentVideo;
    QString m_notMedia;
};

void TestClipFactory::initTestCase()
{
    m_media = ProjectFixtures::makeMedia(m_folder.filePath(QStringLiteral("media")));
    QVERIFY(m_media.isComplete());
    // A 3 s clip, so the "silent video, main" row expects 1800 (3 × 600).
    m_silentVideo = MediaFixtures::solidVideo(m_folder.path(), QStringLiteral("silent.mp4"), Qt::blue, 3.0, QSize(64, 48), false);
    QVERIFY(!m_silentVideo.isEmpty());
    // A file with a video's name but text inside, so a name alone must not make an item.
    m_notMedia = m_folder.filePath(QStringLiteral("not-media.mp4"));
    QFile file(m_notMedia);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The write is not checked; only the open is verified above.
    file.write("this is no video");
}

QString TestClipFactory::fileOf(const QString &name) const
{
    if (name == QLatin1String("video"))
        return m_media.video;
    if (name == QLatin1String("silent video"))
        return m_silentVideo;
    if (name == QLatin1String("sound"))
        return m_media.audio;
    if (name == QLatin1String("picture"))
        return m_media.image;
    if (name == QLatin1String("no media"))
        return m_notMedia;
    // Any other word, such as "missing", gives a path in the folder that is never created.
    return m_folder.filePath(QStringLiteral("missing.mov"));
}

void TestClipFactory::mediaItemsFollowTheFileAndTheTrack_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Code>("code");
    QTest::addColumn<QString>("kind");
    // The item's length at timescale 600: the file's, or 4 s for a picture; -1 for no item.
    QTest::addColumn<qint64>("length");

    // makeMedia makes a 2 s clip: 2 × 600 = 1200.
    QTest::newRow("video, main") << "video" << Code::MainVideo << "video" << qint64(1200);
    QTest::newRow("picture, main") << "picture" << Code::MainVideo << "photo" << qint64(2400);
    QTest::newRow("video, layer") << "video" << Code::OverlayPicture << "video layer" << qint64(1200);
    QTest::newRow("picture, layer: 4 s") << "picture" << Code::OverlayPicture << "photo layer" << qint64(2400);
    QTest::newRow("sound, audio") << "sound" << Code::Audio << "sound" << qint64(1200);
    // A video file on the audio track gives a sound item as long as the video.
    QTest::newRow("a video's sound, audio") << "video" << Code::Audio << "sound" << qint64(1200);
    QTest::newRow("silent video, main") << "silent video" << Code::MainVideo << "video" << qint64(1800);
    QTest::newRow("silent video, audio") << "silent video" << Code::Audio << "none" << qint64(-1);
    QTest::newRow("sound, main: no picture") << "sound" << Code::MainVideo << "none" << qint64(-1);
    QTest::newRow("sound, layer: no picture") << "sound" << Code::OverlayPicture << "none" << qint64(-1);
    QTest::newRow("no media, main") << "no media" << Code::MainVideo << "none" << qint64(-1);
    QTest::newRow("no media, audio") << "no media" << Code::Audio << "none" << qint64(-1);
    QTest::newRow("missing file, layer") << "missing" << Code::OverlayPicture << "none" << qint64(-1);
    QTest::newRow("video, title track") << "video" << Code::Text << "none" << qint64(-1);
    QTest::newRow("picture, filter track") << "picture" << Code::Filter << "none" << qint64(-1);
    QTest::newRow("video, no code") << "video" << Code::None << "none" << qint64(-1);
}

void TestClipFactory::mediaItemsFollowTheFileAndTheTrack()
{
    QFETCH(QString, file);
    QFETCH(Code, code);
    QFETCH(QString, kind);
    QFETCH(qint64, length);
    const QMAVBaseItemPtr item = QMClipFactory::makeMediaItem(fileOf(file), code);
    checkMade(item, kind, code, length);
    // A failed QCOMPARE in checkMade returns only from checkMade, so this guard keeps a second
    // compare off a wrong item.
    if (item && !QTest::currentTestFailed())
        QCOMPARE(item->assetUrl(), QUrl::fromLocalFile(fileOf(file)));
}

void TestClipFactory::templateItemsComeFromTheStore_data()
{
    QTest::addColumn<qint64>("index");
    QTest::addColumn<Code>("code");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("length");

    // The store's first entry for each code; -2 accepts whatever length the title has.
    QTest::newRow("title") << qint64(0) << Code::Text << "title" << qint64(-2);
    QTest::newRow("filter: 4 s") << qint64(0) << Code::Filter << "filter" << qint64(2400);
    QTest::newRow("another filter") << qint64(3) << Code::Filter << "filter" << qint64(2400);
    QTest::newRow("overlay: 4 s") << qint64(1) << Code::Overlay << "overlay" << qint64(2400);
    // Indexes outside the store give no item.
    QTest::newRow("index below the store") << qint64(-1) << Code::Filter << "none" << qint64(-1);
    QTest::newRow("index past the store") << qint64(100000) << Code::Overlay << "none" << qint64(-1);
    QTest::newRow("transition: no clip") << qint64(0) << Code::Transition << "none" << qint64(-1);
    QTest::newRow("main track: no template") << qint64(0) << Code::MainVideo << "none" << qint64(-1);
    QTest::newRow("audio: no template") << qint64(0) << Code::Audio << "none" << qint64(-1);
}

void TestClipFactory::templateItemsComeFromTheStore()
{
    QFETCH(qint64, index);
    QFETCH(Code, code);
    QFETCH(QString, kind);
    QFETCH(qint64, length);
    const QMAVBaseItemPtr item = QMClipFactory::makeTemplateItem(index, code);
    checkMade(item, kind, code, length);
    // A failed check in checkMade leaves the slot running, so this return is needed.
    if (!item || QTest::currentTestFailed())
        return;
    // Two makes are two items: a paste never shares the copied clip.
    QVERIFY(QMClipFactory::makeTemplateItem(index, code) != item);
}

void TestClipFactory::madeItemsChangeNothing()
{
    // A fresh manager and builder, then a clear change flag, so the final flag reflects only the
    // makes.
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    manager().reloadData();
    manager().setProjectChange(false);
    // The whole project as bytes, so any change to any track shows as a difference.
    const QByteArray before = projectArchive();
    const quint64 count = edits().editCount();
    QSignalSpy edited(&edits(), &QMTimelineEdits::edited);
    QVERIFY(QMClipFactory::makeMediaItem(m_media.video, Code::MainVideo));
    QVERIFY(QMClipFactory::makeMediaItem(m_media.image, Code::OverlayPicture));
    QVERIFY(QMClipFactory::makeTemplateItem(0, Code::Text));
    QCOMPARE(projectArchive(), before);
    QCOMPARE(edits().editCount(), count);
    QCOMPARE(edited.count(), 0);
    // The builder was reset above, so this shows that making items loads no asset into it.
    QVERIFY(builder().assets().empty());
    QVERIFY(!manager().projectChange());
}

OVRIN_TEST_MAIN(TestClipFactory)
#include "tst_QMClipFactory.moc"
