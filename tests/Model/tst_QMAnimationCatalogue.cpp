/*
 * Tests the animation catalogue against a LoopbackHttpServer on the local machine. QMPlistHelper
 * fetches the list page by page from the address stored under CommSettings::kApiUrlKey, turns
 * items into QMReAnimationEntity clips, keeps them as its animation array and writes a cache file.
 * QMAnimationDownloadManager then fetches a chosen clip through QMHTTPClient into the Animation
 * folder, or removes what it wrote if the download fails. A message handler keeps every log line
 * so tests can check the reason something was refused. Each test starts with an empty log, no
 * Animation folder, no helper state and a time scale of 1; cleanup resets the manager, client,
 * helper and user defaults in turn.
 */
#include "Engine/Comm/CommSettings.h"
#include "Engine/Comm/QMHTTPClient.h"
#include "Model/QMAnimationCataloguePage.h"
#include "Model/QMAnimationDownloadManager.h"
#include "Model/QMPlistHelper.h"
#include "Platform/Dispatch.h"
#include "Platform/UserDefaults.h"
#include "TestSupport/LoopbackHttpServer.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include "Platform/PropertyList.h"

#include <QUrlQuery>
#include <QtTest>

namespace {

// Every message since the last init, in arrival order. Only logHas reads it.
QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;

// Keeps the line, then passes it on to the handler that was installed before, so the test output
// still shows it.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log.append(message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Matches a substring of any logged line, not a whole line.
bool logHas(const QString &fragment)
{
    for (const QString &line : std::as_const(g_log)) {
        if (line.contains(fragment))
            return true;
    }
    return false;
}

QString animationFolder()
{
    return QDir(AppSettings::pathForSourceAnimation()).absolutePath();
}

/** Every file below the test's home outside the Animation folder, with its size. */
QMap<QString, qint64> filesOutsideAnimationFolder()
{
    QMap<QString, qint64> files;
    // The trailing slash keeps a sibling folder whose name merely begins with the folder's name
    // from counting as inside it.
    const QString folder = animationFolder() + QLatin1Char('/');
    // Hidden files and subfolders are included, so a download written anywhere under the test's
    // home changes the map and shows up in the comparison.
    QDirIterator it(TestEnvironment::home(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).absoluteFilePath();
        // The settings file changes with the address the tests set; it is no download.
        if (!path.startsWith(folder) && !path.endsWith(QLatin1String(".plist")))
            files.insert(path, QFileInfo(path).size());
    }
    return files;
}

/** The files of the Animation folder other than the cache. */
QStringList clipFiles()
{
    // Reads only the top level of the folder. A folder that does not exist gives an empty list.
    QStringList names = QDir(animationFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("animation.plist"));
    return names;
}

// Builds one item as the service sends it: a name, a file address, and a meta object holding
// width, height and size. The size is stored as a JSON double, and thumbnails are added only when
// given. The defaults give 1200000 bytes at 640x360, which the list test reads back as "1 MB" and
// "640x360".
QJsonObject clipItem(const QString &name, const QString &file, qint64 size = 1200000, int width = 640,
                     int height = 360, const QString &thumbnail = QString())
{
    QJsonObject item{{"name", name}, {"file", file},
                     {"meta", QJsonObject{{"width", width}, {"height", height}, {"size", double(size)}}}};
    if (!thumbnail.isEmpty())
        item.insert("thumbnails", QJsonObject{{"small", thumbnail}});
    return item;
}

// Wraps items under data.items with their statistics. For example, page(items, 250, 100, 2) claims
// page 2 of 250 clips at 100 a page.
QByteArray page(const QJsonArray &items, qint64 total, qint64 perPage, qint64 current)
{
    const QJsonObject statistics{{"total_count", double(total)}, {"perpage_count", double(perPage)},
                                 {"current_page", double(current)}};
    return QJsonDocument(QJsonObject{{"data", QJsonObject{{"items", items}, {"statistics", statistics}}}}).toJson();
}

// Gives 0 when the request has no page parameter.
int pageOf(const QUrl &request)
{
    return QUrlQuery(request).queryItemValue(QStringLiteral("page")).toInt();
}

/** The outcome of one fetch of the animation list. */
struct Fetch {
    // Either callback sets done. Only the success callback sets listed, and only the failure
    // callback sets failure.
    bool done = false;
    bool listed = false;
    QMPlistHelper::AnimationList list;
    QString failure;
};

// Both callbacks capture the shared pointer, so the outcome outlives this function. Tests read the
// outcome only after done is set, whenever the helper calls back.
std::shared_ptr<Fetch> startFetch()
{
    auto fetch = std::make_shared<Fetch>();
    QMPlistHelper::instance().loadAnimationValueWithBlock(
        [fetch](const QMPlistHelper::AnimationList &list) {
            fetch->done = fetch->listed = true;
            fetch->list = list;
        },
        [fetch](const QString &reason) {
            fetch->done = true;
            fetch->failure = reason;
        });
    return fetch;
}

// Byte i is (i*31+7) & 0xff, so byte 0 is 7 and byte 1 is 38. Two calls with the same size give
// equal bytes, which lets a file on disk be compared with what was served.
QByteArray clipBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + 7) & 0xff);
    return bytes;
}

} // namespace

