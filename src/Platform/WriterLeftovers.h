#pragma once

#include <QString>

/**
 * @brief The temporary files that an atomic writer leaves beside its target
 * when the process dies between writing and renaming.
 *
 * An atomic writer writes "<target><infix>XXXXXX" beside the target, X being
 * six ASCII letters, and renames it over the target once it is complete:
 * QSaveFile, which the settings use, with the infix "."; the project writer
 * with an infix of its own (a user's "Holiday.ve.backup" fits Qt's pattern,
 * so files beside projects need a pattern nobody else uses). A kill at the
 * wrong moment leaves that file behind for good; removeBeside() takes such
 * files away once it is safe to (after the next successful write, or while
 * the target's lock is held). Only names of that exact pattern for that
 * target are touched, only regular files (not links) of this user, and never
 * the target itself. Stateless; callable from any thread.
 */
class WriterLeftovers
{
public:
    WriterLeftovers() = delete;

    /** @brief Random letters at the end of a temporary name. */
    static constexpr int kSuffixLength = 6;
    /** @brief QSaveFile's infix. */
    static inline const QString kSaveFileInfix = QStringLiteral(".");

    /** @brief True when @p name is a temporary name of the target file name @p targetName. */
    static bool matches(const QString &targetName, const QString &name, const QString &infix = kSaveFileInfix);

    /** @brief A new temporary name for @p targetPath (same folder, random letters). */
    static QString temporaryPathFor(const QString &targetPath, const QString &infix = kSaveFileInfix);

    /** @brief Removes the leftovers beside @p targetPath; the number removed. */
    static int removeBeside(const QString &targetPath, const QString &infix = kSaveFileInfix);
};
