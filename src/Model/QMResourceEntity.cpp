/*
 * Gives library records unique ids, file sizes and cover paths, and fills a record from an
 * imported file's URL. All ids come from one process-wide counter that is shared across threads.
 */
#include "Model/QMResourceEntity.h"

#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>

namespace {
std::atomic<qint64> g_lastRecordId{0};
}

QMResourceEntity::QMResourceEntity() = default;
QMResourceEntity::~QMResourceEntity() = default;

QString QMResourceEntity::makeRecordId()
{
    qint64 previous = g_lastRecordId.load();
    qint64 next = 0;
    do {
        // If the clock reads 1000 and the last id was 1000, the new id is 1001. When the exchange
        // fails, it reloads previous and the loop tries again.
        next = std::max(QDateTime::currentMSecsSinceEpoch(), previous + 1);
    } while (!g_lastRecordId.compare_exchange_weak(previous, next));
    return QString::number(next);
}

qint64 QMResourceEntity::fileSizeAtPath(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

void QMResourceEntity::cancelImport()
{
    m_isCanceledImport = true;
}

void QMResourceEntity::initWithFileUrl(const QUrl &fileUrl)
{
    m_filePath = fileUrl.toLocalFile();
    m_fid = makeRecordId();
    m_fileName = NSStringExtension::lastPathComponent(m_filePath);
    m_fileSize = NSStringExtension::convertDoubleFileSizeToString(double(fileSizeAtPath(m_filePath)));
}

QString QMResourceEntity::coverPathForFid() const
{
    return QDir(AppSettings::pathForCoverDir()).filePath(m_fid + QStringLiteral(".jpg"));
}