class tst_QMAnimationCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void goodPagesMakeTheListAndTheCache();
    void anEmptyPageEndsTheList();
    void badAnswersKeepTheCache_data();
    void badAnswersKeepTheCache();
    void endlessPagingStopsAtTheCap();
    void noAddressAsksNothing();
    void slowServersTimeOut_data();
    void slowServersTimeOut();
    void safeFileStem_data();
    void safeFileStem();
    void hostileItemsStayInsideTheFolder();
    void namesWithANulAreNeverCut();

    void downloadPutsTheClipInPlace();
    void brokenDownloadsLeaveNoFile_data();
    void brokenDownloadsLeaveNoFile();
    void endlessAnswersStopAtTheirBound_data();
    void endlessAnswersStopAtTheirBound();
    void oneDownloadPerClip();
    void clientRefusesWhatItMustNotFetch();

private:
    void setAddress(const QString &address);
    QString writeCacheOfOneClip();
};

// Installs the handler once for the whole run and keeps the earlier handler so messages still
// chain. The English language setting matters because the list request's lang parameter is
// compared with AppSettings::appLang().
void tst_QMAnimationCatalogue::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(captureMessage);
    AppSettings::readEnglishLang();
}

// The time scale is reset because some tests lower it. The folder is removed so that clipFiles and
// the cache-path checks start from nothing, and the helper reset drops any list held in memory.
void tst_QMAnimationCatalogue::init()
{
    g_log.clear();
    setDispatchTimeScale(1.0);
    QDir(animationFolder()).removeRecursively();
    QMPlistHelper::resetForTests();
}

// Resets each shared object and the user defaults, so no address, download or list carries over
// into the next test.
void tst_QMAnimationCatalogue::cleanup()
{
    QMAnimationDownloadManager::resetForTests();
    QMHTTPClient::resetForTests();
    QMPlistHelper::resetForTests();
    UserDefaults::standardUserDefaults().resetForTests();
    setDispatchTimeScale(1.0);
}

// An empty string is the "no address" case used by noAddressAsksNothing.
void tst_QMAnimationCatalogue::setAddress(const QString &address)
{
    UserDefaults::standardUserDefaults().setObject(CommSettings::kApiUrlKey, address);
}

// Saves a cache holding the single clip Cached.mp4 and returns the cache's path. QVERIFY sits in a
// lambda because it returns, and this function returns a QString; a failure is recorded but the
// path is still returned.
QString tst_QMAnimationCatalogue::writeCacheOfOneClip()
{
    QString why;
    auto clip = QMReAnimationEntity::initWithDictionary(clipItem("Cached.mp4", "http://127.0.0.1:1/Cached.mp4"), &why);
    QMPlistHelper::instance().setAnimationArray({clip});
    [&] { QVERIFY(QMPlistHelper::instance().saveAnimationLists()); }();
    return QMPlistHelper::animationCachePath();
}

