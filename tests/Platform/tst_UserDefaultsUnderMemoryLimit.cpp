// The settings file read in a child process whose address space is limited to
// 300 MB: a read that reserved a buffer of the input limit (256 MiB) ended it
// with std::bad_alloc, whatever the file's size.

#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include "TestSupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr char kPathVariable[] = "OVRIN_LIMITED_SETTINGS_PATH"; // the settings file the child reads
constexpr rlim_t kAddressSpaceBytes = rlim_t(300) * 1000 * 1000;
constexpr int kNotLimited = 3;

// The child: limits its address space, reads the settings, prints what "kept"
// holds ("-" for nothing), stores "new" and writes the file.
int runLimitedChild()
{
    const rlimit limit{kAddressSpaceBytes, kAddressSpaceBytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return kNotLimited;
    UserDefaults defaults(qEnvironmentVariable(kPathVariable));
    const QVariant kept = defaults.objectForKey(QStringLiteral("kept"));
    std::printf("%s\n", kept.isValid() ? qPrintable(kept.toString()) : "-");
    defaults.setObject(QStringLiteral("new"), 1);
    return defaults.synchronize() ? 0 : 1;
}

QVariantMap fileValues(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return PropertyList::parse(file.readAll()).toMap();
}

} // namespace


class tst_UserDefaultsUnderMemoryLimit : public QObject
{
    Q_OBJECT
private slots:
    void settingsReadUnderAnAddressSpaceLimit_data();
    void settingsReadUnderAnAddressSpaceLimit();
};

void tst_UserDefaultsUnderMemoryLimit::settingsReadUnderAnAddressSpaceLimit_data()
{
    QTest::addColumn<qint64>("oversize"); // 0: a settings file; else the bytes of a file that large
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<QByteArray>("warning"); // the reason given with "settings file ignored"
    QTest::newRow("settings file") << qint64(0) << QByteArray("7") << QByteArray();
    QTest::newRow("one byte over the input limit")
        << qint64(PropertyList::kMaxInputBytes + 1) << QByteArray("-")
        << QStringLiteral("input larger than %1 bytes").arg(PropertyList::kMaxInputBytes).toUtf8();
}

void tst_UserDefaultsUnderMemoryLimit::settingsReadUnderAnAddressSpaceLimit()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("a sanitizer's shadow memory does not fit an address-space limit");
#endif
    QFETCH(qint64, oversize);
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, warning);

    const QString path = TestEnvironment::home() + QStringLiteral("/limited/%1.plist").arg(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (oversize > 0) {
            // Sparse: the size without the disk.
            QVERIFY(file.resize(oversize));
        } else {
            const QByteArray bytes = PropertyList::serialize(
                QVariantMap{{QStringLiteral("kept"), 7}, {QStringLiteral("other"), QStringLiteral("text")}},
                PropertyList::Format::Xml);
            QCOMPARE(file.write(bytes), bytes.size());
        }
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kPathVariable), path);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), TestRegistry::selfArguments());
    const bool finished = child.waitForFinished(60000);
    if (!finished) {
        child.kill();
        child.waitForFinished(-1);
    }
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(finished, errors.constData());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, errors.constData());
    QVERIFY2(child.exitCode() != kNotLimited, "the child's address space could not be limited");
    QVERIFY2(child.exitCode() == 0, errors.constData());
    QCOMPARE(child.readAllStandardOutput().trimmed(), kept);
    if (!warning.isEmpty()) {
        QVERIFY2(errors.contains("settings file ignored:"), errors.constData());
        QVERIFY2(errors.contains(warning), errors.constData());
    }

    // The file now holds what the child read and stored: an ignored file was replaced.
    QVariantMap expected{{QStringLiteral("new"), 1}};
    if (oversize == 0) {
        expected.insert(QStringLiteral("kept"), 7);
        expected.insert(QStringLiteral("other"), QStringLiteral("text"));
    }
    QCOMPARE(fileValues(path), expected);
}

static int limitedSettingsEntry(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kPathVariable))
        return runLimitedChild();
    TestEnvironment environment;
    OvrinTestApplication app(argc, argv);
    tst_UserDefaultsUnderMemoryLimit test;
    return QTest::qExec(&test, argc, argv);
}
OVRIN_TEST_ENTRY(limitedSettingsEntry)

#include "tst_UserDefaultsUnderMemoryLimit.moc"
