#include "TestSupport/TestEnvironment.h"

#include "Timeline/QMTimelineIcons.h"
#include "Utils/ResourceFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace {

/** @brief How a looked-up name must be found. */
enum class NameSource {
    File,     ///< an image file in Resources/Images
    FileOrDrawn ///< a file, or one of the timeline's drawn icons
};

struct Use
{
    NameSource source = NameSource::File;
    QStringList files;
};

/**
 * Finds the image names the sources look up by a literal: the calls of
 * ResourceFolder::imageNamed and of the setters that hand their name on to it
 * (setHoverImageName, setRightCornerImageName, setArrowImageName,
 * setHoverArrowImageName, setResultIcon), QMTimelineIcons::image, whose
 * names may also be drawn, and the icon looks (QMIconLook::apply), which look
 * up the name and the name + "Hover", drawn too when the timeline's icons are
 * their source. Comments are blanked first.
 */
class ImageNameScanner
{
public:
    void addFile(const QString &path, const QString &text)
    {
        static const QRegularExpression call(QStringLiteral(
            "\\b(ResourceFolder::imageNamed|QMTimelineIcons::image|setHoverImageName|setRightCornerImageName"
            "|setArrowImageName|setHoverArrowImageName|setResultIcon)\\s*\\(\\s*"
            "(?:(?:QStringLiteral|QLatin1String|QString|u8?)\\s*\\(\\s*)?\"([^\"]*)\""));
        const QString code = withoutComments(text);
        for (auto it = call.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            note(match.captured(2), match.captured(1), path);
        }
        static const QRegularExpression look(QStringLiteral(
            "\\bQMIconLook::apply\\s*\\([^,()]*,\\s*"
            "(?:(?:QStringLiteral|QLatin1String|QString|u8?)\\s*\\(\\s*)?\"([^\"]*)\"\\s*\\)?\\s*"
            "(,\\s*QMTimelineIcons::image\\b)?"));
        for (auto it = look.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const bool drawn = !match.captured(2).isEmpty();
            for (const QString &name : {match.captured(1), match.captured(1) + QStringLiteral("Hover")})
                note(name, drawn ? QStringLiteral("QMTimelineIcons::image") : QString(), path);
        }
    }

    const QMap<QString, Use> &uses() const { return m_uses; }

    static QString withoutComments(const QString &text)
    {
        QString code = text;
        const qsizetype size = code.size();
        for (qsizetype i = 0; i < size; ++i) {
            const QChar c = code.at(i);
            if (c == u'"' || c == u'\'') {
                for (++i; i < size && code.at(i) != c; ++i) {
                    if (code.at(i) == u'\\')
                        ++i;
                }
            } else if (c == u'/' && i + 1 < size && code.at(i + 1) == u'/') {
                while (i < size && code.at(i) != u'\n')
                    code[i++] = u' ';
            } else if (c == u'/' && i + 1 < size && code.at(i + 1) == u'*') {
                for (; i < size && !(code.at(i) == u'*' && i + 1 < size && code.at(i + 1) == u'/'); ++i) {
                    if (code.at(i) != u'\n')
                        code[i] = u' ';
                }
                if (i + 1 < size) {
                    code[i] = u' ';
                    code[++i] = u' ';
                }
            }
        }
        return code;
    }

private:
    /** @p name looked up in @p path by @p lookUp: a file unless every look-up of it may also draw it. */
    void note(const QString &name, const QString &lookUp, const QString &path)
    {
        Use &use = m_uses[name];
        if (lookUp != QLatin1String("QMTimelineIcons::image"))
            use.source = NameSource::File;
        else if (use.files.isEmpty())
            use.source = NameSource::FileOrDrawn;
        if (!use.files.contains(path))
            use.files.append(path);
    }

    QMap<QString, Use> m_uses;
};

QString sourceFolder()
{
    return QDir::cleanPath(ResourceFolder::programFolder() + QStringLiteral("/../src"));
}