void tst_QMAnimationCatalogue::goodPagesMakeTheListAndTheCache()
{
    // Each page holds one good MP4 item and four items that must be passed over. The statistics
    // claim 250 clips at 100 a page, so the helper stops after page 3.
    LoopbackHttpServer server([&server](const QUrl &request) {
        const int n = pageOf(request);
        QJsonArray items;
        items.append(clipItem(QStringLiteral("Clip%1.mp4").arg(n), server.url(QStringLiteral("/c/Clip%1.mp4").arg(n)),
                              1200000, 640, 360, server.url("/t.png")));
        // Only MP4 files count, spelt exactly so.
        items.append(clipItem("Spin.gif", server.url("/c/Spin.gif")));
        items.append(clipItem("Wave.mov", server.url("/c/Wave.mov")));
        items.append(clipItem("Loud.MP4", server.url("/c/Loud.MP4")));
        // A file: address with no MP4 name, which is logged as "no MP4 clip" like the others.
        items.append(clipItem("Secret.mp4", "file:///etc/passwd"));
        return LoopbackHttpServer::json(page(items, 250, 100, n));
    });
    QVERIFY(server.isListening());
    setAddress(server.url("/api"));

    const auto fetch = startFetch();
    QTRY_VERIFY(fetch->done);
    QVERIFY2(fetch->listed, qPrintable(fetch->failure));
    // 250 clips of 100 a page: pages 1, 2 and 3 were asked for, with the request's parameters.
    QCOMPARE(server.requests().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QUrlQuery query(server.requests().at(i));
        QCOMPARE(server.requests().at(i).path(), QStringLiteral("/api"));
        QCOMPARE(query.queryItemValue("page"), QString::number(i + 1));
        QCOMPARE(query.queryItemValue("type"), QStringLiteral("1001"));
        QCOMPARE(query.queryItemValue("action"), QStringLiteral("get-elements"));
        QCOMPARE(query.queryItemValue("count"), QStringLiteral("100"));
        QCOMPARE(query.queryItemValue("ver"), QStringLiteral("2"));
        QCOMPARE(query.queryItemValue("platform"), QStringLiteral("mac"));
        QCOMPARE(query.queryItemValue("lang"), AppSettings::appLang());
    }
    QStringList names;
    for (const auto &clip : fetch->list)
        names.append(clip->sourceName());
    QCOMPARE(names, (QStringList{"Clip1.mp4", "Clip2.mp4", "Clip3.mp4"}));
    // What was passed over is logged with why.
    for (const QString &address : {server.url("/c/Spin.gif"), server.url("/c/Wave.mov"), server.url("/c/Loud.MP4"),
                                   QStringLiteral("file:///etc/passwd")})
        QVERIFY2(logHas(QStringLiteral("\"file\" %1 is no MP4 clip").arg(address)), qPrintable(g_log.join('\n')));
    // 1200000 bytes is shown as "1 MB", and simplified() flattens whatever whitespace the size
    // text holds.
    const auto first = fetch->list.first();
    QCOMPARE(first->videoFormat(), QStringLiteral("640x360"));
    QCOMPARE(first->videoSize().simplified(), QStringLiteral("1 MB"));
    QCOMPARE(first->byteCount(), qint64(1200000));
    QCOMPARE(first->smallThumbnailPath(), server.url("/t.png"));
    // The preview path is the Animation folder joined with the clip's name, not its download
    // address.
    QCOMPARE(first->previewPath(), QDir(animationFolder()).filePath("Clip1.mp4"));
    QCOMPARE(QMPlistHelper::instance().animationArray(), fetch->list);

    // The cache holds the list, and the next start reads it back.
    QVERIFY(QFileInfo::exists(QMPlistHelper::animationCachePath()));
    // The reset drops the list held in memory, so the array read next can only come from the cache
    // file.
    QMPlistHelper::resetForTests();
    const auto cached = QMPlistHelper::instance().animationArray();
    QCOMPARE(cached.size(), 3);
    QCOMPARE(cached.at(2)->downFileUrl(), server.url("/c/Clip3.mp4"));
    QCOMPARE(cached.at(0)->videoFormat(), QStringLiteral("640x360"));
    QCOMPARE(cached.at(0)->previewPath(), first->previewPath());
}

void tst_QMAnimationCatalogue::anEmptyPageEndsTheList()
{
    // The server claims far more clips than it has: its first empty page ends the list.
    LoopbackHttpServer server([&server](const QUrl &request) {
        // The server claims 100000 clips at 1 a page, but only pages 1 and 2 hold items. Page 3
        // comes back empty and ends the list, giving 3 requests and 2 clips.
        const int n = pageOf(request);
        QJsonArray items;
        if (n <= 2)
            items.append(clipItem(QStringLiteral("P%1.mp4").arg(n), server.url("/c/x.mp4")));
        return LoopbackHttpServer::json(page(items, 100000, 1, n));
    });
    setAddress(server.url("/api"));
    const auto fetch = startFetch();
    QTRY_VERIFY(fetch->done);
    QVERIFY(fetch->listed);
    QCOMPARE(fetch->list.size(), 2);
    QCOMPARE(server.requests().size(), 3);
}

void tst_QMAnimationCatalogue::badAnswersKeepTheCache_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("badBody");
    QTest::addColumn<QString>("logged");
    // The bad page 2 is truncated JSON, a JSON array, a text "data", an "items" that is an object,
    // or an HTTP 500. Each has its own log fragment.
    QTest::newRow("not JSON") << 200 << QByteArray("{\"data\": {\"items\": [") << "no JSON";
    QTest::newRow("a JSON list") << 200 << QByteArray("[1, 2, 3]") << "no JSON object";
    QTest::newRow("data is text") << 200 << QByteArray("{\"data\": \"items\"}") << "no \"data\" object";
    QTest::newRow("items is no list") << 200 << QByteArray("{\"data\": {\"items\": {\"a\": 1}}}") << "is no list";
    QTest::newRow("server error") << 500 << QByteArray("{}") << "HTTP 500";
}

