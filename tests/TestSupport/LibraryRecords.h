#pragma once

#include "Model/QMReAudioEntity.h"
#include "Model/QMReImageEntity.h"
#include "Model/QMReVideoEntity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

/**
 * @brief Media library records as the library's tests write them into the
 * database: a video, sound or picture record of a file under "/media/".
 */
namespace LibraryRecords {

inline QMResourceEntityPtr record(int type, const QString &fid, const QString &name, const QString &duration = {})
{
    QMResourceEntityPtr made;
    if (type == QMResourceEntity::FileTypeVideo) {
        auto video = std::make_shared<QMReVideoEntity>();
        video->setDuration(duration);
        made = video;
    } else if (type == QMResourceEntity::FileTypeAudio) {
        auto audio = std::make_shared<QMReAudioEntity>();
        audio->setDuration(duration);
        made = audio;
    } else {
        made = std::make_shared<QMReImageEntity>();
    }
    made->setFid(fid);
    made->setFileName(name);
    made->setFilePath(QStringLiteral("/media/") + name);
    made->setFileType(type);
    return made;
}

/** @brief The file names of @p records, in their order. */
inline QStringList fileNames(const QList<QMResourceEntityPtr> &records)
{
    QStringList list;
    for (const QMResourceEntityPtr &item : records)
        list.append(item->fileName());
    return list;
}

} // namespace LibraryRecords
