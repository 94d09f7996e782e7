/*
 * Builds and recognises temporary names made of a target name, an infix and six ASCII letters, and
 * deletes matching files beside a target. removeBeside lists the target's folder, keeps the names
 * matches() accepts, and unlinks only regular files owned by the effective user.
 */
#include "Platform/WriterLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcWriterLeftovers, "ovrin.platform.leftovers")

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

} // namespace

bool WriterLeftovers::matches(const QString &targetName, const QString &name, const QString &infix)
{
    // A name holding a slash cannot be one folder entry, and an empty infix is rejected outright.
    if (targetName.isEmpty() || targetName.contains(QLatin1Char('/')) || infix.isEmpty())
        return false;
    // For "a.plist" with ".", a match has 7 + 1 + 6 = 14 characters, and the letters start at
    // index 8.
    const qsizetype letters = targetName.size() + infix.size();
    if (name.size() != letters + kSuffixLength || !name.startsWith(targetName))
        return false;
    if (QStringView(name).mid(targetName.size(), infix.size()) != infix)
        return false;
    for (qsizetype i = letters; i < name.size(); ++i) {
        if (!isAsciiLetter(name.at(i)))
            return false;
    }
    return true;
}

QString WriterLeftovers::temporaryPathFor(const QString &targetPath, const QString &infix)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString suffix;
    suffix.reserve(kSuffixLength);
    for (int i = 0; i < kSuffixLength; ++i)
        suffix.append(QLatin1Char(kLetters[QRandomGenerator::global()->bounded(52)]));
    return targetPath + infix + suffix;
}

int WriterLeftovers::removeBeside(const QString &targetPath, const QString &infix)
{
    const QFileInfo target(targetPath);
    const QString targetName = target.fileName();
    if (targetName.isEmpty())
        return 0;
    const QDir folder = target.absoluteDir();
    // No wildcard filter: a target name may hold characters that a filter reads as a pattern.
    const QStringList candidates = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    const uid_t me = ::geteuid();
    int removed = 0;
    for (const QString &name : candidates) {
        if (!matches(targetName, name, infix))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat info {};
        // lstat does not follow links, so a symbolic link with a matching name is skipped instead
        // of its target being judged. Files of other users are skipped as well.
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != me)
            continue;
        if (::unlink(path.constData()) == 0) {
            ++removed;
            qCInfo(lcWriterLeftovers).noquote() << "removed the unfinished write" << folder.filePath(name);
        }
    }
    return removed;
}
