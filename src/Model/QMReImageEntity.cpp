/*
 * Builds a media-library picture record. The base fills the file fields, and the picture is loaded
 * once. That load gives the pixel size text and a cover scaled to 120 on a side, while the format
 * text is taken from the file's extension.
 */
#include "Model/QMReImageEntity.h"

#include "Engine/AVEditor/Media/QMAVStillImage.h"
#include "Model/QMMediaTexts.h"
#include "Model/QMModelLog.h"
#include "Utils/AppSettings.h"
#include "Utils/NSImageExtension.h"
#include "Utils/NSStringExtension.h"

namespace {
constexpr double kImageCoverSide = 120.0;
}

QMReImageEntity::QMReImageEntity()
{
    setFileType(FileTypeImage);
}

QMReImageEntity::~QMReImageEntity() = default;

std::shared_ptr<QMReImageEntity> QMReImageEntity::initWithFileUrl(const QUrl &fileUrl)
{
    auto record = std::make_shared<QMReImageEntity>();
    // The base sets the path, id, name and size; the kind was set by the constructor.
    record->QMResourceEntity::initWithFileUrl(fileUrl);

    QString error;
    const QImage picture = QMAVStillImage::load(record->filePath(), &error);
    if (picture.isNull())
        qCInfo(lcModel).noquote() << "media record: no picture in" << record->filePath() << ":" << error;
    // A picture that cannot be read gives a zero size instead of no text, so imagePix is always
    // set.
    record->m_imagePix = QMMediaTexts::imagePix(picture.isNull() ? QSizeF(0, 0) : QSizeF(picture.size()));
    // The format comes from the file name, not from the content.
    record->m_imageFormat = NSStringExtension::pathExtension(record->filePath());

    record->setCoverPath(record->coverPathForFid());
    if (!picture.isNull())
        AppSettings::saveImage_toPath(NSImageExtension::adjuectWithNewSize(picture, QSizeF(kImageCoverSide, kImageCoverSide)),
                                      record->coverPath());
    return record;
}