void tst_QMAnimationCatalogue::badAnswersKeepTheCache()
{
    QFETCH(int, status);
    QFETCH(QByteArray, badBody);
    QFETCH(QString, logged);
    const QString cache = writeCacheOfOneClip();
    QFile file(cache);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The cache's bytes are kept so the file can be compared byte for byte after the failed fetch.
    const QByteArray before = file.readAll();
    file.close();

    // Page 1 is good and announces a second page; the second one is bad.
    LoopbackHttpServer server([&](const QUrl &request) {
        if (pageOf(request) == 1)
            return LoopbackHttpServer::json(page({clipItem("New.mp4", server.url("/c/New.mp4"))}, 2, 1, 1));
        LoopbackHttpServer::Answer answer = LoopbackHttpServer::json(badBody);
        answer.status = status;
        return answer;
    });
    setAddress(server.url("/api"));
    const auto fetch = startFetch();
    QTRY_VERIFY(fetch->done);
    // The whole fetch fails even though page 1 was good. The array still holds the cached clip
    // rather than New.mp4, and the file on disk is unchanged.
    QVERIFY(!fetch->listed);
    QVERIFY(fetch->failure.contains("page 2"));
    QVERIFY2(logHas(logged), qPrintable(g_log.join('\n')));
    QVERIFY(logHas("the cached list stays"));
    QCOMPARE(QMPlistHelper::instance().animationArray().size(), 1);
    QCOMPARE(QMPlistHelper::instance().animationArray().first()->sourceName(), QStringLiteral("Cached.mp4"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void tst_QMAnimationCatalogue::endlessPagingStopsAtTheCap()
{
    // Always "page 1 of many": our own count goes on, and stops at the cap.
    LoopbackHttpServer server([&server](const QUrl &) {
        // Every answer says it is page 1 of 1000000 at 1 a page. The requests still run 1, 2, 3 up
        // to kAnimationPageCap, so the helper counts pages itself rather than following
        // current_page.
        return LoopbackHttpServer::json(page({clipItem("Again.mp4", server.url("/c/Again.mp4"))}, 1000000, 1, 1));
    });
    setAddress(server.url("/api"));
    const QString cache = writeCacheOfOneClip();
    const auto fetch = startFetch();
    QTRY_VERIFY_WITH_TIMEOUT(fetch->done, 30000);
    QVERIFY(!fetch->listed);
    // The fetch fails at the cap, and the cached single clip stays the list.
    QCOMPARE(server.requests().size(), int(QMPlistHelper::kAnimationPageCap));
    for (int i = 0; i < server.requests().size(); ++i)
        QCOMPARE(pageOf(server.requests().at(i)), i + 1);
    QVERIFY(logHas(QStringLiteral("goes on past %1 pages").arg(QMPlistHelper::kAnimationPageCap)));
    QCOMPARE(QMPlistHelper::instance().animationArray().size(), 1);
}

// With an empty address, nothing is requested, no cache is written and no request is left active.
void tst_QMAnimationCatalogue::noAddressAsksNothing()
{
    setAddress(QString());
    const auto fetch = startFetch();
    QTRY_VERIFY(fetch->done);
    QVERIFY(!fetch->listed);
    QVERIFY(fetch->failure.contains("no web service address"));
    QVERIFY(!QFileInfo::exists(QMPlistHelper::animationCachePath()));
    QCOMPARE(QMHTTPClient::sharedClient().activeCount(), 0);
}

void tst_QMAnimationCatalogue::slowServersTimeOut_data()
{
    QTest::addColumn<bool>("hang");
    QTest::addColumn<QString>("logged");
    QTest::newRow("sends nothing") << true << "sent nothing";
    QTest::newRow("drips for too long") << false << "no complete answer within";
}

void tst_QMAnimationCatalogue::slowServersTimeOut()
{
    QFETCH(bool, hang);
    QFETCH(QString, logged);
    // Time limits scale with the dispatch time: 30 s become 0.6 s, 15 s 0.3 s.
    setDispatchTimeScale(0.02);
    LoopbackHttpServer server([&server, hang](const QUrl &) {
        LoopbackHttpServer::Answer answer =
            LoopbackHttpServer::json(page({clipItem("Slow.mp4", server.url("/c/Slow.mp4"))}, 1, 100, 1));
        answer.hang = hang;
        answer.dripBytes = 2;
        answer.dripMilliseconds = 40;
        return answer;
    });
    setAddress(server.url("/api"));
    const auto fetch = startFetch();
    QTRY_VERIFY_WITH_TIMEOUT(fetch->done, 20000);
    QVERIFY(!fetch->listed);
    QVERIFY2(logHas(logged), qPrintable(g_log.join('\n')));
    // The array is empty because init removed the folder and this test wrote no cache.
    QVERIFY(QMPlistHelper::instance().animationArray().isEmpty());
}

void tst_QMAnimationCatalogue::safeFileStem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem");
    QTest::newRow("plain") << "Heart" << "Heart";
    QTest::newRow("parent folders") << "../../etc/passwd" << "_.._etc_passwd";
    QTest::newRow("only dots") << ".." << "";
    QTest::newRow("dots and blanks") << " . . " << "";
    QTest::newRow("hidden file") << ".bashrc" << "bashrc";
    QTest::newRow("control and format characters") << QString("a\x01" "b\u202E" "c\nd") << "abcd";
    QTest::newRow("refused characters") << "a:b*c?d\"e<f>g|h\\i" << "a_b_c_d_e_f_g_h_i";
    QTest::newRow("letters of any script") << "星空 Étoile" << "星空 Étoile";
    // 300 ASCII characters are cut to 120. The next row keeps only 100 é, which is 200 bytes in
    // UTF-8, so a byte bound also applies.
    QTest::newRow("long") << QString(300, 'x') << QString(120, 'x');
    QTest::newRow("long in bytes") << QString(150, QChar(0x00E9)) << QString(100, QChar(0x00E9));
}

void tst_QMAnimationCatalogue::safeFileStem()
{
    QFETCH(QString, name);
    QFETCH(QString, stem);
    QCOMPARE(QMReAnimationEntity::safeFileStem(name), stem);
}

void tst_QMAnimationCatalogue::namesWithANulAreNeverCut()
{
    // A NUL in a name from the service is cleaned where it comes in: the clip
    // keeps the name its file has, and the cache gives that name back whole.
    QString why;
    auto nul = QMReAnimationEntity::initWithDictionary(
        clipItem(QString::fromUtf8("x\0y.mp4", 7), "http://127.0.0.1:1/xy.mp4"), &why);
    QVERIFY2(nul, qPrintable(why));
    // The NUL is dropped when the item is read, so the clip's name matches the file it is saved
    // under.
    QCOMPARE(nul->sourceName(), QStringLiteral("xy.mp4"));
    auto other = QMReAnimationEntity::initWithDictionary(clipItem("x.mp4", "http://127.0.0.1:1/x.mp4"), &why);
    QMPlistHelper::instance().setAnimationArray({nul, other});
    QVERIFY(QMPlistHelper::instance().saveAnimationLists());
    QMPlistHelper::resetForTests();
    const auto cached = QMPlistHelper::instance().animationArray();
    QCOMPARE(cached.size(), 2);
    QCOMPARE(cached.at(0)->sourceName(), QStringLiteral("xy.mp4"));
    QCOMPARE(cached.at(0)->previewPath(), QDir(animationFolder()).filePath("xy.mp4"));
    // Shows that "xy.mp4" and "x.mp4" did not collapse into one preview file.
    QVERIFY(cached.at(0)->previewPath() != cached.at(1)->previewPath());

    // A text that still holds a NUL is refused by the writer, with a log line,
    // and the cache on disk stays as it was.
    const QString path = writeCacheOfOneClip();
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray saved = before.readAll();
    before.close();
    // Clips read back from a cache dictionary keep a NUL as given: the name's size stays 7. So the
    // writer's own check is what must refuse it.
    auto inner = QMReAnimationEntity::initWithCacheDictionary({{"sourceName", QString::fromUtf8("a\0b.mp4", 7)}});
    QCOMPARE(inner->sourceName().size(), 7);
    QMPlistHelper::instance().setAnimationArray({inner});
    // Saving fails rather than writing a shortened name, and the earlier cache file keeps its
    // bytes.
    QVERIFY(!QMPlistHelper::instance().saveAnimationLists());
    QVERIFY(logHas(QStringLiteral("NUL")));
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), saved);

    // The writer itself: a NUL in a text or in a key is an error, never a shorter text.
    for (const QVariant &value : {QVariant(QVariantList{QString::fromUtf8("p\0q", 3)}),
                                  QVariant(QVariantMap{{QString::fromUtf8("k\0l", 3), 1}})}) {
        QString error;
        // The XML writer must name the NUL in its error; the binary writer only has to report some
        // error.
        QVERIFY(PropertyList::serialize(value, PropertyList::Format::Xml, &error).isEmpty());
        QVERIFY2(error.contains(QStringLiteral("NUL")), qPrintable(error));
        error.clear();
        QVERIFY(PropertyList::serialize(value, PropertyList::Format::Binary, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }
}

void tst_QMAnimationCatalogue::hostileItemsStayInsideTheFolder()
{
    // The items cover path parts in names, an absolute path, a 400-character name, a name of only
    // dots, file: and ftp: addresses, a number as name, a text as meta and a non-object. Four of
    // them survive.
    const QByteArray body = clipBytes(4000);
    LoopbackHttpServer server([&](const QUrl &request) {
        if (request.path() == QLatin1String("/api")) {
            QJsonArray items{
                clipItem("../../escape.mp4", server.url("/c/a.mp4"), body.size()),
                clipItem("/etc/passwd.mp4", server.url("/c/b.mp4"), body.size()),
                clipItem(QString(400, 'y') + ".mp4", server.url("/c/c.mp4"), body.size()),
                clipItem("..mp4", server.url("/c/d.mp4")),
                clipItem("Local.mp4", "file:///etc/passwd.mp4"),
                clipItem("Ftp.mp4", "ftp://127.0.0.1/e.mp4"),
                QJsonObject{{"name", 42}, {"file", server.url("/c/f.mp4")}},
                QJsonObject{{"name", "NoMeta.mp4"}, {"file", server.url("/c/g.mp4")}, {"meta", "big"}},
                QJsonValue("not an item"),
            };
            return LoopbackHttpServer::json(page(items, 9, 100, 1));
        }
        // Any path other than /api answers with the clip bytes.
        LoopbackHttpServer::Answer answer;
        answer.contentType = "video/mp4";
        answer.body = body;
        return answer;
    });
    setAddress(server.url("/api"));
    const QMap<QString, qint64> outsideBefore = filesOutsideAnimationFolder();
    const auto fetch = startFetch();
    QTRY_VERIFY(fetch->done);
    QVERIFY(fetch->listed);
    QCOMPARE(fetch->list.size(), 4);
    QVERIFY(logHas("gives no file name"));
    QVERIFY(logHas("only http and https addresses are fetched"));
    QVERIFY(logHas("its \"name\" is no text"));
    // Items are counted from 0, so "item 8" is the last one, the plain text value.
    QVERIFY(logHas("item 8 is no object"));
    // List order follows the items, so the fourth survivor is NoMeta.mp4. Its text meta gives a
    // byte count of -1 and a format of "0x0".
    const auto noMeta = fetch->list.at(3);
    QCOMPARE(noMeta->byteCount(), qint64(-1));
    QCOMPARE(noMeta->videoFormat(), QStringLiteral("0x0"));

    QMAnimationDownloadManager &downloads = QMAnimationDownloadManager::sharedManager();
    QSignalSpy finished(&downloads, &QMAnimationDownloadManager::downloadFinished);
    for (const auto &clip : fetch->list) {
        // Every preview path lies directly in the Animation folder, whatever the name held.
        QCOMPARE(QFileInfo(clip->previewPath()).absolutePath(), animationFolder());
        QVERIFY(downloads.startDownload(clip));
    }
    QTRY_COMPARE(finished.size(), 4);
    // Arguments of downloadFinished are read as path, success and message, by index.
    for (const QList<QVariant> &end : finished)
        QVERIFY2(end.at(1).toBool(), qPrintable(end.at(2).toString()));
    QCOMPARE(clipFiles().size(), 4);
    // Only the last part of a name with folders names the file.
    QVERIFY(clipFiles().contains("escape.mp4"));
    QVERIFY(clipFiles().contains("passwd.mp4"));
    // The 400 y's are cut to 120, as in safeFileStem.
    QVERIFY(clipFiles().contains(QString(120, 'y') + ".mp4"));
    // Nothing was created or resized anywhere else under the test's home.
    QCOMPARE(filesOutsideAnimationFolder(), outsideBefore);
}

void tst_QMAnimationCatalogue::downloadPutsTheClipInPlace()
{
    // 96 KiB sent in 16 KiB pieces 10 ms apart arrives in six pieces, giving several progress
    // steps.
    const QByteArray body = clipBytes(96 * 1024);
    LoopbackHttpServer server([&](const QUrl &) {
        LoopbackHttpServer::Answer answer;
        answer.contentType = "video/mp4";
        answer.body = body;
        answer.dripBytes = 16 * 1024;
        answer.dripMilliseconds = 10;
        return answer;
    });
    auto clip = QMReAnimationEntity::initWithDictionary(clipItem("Heart.mp4", server.url("/c/Heart.mp4"), body.size()));
    QVERIFY(clip);
    QMAnimationDownloadManager &downloads = QMAnimationDownloadManager::sharedManager();
    QSignalSpy progress(&downloads, &QMAnimationDownloadManager::progressChanged);
    QSignalSpy finished(&downloads, &QMAnimationDownloadManager::downloadFinished);
    QCOMPARE(downloads.stateOf(clip), QMAnimationDownloadManager::State::NotOnDisk);
    QVERIFY(downloads.startDownload(clip));
    QCOMPARE(downloads.stateOf(clip), QMAnimationDownloadManager::State::Downloading);
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY2(finished.first().at(1).toBool(), qPrintable(finished.first().at(2).toString()));
    QCOMPARE(finished.first().at(0).toString(), clip->previewPath());

    // The progress grew, within 0 to 1, before the end.
    QVERIFY(progress.size() >= 2);
    float last = 0;
    for (const QList<QVariant> &step : progress) {
        const float value = step.at(1).toFloat();
        QVERIFY(value > 0 && value <= 1);
        QVERIFY(value >= last);
        last = value;
    }
    QFile file(clip->previewPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), body);
    QCOMPARE(clipFiles(), QStringList{"Heart.mp4"});
    QCOMPARE(downloads.stateOf(clip), QMAnimationDownloadManager::State::OnDisk);
    // A clip already on disk is not downloaded again.
    QVERIFY(!downloads.startDownload(clip));
}

void tst_QMAnimationCatalogue::brokenDownloadsLeaveNoFile_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("cutAfter");
    QTest::addColumn<qint64>("catalogueSize");
    QTest::addColumn<bool>("hang");
    QTest::addColumn<QString>("logged");
    const qint64 size = 64 * 1024;
    // The rows are a body cut at 32768 of 65536 bytes, a catalogue size of 65537 against 65536
    // sent, a 404, and a server that never sends.
    QTest::newRow("cut in the middle") << 200 << size / 2 << size << false << "of 65536 bytes (";
    QTest::newRow("length other than the catalogue's") << 200 << qint64(-1) << size + 1 << false
                                                         << "where 65537 bytes were expected";
    QTest::newRow("not found") << 404 << qint64(-1) << size << false << "HTTP 404";
    QTest::newRow("stalls") << 200 << qint64(-1) << size << true << "sent nothing";
}

