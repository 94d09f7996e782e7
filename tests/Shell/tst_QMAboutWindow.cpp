/*
 * Shows the about dialog over a fresh host window and checks its size, parent, title bar, labels
 * and link button against the app settings and build settings. It also checks that closing the
 * dialog never calls its ok action. A table of addresses checks that isBuildTimeAddress accepts
 * the build's home, support and FAQ pages and refuses near misses, other hosts, other schemes and
 * an empty address. ScratchLanguage swaps in a temporary resource folder with a French table, so
 * two tests can see how the dialog shows translated text: a name replaced in the visit text, and
 * markup kept as literal characters.
 */
#include "Widgets/QMColorView.h"
#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMUrlTextView.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Platform/BuildSettings.h"
#include "Platform/UserDefaults.h"
#include "Shell/QMAboutWindow.h"
#include "TestSupport/FakeSystemServices.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"
#include "Controls/DialogTestSupport.h"
#include "Utils/ResourceFolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextDocument>

using namespace DialogTest;

namespace {

/** What a rich-text label shows to the reader, markup resolved. */
QString shownText(const QString &richText)
{
    // Parses the string as HTML and returns its plain text, so escaped characters come back as the
    // reader sees them; comparing this result checks what is shown, however the label chose to
    // escape it.
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText();
}

/**
 * A resource folder of the test's own with the real English table and a
 * French table of the test's texts, in use while the object lives.
 */
class ScratchLanguage
{
public:
    // Every step is chained into m_ready with &&, so a failure in making the temporary folder, the
    // Lan subfolder, the copy or the write leaves isReady false, and the steps after it are
    // skipped.
    explicit ScratchLanguage(const QByteArray &frenchEntries)
    {
        const QString english = ResourceFolder::filePath(QStringLiteral("Lan/en.txt"));
        // The Lan subfolder must exist first, because QFile::copy does not create missing
        // directories.
        m_ready = m_dir.isValid() && QDir(m_dir.path()).mkpath(QStringLiteral("Lan"))
                  && QFile::copy(english, m_dir.filePath(QStringLiteral("Lan/en.txt")));
        QFile french(m_dir.filePath(QStringLiteral("Lan/fr.txt")));
        // The entries are wrapped as one JSON object keyed by the language, e.g. "\"about\": \"A
        // propos\"" becomes {"fr": {"about": "A propos"}}; a write of zero bytes counts as
        // failure.
        m_ready = m_ready && french.open(QIODevice::WriteOnly)
                  && french.write("{\"fr\": {" + frenchEntries + "}}") > 0;
        french.close();
        // Set before readEnglishLang and SetAppLanguage run, so the tables they load come from the
        // scratch folder while this object lives.
        qputenv("OVRIN_RESOURCES", QFile::encodeName(m_dir.path()));
        AppSettings::readEnglishLang();
        AppSettings::SetAppLanguage(QStringLiteral("fr"));
    }
    // Undoes the constructor in the same order: the variable goes first, so the English table is
    // read again and the language returns to English without the scratch folder.
    ~ScratchLanguage()
    {
        qunsetenv("OVRIN_RESOURCES");
        AppSettings::readEnglishLang();
        AppSettings::SetAppLanguage(QStringLiteral("en"));
    }
    bool isReady() const { return m_ready; }

private:
    // Removed with its files when the object is destroyed, which happens after the destructor body
    // has unset the variable.
    QTemporaryDir m_dir;
    bool m_ready = false;
};

} // namespace

// Each test shows the dialog over m_host and holds it through a QPointer, which turns null once
// the dialog deletes itself, so QTRY_VERIFY(!about) waits until no dialog outlives its test.
class tst_QMAboutWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMWindow> m_host;

