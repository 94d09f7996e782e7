#pragma once

#include "Model/QMResourceEntity.h"

/** @brief A media-library record of a picture file (`fileType` 3). */
class QMReImageEntity : public QMResourceEntity
{
public:
    QMReImageEntity();
    ~QMReImageEntity() override;

    /**
     * @brief The record of the picture file at @p fileUrl, read on the calling
     * thread; its cover (the picture aspect-filled to cover 120 × 120) is
     * written in the background. A picture that cannot be read gives the size
     * text "0x0" and a cover path without a cover file.
     */
    static std::shared_ptr<QMReImageEntity> initWithFileUrl(const QUrl &fileUrl);

    QString imageFormat() const { return m_imageFormat; }
    void setImageFormat(const QString &imageFormat) { m_imageFormat = imageFormat; }
    QString imagePix() const { return m_imagePix; }
    void setImagePix(const QString &imagePix) { m_imagePix = imagePix; }

private:
    QString m_imageFormat;
    QString m_imagePix;
};

using QMReImageEntityPtr = std::shared_ptr<QMReImageEntity>;
