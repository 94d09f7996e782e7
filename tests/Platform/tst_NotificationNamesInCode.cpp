#include "Utils/ResourceFolder.h"
#include "Platform/NotificationNames.h"
#include "TestSupport/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

/**
 * Reads sources for the bus names they use. A name is observed where it is
 * the second argument of addObserver; every other use of a
 * NotificationNames constant (a post, a name handed to a helper that posts)
 * counts as posting it. removeObserver is neither. Comments are left out.
 */
class BusScanner
{
public:
    void addFile(const QString &path, QString code)
    {
        static const QRegularExpression comments(QStringLiteral("//[^\\n]*|/\\*.*?\\*/"),
                                                 QRegularExpression::DotMatchesEverythingOption);
        code.remove(comments);
        static const QRegularExpression registration(
            QStringLiteral("\\b(addObserver|removeObserver)\\(\\s*[^,()]+,\\s*(?:\\w+::)*(\\w+)"));
        static const QRegularExpression use(QStringLiteral("\\b(?:NotificationNames|N)::(\\w+)"));
        QList<std::pair<qsizetype, qsizetype>> registered;
        for (auto it = registration.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            registered.append({match.capturedStart(2), match.capturedEnd(2)});
            if (match.captured(1) == QLatin1String("addObserver"))
                m_observed.insert(match.captured(2));
        }
        for (auto it = use.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const qsizetype at = match.capturedStart(1);
            const bool inRegistration = std::any_of(registered.cbegin(), registered.cend(), [at](const auto &span) {
                return at >= span.first && at < span.second;
            });
            if (!inRegistration)
                m_posted[match.captured(1)].insert(path);
        }
    }

    /** @brief Posted names that nothing observes, with the files that post them. */
    QMap<QString, QSet<QString>> unobserved() const
    {
        QMap<QString, QSet<QString>> names;
        for (auto it = m_posted.cbegin(); it != m_posted.cend(); ++it) {
            if (!m_observed.contains(it.key()))
                names.insert(it.key(), it.value());
        }
        return names;
    }

    bool posts(const QString &name) const { return m_posted.contains(name); }
    bool observes(const QString &name) const { return m_observed.contains(name); }
    /** @brief Names of the table that something observes and nothing posts. */
    QStringList neverPosted() const
    {
        QStringList names;
        for (const QString &name : m_observed) {
            if (NotificationNames::all().contains(name) && !m_posted.contains(name))
                names.append(name);
        }
        names.sort();
        return names;
    }

private:
    QMap<QString, QSet<QString>> m_posted;
    QSet<QString> m_observed;
};

QString sourceFolder()
{
    return QDir::cleanPath(ResourceFolder::programFolder() + QStringLiteral("/../src"));
}

/**
 * The names the program announces for any listener and does not itself act
 * on: the grid view's reports of hover, selection and clicks, which its
 * owners take through their blocks instead, the edit bar's report of a
 * split it had the commands make, the edit session's announcements of
 * what it selected, began, ended and deleted, whose followers in the program
 * take its signals instead, and the edit panels' reloads, whose follower, the
 * timeline, takes the edit class's edits instead.
 */
/**
 * The names the program observes that nothing in it posts, and that stay
 * observed all the same: the grid tiles' select-all, which the tiles keep
 * following though no grid sends it.
 */
const QStringList &inwardOnlyNames()
{
    static const QStringList names{NotificationNames::GVGridViewSelectAllItems};
    return names;
}

const QStringList &outwardNames()
{
    static const QStringList names{
        NotificationNames::GVGridViewWillHoverItem,       NotificationNames::GVGridViewWillUnhoverItem,
        NotificationNames::GVGridViewWillSelectItem,      NotificationNames::GVGridViewDidSelectItem,
        NotificationNames::GVGridViewWillDeselectItem,    NotificationNames::GVGridViewDidDeselectItem,
        NotificationNames::GVGridViewWillDeselectAllItems, NotificationNames::GVGridViewDidDeselectAllItems,
        NotificationNames::GVGridViewDidClickItem,        NotificationNames::GVGridViewDidDoubleClickItem,
        NotificationNames::GVGridViewRightMouseButtonClickedOnItem,
        // The edit bar's split, announced once the commands split the clip.
        NotificationNames::KNtificationTrimItemSelected,
        // The edit session's announcements ("NtificationCancelItemSelected" is
        // one too, but the preview ends a library preview on it).
        NotificationNames::KNotificationEditFile,
        NotificationNames::KNtificationCutItemSelected,   NotificationNames::KNotificationEditGuassFile,
        NotificationNames::KNotificationEndEdit,          NotificationNames::NtificationDeleteItemSelected,
        // A separated sound, placed by its edit before it is announced.
        NotificationNames::NotifacationSeparateAudio,
        // The edit panels' reloads.
        NotificationNames::KNotificationEditReloadVideo,  NotificationNames::KNotificationEditReloadAudio,
    };
    return names;
}

} // namespace

