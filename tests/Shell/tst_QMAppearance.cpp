/*
 * Tests how QMAppearance finds the program icon under a resource folder, and checks that apply
 * gives windows the program's icon. Each data row builds a tree of empty files under a temporary
 * root and names the file programIconFile should return. The rows expect the resource folder's own
 * desktop icon first, then the installed hicolor icon two levels up, and otherwise an empty
 * string.
 */
#include "Shell/QMAppearance.h"
#include "TestSupport/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace {

// Creates the parent folders and an empty file, since only a file's existence matters here; a
// failed QVERIFY returns from this helper, not from the calling test.
void makeFile(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// True as soon as any pixel has non-zero alpha; a fully transparent or empty image gives false.
bool hasVisiblePixels(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

} // namespace

class tst_QMAppearance : public QObject
{
    Q_OBJECT

private slots:
    // Folders below a temporary root; the resource folder is <root>/<resources>.
    void programIconFile_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("resources");
        QTest::addColumn<QString>("expected");
        QTest::newRow("build tree") << QStringList{QStringLiteral("Resources/desktop/ovrin.svg")}
                                    << QStringLiteral("Resources") << QStringLiteral("Resources/desktop/ovrin.svg");
        QTest::newRow("installed")
            << QStringList{QStringLiteral("share/ovrin/Lan/en.txt"),
                           QStringLiteral("share/icons/hicolor/scalable/apps/ovrin.svg")}
            << QStringLiteral("share/ovrin") << QStringLiteral("share/icons/hicolor/scalable/apps/ovrin.svg");
        QTest::newRow("both: the resources' own")
            << QStringList{QStringLiteral("share/ovrin/desktop/ovrin.svg"),
                           QStringLiteral("share/icons/hicolor/scalable/apps/ovrin.svg")}
            << QStringLiteral("share/ovrin") << QStringLiteral("share/ovrin/desktop/ovrin.svg");
        // Only a language file exists and no icon anywhere, so nothing is found.
        QTest::newRow("none") << QStringList{QStringLiteral("share/ovrin/Lan/en.txt")} << QStringLiteral("share/ovrin")
                              << QString();
        // A folder, not a file, of the icon's name.
        QTest::newRow("folder of the name") << QStringList{QStringLiteral("Resources/desktop/ovrin.svg/x")}
                                            << QStringLiteral("Resources") << QString();
    }

    void programIconFile()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, resources);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const QString &file : files)
            makeFile(root.filePath(file));
        const QString found = QMAppearance::programIconFile(root.filePath(resources));
        // Expected paths are relative to the root; an empty expected path means nothing was found
        // and must match a null QString.
        QCOMPARE(found, expected.isEmpty() ? QString() : root.filePath(expected));
    }

    void noResourceFolder() { QCOMPARE(QMAppearance::programIconFile(QString()), QString()); }

    // The build's resources: every window without an icon of its own shows the program's.
    void windowsShowTheProgramIcon()
    {
        // Uses the build's real resources; the window sets no icon, so a 48x48 image equal to the
        // application icon shows it inherited that icon.
        QMAppearance::apply(*qApp);
        QVERIFY(!QApplication::windowIcon().isNull());
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPixmap shown = window.windowHandle()->icon().pixmap(QSize(48, 48));
        QVERIFY(!shown.isNull());
        QVERIFY(hasVisiblePixels(shown.toImage()));
        QCOMPARE(shown.toImage(), QApplication::windowIcon().pixmap(QSize(48, 48)).toImage());
    }
};

OVRIN_TEST_MAIN(tst_QMAppearance)
#include "tst_QMAppearance.moc"
