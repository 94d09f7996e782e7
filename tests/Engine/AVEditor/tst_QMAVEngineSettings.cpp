/*
 * Tests the global engine settings. These are the edit frame ratio and the play frame size it
 * selects, the edit tools instance's open work type, and the edit log, which writes edit and
 * OpenGL lines to separate files. init resets all three shared objects before each slot, so a
 * ratio, work type or log path set in one test never reaches the next. The ratio tests rely on
 * that reset leaving ratio 0.
 */
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVEditLog.h"
#include "Engine/AVEditor/QMAVEditTools.h"
#include "TestSupport/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

class QMAVEngineSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QMAVDefaultSettings::resetForTests();
        QMAVEditTools::resetForTests();
        QMAVEditLog::resetForTests();
    }

    void playFrameSizeFollowsTheRatio_data();
    void playFrameSizeFollowsTheRatio();
    void unknownRatioIsRefused_data();
    void unknownRatioIsRefused();
    void openWorkType();
    void logLinesGoToTheirFiles();
};

void QMAVEngineSettingsTest::playFrameSizeFollowsTheRatio_data()
{
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("16:9") << 0 << QSizeF(1280, 720);
    QTest::newRow("9:16") << 1 << QSizeF(720, 1280);
    QTest::newRow("4:3") << 2 << QSizeF(960, 720);
    QTest::newRow("3:4") << 3 << QSizeF(720, 960);
    QTest::newRow("1:1") << 4 << QSizeF(720, 720);
}

void QMAVEngineSettingsTest::playFrameSizeFollowsTheRatio()
{
    QFETCH(int, ratio);
    QFETCH(QSizeF, size);
    // After the reset the ratio must be 0, the 16:9 entry, before each row sets its own.
    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), 0);
    QVERIFY(QMAVDefaultSettings::SetEditFrameRatio(ratio));
    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), ratio);
    QCOMPARE(QMAVDefaultSettings::playFrameSize(), size);
    // The size looked up by ratio must agree with the size for the current ratio.
    QCOMPARE(QMAVDefaultSettings::playFrameSizeForRatio(ratio), size);
}

void QMAVEngineSettingsTest::unknownRatioIsRefused_data()
{
    QTest::addColumn<int>("ratio");
    QTest::newRow("-1 (no default ratio)") << -1;
    QTest::newRow("5") << 5;
    QTest::newRow("large") << (1 << 20);
}

void QMAVEngineSettingsTest::unknownRatioIsRefused()
{
    QFETCH(int, ratio);
    // Ratio 3 is set first so the test can show that a refused ratio leaves 3, and its 720x960
    // size, in place.
    QVERIFY(QMAVDefaultSettings::SetEditFrameRatio(3));
    QVERIFY(!QMAVDefaultSettings::SetEditFrameRatio(ratio));
    QCOMPARE(QMAVDefaultSettings::editFrameRatio(), 3);
    QCOMPARE(QMAVDefaultSettings::playFrameSize(), QSizeF(720, 960));
    // An unknown ratio looks up the 16:9 size of ratio 0.
    QCOMPARE(QMAVDefaultSettings::playFrameSizeForRatio(ratio), QSizeF(1280, 720));
}

void QMAVEngineSettingsTest::openWorkType()
{
    QMAVEditTools &tools = QMAVEditTools::instance();
    // Both calls must return the same object, so the work type set below is seen through every
    // later instance() call.
    QCOMPARE(&tools, &QMAVEditTools::instance());
    QCOMPARE(tools.openWorkType(), 0);
    tools.setOpenWorkType(1);
    QCOMPARE(QMAVEditTools::instance().openWorkType(), 1);
    QMAVEditTools::resetForTests();
    QCOMPARE(QMAVEditTools::instance().openWorkType(), 0);
}

void QMAVEngineSettingsTest::logLinesGoToTheirFiles()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString editPath = folder.filePath(QStringLiteral("editLog.log"));
    const QString renderPath = folder.filePath(QStringLiteral("openGlLog.log"));

    // Logged before any path is set, so this line must appear in neither file; that is why the
    // edit file ends up with two lines.
    QMAVEditLog::editLog(QStringLiteral("before any path")); // category only
    QMAVEditLog::setEditLogPath(editPath);
    QMAVEditLog::setOpenGLLogPath(renderPath);
    QCOMPARE(QMAVEditLog::editLogPath(), editPath);
    QCOMPARE(QMAVEditLog::openGLLogPath(), renderPath);
    QMAVEditLog::editLog(QStringLiteral("item added"));
    QMAVEditLog::editLog(QStringLiteral("Grüße"));
    QMAVEditLog::openGLLog(QStringLiteral("renderer started"));

    QFile edit(editPath);
    QVERIFY(edit.open(QIODevice::ReadOnly));
    // Lines are read as UTF-8 so the non-ASCII line can be matched exactly.
    const QStringList editLines = QString::fromUtf8(edit.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(editLines.size(), 2);
    // Each line must begin with a bracketed date and time stamp followed by a space, as in
    // "[YYYY-MM-DD hh:mm:ss] ".
    const QRegularExpression stamp(QStringLiteral(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] )"));
    QVERIFY(stamp.match(editLines.at(0)).hasMatch());
    QVERIFY(editLines.at(0).endsWith(QStringLiteral("] item added")));
    QVERIFY(editLines.at(1).endsWith(QStringLiteral("] Grüße")));

    QFile render(renderPath);
    QVERIFY(render.open(QIODevice::ReadOnly));
    const QString renderText = QString::fromUtf8(render.readAll());
    // Exactly one newline means the OpenGL file holds only its own single line.
    QCOMPARE(renderText.count(QLatin1Char('\n')), 1);
    QVERIFY(renderText.contains(QStringLiteral("renderer started")));
    QVERIFY(!renderText.contains(QStringLiteral("item added")));

    // An unwritable path loses the file line only.
    QMAVEditLog::setEditLogPath(folder.filePath(QStringLiteral("missing/folder/editLog.log")));
    QMAVEditLog::editLog(QStringLiteral("nowhere"));
    // The log does not create the missing folders; the call returns and no file appears.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("missing/folder/editLog.log"))));
}

OVRIN_TEST_MAIN(QMAVEngineSettingsTest)
#include "tst_QMAVEngineSettings.moc"
