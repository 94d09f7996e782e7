#include "Lanes/QMPictureIcons.h"

#include "Model/QMDatabaseUtil.h"
#include "Model/QMResourceEntity.h"
#include "Platform/Dispatch.h"
#include "Platform/RegularFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QList>
#include <QPointer>

namespace {

struct Waiter
{
    QPointer<QObject> receiver;
    QMPictureIcons::Ready ready;
};

struct Entry
{
    QImage icon;
    QDateTime modified; // of the file when it was read
    quint64 lastUse = 0;
    bool reading = false;
    QList<Waiter> waiters;
};

struct Store
{
    QHash<QString, Entry> entries;
    quint64 uses = 0;
    quint64 generation = 0; // a clear() drops the reads still under way
};

Store &store()
{
    static Store shared;
    return shared;
}

// The oldest kept pictures go once more than the limit are kept; reads under way stay.
void trim(Store &s)
{
    while (s.entries.size() > QMPictureIcons::kLimit) {
        auto oldest = s.entries.end();
        for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
            if (!it->reading && (oldest == s.entries.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        }
        if (oldest == s.entries.end())
            return;
        s.entries.erase(oldest);
    }
}

QImage readFile(const QString &path, bool scaled)
{
    // Only a regular file: a pipe under a picture's name would block the reader.
    QFile file;
    if (!RegularFile::open(&file, path))
        return QImage();
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    if (scaled) {
        // A small icon: read at a bounded size instead of decoding a large photo whole.
        const QSize size = reader.size();
        const int side = QMPictureIcons::kSide;
        if (size.isValid() && (size.width() > side || size.height() > side))
            reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    }
    return reader.read();
}

} // namespace

QImage QMPictureIcons::read(const QString &path, const QString &coverPath)
{
    if (!coverPath.isEmpty()) {
        const QImage cover = readFile(coverPath, false);
        if (!cover.isNull())
            return cover;
    }
    return readFile(path, true);
}

QImage QMPictureIcons::icon(const QString &path, QObject *receiver, Ready ready)
{
    Store &s = store();
    const QDateTime modified = QFileInfo(path).lastModified();
    auto it = s.entries.find(path);
    if (it != s.entries.end() && !it->reading && it->modified == modified) {
        it->lastUse = ++s.uses;
        return it->icon;
    }
    if (it == s.entries.end())
        it = s.entries.insert(path, Entry{});
    it->lastUse = ++s.uses;
    if (receiver && ready)
        it->waiters.append(Waiter{receiver, std::move(ready)});
    if (it->reading)
        return QImage();
    it->reading = true;
    const quint64 generation = s.generation;
    // The library's record is looked up here (once per file); the files are read
    // in the background, whose answer comes to the application object.
    const QMResourceEntityPtr record = QMDatabaseUtil::instance().getImageEntityWithFilePath(path);
    const QString coverPath = record ? record->coverPath() : QString();
    dispatchGlobal([path, coverPath, modified, generation] {
        const QImage icon = read(path, coverPath);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [path, icon, modified, generation] {
            Store &s = store();
            if (generation != s.generation)
                return;
            const auto found = s.entries.find(path);
            if (found == s.entries.end())
                return;
            found->icon = icon;
            found->modified = modified;
            found->reading = false;
            const QList<Waiter> waiters = std::exchange(found->waiters, {});
            trim(s);
            for (const Waiter &waiter : waiters) {
                if (waiter.receiver)
                    waiter.ready(icon);
            }
        }, Qt::QueuedConnection);
    });
    return QImage();
}

void QMPictureIcons::clear()
{
    Store &s = store();
    s.entries.clear();
    ++s.generation;
}
