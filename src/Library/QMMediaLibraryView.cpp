#include "Library/QMMediaLibraryView.h"

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Model/QMDatabaseUtil.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

QMMediaLibraryView::QMMediaLibraryView(QWidget *parent)
    : QMLibraryPaneView(parent)
{
}

void QMMediaLibraryView::awakeFromNib()
{
    QMLibraryPaneView::awakeFromNib();
    reloadRecords();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The import loop may post from its background thread; the bus then
    // delivers on the main thread already, the queued hop keeps the order of
    // a burst of posts.
    center.addObserver(this, NotificationNames::NotificationReloadResource, [this](const Notification &) {
        dispatchAsyncMain(this, [this] { reloadRecords(); });
    });
    center.addObserver(this, NotificationNames::NotificationDeleteLibary,
                       [this](const Notification &note) { deleteRecordForPath(note.object.toString()); });
}

void QMMediaLibraryView::reloadRecords()
{
    m_records = QMDatabaseUtil::instance().getResourceWithType(QMResourceEntity::FileTypeAll);
}

void QMMediaLibraryView::deleteRecordForPath(const QString &path)
{
    if (path.isEmpty())
        return;
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        const QMResourceEntityPtr record = m_records.at(i);
        if (!record || record->filePath() != path)
            continue;
        QMDatabaseUtil::instance().deleteResourceForId(record->fid());
        QDir(QDir(AppSettings::pathForThumbDir()).filePath(NSStringExtension::md5(path))).removeRecursively();
        // Record ids are decimal numbers; anything else never names a file here.
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (digits.match(record->fid()).hasMatch())
            QFile::remove(QDir(AppSettings::pathForCoverDir()).filePath(record->fid() + QStringLiteral(".jpg")));
        m_records.removeAt(i);
        return;
    }
}

bool QMMediaLibraryView::addRecordToTrack(const QMResourceEntityPtr &record)
{
    if (!record || record->filePath().isEmpty())
        return false;
    const QMAVTrackCode type = NSStringExtension::isAudioType(record->filePath()) ? QMAVTrackCode::Audio : QMAVTrackCode::MainVideo;
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotificationAddToTrack, QVariant(),
        {{NotificationKeys::resourceType, QVariant::fromValue<QMAVTrackCodeValue>(trackCodeValue(type))},
         {NotificationKeys::resourcePath, record->filePath()}});
    return true;
}
