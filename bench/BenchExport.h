#pragma once

#include <QJsonObject>
#include <QSize>
#include <QString>

/**
 * @brief The export command of ovrin-bench: a project through the product's
 * exporter (QMAssetExport) to a movie or sound file, timed.
 *
 * The project is opened as the editor opens it; the exporter captures the
 * builder's composition and works on its own thread while a local event loop
 * receives its progress and completion, as the export window would. The
 * answer names the encoder settings the writer used, so that a comparison
 * with another encoder can use the same ones.
 */
class BenchExport
{
public:
    /**
     * @brief Exports @p projectPath to @p outPath at @p size.
     *
     * Answers seconds (from the request to the completion), frames, fps,
     * peak_rss_mb (the process's peak resident memory), preset and crf, and
     * missing: the paths of the media files the export did without (gone
     * before or during it; their clips are black and silent); false
     * with the exporter's message on any failure (the output file is then
     * not written).
     */
    static bool exportProject(const QString &projectPath, const QString &outPath, QSize size, QJsonObject *result,
                              QString *error);
};
