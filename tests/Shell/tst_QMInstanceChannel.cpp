/*
 * Tests the single-instance channel: what it accepts as a project path, where its listening socket
 * lives and who may use it, how a second start hands over a path or an empty line, how bad
 * messages are dropped and how a socket file left with no listener is replaced. Each test builds
 * its own QMInstanceChannel, calls listen() and talks to it through socketPath(), either with a
 * raw QLocalSocket or through sendToRunningInstance(). QSignalSpy objects on openRequested and
 * activationRequested record what the channel made of each message. The main thread must keep
 * running its event loop (QTRY_*) for the server to take connections.
 */
#include "Shell/QMInstanceChannel.h"
#include "TestSupport/SpecialPaths.h"
#include "TestSupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Creates the parent folders, then writes the file; returns the path on success or an empty string
// when the file cannot be opened, so a data row built on a failed write expects nothing to be
// accepted.
QString writeFile(const QString &path, const QByteArray &content = QByteArrayLiteral("bplist00"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return path;
}

} // namespace

class tst_QMInstanceChannel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void acceptedProjectPath_data();
    void acceptedProjectPath();
    void socketLivesInTheRuntimeFolderForOurUserOnly();
    void secondStartHandsOverItsPath();
    void emptyMessageAsksForTheWindow();
    void unusableMessagesAreDropped_data();
    void unusableMessagesAreDropped();
    void staleSocketIsReplaced();
    void noInstanceMeansNoHandOver();

private:
    QString m_folder;
};

void tst_QMInstanceChannel::init()
{
    // Every test gets the same projects folder under the test home; the data functions rebuild
    // this path themselves because they run before init().
    m_folder = TestEnvironment::home() + QStringLiteral("/projects");
    QDir().mkpath(m_folder);
}

void tst_QMInstanceChannel::acceptedProjectPath_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("accepted");

    // The fixture files are created here, in the data function, so they already exist when each
    // row runs.
    const QString folder = TestEnvironment::home() + QStringLiteral("/projects");
    const QString project = writeFile(folder + QStringLiteral("/Holiday.ve"));
    const QString upper = writeFile(folder + QStringLiteral("/LOUD.VE"));
    const QString other = writeFile(folder + QStringLiteral("/notes.txt"));
    const QString noExtension = writeFile(folder + QStringLiteral("/ve"));
    const QString unicode = writeFile(folder + QStringLiteral("/Ferien ä ☀.ve"));
    QDir().mkpath(folder + QStringLiteral("/folder.ve"));
    // A symbolic link to a regular project file, next to one (below) that points at a folder
    // carrying a project name.
    QFile::link(project, folder + QStringLiteral("/link.ve"));
    QFile::link(folder + QStringLiteral("/folder.ve"), folder + QStringLiteral("/dirlink.ve"));

    QTest::newRow("absolute project") << project.toUtf8() << project;
    QTest::newRow("upper-case extension") << upper.toUtf8() << upper;
    QTest::newRow("non-ASCII name") << unicode.toUtf8() << unicode;
    // "sub" is never created, so accepting this row shows the ".." is resolved on the text of the
    // path, not by the file system.
    QTest::newRow("dots are resolved") << (folder + QStringLiteral("/sub/../Holiday.ve")).toUtf8() << project;
    // The link is handed back as the link's own path, not as the file it points to.
    QTest::newRow("link to a project") << (folder + QStringLiteral("/link.ve")).toUtf8()
                                       << folder + QStringLiteral("/link.ve");
    // Relative paths are refused even though "projects/Holiday.ve" would name a real file from the
    // home folder.
    QTest::newRow("relative path") << QByteArrayLiteral("projects/Holiday.ve") << QString();
    QTest::newRow("missing file") << (folder + QStringLiteral("/Gone.ve")).toUtf8() << QString();
    QTest::newRow("a folder") << (folder + QStringLiteral("/folder.ve")).toUtf8() << QString();
    QTest::newRow("link to a folder") << (folder + QStringLiteral("/dirlink.ve")).toUtf8() << QString();
    QTest::newRow("other extension") << other.toUtf8() << QString();
    QTest::newRow("no extension") << noExtension.toUtf8() << QString();
    QTest::newRow("device") << QByteArrayLiteral("/dev/null") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    // The NUL byte makes the message longer than the path it starts with; the whole message must
    // be refused, not cut at the NUL.
    QTest::newRow("embedded NUL") << (project.toUtf8() + QByteArray(1, '\0') + "x") << QString();
    // The bytes 0xff and 0xfe can never occur in valid UTF-8, so the message cannot be decoded as
    // a path.
    QTest::newRow("invalid UTF-8") << (folder.toUtf8() + "/\xff\xfe.ve") << QString();
    // A message of exactly kMaxMessageBytes bytes, all slashes, must come back empty.
    QTest::newRow("too long") << QByteArray(QMInstanceChannel::kMaxMessageBytes, '/') << QString();
    QTest::newRow("URL, not a path") << ("file://" + project.toUtf8()) << QString();
    // Items that are no regular file under a project name: refused, not opened.
    for (const SpecialPaths::Item &item : SpecialPaths::make(folder + QStringLiteral("/special"), QStringLiteral(".ve")))
        QTest::newRow(item.name) << item.path.toUtf8() << QString();
}