void tst_QMAnimationCatalogue::brokenDownloadsLeaveNoFile()
{
    QFETCH(int, status);
    QFETCH(qint64, cutAfter);
    QFETCH(qint64, catalogueSize);
    QFETCH(bool, hang);
    QFETCH(QString, logged);
    // Scales the limits down so the stalled row ends quickly.
    setDispatchTimeScale(0.02);
    const QByteArray body = clipBytes(64 * 1024);
    LoopbackHttpServer server([&](const QUrl &) {
        LoopbackHttpServer::Answer answer;
        answer.status = status;
        answer.contentType = "video/mp4";
        answer.body = body;
        answer.cutAfter = cutAfter;
        answer.hang = hang;
        return answer;
    });
    auto clip = QMReAnimationEntity::initWithDictionary(clipItem("Broken.mp4", server.url("/c/Broken.mp4"), catalogueSize));
    QMAnimationDownloadManager &downloads = QMAnimationDownloadManager::sharedManager();
    QSignalSpy finished(&downloads, &QMAnimationDownloadManager::downloadFinished);
    const QMap<QString, qint64> outsideBefore = filesOutsideAnimationFolder();
    QVERIFY(downloads.startDownload(clip));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QVERIFY(!finished.first().at(1).toBool());
    QVERIFY(!finished.first().at(2).toString().isEmpty());
    QVERIFY2(logHas(logged), qPrintable(g_log.join('\n')));
    QVERIFY(logHas("animation download of"));
    // A failed download leaves no partial file, and the clip goes back to NotOnDisk.
    QVERIFY(!QFileInfo::exists(clip->previewPath()));
    QCOMPARE(clipFiles(), QStringList());
    QCOMPARE(downloads.stateOf(clip), QMAnimationDownloadManager::State::NotOnDisk);
    QCOMPARE(filesOutsideAnimationFolder(), outsideBefore);
}

