#include "Library/QMAnimationLibraryView.h"
#include "Library/QMFilterLibraryView.h"
#include "Library/QMMediaLibraryView.h"
#include "Library/QMOverLayerLibraryView.h"
#include "Library/QMTextLibraryView.h"
#include "Library/QMTransitionLibraryView.h"
#include "Model/QMDatabaseUtil.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReImageEntity.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Platform/UserDefaults.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

QMResourceEntityPtr imageRecord(const QString &fid, const QString &path)
{
    auto record = std::make_shared<QMReImageEntity>();
    record->setFid(fid);
    record->setFilePath(path);
    record->setFileName(QFileInfo(path).fileName());
    record->setFileType(QMResourceEntity::FileTypeImage);
    return record;
}

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// The "NotificationAddToTrack" posts while it lives.
struct AddToTrackSpy
{
    AddToTrackSpy()
    {
        NotificationCenter::defaultCenter().addObserver(&owner, NotificationNames::NotificationAddToTrack,
                                                        [this](const Notification &note) { posts.append(note); });
    }
    QObject owner;
    QList<Notification> posts;
};

QStringList storedPaths()
{
    QStringList paths;
    for (const QMResourceEntityPtr &record : QMDatabaseUtil::instance().getResourceWithType(0))
        paths.append(record->filePath());
    return paths;
}

} // namespace

class tst_QMLibraryViews : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachViewHasItsTitleInTheCurrentLanguage_data();
    void eachViewHasItsTitleInTheCurrentLanguage();
    void mediaLibraryReadsTheDatabaseWhenItWakes();
    void mediaLibraryRereadsOnReloadResource();
    void deleteLibaryRemovesRecordThumbnailsAndCover();
    void deleteLibaryWithUnknownPathChangesNothing();
    void mediaAddCommand_data();
    void mediaAddCommand();
    void templateAddCommand_data();
    void templateAddCommand();
    void animationAddCommand();
};

void tst_QMLibraryViews::init()
{
    UserDefaults::standardUserDefaults().resetForTests();
    QMDatabaseUtil::resetForTests();
    QFile::remove(QMDatabaseUtil::instance().databasePath());
    QMDatabaseUtil::resetForTests();
    AppSettings::resetLanguageForTests();
    AppSettings::readEnglishLang();
}

void tst_QMLibraryViews::cleanup()
{
    QMDatabaseUtil::resetForTests();
}

void tst_QMLibraryViews::eachViewHasItsTitleInTheCurrentLanguage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::newRow("media") << "media" << "Media" << "Medien";
    QTest::newRow("text") << "text" << "Text" << "Text";
    QTest::newRow("filters") << "filters" << "Filters" << "Filter";
    QTest::newRow("overlays") << "overlays" << "Overlays" << "Overlays";
    QTest::newRow("transitions") << "transitions" << "Transitions" << "Übergänge";
    QTest::newRow("animations") << "animations" << "Animations" << "Animationen";
}

void tst_QMLibraryViews::eachViewHasItsTitleInTheCurrentLanguage()
{
    QFETCH(QString, kind);
    QFETCH(QString, english);
    QFETCH(QString, german);

    QWidget host;
    QMLibraryPaneView *view = nullptr;
    if (kind == "media")
        view = loadForNib<QMMediaLibraryView>(&host);
    else if (kind == "text")
        view = loadForNib<QMTextLibraryView>(&host);
    else if (kind == "filters")
        view = loadForNib<QMFilterLibraryView>(&host);
    else if (kind == "overlays")
        view = loadForNib<QMOverLayerLibraryView>(&host);
    else if (kind == "transitions")
        view = loadForNib<QMTransitionLibraryView>(&host);
    else
        view = loadForNib<QMAnimationLibraryView>(&host);
    QVERIFY(view->isAwake());
    QCOMPARE(view->titleText(), english);

    AppSettings::SetAppLanguage(QStringLiteral("de"));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationLangrageChange);
    QCOMPARE(view->titleText(), german);
}

