#pragma once

#include <QJsonObject>
#include <QString>

/**
 * @brief The `download` command of ovrin-bench: what a hostile animation
 * server costs the editor's memory.
 *
 * A server inside the process, on 127.0.0.1, answers a clip with no length
 * and keeps sending as fast as it is read. The clip is downloaded through the
 * animation library's download manager as the catalogue lists it (LISTED
 * bytes, or not listed at all), and the process's resident memory is read
 * before the download, at its peak and once it has ended.
 */
class BenchDownload
{
public:
    /**
     * @brief Answers "listed_bytes", "limit_bytes" (where the download is
     * stopped), "error" (why it ended), "seconds", "rss_before_mb",
     * "peak_rss_mb", "rss_after_mb" and "rss_growth_mb" (after less before).
     */
    static bool download(qint64 listedBytes, QJsonObject *result, QString *error);
};