bool hasImageFile(const QString &name)
{
    static const char *const extensions[] = {".png", ".jpg", ".svg"};
    for (const char *extension : extensions) {
        if (QFile::exists(ResourceFolder::programFolder() + QStringLiteral("/Images/") + name
                          + QLatin1String(extension)))
            return true;
    }
    return false;
}

/**
 * Names the code looks up first and replaces by "ovrinaboutlogo" when they
 * are not shipped (the about window and the application's information).
 */
bool hasFallback(const QString &name)
{
    return (name == QLatin1String("aboutUsLogo") || name == QLatin1String("zovuv-ezazo"))
        && hasImageFile(QStringLiteral("ovrinaboutlogo"));
}

} // namespace

/** Every image name the program looks up by a literal has a picture. */
class ImageNamesInCodeTest : public QObject
{
    Q_OBJECT

private slots:
    void scannerFindsNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("direct") << R"(void f() { i = ResourceFolder::imageNamed(QStringLiteral("logo")); })"
                                << QStringList{"logo"};
        QTest::newRow("setters") << R"(void f() { t->setHoverImageName(QStringLiteral("add"));
                                      t->setRightCornerImageName(QStringLiteral("badge"));
                                      c->setArrowImageName("arrow"); c->setHoverArrowImageName(QLatin1String("arrowHover"));
                                      r->setResultIcon( QStringLiteral( "done" ) ); })"
                                 << QStringList{"add", "arrow", "arrowHover", "badge", "done"};
        QTest::newRow("drawn icons") << R"(void f() { p = QMTimelineIcons::image(QStringLiteral("trackZoomIn")); })"
                                     << QStringList{"trackZoomIn"};
        QTest::newRow("icon looks, with their hover images")
            << R"(void f() { QMIconLook::apply(m_play, QStringLiteral("playPlay"));
                  QMIconLook::apply(m_zoomIn, QStringLiteral("trackZoomIn"), QMTimelineIcons::image);
                  QMIconLook::apply(button, name); })"
            << QStringList{"playPlay", "playPlayHover", "trackZoomIn", "trackZoomInHover"};
        QTest::newRow("not a literal, cleared or in a comment")
            << R"(void f() { ResourceFolder::imageNamed(name); t->setRightCornerImageName(QString());
                  // t->setHoverImageName(QStringLiteral("old"));
                  /* ResourceFolder::imageNamed("older") */ t->setHoverImageName(m_name); })"
            << QStringList{};
    }

    void scannerFindsNames()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, names);
        ImageNameScanner scanner;
        scanner.addFile(QStringLiteral("A.cpp"), code);
        QCOMPARE(QStringList(scanner.uses().keys()), names);
    }

    void everyImageNameInTheCodeHasAPicture()
    {
        ImageNameScanner scanner;
        QDirIterator it(sourceFolder(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                scanner.addFile(QDir(sourceFolder()).relativeFilePath(path), QString::fromUtf8(file.readAll()));
        }
        // The scan must see the program's look-ups, or it proves nothing.
        QVERIFY2(scanner.uses().size() > 10, qPrintable(QString::number(scanner.uses().size())));

        QStringList missing;
        for (auto use = scanner.uses().constBegin(); use != scanner.uses().constEnd(); ++use) {
            const QString &name = use.key();
            const bool found = hasImageFile(name) || hasFallback(name)
                || (use->source == NameSource::FileOrDrawn && !QMTimelineIcons::image(name).isNull());
            if (!found) {
                missing.append(name);
                qWarning("no picture \"%s\", looked up in %s", qUtf8Printable(name),
                         qUtf8Printable(use->files.join(QStringLiteral(", "))));
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    }

    /** The shipped pictures also read as images, not only exist as files. */
    void namedPicturesRead()
    {
        for (const char *name : {"fillterDownLoad", "fillterDownloading", "iconOK", "iconAlert2"})
            QVERIFY2(!ResourceFolder::imageNamed(QLatin1String(name)).isNull(), name);
    }
};

OVRIN_TEST_MAIN(ImageNamesInCodeTest)
#include "tst_ImageNamesInCode.moc"