class tst_NotificationNamesInCode : public QObject
{
    Q_OBJECT

private slots:
    void scannerTellsPostsFromObservers()
    {
        BusScanner scanner;
        scanner.addFile(QStringLiteral("A.cpp"), QStringLiteral(R"(
            center.postNotificationName(NotificationNames::NotificationTrackCopy);
            post(NotificationNames::OpenFileRelaodTrackView); // a helper that posts
            center.addObserver(this, NotificationNames::NotificationTrackPaste, [](const Notification &) {});
            center.removeObserver(this, NotificationNames::NtificationSureExport);
            // center.postNotificationName(NotificationNames::updatePlayer);
            /* center.postNotificationName(NotificationNames::NotificationDragEnded); */
        )"));
        scanner.addFile(QStringLiteral("B.cpp"), QStringLiteral(R"(
            center.addObserver(this, N::OpenFileRelaodTrackView, [this](const Notification &) { reload(); });
            center.postNotificationName(NotificationNames::NotificationTrackPaste);
        )"));
        QCOMPARE(scanner.unobserved().keys(), QStringList{QStringLiteral("NotificationTrackCopy")});
        QCOMPARE(scanner.unobserved().value(QStringLiteral("NotificationTrackCopy")), QSet<QString>{"A.cpp"});
        QVERIFY(scanner.observes(QStringLiteral("OpenFileRelaodTrackView")));
        QVERIFY(!scanner.posts(QStringLiteral("NtificationSureExport")));
        QVERIFY(!scanner.observes(QStringLiteral("NtificationSureExport")));
        QVERIFY(!scanner.posts(QStringLiteral("updatePlayer")));
        QVERIFY(!scanner.posts(QStringLiteral("NotificationDragEnded")));
        // Observed in C and posted only in a comment of A: observed and never posted.
        QVERIFY(scanner.neverPosted().isEmpty());
        scanner.addFile(QStringLiteral("C.cpp"), QStringLiteral(R"(
            center.addObserver(this, NotificationNames::updatePlayer, [](const Notification &) {});
        )"));
        QCOMPARE(scanner.neverPosted(), QStringList{QStringLiteral("updatePlayer")});
    }

    void everyPostedNameIsObserved()
    {
        BusScanner scanner;
        int files = 0;
        QDirIterator it(sourceFolder(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The table of names uses every one of them.
            if (path.endsWith(QLatin1String("Platform/NotificationNames.h")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            scanner.addFile(QDir(sourceFolder()).relativeFilePath(path), QString::fromUtf8(file.readAll()));
            ++files;
        }
        QVERIFY(files > 100);
        QStringList faults;
        const QMap<QString, QSet<QString>> unobserved = scanner.unobserved();
        for (auto name = unobserved.cbegin(); name != unobserved.cend(); ++name) {
            if (!outwardNames().contains(name.key())) {
                QStringList where = name.value().values();
                where.sort();
                faults << QStringLiteral("\"%1\" is posted by %2 and observed nowhere").arg(name.key(), where.join(", "));
            }
        }
        // An observer of a name nothing posts waits for nothing, unless it is listed as kept.
        for (const QString &name : scanner.neverPosted()) {
            if (!inwardOnlyNames().contains(name))
                faults << QStringLiteral("\"%1\" is observed and posted nowhere").arg(name);
        }
        for (const QString &name : inwardOnlyNames()) {
            if (scanner.posts(name))
                faults << QStringLiteral("\"%1\" is listed as never posted but posted").arg(name);
            if (!scanner.observes(name))
                faults << QStringLiteral("\"%1\" is listed as never posted but observed nowhere").arg(name);
        }
        // The outward list stays true: each is posted, and nothing here acts on it.
        for (const QString &name : outwardNames()) {
            if (!scanner.posts(name))
                faults << QStringLiteral("\"%1\" is listed as outward but posted nowhere").arg(name);
            if (scanner.observes(name))
                faults << QStringLiteral("\"%1\" is listed as outward but observed").arg(name);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

OVRIN_TEST_MAIN(tst_NotificationNamesInCode)
#include "tst_NotificationNamesInCode.moc"
