/*
 * Lists the usable installed font families and registers a font file as an application font for
 * this process.
 */
#include "Utils/ToolFont.h"

#include <QFontDatabase>
#include <QGuiApplication>

QStringList ToolFont::avaliableFamilyFontNames()
{
    QStringList names;
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families) {
        // Families beginning with "." and those QFontDatabase marks private are skipped.
        if (family.startsWith(QLatin1Char('.')) || QFontDatabase::isPrivateFamily(family))
            continue;
        names.append(family);
    }
    return names;
}

std::optional<QFont> ToolFont::registerCustomFontWithURL(const QString &fontPath)
{
    if (fontPath.isEmpty())
        return std::nullopt;
    const int id = QFontDatabase::addApplicationFont(fontPath);
    if (id < 0)
        return std::nullopt;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return std::nullopt;
    QFont font(families.first());
    // Only the file's first family is used, and the font takes the application's default point
    // size.
    font.setPointSizeF(QGuiApplication::font().pointSizeF());
    return font;
}