void tst_QMInstanceChannel::acceptedProjectPath()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, accepted);
    // The lambda captures the shared pointer by value, so the string it fills is owned jointly by
    // the lambda and this test rather than living on this stack frame alone.
    auto answer = std::make_shared<QString>();
    // The call goes through SpecialPaths::finishes, which must report success before the answer is
    // compared; the special-file rows depend on it.
    QVERIFY(SpecialPaths::finishes([=] { *answer = QMInstanceChannel::acceptedProjectPath(message); }));
    QCOMPARE(*answer, accepted);
}

void tst_QMInstanceChannel::socketLivesInTheRuntimeFolderForOurUserOnly()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY(!runtime.isEmpty());
    // The socket's folder must be the runtime folder itself, compared as absolute paths.
    QCOMPARE(QFileInfo(QMInstanceChannel::socketPath()).absolutePath(), QFileInfo(runtime).absoluteFilePath());

    QMInstanceChannel channel;
    QVERIFY(channel.listen());
    struct stat info;
    // stat() is called on the file-system name of the socket path, after listen() has created the
    // socket.
    QCOMPARE(::stat(QFile::encodeName(QMInstanceChannel::socketPath()).constData(), &info), 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    // The socket file must belong to the user running the test.
    QCOMPARE(info.st_uid, ::getuid());
    // Masking with 0077 keeps only the group and other permission bits; all of them must be clear.
    QCOMPARE(int(info.st_mode & 0077), 0);
}

void tst_QMInstanceChannel::secondStartHandsOverItsPath()
{
    const QString project = writeFile(m_folder + QStringLiteral("/Trip.ve"));
    QMInstanceChannel channel;
    QVERIFY(channel.listen());
    // The spy is attached before the helper starts, so no openRequested emitted during the
    // hand-over can be missed.
    QSignalSpy opened(&channel, &QMInstanceChannel::openRequested);

    // The second start runs in another process; a helper thread stands for it here.
    bool handedOver = false;
    std::unique_ptr<QThread> second(QThread::create(
        [&] { handedOver = QMInstanceChannel::sendToRunningInstance(project, 5000); }));
    // The helper thread is joined only on the way out; until then the QTRY loop below spins this
    // thread's event loop, which is what lets the listening channel take the connection.
    second->start();
    // Joined on every way out: the helper gives up after its own 5 s.
    const auto joined = qScopeGuard([&second] { second->wait(); });
    QTRY_COMPARE(opened.count(), 1);
    // handedOver is read only after this join, so the helper's write has finished when it is
    // checked.
    QVERIFY(second->wait(5000));
    QVERIFY(handedOver);
    // The first argument of the first openRequested emission is the project path, unchanged.
    QCOMPARE(opened.first().first().toString(), project);
}

