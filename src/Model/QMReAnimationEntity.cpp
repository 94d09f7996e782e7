#include "Model/QMReAnimationEntity.h"

#include "Engine/AVEditor/QMAVCatalogueKeys.h"
#include "Model/QMCatalogueValue.h"
#include "Utils/AppSettings.h"

#include <QDir>
#include <QFileInfo>

QMReAnimationEntity::QMReAnimationEntity() = default;

std::shared_ptr<QMReAnimationEntity> QMReAnimationEntity::initWithCacheDictionary(const QVariantMap &dictionary)
{
    auto entity = std::make_shared<QMReAnimationEntity>();
    entity->setValuesForKeysWithDictionary(dictionary);
    return entity;
}

QString QMReAnimationEntity::sourceName() const
{
    const QString stem = QFileInfo(m_sourceName).completeBaseName();
    const QString text = AppSettings::GetAppLang(stem.toLower());
    return text.isNull() ? m_sourceName : text;
}

bool QMReAnimationEntity::checkLocalFile() const
{
    return QFileInfo(previewPath()).isFile();
}

QString QMReAnimationEntity::previewPath() const
{
    // The clip's file is named after its shown name, or the stored name without
    // its extension when no language has a text for it (Heart.mp4 stays
    // Heart.mp4). The names come from the service or a language table: only
    // their last component may name the file, so it never leads out of the folder.
    const QString stem = QFileInfo(m_sourceName).completeBaseName();
    const QString text = AppSettings::GetAppLang(stem.toLower());
    const QString name = QFileInfo(text.isNull() ? stem : text).fileName();
    return QDir(AppSettings::pathForSourceAnimation()).filePath(name + QStringLiteral(".mp4"));
}

bool QMReAnimationEntity::setValue_forKey(const QVariant &value, const QString &key)
{
    QString *field = nullptr;
    if (key == QMAVCatalogueKeys::sourceName)
        field = &m_sourceName;
    else if (key == QMAVCatalogueKeys::downFileUrl)
        field = &m_downFileUrl;
    else if (key == QMAVCatalogueKeys::videoFormat)
        field = &m_videoFormat;
    else if (key == QMAVCatalogueKeys::videoSize)
        field = &m_videoSize;
    else if (key == QMAVCatalogueKeys::smallThumbnailPath)
        field = &m_smallThumbnailPath;
    else if (key == QMAVCatalogueKeys::duration)
        field = &m_duration;
    else if (key == QMAVCatalogueKeys::checkLocalFile)
        return QMCatalogueValue::flag(value).has_value();
    if (!field)
        return QMMaterialEntity::setValue_forKey(value, key);
    if (const auto text = QMCatalogueValue::text(value)) {
        *field = *text;
        return true;
    }
    refuse(key, value);
    return false;
}
