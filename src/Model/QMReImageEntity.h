#pragma once

#include "Model/QMResourceEntity.h"

/** @brief A media-library record of a picture file (`fileType` 3). */
class QMReImageEntity : public QMResourceEntity
{
public:
    QMReImageEntity();
    ~QMReImageEntity() override;

    QString imageFormat() const { return m_imageFormat; }
    void setImageFormat(const QString &imageFormat) { m_imageFormat = imageFormat; }
    QString imagePix() const { return m_imagePix; }
    void setImagePix(const QString &imagePix) { m_imagePix = imagePix; }

private:
    QString m_imageFormat;
    QString m_imagePix;
};

using QMReImageEntityPtr = std::shared_ptr<QMReImageEntity>;
