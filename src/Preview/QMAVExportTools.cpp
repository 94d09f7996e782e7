/*
 * Holds one export parameter record for the whole process and supplies the stateless rules an
 * export needs: resolution lists, a free default name, the name check and the output path. It also
 * keeps a list in the user settings of the target paths whose exports are writing.
 * noteExportStarted adds a path and noteExportEnded drops it. At the next start,
 * removeLeftoversOfEarlierRuns deletes the partial files beside each listed target, matched by
 * isPartialName, and empties the list.
 */
#include "Preview/QMAVExportTools.h"

#include "Utils/QMUserDefaultKit.h"
#include "Utils/ToolLog.h"
#include "Utils/UserDefaultKeys.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <QSet>

QMAVExportTools &QMAVExportTools::tools()
{
    static QMAVExportTools instance;   // made once, thread-safe
    return instance;
}

QMAVExportParameter &QMAVExportTools::parameter()
{
    // Created on first request, so a caller always gets a record. The reference belongs to the
    // holder, and writes through it change what later readers see.
    if (!m_parameter)
        m_parameter = std::make_unique<QMAVExportParameter>();
    return *m_parameter;
}

void QMAVExportTools::setParameter(const QMAVExportParameter &parameter)
{
    // Replaces the held record with a copy of the argument; the caller's object is not kept.
    m_parameter = std::make_unique<QMAVExportParameter>(parameter);
}

QStringList QMAVExportTools::solutionsForRatio(int ratioCode)
{
    // The first entry of each list is the default that the export dialog shows as its title; for
    // example, code 0 yields 1280x720. An unknown code gives an empty list.
    switch (ratioCode) {
    case 0:
        return {QStringLiteral("1280x720"), QStringLiteral("1366x768"), QStringLiteral("1920x1080"), QStringLiteral("960x540"),
                QStringLiteral("852x480"), QStringLiteral("640x360"), QStringLiteral("432x240")};
    case 1:
        return {QStringLiteral("360x640"), QStringLiteral("720x1280"), QStringLiteral("1080x1920"), QStringLiteral("240x432")};
    case 2:
        return {QStringLiteral("1024x768"), QStringLiteral("1600x1200"), QStringLiteral("800x600"), QStringLiteral("768x576"),
                QStringLiteral("640x480"), QStringLiteral("320x240")};
    case 3:
        return {QStringLiteral("768x1024"), QStringLiteral("1200x1600"), QStringLiteral("600x800"), QStringLiteral("480x640"),
                QStringLiteral("240x320")};
    case 4:
        return {QStringLiteral("720x720"), QStringLiteral("360x360"), QStringLiteral("1080x1080"), QStringLiteral("240x240")};
    default:
        return {};
    }
}

QStringList QMAVExportTools::formats()
{
    return {QStringLiteral("MP4"), QStringLiteral("MOV"), QStringLiteral("M4A")};
}