void tst_QMAnimationCatalogue::endlessAnswersStopAtTheirBound_data()
{
    QTest::addColumn<qint64>("listed");   // the catalogue's size; -1 for none
    QTest::addColumn<qint64>("limit");    // the general limit of the download, when none is listed
    QTest::addColumn<qint64>("stopsAt");  // the bound the download stops at
    // 31744 listed gives a bound of 31744 + 65536 = 97280. 4194304 listed gives 4194304 + 262144 =
    // 4456448.
    QTest::newRow("listed small, no length sent") << qint64(31 * 1024) << qint64(-1) << qint64(31 * 1024 + 64 * 1024);
    QTest::newRow("listed large: a sixteenth more") << qint64(4 << 20) << qint64(-1) << qint64((4 << 20) + (4 << 20) / 16);
    // The general limit of 512 MB, lowered for the test.
    QTest::newRow("not listed: the general limit") << qint64(-1) << qint64(24 << 20) << qint64(24 << 20);
}

// A server that keeps sending, with no length, is stopped at the download's
// bound, and the answer waits in memory in bounded pieces meanwhile.
void tst_QMAnimationCatalogue::endlessAnswersStopAtTheirBound()
{
    QFETCH(qint64, listed);
    QFETCH(qint64, limit);
    QFETCH(qint64, stopsAt);
    LoopbackHttpServer server([](const QUrl &) {
        LoopbackHttpServer::Answer answer;
        answer.contentType = "video/mp4";
        answer.announcedLength = -2;
        answer.endless = true;
        return answer;
    });
    QString error;
    bool ended = false;
    QMHTTPClient &client = QMHTTPClient::sharedClient();
    QMAnimationDownloadManager &downloads = QMAnimationDownloadManager::sharedManager();
    // The receiver is destroyed with the locals, so the lambda cannot outlive the variables it
    // writes to.
    QObject receiver; // the connection goes with the locals it writes to
    connect(&downloads, &QMAnimationDownloadManager::downloadFinished, &receiver,
            [&](const QString &, bool, const QString &why) {
                ended = true;
                error = why;
            });
    auto clip = QMReAnimationEntity::initWithDictionary(clipItem("Endless.mp4", server.url("/c/Endless.mp4"), listed));
    QVERIFY(clip);
    const QString target = clip->previewPath();
    if (limit < 0) {
        // As the library asks: the catalogue's size bounds the download.
        QCOMPARE(QMHTTPClient::downloadLimitsForListedSize(listed).maxBytes, stopsAt);
        QVERIFY(downloads.startDownload(clip));
    } else {
        QVERIFY(QDir().mkpath(animationFolder()));
        // With no listed size, the limits are the general kDownloadLimits. Only their maxBytes is
        // lowered to 24 MiB, so the test need not stream 512 MB.
        QMHTTPClient::Limits limits = QMHTTPClient::downloadLimitsForListedSize(listed);
        QCOMPARE(limits.maxBytes, QMHTTPClient::kDownloadLimits.maxBytes);
        limits.maxBytes = limit;
        // Calls the client directly because the manager offers no way to pass a lowered limit. The
        // block ends the wait on completion or on any error text.
        client.downloadFile_withFilePath_withProgressBlcok(
            server.url("/c/Endless.mp4"), target,
            [&](float, bool finished, const QString &why) {
                if (finished || !why.isEmpty()) {
                    ended = true;
                    error = why;
                }
            },
            listed, limits);
    }
    QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
    // The error states the exact bound, so each row's computed stopsAt is checked to the byte.
    QCOMPARE(error, QStringLiteral("the answer is larger than the limit of %1 bytes").arg(stopsAt));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(clipFiles(), QStringList());
    QCOMPARE(client.activeCount(), 0);
    // Never more than the network layer's buffer and one piece waited to be written.
    QVERIFY2(client.peakUnreadBytes() <= QMHTTPClient::kReadBufferBytes + QMHTTPClient::kPieceBytes,
             qPrintable(QString::number(client.peakUnreadBytes())));
}

