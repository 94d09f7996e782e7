#pragma once

#include "Project/QMTrackModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/**
 * @brief The media files a project's clips use that are no longer there (a
 * folder moved away, a file deleted), and what the user is told of them: when
 * the project opens, before an export, which would otherwise write black
 * pictures and silence in their place, and in the result of an export that
 * did without some.
 *
 * Reads the tracks and the file system only; changes nothing. Any thread.
 */
class QMMissingMedia
{
public:
    QMMissingMedia() = delete;

    using Exists = std::function<bool(const QString &path)>;

    /** @brief The item shows or plays a media file of its own (video, sound, picture), not a template. */
    static bool usesMediaFile(const QMAVBaseItemPtr &item);
    /**
     * @brief The one rule of a missing file: @p path names no file that @p
     * exists (by default: a file is at the path) finds; an empty path names none.
     * What adds, pastes, drops or selects a clip of a file asks this.
     */
    static bool fileGone(const QString &path, const Exists &exists = {});
    /** @brief The item's media file when it uses one (usesMediaFile), its path is set and the file is gone; else empty. */
    static QString missingPath(const QMAVBaseItemPtr &item, const Exists &exists = {});
    /** @brief The item's media file is missing: missingPath is not empty. */
    static bool fileMissing(const QMAVBaseItemPtr &item, const Exists &exists = {});
    /**
     * @brief The paths of the media files of @p tracks' items that @p exists
     * (by default: a file is at the path) does not find, each once, in the
     * order their first clip comes (track by track, in lane order).
     */
    static QStringList missingFiles(const QList<QMTrackModelPtr> &tracks, const Exists &exists = {});
    /** @brief The notice of an open: the missing files by name, their clips black and silent until they are back. */
    static QString openNotice(const QStringList &missing);
    /** @brief The question before an export: the missing files by name, and whether to export all the same. */
    static QString exportQuestion(const QStringList &missing);
    /** @brief The result of an export that did without @p missing: complete, with those files by name. */
    static QString exportDoneNotice(const QStringList &missing);
    /** @brief The names of @p missing as the texts list them: "a.mov, b.mp3". */
    static QString fileNames(const QStringList &missing);
};
