/*
 * Checks the service layer that reaches outside the process. While tests run, the real instance
 * refuses power-off, opening web addresses, revealing files and starting applications, and it
 * rejects bad arguments, yet it still plays sounds when an audio output exists. Constructing a
 * FakeSystemServices makes it what SystemServices::instance() returns until it is destroyed, and
 * setInstance swaps the instance by hand. initTestCase runs first and cuts the process off from
 * any message bus and from any program on the search path, so a broken refusal still cannot reach
 * the desktop.
 */
#include "TestSupport/FakeSystemServices.h"
#include "TestSupport/TestEnvironment.h"

#include "Platform/SystemServices.h"

#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

/** A 0.1 s silent mono WAV file. */
QByteArray silentWav()
{
    const quint32 sampleRate = 8000;
    // At 8000 samples a second and 2 bytes per 16-bit mono sample, a tenth of a second is 800
    // samples, so dataBytes is 1600.
    const quint32 dataBytes = sampleRate / 10 * 2;
    QByteArray wav;
    // WAV header fields are little-endian whatever the host byte order, so each lambda converts
    // its value before appending 4 or 2 bytes.
    auto u32 = [&wav](quint32 v) { v = qToLittleEndian(v); wav.append(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&wav](quint16 v) { v = qToLittleEndian(v); wav.append(reinterpret_cast<const char *>(&v), 2); };
    wav.append("RIFF");
    // The RIFF size counts everything after this field: 36 header bytes ("WAVE", the "fmt " id,
    // its size and its 16 bytes, the "data" id and its size) plus the samples, here 36 + 1600 =
    // 1636.
    u32(36 + dataBytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);              // PCM
    u16(1);              // mono
    u32(sampleRate);
    u32(sampleRate * 2); // byte rate
    u16(2);              // block align
    u16(16);             // bits per sample
    wav.append("data");
    u32(dataBytes);
    // All-zero 16-bit samples are silence.
    wav.append(QByteArray(int(dataBytes), '\0'));
    return wav;
}

} // namespace

class SystemServicesTest : public QObject
{
    Q_OBJECT

private:
    // Holds the paths of the unreachable bus sockets and is the only folder on PATH, with no
    // programs in it.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Belt and braces: even if a refusal were broken, no bus and no
        // launcher can be reached from this process.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", QFile::encodeName("unix:path=" + m_dir.filePath("no-system-bus")));
        qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName("unix:path=" + m_dir.filePath("no-session-bus")));
        qputenv("PATH", QFile::encodeName(m_dir.path()));
        qunsetenv("BROWSER");
        // The refusals in the following tests depend on the process being recognised as a test
        // run.
        QVERIFY(SystemServices::isTesting());
    }

    void realServicesRefuseUnderTests()
    {
        SystemServices &real = SystemServices::instance();
        // No fake may be installed here, or the answers would come from the fake and not from the
        // real instance.
        QVERIFY(dynamic_cast<FakeSystemServices *>(&real) == nullptr);
        QVERIFY(!real.requestPowerOff());
        QVERIFY(!real.openUrl(QUrl(QStringLiteral("https://example.org"))));
        const QString file = m_dir.filePath(QStringLiteral("shown.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(!real.revealInFileManager(file));
        // Passing the same path twice checks that a list with a duplicate is refused as well.
        QVERIFY(!real.revealFilesInFileManager({file, file}));
        // Even an application that exists is not started.
        DesktopEntries::Entry entry;
        // An exec line with a real program name and a file placeholder, so the refusal cannot come
        // from a malformed entry.
        entry.exec = QStringLiteral("true %f");
        QVERIFY(!real.openFileWithApplication(file, entry));
    }

    void realServicesRejectBadArguments()
    {
        SystemServices &real = SystemServices::instance();
        QVERIFY(!real.openUrl(QUrl()));
        QVERIFY(!real.revealInFileManager(QString()));
        QVERIFY(!real.revealInFileManager(m_dir.filePath(QStringLiteral("missing"))));
        QVERIFY(!real.revealFilesInFileManager({}));
        // A list whose every entry is empty or missing is refused.
        QVERIFY(!real.revealFilesInFileManager({QString(), m_dir.filePath(QStringLiteral("missing"))}));
        DesktopEntries::Entry entry;
        entry.exec = QStringLiteral("true %f");
        QVERIFY(!real.openFileWithApplication(m_dir.filePath(QStringLiteral("missing")), entry));
        QVERIFY(!real.playSound(QString()));
        QVERIFY(!real.playSound(m_dir.filePath(QStringLiteral("missing.wav"))));
        QVERIFY(!real.playSound(m_dir.path())); // a folder
    }

    void soundPlaysOnlyWithAnAudioDevice()
    {
        const QString path = m_dir.filePath(QStringLiteral("tone.wav"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(silentWav());
        file.close();
        // playSound is not blocked under tests, so its result must follow whether the system lists
        // any audio output; this lets the test hold on machines both with and without sound.
        const bool hasOutput = !QMediaDevices::audioOutputs().isEmpty();
        QCOMPARE(SystemServices::instance().playSound(path), hasOutput);
        // Whatever the device situation, the process keeps running normally.
        QCoreApplication::processEvents();
    }

    void fakeIsInstalledForItsLifetime()
    {
        SystemServices *real = &SystemServices::instance();
        {
            FakeSystemServices fake;
            // Constructing the fake installs it as the instance for the length of this scope.
            QCOMPARE(&SystemServices::instance(), static_cast<SystemServices *>(&fake));
            QVERIFY(SystemServices::instance().openUrl(QUrl(QStringLiteral("https://example.org/a"))));
            QVERIFY(SystemServices::instance().revealInFileManager(QStringLiteral("/x/y.mp4")));
            QVERIFY(SystemServices::instance().playSound(QStringLiteral("/s.wav")));
            // The fake answered true to the calls above; this makes power-off report failure while
            // the request is still counted.
            fake.powerOffResult = false;
            QVERIFY(!SystemServices::instance().requestPowerOff());
            QCOMPARE(fake.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))});
            QCOMPARE(fake.revealedPaths, QStringList{QStringLiteral("/x/y.mp4")});
            QCOMPARE(fake.playedSounds, QStringList{QStringLiteral("/s.wav")});
            QCOMPARE(fake.powerOffRequests, 1);
        }
        // Leaving the scope destroys the fake and hands back the original instance.
        QCOMPARE(&SystemServices::instance(), real);
    }

    void setInstanceNullRestoresTheRealOne()
    {
        SystemServices *real = &SystemServices::instance();
        FakeSystemServices fake;
        // A null instance falls back to the real one.
        SystemServices::setInstance(nullptr);
        QCOMPARE(&SystemServices::instance(), real);
        SystemServices::setInstance(&fake);
        QCOMPARE(&SystemServices::instance(), static_cast<SystemServices *>(&fake));
    }
};

OVRIN_TEST_MAIN(SystemServicesTest)
#include "tst_SystemServices.moc"