void tst_QMLibraryViews::mediaLibraryReadsTheDatabaseWhenItWakes()
{
    QMDatabaseUtil::instance().insertResource(imageRecord(QStringLiteral("101"), QStringLiteral("/media/a.png")));
    QMDatabaseUtil::instance().insertResource(imageRecord(QStringLiteral("102"), QStringLiteral("/media/b.png")));
    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    QCOMPARE(view->records().size(), 2);
    QCOMPARE(view->records().at(0)->filePath(), QStringLiteral("/media/a.png"));
}

void tst_QMLibraryViews::mediaLibraryRereadsOnReloadResource()
{
    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    QVERIFY(view->records().isEmpty());
    QMDatabaseUtil::instance().insertResource(imageRecord(QStringLiteral("201"), QStringLiteral("/media/c.png")));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationReloadResource);
    QTRY_COMPARE(view->records().size(), 1);
}

void tst_QMLibraryViews::deleteLibaryRemovesRecordThumbnailsAndCover()
{
    const QString gone = TestEnvironment::home() + QStringLiteral("/media/gone.png");
    const QString kept = TestEnvironment::home() + QStringLiteral("/media/kept.png");
    QMDatabaseUtil::instance().insertResource(imageRecord(QStringLiteral("301"), gone));
    QMDatabaseUtil::instance().insertResource(imageRecord(QStringLiteral("302"), kept));
    const QString thumbs = QDir(AppSettings::pathForThumbDir()).filePath(NSStringExtension::md5(gone));
    const QString keptThumbs = QDir(AppSettings::pathForThumbDir()).filePath(NSStringExtension::md5(kept));
    touch(thumbs + QStringLiteral("/1.0.jpg"));
    touch(keptThumbs + QStringLiteral("/1.0.jpg"));
    const QString cover = QDir(AppSettings::pathForCoverDir()).filePath(QStringLiteral("301.jpg"));
    const QString keptCover = QDir(AppSettings::pathForCoverDir()).filePath(QStringLiteral("302.jpg"));
    touch(cover);
    touch(keptCover);

    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationDeleteLibary, gone);

    QCOMPARE(storedPaths(), QStringList{kept});
    QCOMPARE(view->records().size(), 1);
    QVERIFY(!QFileInfo::exists(thumbs));
    QVERIFY(!QFileInfo::exists(cover));
    QVERIFY(QFileInfo::exists(keptThumbs + QStringLiteral("/1.0.jpg")));
    QVERIFY(QFileInfo::exists(keptCover));
}

void tst_QMLibraryViews::deleteLibaryWithUnknownPathChangesNothing()
{
    const QString path = TestEnvironment::home() + QStringLiteral("/media/here.png");
    QMDatabaseUtil::instance().insertResource(imageRecord(QStringLiteral("401"), path));
    // A record id that is not a number never names a file to delete.
    QMDatabaseUtil::instance().insertResource(
        imageRecord(QStringLiteral("../../escape"), TestEnvironment::home() + QStringLiteral("/media/odd.png")));
    const QString outside = QDir(AppSettings::pathForCoverDir()).filePath(QStringLiteral("../../escape.jpg"));
    touch(outside);

    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationDeleteLibary,
                                                             QStringLiteral("/nowhere/else.png"));
    QCOMPARE(view->records().size(), 2);
    QCOMPARE(storedPaths().size(), 2);

    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationDeleteLibary,
                                                             TestEnvironment::home() + QStringLiteral("/media/odd.png"));
    QCOMPARE(storedPaths(), QStringList{path});
    QVERIFY(QFileInfo::exists(outside));
}

void tst_QMLibraryViews::mediaAddCommand_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<quint64>("type");
    QTest::newRow("video") << QStringLiteral("/media/Holiday.mp4") << quint64(1);
    QTest::newRow("picture") << QStringLiteral("/media/Beach.jpg") << quint64(1);
    QTest::newRow("audio") << QStringLiteral("/media/Song.mp3") << quint64(3);
    QTest::newRow("audio, upper-case extension") << QStringLiteral("/media/Voice.M4A") << quint64(3);
}