void tst_QMAnimationCatalogue::oneDownloadPerClip()
{
    // The hanging server keeps the first download running while the duplicates are tried.
    setDispatchTimeScale(0.05);
    LoopbackHttpServer server([](const QUrl &) {
        LoopbackHttpServer::Answer answer;
        answer.body = clipBytes(1000);
        answer.hang = true;
        return answer;
    });
    auto clip = QMReAnimationEntity::initWithDictionary(clipItem("Twice.mp4", server.url("/c/Twice.mp4"), 1000));
    // The same clip as a second entity (the list was fetched again meanwhile).
    auto again = QMReAnimationEntity::initWithDictionary(clipItem("Twice.mp4", server.url("/c/Twice.mp4"), 1000));
    auto other = QMReAnimationEntity::initWithDictionary(clipItem("Other.mp4", server.url("/c/Other.mp4")));
    QMAnimationDownloadManager &downloads = QMAnimationDownloadManager::sharedManager();
    QSignalSpy finished(&downloads, &QMAnimationDownloadManager::downloadFinished);
    QVERIFY(downloads.startDownload(clip));
    // The second start is refused for the same entity, and also for a second entity of the same
    // clip, which reports Downloading too.
    QVERIFY(!downloads.startDownload(clip));
    QVERIFY(!downloads.startDownload(again));
    QCOMPARE(downloads.stateOf(again), QMAnimationDownloadManager::State::Downloading);
    QCOMPARE(downloads.stateOf(other), QMAnimationDownloadManager::State::NotOnDisk);
    QCOMPARE(downloads.downloadCount(), 1);
    QTRY_COMPARE(server.requests().size(), 1);
    // Cancelling through the other entity ends the one running download. downloadFinished reports
    // "cancelled" once, and no file remains.
    downloads.cancelDownload(again);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(2).toString(), QStringLiteral("cancelled"));
    QCOMPARE(downloads.stateOf(clip), QMAnimationDownloadManager::State::NotOnDisk);
    QCOMPARE(clipFiles(), QStringList());
}

