/*
 * Checks font helpers against the fonts of the machine running the tests. Listed family names
 * leave out names starting with a dot and private families, and registering rejects non-font
 * files, missing files and empty paths. A registered font's family must then appear in the
 * listing.
 */
#include "TestSupport/TestEnvironment.h"

#include "Utils/ToolFont.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>

class ToolFontTest : public QObject
{
    Q_OBJECT

private slots:
    void familiesHideDotAndPrivateNames()
    {
        const QStringList names = ToolFont::avaliableFamilyFontNames();
        for (const QString &name : names) {
            QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
            QVERIFY2(!QFontDatabase::isPrivateFamily(name), qPrintable(name));
        }
    }

    void aFileThatIsNoFontIsRefused()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("fake.ttf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a font");
        file.close();
        QVERIFY(!ToolFont::registerCustomFontWithURL(file.fileName()));
        QVERIFY(!ToolFont::registerCustomFontWithURL(dir.filePath(QStringLiteral("missing.ttf"))));
        QVERIFY(!ToolFont::registerCustomFontWithURL(QString()));
    }

    void aRegisteredFontIsListed()
    {
        QString fontFile;
        QDirIterator it(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf")}, QDir::Files,
                        QDirIterator::Subdirectories);
        // Only the first TrueType file found is used, and its family must show up in the listing
        // afterwards.
        if (it.hasNext())
            fontFile = it.next();
        if (fontFile.isEmpty())
            QSKIP("no TrueType font installed");
        const std::optional<QFont> font = ToolFont::registerCustomFontWithURL(fontFile);
        QVERIFY(font);
        QVERIFY(!font->family().isEmpty());
        QVERIFY(ToolFont::avaliableFamilyFontNames().contains(font->family()));
    }
};

OVRIN_TEST_MAIN(ToolFontTest)
#include "tst_ToolFont.moc"