void tst_QMInstanceChannel::emptyMessageAsksForTheWindow()
{
    QMInstanceChannel channel;
    QVERIFY(channel.listen());
    QSignalSpy opened(&channel, &QMInstanceChannel::openRequested);
    QSignalSpy activated(&channel, &QMInstanceChannel::activationRequested);

    QLocalSocket socket;
    socket.connectToServer(QMInstanceChannel::socketPath());
    QVERIFY(socket.waitForConnected(2000));
    // A single line end with nothing before it is the empty message.
    socket.write("\n");
    QVERIFY(socket.waitForBytesWritten(2000));
    QTRY_COMPARE(activated.count(), 1);
    QCOMPARE(opened.count(), 0);
}

void tst_QMInstanceChannel::unusableMessagesAreDropped_data()
{
    QTest::addColumn<QByteArray>("message");
    const QString project = writeFile(TestEnvironment::home() + QStringLiteral("/projects/Real.ve"));
    QTest::newRow("relative") << QByteArrayLiteral("Real.ve\n");
    QTest::newRow("not a project") << QByteArrayLiteral("/etc/passwd\n");
    QTest::newRow("no line end within the limit")
        << (project.toUtf8() + QByteArray(QMInstanceChannel::kMaxMessageBytes, 'x') + "\n");
    // 64 KiB with no line end at all.
    QTest::newRow("huge stream") << QByteArray(64 * 1024, 'a');
}

void tst_QMInstanceChannel::unusableMessagesAreDropped()
{
    QFETCH(QByteArray, message);
    QMInstanceChannel channel;
    QVERIFY(channel.listen());
    QSignalSpy opened(&channel, &QMInstanceChannel::openRequested);
    QSignalSpy activated(&channel, &QMInstanceChannel::activationRequested);

    QLocalSocket socket;
    socket.connectToServer(QMInstanceChannel::socketPath());
    QVERIFY(socket.waitForConnected(2000));
    socket.write(message);
    socket.waitForBytesWritten(2000);
    // The server ends the connection once it has judged the message.
    QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
    // Lets any signal still queued from the closed connection arrive before the spies are counted.
    QCoreApplication::processEvents();
    QCOMPARE(opened.count(), 0);
    QCOMPARE(activated.count(), 0);
}

void tst_QMInstanceChannel::staleSocketIsReplaced()
{
    // A crashed instance leaves its socket file behind with nobody listening.
    const QString path = QMInstanceChannel::socketPath();
    // Clears whatever socket file an earlier test left, so bind() below can create a new one.
    QFile::remove(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    // The zero-initialised address leaves the byte after the copied path zero, which ends the path
    // in sun_path; the size check below makes sure that byte exists.
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    QVERIFY(size_t(native.size()) < sizeof(address.sun_path));
    memcpy(address.sun_path, native.constData(), size_t(native.size()));
    // bind() creates the socket file; closing the descriptor without ever listening leaves the
    // file behind with nobody behind it.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(path));

    QMInstanceChannel channel;
    // listen() must succeed despite the leftover file, and the connection below must reach the new
    // server, proven by the activation.
    QVERIFY(channel.listen());
    QSignalSpy activated(&channel, &QMInstanceChannel::activationRequested);
    QLocalSocket socket;
    socket.connectToServer(path);
    QVERIFY(socket.waitForConnected(2000));
    socket.write("\n");
    QTRY_COMPARE(activated.count(), 1);
}

void tst_QMInstanceChannel::noInstanceMeansNoHandOver()
{
    // With the socket file gone no instance can be reached; the 300 ms limit keeps the failed
    // attempt short.
    QFile::remove(QMInstanceChannel::socketPath());
    QVERIFY(!QMInstanceChannel::sendToRunningInstance(QStringLiteral("/tmp/x.ve"), 300));
}

OVRIN_TEST_MAIN(tst_QMInstanceChannel)
#include "tst_QMInstanceChannel.moc"
