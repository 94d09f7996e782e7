/*
 * Tests how AppSettings builds the version text, the per-product folder, the installation type and
 * the CommAppInfo record. The installation type comes from two marker files in the application
 * directory: a JSON track file whose data can give the type and a tracking id, and a plain type
 * file used as a fallback; with neither present it is "saas". The type is worked out once and then
 * kept, so init removes both markers and calls resetAppTypeForTests before each test. Rows place
 * markers through placeMarker, where null content means no file and kFolder means a folder of that
 * name.
 */
#include "Platform/BuildSettings.h"
#include "TestSupport/TestEnvironment.h"

#include "Engine/Comm/VAViroviRedad.h"
#include "Platform/StandardFolders.h"
#include "Platform/UserDefaults.h"
#include "Utils/AppIdentity.h"
#include "Utils/AppSettings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kTrack = QStringLiteral(".APP_TRACK");
const QString kType = QStringLiteral(".APP_Type");

/** Marker content meaning "make a folder of that name", not a file. */
const QByteArray kFolder = QByteArrayLiteral("<folder>");

// Some rows make a folder under a marker name, so each marker is removed as a folder or as a file,
// whichever it is.
void removeMarkers()
{
    const QDir folder(AppSettings::ApplicationDirectory());
    for (const QString &name : {kTrack, kType}) {
        QFileInfo info(folder.filePath(name));
        if (info.isDir())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

// Null content places nothing and counts as success; empty but non-null content writes an empty
// file, and any other content must be written in full or false is returned.
bool placeMarker(const QString &name, const QByteArray &content)
{
    if (content.isNull())
        return true;
    const QString path = QDir(AppSettings::ApplicationDirectory()).filePath(name);
    if (content == kFolder)
        return QDir().mkpath(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Builds {"status": S, "data": D} with S and D as raw JSON text, so rows can give the status as a
// number, a string or a boolean.
QByteArray track(const QByteArray &status, const QByteArray &data)
{
    return "{\"status\": " + status + ", \"data\": " + data + "}";
}

} // namespace

class AppSettingsIdentityTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        removeMarkers();
        AppSettings::resetAppTypeForTests();
    }

    // Leaves no marker behind in the shared application directory.
    void cleanupTestCase() { removeMarkers(); }

    void versionCarriesTheBuildDay()
    {
        // The day comes from the build, so it is a real day, not after today.
        const QDate built = QDate::fromString(AppIdentity::buildDate(), QStringLiteral("MM/dd/yyyy"));
        QVERIFY2(built.isValid(), qPrintable(AppIdentity::buildDate()));
        // The build day may be at most one day past the current UTC day.
        QVERIFY(built <= QDateTime::currentDateTimeUtc().date().addDays(1));
        // The version reads "v<version> (Build <MM/dd/yyyy>)".
        QCOMPARE(AppSettings::AppVersion(),
                 QStringLiteral("v%1 (Build %2)").arg(BuildSettings::version(), AppIdentity::buildDate()));
    }

    void perProductFolder()
    {
        const QString name = AppSettings::AppIdentifyName();
        QVERIFY(!name.contains(QLatin1Char(' ')));
        QVERIFY(name.endsWith(QStringLiteral(".") + BuildSettings::webDomain()));
        // At least one character must come before the "." and web domain ending.
        QVERIFY(name.size() > BuildSettings::webDomain().size() + 1);

        const QString folder = AppSettings::ApplicationDirectory();
        QCOMPARE(QFileInfo(folder).fileName(), name);
        QCOMPARE(QFileInfo(folder).absolutePath(), QDir(StandardFolders::applicationSupport()).absolutePath());
        QVERIFY(folder.startsWith(TestEnvironment::home()));
        QVERIFY(QDir(folder).removeRecursively());
        // Asking for the folder again after it was deleted makes it again.
        QVERIFY(QFileInfo(AppSettings::ApplicationDirectory()).isDir()); // made again when missing
    }

    // The track file wins only if it is a JSON object, at most about 70 KiB, with status the
    // number 200 (200.0 passes; "200", true and 200.5 fail), an object as data and non-empty text
    // as apptype; otherwise the trimmed type file decides, and empty or blank type content yields
    // "", not "saas".
    void installationType_data()
    {
        QTest::addColumn<QByteArray>("trackMarker"); // null: no file
        QTest::addColumn<QByteArray>("typeMarker");  // null: no file
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("trackingId");     // null: none

        const QByteArray good = R"({"apptype": "retail", "gaid": "G-123"})";
        const QByteArray none;
        QTest::newRow("no marker files") << none << none << "saas" << QString();
        QTest::newRow("valid track wins over the type file")
            << track("200", good) << QByteArray("bundle") << "retail" << "G-123";
        QTest::newRow("valid track with white space around")
            << (" \n\t" + track("200", good) + "\n\n") << none << "retail" << "G-123";
        QTest::newRow("status 200.0") << track("200.0", good) << none << "retail" << "G-123";
        QTest::newRow("status 500, type file with line break")
            << track("500", good) << QByteArray("bundle\n") << "bundle" << QString();
        QTest::newRow("status as text") << track("\"200\"", good) << QByteArray("bundle") << "bundle" << QString();
        QTest::newRow("status true") << track("true", good) << none << "saas" << QString();
        QTest::newRow("status 200.5") << track("200.5", good) << none << "saas" << QString();
        QTest::newRow("no status") << QByteArray(R"({"data": {"apptype": "retail"}})") << none << "saas" << QString();
        QTest::newRow("data not an object") << track("200", "\"retail\"") << none << "saas" << QString();
        // gaid is taken from the track data even when apptype is unusable, as long as it is text.
        QTest::newRow("apptype not a text, gaid kept")
            << track("200", R"({"apptype": 7, "gaid": "G-9"})") << none << "saas" << "G-9";
        QTest::newRow("empty apptype falls to the type file")
            << track("200", R"({"apptype": "", "gaid": "G-9"})") << QByteArray("store") << "store" << "G-9";
        QTest::newRow("gaid not a text") << track("200", R"({"apptype": "retail", "gaid": 42})") << none << "retail"
                                         << QString();
        QTest::newRow("track no JSON") << QByteArray("status=200") << QByteArray("  store  ") << "store" << QString();
        QTest::newRow("track a JSON list") << QByteArray("[200]") << none << "saas" << QString();
        QTest::newRow("track oversized")
            << (track("200", good) + QByteArray(70 * 1024, ' ')) << none << "saas" << QString();
        QTest::newRow("track is a folder") << kFolder << QByteArray("store") << "store" << QString();
        QTest::newRow("type file empty") << none << QByteArray("") << "" << QString();
        QTest::newRow("type file only white space") << none << QByteArray(" \n\t\n") << "" << QString();
        QTest::newRow("type file oversized") << none << QByteArray(70 * 1024, 'a') << "saas" << QString();
        QTest::newRow("type file is a folder") << none << kFolder << "saas" << QString();
    }

    void installationType()
    {
        QFETCH(QByteArray, trackMarker);
        QFETCH(QByteArray, typeMarker);
        QFETCH(QString, type);
        QFETCH(QString, trackingId);

        QVERIFY(placeMarker(kTrack, trackMarker));
        QVERIFY(placeMarker(kType, typeMarker));
        // The JSON reader logs a track marker that is not a JSON object.
        if (trackMarker == "status=200" || trackMarker == "[200]")
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("json解析失败")));

        QCOMPARE(AppSettings::AppType(), type);
        // Even an empty type is never a null string, while a missing tracking id stays null, which
        // the isNull comparison tells apart from empty text.
        QVERIFY(!AppSettings::AppType().isNull());
        const CommAppInfo info = AppSettings::getCommAppInfo();
        QCOMPARE(info.appType(), type);
        QCOMPARE(info.appqmga(), trackingId);
        QCOMPARE(info.appqmga().isNull(), trackingId.isNull());
    }

    // The first call caches "saas" while no markers exist; markers placed later change neither the
    // type nor the tracking id until the cache is reset.
    void typeIsWorkedOutOnce()
    {
        QCOMPARE(AppSettings::AppType(), QStringLiteral("saas"));
        QVERIFY(placeMarker(kTrack, track("200", R"({"apptype": "retail", "gaid": "G-1"})")));
        QVERIFY(placeMarker(kType, "bundle"));
        QCOMPARE(AppSettings::AppType(), QStringLiteral("saas"));
        QVERIFY(AppSettings::getCommAppInfo().appqmga().isNull());

        AppSettings::resetAppTypeForTests();
        QCOMPARE(AppSettings::AppType(), QStringLiteral("retail"));
        QCOMPARE(AppSettings::getCommAppInfo().appqmga(), QStringLiteral("G-1"));
    }

    void recordForTheFramework()
    {
        AppSettings::resetLanguageForTests();
        UserDefaults::standardUserDefaults().resetForTests();
        // Setting "ja" must show up as the language name "Japanese" in the record.
        AppSettings::SetAppLanguage(QStringLiteral("ja"));

        const CommAppInfo info = AppSettings::getCommAppInfo();
        QCOMPARE(info.appID(), 395);
        QCOMPARE(AppSettings::AppID(), 395);
        QCOMPARE(info.appName(), QStringLiteral("Ovrin"));
        QCOMPARE(info.appLocalizedName(), QStringLiteral("Ovrin"));
        QCOMPARE(info.appVersion(), AppSettings::AppVersion());
        QVERIFY(info.appVersion().startsWith(QStringLiteral("v") + BuildSettings::version() + QStringLiteral(" (Build ")));
        QCOMPARE(info.appLang(), QStringLiteral("Japanese"));
        QCOMPARE(info.appType(), QStringLiteral("saas"));
        // The brand's fixed pages replace the catalogue's; support and forum are one page.
        QCOMPARE(info.urlSupport(), BuildSettings::webSupport());
        // Support and forum both point at the support page.
        QCOMPARE(info.urlForum(), BuildSettings::webSupport());
        QCOMPARE(info.urlFAQ(), BuildSettings::webFaq());
        QCOMPARE(info.urlProduct(), BuildSettings::webHome());
        QVERIFY(!info.urlHome().isEmpty());
        QCOMPARE(VAViroviRedad::appInfo().appLang(), QStringLiteral("Japanese"));
        // Resets the language so later tests do not inherit Japanese.
        AppSettings::resetLanguageForTests();
    }
};

OVRIN_TEST_MAIN(AppSettingsIdentityTest)
#include "tst_AppSettingsIdentity.moc"