void tst_QMLibraryViews::mediaAddCommand()
{
    QFETCH(QString, path);
    QFETCH(quint64, type);
    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    AddToTrackSpy spy;
    QVERIFY(view->addRecordToTrack(imageRecord(QStringLiteral("7"), path)));
    QCOMPARE(spy.posts.size(), 1);
    const Notification &note = spy.posts.first();
    QVERIFY(!note.object.isValid());
    QCOMPARE(note.userInfo.value(NotificationKeys::resourceType).value<quint64>(), type);
    QCOMPARE(note.userInfo.value(NotificationKeys::resourcePath).toString(), path);
    QVERIFY(!note.userInfo.contains(NotificationKeys::resourceIndex));

    QVERIFY(!view->addRecordToTrack(nullptr));
    QVERIFY(!view->addRecordToTrack(imageRecord(QStringLiteral("8"), QString())));
    QCOMPARE(spy.posts.size(), 1);
}

void tst_QMLibraryViews::templateAddCommand_data()
{
    QTest::addColumn<QMAVTrackCode>("code");
    QTest::newRow("text") << QMAVTrackCode::Text;
    QTest::newRow("filters") << QMAVTrackCode::Filter;
    QTest::newRow("overlays") << QMAVTrackCode::Overlay;
    QTest::newRow("transitions") << QMAVTrackCode::Transition;
}

void tst_QMLibraryViews::templateAddCommand()
{
    QFETCH(QMAVTrackCode, code);
    QWidget host;
    QMTemplateLibraryView *view = nullptr;
    switch (code) {
    case QMAVTrackCode::Text:
        view = loadForNib<QMTextLibraryView>(&host);
        break;
    case QMAVTrackCode::Filter:
        view = loadForNib<QMFilterLibraryView>(&host);
        break;
    case QMAVTrackCode::Overlay:
        view = loadForNib<QMOverLayerLibraryView>(&host);
        break;
    default:
        view = loadForNib<QMTransitionLibraryView>(&host);
        break;
    }
    QCOMPARE(view->trackCode(), code);
    // The shipped catalogue of the kind, index for index.
    const qint64 count = view->templateCount();
    QVERIFY(count > 0);
    QVERIFY(QMPlistHelper::instance().getItemWithType_sourceIndex(code, count - 1));
    QVERIFY(!QMPlistHelper::instance().getItemWithType_sourceIndex(code, count));

    AddToTrackSpy spy;
    QVERIFY(view->addTemplateAtIndex(count - 1));
    QVERIFY(view->addTemplateAtIndex(0));
    QCOMPARE(spy.posts.size(), 2);
    const Notification &note = spy.posts.first();
    QVERIFY(!note.object.isValid());
    QCOMPARE(note.userInfo.value(NotificationKeys::resourceType).value<QMAVTrackCodeValue>(), trackCodeValue(code));
    QCOMPARE(note.userInfo.value(NotificationKeys::resourceIndex).toLongLong(), count - 1);
    QCOMPARE(spy.posts.at(1).userInfo.value(NotificationKeys::resourceIndex).toLongLong(), 0);
    QVERIFY(!note.userInfo.contains(NotificationKeys::resourcePath));

    // The timeline relies on the index lying within the list.
    QVERIFY(!view->addTemplateAtIndex(count));
    QVERIFY(!view->addTemplateAtIndex(-1));
    QCOMPARE(spy.posts.size(), 2);
}

void tst_QMLibraryViews::animationAddCommand()
{
    QWidget host;
    auto *view = loadForNib<QMAnimationLibraryView>(&host);
    QCOMPARE(view->animations().size(), QMPlistHelper::instance().animationArray().size());
    AddToTrackSpy spy;
    const QString clip = TestEnvironment::home() + QStringLiteral("/Animation/Confetti.mp4");
    QVERIFY(view->addClipToTrack(clip));
    QVERIFY(!view->addClipToTrack(QString()));
    QCOMPARE(spy.posts.size(), 1);
    QCOMPARE(spy.posts.first().userInfo.value(NotificationKeys::resourceType).value<quint64>(), quint64(1));
    QCOMPARE(spy.posts.first().userInfo.value(NotificationKeys::resourcePath).toString(), clip);
}

OVRIN_TEST_MAIN(tst_QMLibraryViews)
#include "tst_QMLibraryViews.moc"