private slots:
    void init()
    {
        // Stored preferences are reset so a setting left by an earlier test cannot change what the
        // dialog shows.
        UserDefaults::standardUserDefaults().resetForTests();
        AppSettings::SetAppLanguage(QStringLiteral("en"));
        m_host = shownHost();
        QVERIFY(m_host);
    }

    // Destroying the host also destroys any dialog still parented to it.
    void cleanup() { m_host.reset(); }

    void showsTheProductItsVersionAndItsAddress()
    {
        QPointer<QMAboutWindow> about = QMAboutWindow::showOver(m_host->contextView());
        QVERIFY(about);
        QCOMPARE(about->size(), QSize(580, 440));
        QCOMPARE(about->parentWidget(), m_host.get());
        QVERIFY(about->maskWindow());
        QVERIFY(about->minButton()->isHidden());
        QVERIFY(about->zoomButton()->isHidden());
        QCOMPARE(about->title(), AppSettings::GetAppLang(QStringLiteral("about")));
        QCOMPARE(about->windowTitleBar()->color(), QColor::fromRgbF(0.12f, 0.12f, 0.12f));
        QCOMPARE(about->backgroundView()->color(), QColor(Qt::white));
        QCOMPARE(about->backgroundView()->radius(), 6.0);

        QCOMPARE(about->titleLabel()->text(), QStringLiteral("Ovrin"));
        QVERIFY(about->qqLabel()->isHidden());
        // The version label holds rich text, so it is compared after the markup is resolved: the
        // translated label, a colon, then the app version.
        QCOMPARE(shownText(about->versionLabel()->text()),
                 AppSettings::GetAppLang(QStringLiteral("current_version")) + QLatin1Char(':') + AppSettings::AppVersion());
        const QString address = BuildSettings::webHome();
        QCOMPARE(about->clickUrlBtn()->title(), address);
        QCOMPARE(about->clickUrlBtn()->titleColor(), QColor(27, 141, 247));
        // The learn label and the URL view share the same visit text and colon; the view then
        // appends the address and links to it.
        QCOMPARE(about->learnLabel()->text(), AppSettings::GetAppLang(QStringLiteral("visit_remind")) + QLatin1Char(':'));
        QCOMPARE(about->urlView()->linkUrl(), QUrl(address));
        QCOMPARE(about->urlView()->title(),
                 AppSettings::GetAppLang(QStringLiteral("visit_remind")) + QLatin1Char(':') + address);
        QVERIFY(!about->bottomLabel()->text().isEmpty());

        // The count is read only after the dialog is gone, so a call made during its deletion
        // would also be caught.
        int answers = 0;
        about->setOkAction([&answers](int) { ++answers; });
        clickCentre(about->closeButton());
        QTRY_VERIFY(!about);
        QCOMPARE(answers, 0); // the dialog gives no answer
    }

    void theAddressButtonOpensTheProductPageAndStaysOpen()
    {
        // The click's request to open a URL is expected to land in services.openedUrls, as exactly
        // one entry holding the build's home address.
        FakeSystemServices services;
        QPointer<QMAboutWindow> about = QMAboutWindow::showOver(m_host->contextView());
        QVERIFY(about);
        clickCentre(about->clickUrlBtn());
        QCOMPARE(services.openedUrls, QList<QUrl>{QUrl(BuildSettings::webHome())});
        // The dialog must still exist and be visible after the click; only the dismissWindow call
        // closes it.
        QVERIFY(about && about->isVisible());
        about->dismissWindow();
        QTRY_VERIFY(!about);
    }

    // Only exact build addresses pass, with the home page also accepted with a trailing slash; the
    // rest are near misses such as a longer path, a query, a host that merely begins with the home
    // host, user info, other schemes and an empty string.
    void onlyTheBuildsOwnWebAddressesMayBeOpened_data()
    {
        const QString home = BuildSettings::webHome();
        const QUrl homeUrl(home);
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("home page") << home << true;
        QTest::newRow("home page with a trailing slash") << home + QLatin1Char('/') << true;
        QTest::newRow("support page") << BuildSettings::webSupport() << true;
        QTest::newRow("FAQ page") << BuildSettings::webFaq() << true;
        QTest::newRow("another page of the site") << home + QStringLiteral("/download") << false;
        QTest::newRow("a query added") << home + QStringLiteral("/?go=elsewhere") << false;
        QTest::newRow("another host") << QStringLiteral("https://elsewhere.example") << false;
        QTest::newRow("host as prefix") << QStringLiteral("https://") + homeUrl.host() + QStringLiteral(".elsewhere.example") << false;
        QTest::newRow("user info") << QStringLiteral("https://someone@") + homeUrl.host() << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://") + homeUrl.host() << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void onlyTheBuildsOwnWebAddressesMayBeOpened()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(QMAboutWindow::isBuildTimeAddress(QUrl(address)), allowed);
        // Every accepted address must also be http or https, so a build setting with any other
        // scheme fails here.
        if (allowed)
            QVERIFY(address.startsWith(QLatin1String("https://")) || address.startsWith(QLatin1String("http://")));
    }

    void theProductAddressIsOneOfTheBuildsOwn()
    {
        const QUrl address = QMAboutWindow::productAddress();
        QVERIFY(QMAboutWindow::isBuildTimeAddress(address));
        // The product address must pass the same check and must equal the product URL from the
        // common app info.
        QCOMPARE(address, QUrl(AppSettings::getCommAppInfo().urlProduct()));
    }

    void theMakersNameGivesWayToTheBrand()
    {
        // The French visit text names one maker twice, and visitText is expected to put the other
        // name in both places; the French title also shows that the scratch table is the one in
        // use.
        ScratchLanguage language("\"visit_remind\": \"Zendaro: visit Zendaro\", \"about\": \"A propos\"");
        QVERIFY(language.isReady());
        QCOMPARE(QMAboutWindow::visitText(), QStringLiteral("Corvane: visit Corvane"));
        QPointer<QMAboutWindow> about = QMAboutWindow::showOver(m_host->contextView());
        QVERIFY(about);
        QCOMPARE(about->title(), QStringLiteral("A propos"));
        QCOMPARE(about->learnLabel()->text(), QStringLiteral("Corvane: visit Corvane:"));
        QVERIFY(about->urlView()->title().startsWith(QStringLiteral("Corvane: visit Corvane:")));
        // The link view's whole plain text, address included, must not hold the first name
        // anywhere.
        QVERIFY(!about->urlView()->toPlainText().contains(QStringLiteral("Zendaro")));
        about->dismissWindow();
        QTRY_VERIFY(!about);
    }

    void translationsAreShownAsTextNeverAsMarkup()
    {
        // A link to a local file plus an image tag, placed in the version text; it must reach the
        // reader as characters, not as elements.
        const QByteArray markup = "<a href='file:///etc/passwd'>Version</a><img src='x'>";
        ScratchLanguage language("\"current_version\": \"" + markup + "\", \"visit_remind\": \"<b>Visit</b>\"");
        QVERIFY(language.isReady());
        QPointer<QMAboutWindow> about = QMAboutWindow::showOver(m_host->contextView());
        QVERIFY(about);
        // The reader sees the markup letter for letter; no link or picture is made of it.
        QCOMPARE(shownText(about->versionLabel()->text()),
                 QString::fromLatin1(markup) + QLatin1Char(':') + AppSettings::AppVersion());
        // The raw label text may stay rich text, but its angle brackets are escaped, so no tag
        // opening survives in it.
        QVERIFY(!about->versionLabel()->text().contains(QStringLiteral("<a ")));
        QVERIFY(!about->versionLabel()->text().contains(QStringLiteral("<img")));
        // With no text interaction, nothing in the label can be clicked, selected or followed.
        QCOMPARE(about->versionLabel()->textInteractionFlags(), Qt::NoTextInteraction);
        QCOMPARE(about->learnLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(about->learnLabel()->text(), QStringLiteral("<b>Visit</b>:"));
        QVERIFY(about->urlView()->toPlainText().startsWith(QStringLiteral("<b>Visit</b>:")));
        // The link target stays the build's home address, whatever the translation holds.
        QCOMPARE(about->urlView()->linkUrl(), QUrl(BuildSettings::webHome()));
        about->dismissWindow();
        QTRY_VERIFY(!about);
    }
};

OVRIN_TEST_MAIN(tst_QMAboutWindow)
#include "tst_QMAboutWindow.moc"
