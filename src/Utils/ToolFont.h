#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

/**
 * @brief Installed font families and process-local font registration.
 * Needs a QGuiApplication; main thread.
 */
class ToolFont
{
public:
    ToolFont() = delete;

    /** @brief Family names of the installed fonts, in the font database's order, without hidden ones (leading "." or private). */
    static QStringList avaliableFamilyFontNames();
    /** @brief Registers the font file for this process; its font at the default size, nullopt when the file is no font. */
    static std::optional<QFont> registerCustomFontWithURL(const QString &fontPath);
};