QString QMAVExportTools::uniqueFileName(const QString &folder, const QString &name)
{
    // One listing of the folder, compared without letter case: on a
    // case-insensitive volume MyVideo_1.mp4 and MyVideo_1.MP4 are one file, and
    // an offer that differs from an existing export only in its extension
    // would be confusing anyway.
    QSet<QString> taken;
    // QDir::Files leaves folders out. Hidden and system entries are included, so a hidden file of
    // the same name also counts as taken.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
        taken.insert(entry.toLower());
    static const QStringList extensions{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4a")};
    // Only the three export extensions block a number. Example: with MyVideo_1.MP4 and
    // myvideo_2.mov present, n=1 and n=2 are taken and the result is MyVideo_3; a MyVideo_3.txt
    // would not block it. The loop ends at the first free number.
    for (qint64 n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1_%2").arg(name).arg(n);
        const QString lower = candidate.toLower();
        bool used = false;
        for (const QString &extension : extensions)
            used = used || taken.contains(lower + QLatin1Char('.') + extension);
        if (!used)
            return candidate;
    }
}

bool QMAVExportTools::isPlainFileName(const QString &name)
{
    // Leading or trailing blanks are kept; only an all-blank name fails. No other characters are
    // checked.
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString QMAVExportTools::outputExtension(const QMAVExportParameter &parameter)
{
    // The format is empty in device mode, where the dialog clears it, so those exports get mp4.
    return parameter.format().isEmpty() ? QStringLiteral("mp4") : parameter.format();
}

QString QMAVExportTools::outputFilePath(const QMAVExportParameter &parameter)
{
    // Example: folder /tmp/out, name MyVideo_1 and format MOV give /tmp/out/MyVideo_1.MOV; the
    // extension keeps the letter case that is shown.
    return QStringLiteral("%1/%2.%3").arg(parameter.outputPath(), parameter.fileName(), outputExtension(parameter));
}

namespace {

QStringList exportsWriting()
{
    QStringList paths;
    // Entries that are not text or are empty are dropped, so a damaged setting reads as fewer
    // paths.
    for (const QVariant &value : QMUserDefaultKit::getFromUserDefaults_Array_withDefaultValue(UserDefaultKeys::KExportsWriting, {}))
        if (value.canConvert<QString>() && !value.toString().isEmpty())
            paths.append(value.toString());
    return paths;
}

void setExportsWriting(const QStringList &paths)
{
    QVariantList values;
    for (const QString &path : paths)
        values.append(path);
    QMUserDefaultKit::saveToUserDefaultsForKey_ArrayValue(UserDefaultKeys::KExportsWriting, values);
}

/** The writer's partial name of @p targetName: "." + name + "." + six characters + ".part". */
bool isPartialName(const QString &targetName, const QString &name)
{
    const QString head = QLatin1Char('.') + targetName + QLatin1Char('.');
    const QString tail = QStringLiteral(".part");
    // Example: target MyVideo_1.mp4 gives the head .MyVideo_1.mp4. (15 characters). The name
    // .MyVideo_1.mp4.a1b2c3.part has 15+6+5 = 26 characters and matches. The target itself, or a
    // name with a longer middle, does not.
    return name.size() == head.size() + 6 + tail.size() && name.startsWith(head) && name.endsWith(tail);
}

} // namespace

void QMAVExportTools::noteExportStarted(const QString &targetPath)
{
    QStringList paths = exportsWriting();
    // A path is listed once even if it is started twice.
    if (!paths.contains(targetPath))
        paths.append(targetPath);
    setExportsWriting(paths);
}

void QMAVExportTools::noteExportEnded(const QString &targetPath)
{
    QStringList paths = exportsWriting();
    // The settings are written only when the path was listed.
    if (paths.removeAll(targetPath) > 0)
        setExportsWriting(paths);
}

int QMAVExportTools::removePartialFilesOf(const QString &targetPath)
{
    const QFileInfo target(targetPath);
    // A relative path, or one ending in a folder separator, gives no name to search for, so
    // nothing is removed.
    if (!target.isAbsolute() || target.fileName().isEmpty())
        return 0;
    const QDir folder = target.absoluteDir();
    int removed = 0;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!isPartialName(target.fileName(), name))
            continue;
        const QString path = folder.filePath(name);
        struct stat info {};
        // Only this user's regular files, never a link that leads elsewhere.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid())
            continue;
        // A file that cannot be removed is skipped and not counted.
        if (QFile::remove(path)) {
            ++removed;
            ToolLog(QStringLiteral("removed the partial file of an export that did not end: %1").arg(path));
        }
    }
    return removed;
}

int QMAVExportTools::removeLeftoversOfEarlierRuns()
{
    const QStringList paths = exportsWriting();
    if (paths.isEmpty())
        return 0;
    int removed = 0;
    for (const QString &path : paths)
        removed += removePartialFilesOf(path);
    // The list is emptied after one pass whatever was removed, so the paths of an earlier run are
    // handled at one start only.
    setExportsWriting({});
    return removed;
}