void tst_QMAnimationCatalogue::clientRefusesWhatItMustNotFetch()
{
    LoopbackHttpServer server([&server](const QUrl &request) {
        LoopbackHttpServer::Answer answer;
        answer.body = clipBytes(1000);
        if (request.path() == QLatin1String("/away"))
            answer.status = 302, answer.headers = {"Location: http://192.0.2.1/elsewhere"};
        if (request.path() == QLatin1String("/unannounced"))
            answer.announcedLength = -2;
        Q_UNUSED(server);
        return answer;
    });
    QMHTTPClient &client = QMHTTPClient::sharedClient();
    struct Result {
        bool done = false;
        QString error;
        QByteArray data;
    };
    // Each call keeps its own shared result, filled when the client answers. The third and fourth
    // Limits fields stay as given for every call.
    auto get = [&client](const QString &url, qint64 maxBytes) {
        auto result = std::make_shared<Result>();
        client.getData(url, [result](const QString &error, const QByteArray &data) {
            result->done = true;
            result->error = error;
            result->data = data;
        }, QMHTTPClient::Limits{maxBytes, 30, 15});
        return result;
    };
    // Too large, announced or not; a redirect off this machine; a non-web address.
    const auto announced = get(server.url("/big"), 100);
    const auto unannounced = get(server.url("/unannounced"), 100);
    const auto redirected = get(server.url("/away"), 100000);
    const auto local = get(QStringLiteral("file:///etc/passwd"), 100000);
    // Exactly 1000 bytes against a limit of 1000 passes, so the limit is inclusive.
    const auto fits = get(server.url("/fits"), 1000);
    QTRY_VERIFY(announced->done && unannounced->done && redirected->done && local->done && fits->done);
    QVERIFY(announced->error.contains("more than the limit"));
    QVERIFY(unannounced->error.contains("larger than the limit"));
    QVERIFY2(redirected->error.contains("redirected to an address that is not fetched"), qPrintable(redirected->error));
    QVERIFY(local->error.contains("only http and https"));
    QVERIFY(fits->error.isEmpty());
    QCOMPARE(fits->data, clipBytes(1000));
    QVERIFY(announced->data.isEmpty() && unannounced->data.isEmpty());
    QVERIFY(logHas("request of"));
}

OVRIN_TEST_MAIN(tst_QMAnimationCatalogue)
#include "tst_QMAnimationCatalogue.moc"
