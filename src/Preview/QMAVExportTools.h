#pragma once

#include "Preview/QMAVExportParameter.h"

#include <QString>
#include <QStringList>

#include <memory>

/**
 * @brief The process-wide holder of the export parameter record, and the
 * pure rules of an export: resolutions per picture ratio, the unique default
 * name, the file-name check and the output path.
 *
 * The record lives as long as the process; a field keeps the value of the
 * previous export until the dialog writes it again. Main thread only.
 */
class QMAVExportTools
{
public:
    /** @brief The single instance, made on first use. */
    static QMAVExportTools &tools();

    /** @brief The held record; an empty one on first use. */
    QMAVExportParameter &parameter();
    void setParameter(const QMAVExportParameter &parameter);

    /** @brief Resolution texts offered for the engine's ratio code (0 16:9, 1 9:16, 2 4:3, 3 3:4, 4 1:1), default first; empty for other codes. */
    static QStringList solutionsForRatio(int ratioCode);

    /** @brief The containers a format export writes, as shown. */
    static QStringList formats();

    /**
     * @brief "<name>_<n>" for the smallest n from 1 such that no file named
     * "<name>_<n>" with the extension mp4, mov or m4a (in any letter case)
     * lies in @p folder.
     */
    static QString uniqueFileName(const QString &folder, const QString &name);

    /** @brief True for a name usable as a file name by itself: not empty or blank, no "/", no NUL, not "." or "..". */
    static bool isPlainFileName(const QString &name);

    /** @brief "<folder>/<name>.<ext>" of the record; the extension is its format as shown, "mp4" when empty. */
    static QString outputFilePath(const QMAVExportParameter &parameter);
    /** @brief The extension outputFilePath uses. */
    static QString outputExtension(const QMAVExportParameter &parameter);

    // ---- Files of exports that did not end ------------------------------------------

    /** @brief Remembers that an export writes @p targetPath (until noteExportEnded), across a crash. */
    static void noteExportStarted(const QString &targetPath);
    static void noteExportEnded(const QString &targetPath);
    /**
     * @brief Removes the partial files that exports of an earlier run left
     * (the program was killed while they wrote) and forgets them; the number
     * of files removed. Run at start, before any export.
     */
    static int removeLeftoversOfEarlierRuns();
    /**
     * @brief Removes the writer's partial files of @p targetPath beside it
     * (".<name>.XXXXXX.part": only that pattern, only regular files of this
     * user, never the target); the number removed.
     */
    static int removePartialFilesOf(const QString &targetPath);

private:
    QMAVExportTools() = default;
    std::unique_ptr<QMAVExportParameter> m_parameter;
};
