/*
 * Tests the log helpers by installing a message handler that keeps messages of the ovrin.utils.log
 * category in a list and passes all other messages to the handler it replaced. init installs this
 * handler and cleanup restores the earlier one around each test function, so captured lines never
 * carry over between tests. Each line starts with a 22-character time stamp, which kStamp matches
 * and mid(22) cuts off. The file-based tests read the log file back from disk.
 */
#include "TestSupport/TestEnvironment.h"

#include "Utils/ToolFile.h"
#include "Utils/ToolLog.h"
#include "Utils/ToolString.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QStringList g_captured;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A missing category, or any other category, goes to the previous handler, so QtTest still
    // sees the other messages.
    if (context.category && QByteArray(context.category) == "ovrin.utils.log")
        g_captured.append(message);
    else if (g_previous)
        g_previous(type, context, message);
}

QByteArray readLogFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One bracket, a 10-character date, a blank, an 8-character time, a bracket and a blank add up to
// 22 characters, which is why the tests compare line.mid(22) with the message.
const QRegularExpression kStamp(QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )"));

} // namespace

class ToolLogTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        g_captured.clear();
        // The returned handler is kept both for forwarding messages and for restoring it in
        // cleanup.
        g_previous = qInstallMessageHandler(capture);
    }
    void cleanup() { qInstallMessageHandler(g_previous); }

    void linesCarryAStampAndTheMessageAsItStands()
    {
        // This check relies on running before openedFileReceivesLines, because QtTest runs test
        // functions in the order they are declared.
        QVERIFY(ToolCurrentLogFile().isNull()); // nothing opened: platform log only
        // Placeholders of several format styles must come out unchanged, showing that the message
        // is never used as a format string.
        const QString message = QStringLiteral("100% done %1 %s %@ %n");
        ToolLog(message);
        QCOMPARE(g_captured.size(), 1);
        const QString line = g_captured.first();
        QVERIFY2(kStamp.match(line).hasMatch(), qPrintable(line));
        QCOMPARE(line.mid(22), message);
    }

    void logFilePathLiesInTheCaches()
    {
        const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        // The extension is replaced with .log and any folder parts are dropped, so
        // ../../escape.txt still lands in the caches folder.
        QCOMPARE(ToolLogFilePath(QStringLiteral("session.txt")), caches + QStringLiteral("/session.log"));
        QCOMPARE(ToolLogFilePath(QStringLiteral("session")), caches + QStringLiteral("/session.log"));
        QCOMPARE(ToolLogFilePath(QStringLiteral("../../escape.txt")), caches + QStringLiteral("/escape.log"));
    }

    void openedFileReceivesLines()
    {
        const QString path = ToolLogFilePath(QStringLiteral("lines"));
        // Removing the file first shows that opening creates it, empty.
        QFile::remove(path);
        ToolOpenLogFile(QStringLiteral("lines"));
        QCOMPARE(ToolCurrentLogFile(), path);
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFileInfo(path).size(), 0);
        ToolLog(QStringLiteral("first"));
        ToolLog(QStringLiteral("second"));
        const QList<QByteArray> lines = readLogFile(path).split('\n');
        // Splitting text that ends in a line break leaves an empty last part.
        QCOMPARE(lines.size(), 3); // two lines, each ending with a line break
        QVERIFY(lines.at(0).endsWith("] first"));
        QVERIFY(lines.at(1).endsWith("] second"));
        QVERIFY(lines.at(2).isEmpty());
        QVERIFY(kStamp.match(QString::fromUtf8(lines.at(0))).hasMatch());

        ToolLogSeparator();
        // The separator is a run of = signs on a line of its own.
        QVERIFY(readLogFile(path).contains("\n================"));
        QVERIFY(readLogFile(path).endsWith("================\n"));

        // A log file removed while in use is not created again.
        QFile::remove(path);
        // After the file is removed, later lines are lost rather than written to a new file.
        ToolLog(QStringLiteral("lost"));
        QVERIFY(!QFile::exists(path));
    }

    void largeFilesAreEmptiedWhenOpened_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("sizeAfterOpen");
        // The limit is 1 MiB: a file of exactly 1048576 bytes is kept, while one of 1048577 bytes
        // is emptied on opening; in both cases later lines are appended.
        QTest::newRow("exactly 1 MiB stays") << qint64(1048576) << qint64(1048576);
        QTest::newRow("one byte more is emptied") << qint64(1048577) << qint64(0);
        QTest::newRow("small stays") << qint64(10) << qint64(10);
    }
    void largeFilesAreEmptiedWhenOpened()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, sizeAfterOpen);
        const QString path = ToolLogFilePath(QStringLiteral("big"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(QByteArray(size, 'x')), size);
        }
        ToolOpenLogFile(QStringLiteral("big"));
        QCOMPARE(QFileInfo(path).size(), sizeAfterOpen);
        ToolLog(QStringLiteral("appended"));
        QVERIFY(readLogFile(path).endsWith("] appended\n"));
        QVERIFY(QFileInfo(path).size() > sizeAfterOpen);
    }

    void errorDumpLayout()
    {
        ToolError error;
        error.domain = QStringLiteral("TestDomain");
        error.code = 42;
        error.userInfo.insert(QStringLiteral("path"), QStringLiteral("/x/%1"));
        error.localizedDescription = QStringLiteral("could not %2");
        error.localizedFailureReason = QStringLiteral("disk full");
        ToolLogError(error);
        QCOMPARE(g_captured.size(), 1);
        const QString line = g_captured.first();
        QVERIFY(kStamp.match(line).hasMatch());
        // Placeholders in the user info and the description are printed as given, and each field
        // sits on its own indented line after the marker line.
        QCOMPARE(line.mid(22), QStringLiteral("*NSError*\n  domain:TestDomain\n  code:42\n  userInfo:{path = /x/%1;}\n"
                                              "  description:could not %2\n  resaon:disk full\n"));
    }

    void exceptionDumpLayout()
    {
        ToolLogException(QStringLiteral("Range"), QStringLiteral("index %1 beyond"));
        QCOMPARE(g_captured.size(), 1);
        // The exception dump is a marker line followed by the name and the reason joined by an
        // arrow.
        QCOMPARE(g_captured.first().mid(22), QStringLiteral("*NSException*\n Range -> index %1 beyond"));
    }
};

OVRIN_TEST_MAIN(ToolLogTest)
#include "tst_ToolLog.moc"
